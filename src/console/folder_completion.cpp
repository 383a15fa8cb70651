/*
 * Splits the typed name where its last part starts, lists the folder before that point and passes
 * both to complete_name. Only the path that is opened has its home prefix expanded; the typed text
 * goes on unchanged. If the expansion fails, the listing stays empty.
 */
#include "console/folder_completion.h"

#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "console/home_name.h"

namespace {

// A symbolic link to a folder is offered as a folder, as a shell does.
bool is_folder(const std::string& folder, const dirent* item) {
    if (item->d_type == DT_DIR) return true;
    if (item->d_type != DT_LNK && item->d_type != DT_UNKNOWN) return false;
    struct stat st {};
    // The name is appended directly, so folder must be empty or end in a slash.
    return ::stat((folder + item->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void read_folder(const std::string& folder, std::vector<ListedName>* listing) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* item = ::readdir(dir))
        listing->push_back(ListedName{item->d_name, is_folder(folder, item)});
    ::closedir(dir);
}

}  // namespace

NameCompletion complete_from_folder(const std::string& typed) {
    std::string folder = typed.substr(0, completion_part_start(typed));
    char path[PATH_MAX];
    std::vector<ListedName> listing;
    if (expand_home(folder.c_str(), path, sizeof path) == 0) read_folder(path, &listing);
    return complete_name(typed, listing);
}
