// Tab at a file-name prompt: the folder of the name typed so far is read
// and its entries matched against the name.
#pragma once

#include <cstddef>

#include "console/name_completion.h"

// A folder's entries and those that match, in memory of its own.
struct FolderMatches {
    NameEntry* entries;
    int entry_count;
    char* names;  // the entries' names, one after another
    NameEntry* matches;
    int count;
};

// The entries of typed's folder ("." when it names none) that match it. A
// leading "~/" or "~user/" is looked up as opening the file would. An
// unreadable folder, or no memory for it, gives no matches.
void match_in_folder(const char* typed, size_t length, FolderMatches* found);

void folder_matches_free(FolderMatches* found);
