// Running median filters: every element becomes the median (or a trimmed
// mean of the central values) of the w x h window around it, edges
// replicated. Every column of the window and the whole window are kept
// sorted, so a slide is one merge pass instead of a sort; a plain median of
// integers below 65536 slides a histogram of the window.
#pragma once

#include <cstdint>

#include "base/RunWindowFilter.h"

// Output for a full window of n sorted values: with t > 1 the mean of the t
// (at most n - 1) central values, truncated for integers; otherwise the
// middle value, of an even window the upper one when b >= 1, else the lower.
class RunMedianFilter16 : public RunWindowFilter {
public:
    // Window (2k + 1) x (2k + 1) over the 16-bit word number channel of the
    // elements of the array's last two dimensions.
    void Init(uint32_t halfWidth, Arry& array, int channel);
    // Window w x h over the cursor's 16-bit data, the start moved by offset words.
    void Init(uint32_t width, uint32_t height, const Arr2DIter& cursor, int64_t offset);
    // False (nothing changed) when the window holds fewer than 3 elements.
    bool Run(int trim, int tie);
};

class RunMedianFilter32 : public RunWindowFilter {
public:
    void Init(uint32_t width, uint32_t height, const Arr2DIter& cursor, int64_t offset);
    bool Run(int trim, int tie);
};

class RunMedianFilter : public RunWindowFilter {
public:
    void Init(uint32_t width, uint32_t height, Arry& array, int64_t offset);
    // Also false, with nothing changed, when the data hold a NaN: it has no
    // place in a sorted window.
    bool Run(int trim, int tie);
};
