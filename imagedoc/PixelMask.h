// Pixels left out of an operation over a cursor: the rectangle of a section,
// or every region of a region list, tested at the cursor's positions.
#pragma once

#include "base/ArryDim.h"
#include "imagedoc/ImageSection.h"

#include <cstdint>
#include <vector>

class RegionList;

class PixelMask {
public:
    // Excludes the rectangle of section (x, y ranges); null excludes nothing.
    void SetRect(const SubFieldRange* section);
    // Excludes every region of regions (read once); the cursor covers section (null: the
    // whole image), so its positions count from the section's start.
    void SetRegions(const RegionList* regions, const SubFieldRange* section);
    // Whether the pixel at cursor position (x, y) is excluded.
    bool SkipExcluded(uint32_t x, uint32_t y) const;

private:
    SubFieldRange rect_[2] = {{0, 0, 1}, {0, 0, 1}};
    bool hasRect_ = false;
    std::vector<ImageSection> regions_;
    uint32_t origin_[2] = {0, 0};
};
