// The waits to pass the file code where every file takes or gives its
// bytes at once (regular files): any wait is a test failure.
#pragma once

#include <gtest/gtest.h>

#include "image/file_wait.h"

inline int no_wait(int fd, short events) {
    ADD_FAILURE() << "waited on fd " << fd << " for " << events;
    return 1;
}

// A hold that holds nothing: these tests raise no signal.
inline const SaveHold NO_HOLD = {[] {}, [] { return false; }, [] {}};

inline const OutputWaits NO_WAITS = {no_wait, no_wait, NO_HOLD};
