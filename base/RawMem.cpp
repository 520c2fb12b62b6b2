// Raw memory helpers (see RawMem.h).
#include "base/RawMem.h"

#include <algorithm>
#include <cstring>

void FillPattern(void* buffer, size_t nbytes, const void* pattern, size_t k)
{
    if (k == 0 || nbytes == 0)
        return;
    auto* out = static_cast<unsigned char*>(buffer);
    const auto* bytes = static_cast<const unsigned char*>(pattern);
    // The test reads all k bytes even when nbytes is smaller, so pattern must be k bytes long. A
    // one-byte pattern always passes it.
    if (std::all_of(bytes, bytes + k, [&](unsigned char b) { return b == bytes[0]; })) {
        std::memset(out, bytes[0], nbytes);
        return;
    }
    // Copy the pattern once, then double the filled part by copying it onto
    // the rest: log2(nbytes / k) non-overlapping copies.
    size_t filled = std::min(k, nbytes);
    std::memcpy(out, bytes, filled);
    // The filled part is a whole number of patterns until the last copy, so copying from the start
    // stays in step. With k = 3 and nbytes = 10, filled goes 3, 6, 10.
    while (filled < nbytes) {
        const size_t chunk = std::min(filled, nbytes - filled);
        std::memcpy(out + filled, out, chunk);
        filled += chunk;
    }
}

void SwapBlocks(void* a, void* b, size_t n)
{
    constexpr size_t kChunk = 128;
    unsigned char temp[kChunk];
    auto* pa = static_cast<unsigned char*>(a);
    auto* pb = static_cast<unsigned char*>(b);
    // Swapping 300 bytes takes chunks of 128, 128 and 44.
    for (size_t done = 0; done < n;) {
        const size_t k = std::min(kChunk, n - done);
        std::memcpy(temp, pa + done, k);
        std::memcpy(pa + done, pb + done, k);
        std::memcpy(pb + done, temp, k);
        done += k;
    }
}

void CopyBytes(void* destination, const void* source, size_t n)
{
    auto* out = static_cast<unsigned char*>(destination);
    const auto* in = static_cast<const unsigned char*>(source);
    // Going upwards matters: with destination = source + 2, bytes A B spread as A B A B, which
    // memmove would not do.
    for (size_t i = 0; i < n; ++i)
        out[i] = in[i];
}
