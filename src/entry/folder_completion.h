// Tab at a file-name prompt: the folder of the name typed so far is read
// and its names matched against the one typed.
#pragma once

#include <cstddef>

#include "entry/name_completion.h"

// The names of a folder that match, in memory of their own.
struct FolderMatches {
    char* names;  // the folder's names, one after another
    ListedName* matches;
    int count;
};

// The names in typed's folder ("." when it names none) that match it. A
// leading "~/" or "~user/" is looked up as opening the file would. An
// unreadable folder, or no memory for it, gives no matches.
void match_in_folder(const char* typed, size_t length, FolderMatches* found);

void folder_matches_free(FolderMatches* found);
