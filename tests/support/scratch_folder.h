// Scratch folders for tests, benchmarks and fuzz targets: made fresh and
// removed afterwards with everything in them. No test framework needed.
#pragma once

#include <string>

// A new, empty folder named PREFIX-XXXXXX under parent (ending in '/');
// empty when none can be made there.
std::string make_scratch_folder_in(const std::string& parent, const char* prefix);

// The same under the tests' temporary folder (TEST_TMPDIR, or /tmp); the
// program aborts when none can be made.
std::string make_scratch_folder(const char* prefix);

// Removes dir and everything below it; links are removed, not followed.
void remove_tree(const std::string& dir);
