#include "image/bank_walk.h"

#include <algorithm>
#include <cstring>

#include "image/byte_vector.h"

namespace {

int part_step(ImagePart part) { return part == PART_WHOLE ? 1 : 2; }

// File bytes one bank holds.
int bytes_per_bank(ImagePart part) { return BANK_SIZE / part_step(part); }

// The stretch of a file from position on, at most length bytes, that lies
// in one bank: that bank, the index of its first byte (of its first pair,
// for a half) and how many file bytes it holds.
struct Piece {
    int bank;
    int index;
    int count;
};

Piece piece_at(int first_bank, ImagePart part, int position, int length) {
    int per_bank = bytes_per_bank(part);
    int within = position % per_bank;
    return {first_bank + position / per_bank, within * part_step(part),
            std::min(length, per_bank - within)};
}

// count bytes of one half out of the byte pairs from pairs on: lane 0 of
// each pair for the even half, lane 1 for the odd. Two vectors of pairs
// give one vector of the half.
template <int LANE>
void take_lane(const uint8_t* pairs, uint8_t* to, size_t count) {
    size_t i = 0;
    for (; i + BYTE_VECTOR_SIZE <= count; i += BYTE_VECTOR_SIZE) {
        ByteVector a = load_bytes(pairs + 2 * i);
        ByteVector b = load_bytes(pairs + 2 * i + BYTE_VECTOR_SIZE);
        store_bytes(to + i, __builtin_shufflevector(a, b, LANE, LANE + 2, LANE + 4, LANE + 6,
                                                    LANE + 8, LANE + 10, LANE + 12, LANE + 14,
                                                    LANE + 16, LANE + 18, LANE + 20, LANE + 22,
                                                    LANE + 24, LANE + 26, LANE + 28, LANE + 30));
    }
    for (; i < count; ++i) to[i] = pairs[2 * i + LANE];
}

void take_half(const uint8_t* pairs, ImagePart part, uint8_t* to, size_t count) {
    if (part == PART_EVEN)
        take_lane<0>(pairs, to, count);
    else
        take_lane<1>(pairs, to, count);
}

// The reverse: count bytes of one half into lane 0 or 1 of the pairs, the
// other lane kept. Each byte of the half is doubled into both lanes of its
// pair, and a mask takes the lane wanted from it and the other from the bank.
void put_half(uint8_t* pairs, ImagePart part, const uint8_t* from, size_t count) {
    const ByteVector even_lanes = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
                                   0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    const ByteVector take = part == PART_EVEN ? even_lanes : ~even_lanes;
    size_t i = 0;
    for (; i + BYTE_VECTOR_SIZE <= count; i += BYTE_VECTOR_SIZE) {
        ByteVector v = load_bytes(from + i);
        uint8_t* at = pairs + 2 * i;
        uint8_t* next = at + BYTE_VECTOR_SIZE;
        store_bytes(at, (load_bytes(at) & ~take) | (interleave_low(v, v) & take));
        store_bytes(next, (load_bytes(next) & ~take) | (interleave_high(v, v) & take));
    }
    size_t lane = part == PART_ODD ? 1 : 0;
    for (; i < count; ++i) pairs[2 * i + lane] = from[i];
}

}  // namespace

int part_length(int first_bank, ImagePart part) {
    return (BANK_COUNT - first_bank) * bytes_per_bank(part);
}

const uint8_t* gather_part(const RomImage& image, int first_bank, ImagePart part, int position,
                           int length, uint8_t* scratch) {
    for (int done = 0; done < length;) {
        Piece piece = piece_at(first_bank, part, position + done, length - done);
        const uint8_t* from = image.bank[piece.bank] + piece.index;
        if (part != PART_WHOLE)
            take_half(from, part, scratch + done, static_cast<size_t>(piece.count));
        else if (piece.count == length)
            return from;
        else
            std::memcpy(scratch + done, from, piece.count);
        done += piece.count;
    }
    return scratch;
}

void scatter_part(RomImage& image, int first_bank, ImagePart part, int position,
                  const uint8_t* bytes, int length) {
    for (int done = 0; done < length;) {
        Piece piece = piece_at(first_bank, part, position + done, length - done);
        uint8_t* to = image.bank[piece.bank] + piece.index;
        if (part == PART_WHOLE)
            std::memcpy(to, bytes + done, piece.count);
        else
            put_half(to, part, bytes + done, static_cast<size_t>(piece.count));
        done += piece.count;
    }
}
