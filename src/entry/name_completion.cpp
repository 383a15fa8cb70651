/*
 * Completes the last part of a typed path from a list of names and lays out the candidates in
 * columns. find_matches filters and sorts; completion_addition and completion_columns then work on
 * its result, and the former relies on that order. Nothing is allocated here: the caller provides
 * the arrays, and output goes through the functions passed in.
 */
#include "entry/name_completion.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/shown_name.h"
#include "console/utf8_char.h"

namespace {

// Columns of a match as the list shows it.
int columns_of(const ListedName* listed) {
    const char* name = listed->name;
    int width = name_columns(name, std::strlen(name), 0);
    // The extra column is for the slash written after a folder.
    return listed->folder ? width + 1 : width;
}

// Plain byte order, independent of locale, which the common prefix in completion_addition depends
// on.
int by_name(const void* a, const void* b) {
    return std::strcmp(static_cast<const ListedName*>(a)->name,
                       static_cast<const ListedName*>(b)->name);
}

}  // namespace

size_t completion_part_start(const char* typed, size_t length) {
    // "roms/bi" gives 5; without a slash the result is 0.
    size_t start = length;
    while (start > 0 && typed[start - 1] != '/') --start;
    return start;
}

int find_matches(const char* typed, size_t length, const ListedName* listing, int count,
                 ListedName* matches) {
    const char* part = typed + completion_part_start(typed, length);
    size_t part_length = static_cast<size_t>(typed + length - part);
    // Entries starting with a dot, including "." and "..", appear only once a dot has been typed.
    bool hidden_too = part_length > 0 && part[0] == '.';
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = listing[i].name;
        if (name[0] == '\0' || (name[0] == '.' && !hidden_too)) continue;
        // An empty part matches every name. found never passes i, so matches may be the same array
        // as listing.
        if (std::strncmp(name, part, part_length) == 0) matches[found++] = listing[i];
    }
    std::qsort(matches, static_cast<size_t>(found), sizeof matches[0], by_name);
    return found;
}

size_t completion_addition(const char* typed, size_t length, const ListedName* matches, int count,
                           char* added) {
    if (count == 0) return 0;
    size_t part_length = length - completion_part_start(typed, length);
    // Sorted, the first and last names differ soonest of any pair.
    const char* first = matches[0].name;
    const char* last = matches[count - 1].name;
    size_t common = 0;
    while (first[common] != '\0' && first[common] == last[common]) ++common;
    // Names differing in the second byte of a character share its first byte, which must not be
    // added alone. A single match is taken whole, even if it is not valid UTF-8.
    if (count > 1) common = utf8_whole_prefix(reinterpret_cast<const uint8_t*>(first), common);
    if (common > NAME_BYTES_MAX) common = NAME_BYTES_MAX;
    // added gets no NUL and may need NAME_BYTES_MAX + 1 bytes, counting the slash.
    size_t n = common > part_length ? common - part_length : 0;
    std::memcpy(added, first + part_length, n);
    if (count == 1 && matches[0].folder) added[n++] = '/';
    return n;
}

void completion_columns(const ListedName* matches, int count, int width,
                        void (*write)(const char* text, size_t length),
                        void (*write_name)(const char* name, size_t length)) {
    if (count == 0) return;
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        int columns = columns_of(&matches[i]);
        if (columns > widest) widest = columns;
    }
    // Two blanks part the columns. With widest 14 and width 80, a column takes 16 and five would
    // fill the row exactly, so four are used.
    int column_width = widest + 2;
    int per_row = width / column_width;
    // A row that ends exactly at the right edge would wrap on its own.
    if (per_row != 1 && per_row * column_width == width) --per_row;
    // Names wider than the screen still get one per row.
    if (per_row <= 0) per_row = 1;
    int row_count = (count + per_row - 1) / per_row;
    static const char BLANKS[] = "                                ";
    for (int r = 0; r < row_count; ++r) {
        for (int c = 0; c < per_row; ++c) {
            // Names run down the columns: 10 names at four per row make 3 rows, the first showing
            // 0, 3, 6 and 9.
            int index = r + c * row_count;
            if (index >= count) break;
            const ListedName* m = &matches[index];
            write_name(m->name, std::strlen(m->name));
            if (m->folder) write("/", 1);
            // The last column gets no padding, which could run past the edge.
            if (c + 1 == per_row) continue;
            for (int pad = column_width - columns_of(m); pad > 0; pad -= 32)
                write(BLANKS, static_cast<size_t>(pad < 32 ? pad : 32));
        }
        write("\n", 1);
    }
}
