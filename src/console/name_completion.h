// Completing a file name from the names in its folder, as a shell's Tab does:
// the longest prefix all matches share, a '/' after a lone folder, and the
// list of matches laid out in columns. Pure functions; the caller reads the
// folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ListedName {
    std::string name;  // as the folder listing gives it, without any path
    bool folder;
};

// Where the part being completed starts: after the typed name's last '/'.
// What comes before it is the folder to list ("" for the current one).
size_t completion_part_start(const std::string& typed);

struct NameCompletion {
    std::vector<std::string> matches;  // sorted byte by byte; folders end in '/'
    std::string completed;             // typed, extended as far as the matches agree
};

// Matches of the part after the last '/' in listing. Names starting with
// '.' match only when that part starts with '.' too. A common prefix never
// ends inside a UTF-8 character.
NameCompletion complete_name(const std::string& typed, const std::vector<ListedName>& listing);

// The matches as rows of a terminal width columns wide, without line ends:
// in order down the columns, each column two blanks wider than the widest
// match, and never reaching the last screen column exactly.
std::vector<std::string> completion_columns(const std::vector<std::string>& matches, int width);
