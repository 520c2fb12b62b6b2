// A cursor over an image section that skips the pixels inside the image
// window's regions, or inside one rectangle when there is no region list.
// The pixel-weights command walks the image with it.
#pragma once

#include <cstdint>

#include "base/ArryDim.h"

class Arr2DIter;
class RegionList;

// A rectangle of image pixels: x0 .. x1 - 1, y0 .. y1 - 1 (y from the
// bottom row); x0 = y0 = -1 when there is none.
struct SectionRect {
    int32_t x0 = -1, width = 0, x1 = -1;
    int32_t y0 = -1, height = 0, y1 = -1;

    // From a section's origin and size (the counts as they are); none for null.
    void Set(const SubFieldRange* section);
};

class RegionCursor {
public:
    // The rectangle skipped without a region list.
    SectionRect rect;

    // Keeps the regions (may be null); with a section the cursor is narrowed
    // to it and the section's origin is added to the cursor's positions
    // before they are compared with the regions.
    void Init(Arr2DIter* cursor, const RegionList* regions, const SubFieldRange* section);
    // Steps the cursor past the pixels inside a region (or the rectangle);
    // true on the first pixel outside, at once when the current one is;
    // false when the cursor ends.
    bool SkipInside();

private:
    Arr2DIter* cursor_ = nullptr;
    const RegionList* regions_ = nullptr;
    int32_t origin_[2] = {0, 0};
};
