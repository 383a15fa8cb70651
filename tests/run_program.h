// Running the built program through pipes, in a scratch folder that holds
// the sample images; the texts its dialogue is built from come with it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dialogue_texts.h"
#include "file_bytes.h"
#include "prerequisites.h"
#include "temp_dir.h"

struct RunResult {
    std::string output;  // everything written to standard output
    int status;          // exit status, or 1000 + signal number
};

// Runs the program in dir with keys as its standard input, which then
// reaches its end. A run that takes over 20 seconds is killed. With
// unprivileged set, a test run as root runs the program as user and group
// 65534 with no other groups (dir must be reachable for that user; the
// program is opened before, so its folder need not be).
RunResult run_drivetab(const std::string& keys, const std::string& dir, bool unprivileged = false);

// In a child after fork, with its standard streams in place: runs the
// program in dir with SIGPIPE as a shell leaves it, from the descriptor
// program when one is given; ends with status 126 when dir cannot be
// entered, 127 when the program cannot be run.
[[noreturn]] void exec_drivetab_in(const std::string& dir, int program = -1);

// A fresh folder with sample64.bin, sample32.bin and their .even/.odd
// halves; removed with everything in it by remove_tree.
std::string make_scratch_dir();

// A test fixture whose tests each run in a fresh scratch folder, dir_.
template <typename Base = ::testing::Test>
class InScratchDir : public InTempDir<Base> {
protected:
    void SetUp() override { this->dir_ = make_scratch_dir(); }
};
