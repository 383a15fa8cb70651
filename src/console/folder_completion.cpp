#include "console/folder_completion.h"

#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "console/home_name.h"

namespace {

// A symbolic link to a folder is offered as a folder, as a shell does.
bool is_folder(const std::string& folder, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    struct stat st {};
    return ::stat((folder + entry->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void read_folder(const std::string& folder, std::vector<NameEntry>* entries) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir))
        entries->push_back(NameEntry{entry->d_name, is_folder(folder, entry)});
    ::closedir(dir);
}

}  // namespace

NameCompletion complete_from_folder(const std::string& typed) {
    std::string folder = typed.substr(0, completion_part_start(typed));
    char path[PATH_MAX];
    std::vector<NameEntry> entries;
    if (expand_home(folder.c_str(), path, sizeof path) == 0) read_folder(path, &entries);
    return complete_name(typed, entries);
}
