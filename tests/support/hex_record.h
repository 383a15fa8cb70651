// Intel HEX record lines written out the plain way, one byte at a time, for
// the tests to compare with or to feed to the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum HexDigitCase { HEX_UPPER, HEX_LOWER };

// One record of type at the 16-bit address with data, its checksum after
// it, ending in line_end.
std::string hex_record(int type, unsigned address, const std::vector<uint8_t>& data,
                       HexDigitCase digits = HEX_UPPER, const std::string& line_end = "\r\n");
