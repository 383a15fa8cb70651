// Whole files as the tests write and read them back: every byte, nothing
// translated.
#pragma once

#include <string>

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// Replaces the file with bytes; false when that failed.
bool write_file(const std::string& path, const std::string& bytes);
