// Image sections: an x range and a y range of image pixels, y counted from
// the bottom row, as the window stores them; the reset value (start 0, count
// 0xFFFFFFFF) is the whole image. Helpers that test, clip, scale and shift
// them, and the table form the user sees (y from the top edge).
#pragma once

#include "base/ArryDim.h"
#include "stack/ImageListEntryTrans.h" // ResetSection

#include <cstdint>

class Arry;

// Two ranges, x then y.
struct ImageSection {
    SubFieldRange range[2];

    const SubFieldRange* Ranges() const { return range; }
    SubFieldRange* Ranges() { return range; }
};

// A rectangle as the user sees it: left, distance from the top edge, width
// and height in pixels.
struct RegionRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// floor(v + 0.5): halves round up, also below 0.
double RoundHalfUp(double v);

// Whether s cuts something off: a start other than 0, or (with an image) a
// count below the image's width or height. A null section never restricts.
bool SectionRestricts(const SubFieldRange* s, const Arry* image);

// The section clipped to an image of width w and height h in the user's
// form: the counts cut to the rest of the image (compared unsigned, so the
// unbounded count gives the rest) and the top edge's distance from the top.
RegionRect ClipSectionToImage(const SubFieldRange* s, uint32_t w, uint32_t h);

// Axis 0 the x start, axis 1 the distance of the upper edge from the image
// top (0 without an image); never below 0, 0 for a null section.
int32_t SectionOrigin(const SubFieldRange* s, int axis, const Arry* image);

// Every axis whose count is above 0 as a signed number gets start and count
// times f, halves rounded up; the unbounded count stays.
void ScaleSection(SubFieldRange* s, double f);

// Every axis whose count is above 0 as a signed number loses the offset
// from its start; a start that would fall below 0 becomes 0 and the count
// loses the part before the origin (at least 1 pixel stays).
void ShiftSection(SubFieldRange* s, int32_t dx, int32_t dy);
