// Temporary folders for the C++ tests: made fresh for a test and removed
// afterwards with everything in them, and their paths as typed from the
// home folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.h"

// A new, empty folder under the tests' temporary folder (TEST_TMPDIR, or
// /tmp); the test program aborts when none can be made.
std::string make_temp_dir();

// The absolute path written from the user's home folder (from the password
// database) as "~/../../..."; empty when that folder does not exist.
std::string through_home(const std::string& path);

// A fixture whose tests each run with a fresh folder, dir_.
template <typename Base = ::testing::Test>
class InTempDir : public Base {
protected:
    void SetUp() override { dir_ = make_temp_dir(); }
    void TearDown() override { remove_tree(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};
