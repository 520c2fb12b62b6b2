// Little-endian fields in byte buffers: every stored record is read and
// written field by field through these helpers, never by copying a struct, so
// the stored layout does not depend on the compiler or the host.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t GetU16LE(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t GetU32LE(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t GetU64LE(const uint8_t* p)
{
    return uint64_t(GetU32LE(p)) | (uint64_t(GetU32LE(p + 4)) << 32);
}

inline int16_t GetI16LE(const uint8_t* p)
{
    return static_cast<int16_t>(GetU16LE(p));
}

inline int32_t GetI32LE(const uint8_t* p)
{
    return static_cast<int32_t>(GetU32LE(p));
}

inline float GetF32LE(const uint8_t* p)
{
    uint32_t bits = GetU32LE(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline double GetF64LE(const uint8_t* p)
{
    uint64_t bits = GetU64LE(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline void PutU16LE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32LE(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void PutU64LE(uint8_t* p, uint64_t v)
{
    PutU32LE(p, static_cast<uint32_t>(v));
    PutU32LE(p + 4, static_cast<uint32_t>(v >> 32));
}

inline void PutI16LE(uint8_t* p, int16_t v)
{
    PutU16LE(p, static_cast<uint16_t>(v));
}

inline void PutI32LE(uint8_t* p, int32_t v)
{
    PutU32LE(p, static_cast<uint32_t>(v));
}

inline void PutF32LE(uint8_t* p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32LE(p, bits);
}

inline void PutF64LE(uint8_t* p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    PutU64LE(p, bits);
}

// Unsigned little-endian number of 1 to 4 bytes; any other width gives 0.
inline uint32_t ReadPackedUInt(const uint8_t* p, int width)
{
    if (width < 1 || width > 4)
        return 0;
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
