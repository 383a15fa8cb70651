/*
 * Completes a typed path from a folder listing and lays out names for the screen. complete_name
 * uses completion_part_start to split off the last part, filters and sorts the names, then extends
 * the text by the prefix they share. Its matches suit completion_columns, which arranges them in
 * rows. Names are compared in bytes but laid out in screen columns.
 */
#include "console/name_completion.h"

#include <algorithm>
#include <cstdint>

#include "console/utf8_char.h"

namespace {

int columns_of(const std::string& text) {
    return utf8_text_width(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

// "docs/re" gives 5; a path ending in '/' gives its full length, leaving an empty part that
// matches every name not hidden.
size_t completion_part_start(const std::string& typed) {
    size_t slash = typed.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

NameCompletion complete_name(const std::string& typed, const std::vector<ListedName>& listing) {
    NameCompletion result;
    result.completed = typed;
    size_t start = completion_part_start(typed);
    std::string part = typed.substr(start);
    bool hidden_too = !part.empty() && part[0] == '.';
    // Pointers into listing, so sorting moves no strings.
    std::vector<const ListedName*> found;
    for (const ListedName& listed : listing) {
        if (listed.name.empty() || (listed.name[0] == '.' && !hidden_too)) continue;
        if (listed.name.compare(0, part.size(), part) == 0) found.push_back(&listed);
    }
    if (found.empty()) return result;
    // Sorted by name, as a shell lists them; a folder's '/' is only shown.
    std::sort(found.begin(), found.end(),
              [](const ListedName* a, const ListedName* b) { return a->name < b->name; });
    for (const ListedName* listed : found)
        result.matches.push_back(listed->folder ? listed->name + "/" : listed->name);

    // Sorted, the first and last names differ soonest of any pair.
    const std::string& first = found.front()->name;
    const std::string& last = found.back()->name;
    // Names sorted between these two share their prefix as well: "readme" and "report" leave 2
    // bytes, "re".
    size_t common = 0;
    while (common < first.size() && common < last.size() && first[common] == last[common])
        ++common;
    // Two characters can agree in their first bytes only, so the cut moves back to a whole one. A
    // lone match is taken entire.
    if (found.size() > 1)
        common = utf8_whole_prefix(reinterpret_cast<const uint8_t*>(first.data()), common);
    std::string extended = typed.substr(0, start) + first.substr(0, common);
    if (found.size() == 1 && found.front()->folder) extended += '/';
    // Several matches that add nothing leave the typed text alone, while a lone folder typed in
    // full still gains its '/'.
    if (common > part.size() || found.size() == 1) result.completed = extended;
    return result;
}

std::vector<std::string> completion_columns(const std::vector<std::string>& matches, int width) {
    std::vector<std::string> rows;
    if (matches.empty()) return rows;
    int widest = 0;
    for (const std::string& m : matches) widest = std::max(widest, columns_of(m));
    int column_width = widest + 2;
    // With width 80 and a widest match of 18, 80 / 20 gives 4, which fills the row exactly and
    // drops to 3.
    int per_row = width / column_width;
    // A row that ends exactly at the right edge would wrap on its own.
    if (per_row != 1 && per_row * column_width == width) --per_row;
    // A match wider than the screen gives 0 here, which would divide by zero below.
    if (per_row <= 0) per_row = 1;
    int count = static_cast<int>(matches.size());
    int row_count = (count + per_row - 1) / per_row;
    for (int r = 0; r < row_count; ++r) {
        std::string row;
        for (int c = 0; c < per_row; ++c) {
            // Seven matches at three per row make three rows: row 0 takes 0, 3 and 6, row 1 takes
            // 1 and 4.
            int index = r + c * row_count;
            if (index >= count) break;
            const std::string& m = matches[static_cast<size_t>(index)];
            row += m;
            if (c + 1 < per_row) row.append(static_cast<size_t>(std::max(1, column_width - columns_of(m))), ' ');
        }
        rows.push_back(row);
    }
    return rows;
}
