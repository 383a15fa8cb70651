/*
 * Moves whole files through binary streams, so no line end is translated.
 */
#include "file_bytes.h"

#include <fstream>
#include <sstream>

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushes, so a late write error still shows in the result.
    out.close();
    return static_cast<bool>(out);
}
