// The 8 x 8 turn of eight columns of 32-bit samples that the wide runs of
// turned frames (AVX2 and AVX-512) store with.
#pragma once

#include <immintrin.h>

#include <cstdint>

// Column m's lane r to row r's lane m, row r stored at out + r stride.
__attribute__((target("avx2"), always_inline)) inline void StoreTurned8x8(const __m256i c[8], int32_t* out,
                                                                          uint32_t stride)
{
    const __m256i a0 = _mm256_unpacklo_epi32(c[0], c[1]), a1 = _mm256_unpackhi_epi32(c[0], c[1]);
    const __m256i a2 = _mm256_unpacklo_epi32(c[2], c[3]), a3 = _mm256_unpackhi_epi32(c[2], c[3]);
    const __m256i a4 = _mm256_unpacklo_epi32(c[4], c[5]), a5 = _mm256_unpackhi_epi32(c[4], c[5]);
    const __m256i a6 = _mm256_unpacklo_epi32(c[6], c[7]), a7 = _mm256_unpackhi_epi32(c[6], c[7]);
    const __m256i b0 = _mm256_unpacklo_epi64(a0, a2), b1 = _mm256_unpackhi_epi64(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi64(a1, a3), b3 = _mm256_unpackhi_epi64(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi64(a4, a6), b5 = _mm256_unpackhi_epi64(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi64(a5, a7), b7 = _mm256_unpackhi_epi64(a5, a7);
    const __m256i rows[8] = {_mm256_permute2x128_si256(b0, b4, 0x20), _mm256_permute2x128_si256(b1, b5, 0x20),
                             _mm256_permute2x128_si256(b2, b6, 0x20), _mm256_permute2x128_si256(b3, b7, 0x20),
                             _mm256_permute2x128_si256(b0, b4, 0x31), _mm256_permute2x128_si256(b1, b5, 0x31),
                             _mm256_permute2x128_si256(b2, b6, 0x31), _mm256_permute2x128_si256(b3, b7, 0x31)};
    for (uint32_t r = 0; r < 8; ++r)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * stride), rows[r]);
}
