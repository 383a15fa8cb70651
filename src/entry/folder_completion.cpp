/*
 * Reads one folder into memory and narrows its entries to those that complete a typed name.
 * match_in_folder splits off the folder part, expands a leading tilde, collects the entries in a
 * growing FolderRead, hands the name block over to the result and filters the list in place. The
 * result owns two heap blocks, which folder_matches_free releases; it must be called even when
 * count is 0, because the blocks may already be there.
 */
#include "entry/folder_completion.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "entry/home_name.h"

namespace {

// A symbolic link to a folder is offered as a folder, as a shell does.
bool is_folder(int dir_fd, const dirent* d) {
    if (d->d_type == DT_DIR) return true;
    // Some file systems report DT_UNKNOWN, so such entries need the stat below just as links do.
    if (d->d_type != DT_LNK && d->d_type != DT_UNKNOWN) return false;
    struct stat st {};
    // Flags of 0 make fstatat follow the link; a dangling link fails here and counts as no folder.
    return ::fstatat(dir_fd, d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// One name as read: its place in the block of names, which may
// still move as it grows.
struct NamePlace {
    // An offset into names, not a pointer, because realloc may move the block.
    size_t name;
    bool folder;
};

// Must start zeroed: realloc on a null pointer then makes the first allocation.
struct FolderRead {
    NamePlace* places;
    int count;
    int room;
    char* names;
    size_t used;
    size_t names_room;
};

// Makes room for one more name of name_length bytes.
int grow(FolderRead* l, size_t name_length) {
    if (l->count == l->room) {
        // Grows 0, 16, 48, 112, so the first call allocates too.
        int room = l->room * 2 + 16;
        void* more = std::realloc(l->places, static_cast<size_t>(room) * sizeof(NamePlace));
        // The old block stays valid and in l, and match_in_folder frees it.
        if (more == nullptr) return 1;
        l->places = static_cast<NamePlace*>(more);
        l->room = room;
    }
    if (l->used + name_length + 1 > l->names_room) {
        size_t room = (l->used + name_length + 1) * 2;
        void* more = std::realloc(l->names, room);
        if (more == nullptr) return 1;
        l->names = static_cast<char*>(more);
        l->names_room = room;
    }
    return 0;
}

int read_folder(const char* folder, FolderRead* l) {
    DIR* dir = ::opendir(folder[0] == '\0' ? "." : folder);
    if (dir == nullptr) return 1;
    int status = 0;
    while (const dirent* d = ::readdir(dir)) {
        size_t length = std::strlen(d->d_name);
        if (grow(l, length) != 0) {
            status = 1;
            break;
        }
        // The extra byte copies the terminating NUL, which separates the names.
        std::memcpy(l->names + l->used, d->d_name, length + 1);
        l->places[l->count++] = NamePlace{l->used, is_folder(::dirfd(dir), d)};
        l->used += length + 1;
    }
    ::closedir(dir);
    return status;
}

// The names as the matcher takes them, now in place, into found->matches.
int take_names(FolderRead* l, FolderMatches* found) {
    size_t count = static_cast<size_t>(l->count);
    found->matches = static_cast<ListedName*>(std::malloc(count * sizeof(ListedName)));
    // Ownership moves to found, and clearing l->names keeps match_in_folder from freeing the block
    // as well.
    found->names = l->names;
    l->names = nullptr;
    if (found->matches == nullptr) return 1;
    // Offsets can become pointers now, since the block no longer grows.
    for (size_t i = 0; i < count; ++i)
        found->matches[i] = ListedName{found->names + l->places[i].name, l->places[i].folder};
    return 0;
}

}  // namespace

void match_in_folder(const char* typed, size_t length, FolderMatches* found) {
    *found = FolderMatches{};
    char folder[PATH_MAX];
    size_t folder_length = completion_part_start(typed, length);
    if (folder_length >= sizeof folder) return;
    std::memcpy(folder, typed, folder_length);
    folder[folder_length] = '\0';
    char path[PATH_MAX];
    FolderRead read{};
    // Each step runs only if the one before succeeded, so count stays 0 after any failure. A count
    // of 0 also never reaches malloc. find_matches gets the same array as input and output.
    if (expand_home(folder, path, sizeof path) == 0 && read_folder(path, &read) == 0 &&
        read.count > 0 && take_names(&read, found) == 0)
        found->count = find_matches(typed, length, found->matches, read.count, found->matches);
    std::free(read.places);
    std::free(read.names);
}

void folder_matches_free(FolderMatches* found) {
    std::free(found->names);
    std::free(found->matches);
    *found = FolderMatches{};
}
