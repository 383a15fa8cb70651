/*
 * Gathers count, address, type and data in one list, from which both the checksum and the digits
 * are made.
 */
#include "hex_record.h"

#include <cstdio>

std::string hex_record(int type, unsigned address, const std::vector<uint8_t>& data,
                       HexDigitCase digits, const std::string& line_end) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()),
                                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                                  static_cast<uint8_t>(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    // Brings the record's sum to 0 modulo 256: bytes 00 00 00 01 give FF, and a sum of 0 gives 00.
    bytes.push_back(static_cast<uint8_t>(0x100u - (sum & 0xFFu)));
    std::string line = ":";
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, digits == HEX_UPPER ? "%02X" : "%02x", b);
        line += pair;
    }
    return line + line_end;
}
