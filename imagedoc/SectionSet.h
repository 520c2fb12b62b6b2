// The image document's three sections (0 and 1 follow the list's frames, 2
// is the view's own) and which of them is active, with their scaling and
// shifting. Whether a section restricts an image is asked with the image.
#pragma once

#include <cstdint>

#include "base/ArryDim.h"

class Arry;

class SectionSet {
public:
    SectionSet();

    // Sets section n (0..2) from ranges (x then y); null or an empty range
    // clears it.
    void Set(int n, const SubFieldRange* ranges);
    // Section n, null when it is not set.
    const SubFieldRange* Get(int n) const;
    // Section n to change in place (also when it is not set); null outside 0..2.
    SubFieldRange* Ranges(int n);
    void Reset(int n);

    // The active section's number as chosen (-1 none), whether it is set or not.
    int Active() const { return active_; }
    void SetActive(int n);
    void ClearActive() { active_ = -1; }
    // The active section's number when it is set, else -1.
    int ActiveNumber() const { return Get(active_) ? active_ : -1; }
    // The active section when it restricts image (a 2-D array), else null.
    const SubFieldRange* ActiveIn(const Arry* image) const;

    // Scales every set section by f; one scaled to nothing is dropped.
    void Scale(double f);
    void Shift(int32_t dx, int32_t dy);
    // The ranges and their set flags of other (not which one is active).
    void CopyRangesFrom(const SectionSet& other);

private:
    SubFieldRange ranges_[3][2];
    bool set_[3] = {false, false, false};
    int active_ = -1;
};
