#include "console/folder_completion.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "console/home_name.h"

namespace {

// A symbolic link to a folder is offered as a folder, as a shell does.
bool is_folder(int dir_fd, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    struct stat st {};
    return ::fstatat(dir_fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// One entry as read: its name's place in the block of names, which may
// still move as it grows.
struct Listed {
    size_t name;
    bool folder;
};

struct Listing {
    Listed* listed;
    int count;
    int room;
    char* names;
    size_t used;
    size_t names_room;
};

// Makes room for one more entry and its name of name_length bytes.
int grow(Listing* l, size_t name_length) {
    if (l->count == l->room) {
        int room = l->room * 2 + 16;
        void* more = std::realloc(l->listed, static_cast<size_t>(room) * sizeof(Listed));
        if (more == nullptr) return 1;
        l->listed = static_cast<Listed*>(more);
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

int read_folder(const char* folder, Listing* l) {
    DIR* dir = ::opendir(folder[0] == '\0' ? "." : folder);
    if (dir == nullptr) return 1;
    int status = 0;
    while (const dirent* entry = ::readdir(dir)) {
        size_t length = std::strlen(entry->d_name);
        if (grow(l, length) != 0) {
            status = 1;
            break;
        }
        std::memcpy(l->names + l->used, entry->d_name, length + 1);
        l->listed[l->count++] = Listed{l->used, is_folder(::dirfd(dir), entry)};
        l->used += length + 1;
    }
    ::closedir(dir);
    return status;
}

// The entries as the matcher takes them, their names now in place.
int take_entries(Listing* l, FolderMatches* found) {
    size_t count = static_cast<size_t>(l->count);
    found->entries = static_cast<NameEntry*>(std::malloc(count * sizeof(NameEntry)));
    found->matches = static_cast<NameEntry*>(std::malloc(count * sizeof(NameEntry)));
    found->names = l->names;
    l->names = nullptr;
    if (found->entries == nullptr || found->matches == nullptr) return 1;
    for (size_t i = 0; i < count; ++i)
        found->entries[i] = NameEntry{found->names + l->listed[i].name, l->listed[i].folder};
    found->entry_count = l->count;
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
    Listing listing{};
    if (expand_home(folder, path, sizeof path) == 0 && read_folder(path, &listing) == 0 &&
        listing.count > 0 && take_entries(&listing, found) == 0)
        found->count =
            find_matches(typed, length, found->entries, found->entry_count, found->matches);
    std::free(listing.listed);
    std::free(listing.names);
}

void folder_matches_free(FolderMatches* found) {
    std::free(found->entries);
    std::free(found->names);
    std::free(found->matches);
    *found = FolderMatches{};
}
