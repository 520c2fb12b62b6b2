// Access to the 64 bits of a packed pixel element in a pixel buffer: loaded
// and stored as an integer (never through a double) and split into its four
// 16-bit words.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t LoadBits(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void StoreBits(uint8_t* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

// Word c (0 red, 1 green, 2 blue, 3 tag) of the packed bits.
inline uint32_t Field(uint64_t bits, int c)
{
    return static_cast<uint32_t>((bits >> (16 * c)) & 0xFFFF);
}
