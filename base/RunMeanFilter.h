// Running mean filters: every element becomes the mean of the w x h window
// around it (edges replicated), computed with a running sum while the window
// slides. Three element families: one 16-bit channel of multi-channel
// elements, raw unsigned 32-bit data, and arrays of doubles.
#pragma once

#include <cstdint>

#include "base/RunWindowFilter.h"

class RunMeanFilter16 : public RunWindowFilter {
public:
    // Window (2k + 1) x (2k + 1) over the array's last two dimensions; the
    // 16-bit word number channel of each element is filtered.
    void Init(uint32_t halfWidth, Arry& array, int channel);
    // Rounding of the mean: down for r < 0, up for r > 0, truncated for 0.
    // False (nothing changed) when the window holds fewer than 3 elements.
    bool Run(int rounding);
};

class RunMeanFilter32 : public RunWindowFilter {
public:
    // Window w x h over the cursor's unsigned 32-bit data, the start moved by
    // offset elements.
    void Init(uint32_t width, uint32_t height, const Arr2DIter& cursor, int64_t offset);
    bool Run(int rounding);
};

class RunMeanFilter : public RunWindowFilter {
public:
    // Window w x h over an array of doubles, the start moved by offset elements.
    void Init(uint32_t width, uint32_t height, Arry& array, int64_t offset);
    // r < 0: mean rounded down, r > 0: up, r = 0: the exact mean.
    bool Run(int rounding);
};
