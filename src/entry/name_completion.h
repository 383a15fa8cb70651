// Completing a file name from the names in its folder, as a shell's Tab does:
// the longest prefix all matches share, a '/' after a lone folder, and the
// list of matches laid out in columns. Pure functions; the caller reads the
// folder.
#pragma once

#include <cstddef>

struct ListedName {
    const char* name;  // as the folder listing gives it, without any path
    bool folder;
};

// Where the part being completed starts: after the typed name's last '/'.
// What comes before it is the folder to list ("" for the current one).
size_t completion_part_start(const char* typed, size_t length);

// The listed names that start with the part after typed's last '/',
// copied into matches (room for count, or listing itself) sorted byte by
// byte; their number. Names starting with '.' match only when that part
// starts with '.' too.
int find_matches(const char* typed, size_t length, const ListedName* listing, int count,
                 ListedName* matches);

// Longest name a folder can list, and room for what completion adds.
constexpr size_t NAME_BYTES_MAX = 255;
constexpr size_t COMPLETION_ADDED_ROOM = NAME_BYTES_MAX + 2;

// What Tab adds to typed, into added (COMPLETION_ADDED_ROOM bytes): as far
// as the matches agree, never ending inside a UTF-8 character, then a '/'
// after a lone folder. Its length, 0 when nothing is added.
size_t completion_addition(const char* typed, size_t length, const ListedName* matches, int count,
                           char* added);

// Writes the matches as rows for a terminal width columns wide, each
// ending in "\n": in order down the columns, each column two blanks wider
// than the widest match as shown (shown_name.h; a folder with its '/'), and
// never reaching the last screen column exactly. The names go through
// write_name, blanks, '/' and line feeds through write.
void completion_columns(const ListedName* matches, int count, int width,
                        void (*write)(const char* text, size_t length),
                        void (*write_name)(const char* name, size_t length));
