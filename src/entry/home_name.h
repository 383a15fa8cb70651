// File names as a Linux user types them: a leading "~/" stands for the
// user's home folder and "~user/" for that user's, both taken from the
// password database. Messages keep showing the name as typed.
#pragma once

#include <cstddef>

// The home folder of user ("" for the user running the program), or
// nullptr when there is none.
using HomeLookup = const char* (*)(const char* user);

// Writes the name to open into path (path_size bytes): name with its
// leading "~/" or "~user/" replaced, or name itself when it has neither or
// names an unknown user. 0 on success; 1 when the result does not fit.
int expand_home_with(const char* name, char* path, size_t path_size, HomeLookup lookup);

// The same with the password database (getpwuid, getpwnam).
int expand_home(const char* name, char* path, size_t path_size);
