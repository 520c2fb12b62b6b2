// The sum of one block of raw samples for superpixel and binning, keeping
// the largest samples so that a max filter can drop them again (hot pixels
// then do not brighten the block), and the number of samples kept per block
// size and max-filter divisor.
#pragma once

#include <cstdint>

struct MaxFilterSum {
    static constexpr int kMaxKeep = 32;

    int32_t sum = 0;
    int32_t top[kMaxKeep] = {}; // the largest samples, descending, zero-filled
    int32_t count = 0;
    int32_t keep = 0; // how many of the largest are tracked (at most 32)

    explicit MaxFilterSum(int32_t keepCount = 0);
    void Reset();
    void Add(int32_t v);
    // n <= 0 nothing; n = 1 drops the largest sample (when more than one
    // was added); n >= 2 drops the min(keep, count / n) largest.
    void DropMax(int32_t n);
};

// Samples kept for an n x n block with max-filter divisor m.
int32_t MaxKeepGreen(int32_t n, int32_t m);
int32_t MaxKeepMono(int32_t n, int32_t m);
int32_t MaxKeepRedBlue(int32_t n, int32_t m);
