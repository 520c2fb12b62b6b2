// Access to the 64 bits of a packed pixel element in a pixel buffer: loaded
// and stored as an integer (never through a double) and split into its four
// 16-bit words.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t LoadBits(const void* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void StoreBits(void* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

// Word c (0 red, 1 green, 2 blue, 3 tag) of the packed bits.
inline uint32_t Field(uint64_t bits, int c)
{
    return static_cast<uint32_t>((bits >> (16 * c)) & 0xFFFF);
}

// The bits with word c replaced by the low 16 bits of v.
inline uint64_t WithField(uint64_t bits, int c, uint32_t v)
{
    const int shift = 16 * c;
    return (bits & ~(uint64_t(0xFFFF) << shift)) | (uint64_t(v & 0xFFFF) << shift);
}
