// The common part of the running window filters: the plane of elements they
// filter in place (lines along lane 0 of a two-dimensional cursor, lines
// following each other along lane 1) and the window of w columns by h lines,
// limited to the plane, whose edges replicate the border elements.
#pragma once

#include <cstdint>

#include "base/RunFilterCore.h"

class Arr2DIter;
class Arry;

class RunWindowFilter {
public:
    // Limits the window to the line length and the number of lines.
    void SetWindow(uint32_t width, uint32_t height);

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t Area() const { return area_; }

    // The plane and window to walk: lines along the lane of the smaller
    // byte step. The window holds the same elements either way, so only a
    // double mean can differ, by the rounding of its sum.
    struct Walk {
        runfilter::Plane plane;
        uint32_t width = 0;
        uint32_t height = 0;
    };

protected:
    // The plane of the cursor's two lanes (a single lane is one line), the
    // element pointer moved by offset bytes.
    void SetPlane(const Arr2DIter& cursor, int64_t offset);
    // The plane of an array's last two active dimensions.
    void SetPlaneOf(const Arry& array, int64_t offset);
    // ArryError BadType unless the elements hold 16-bit word number channel.
    static void RequireChannel(const Arry& array, int channel);
    // ArryError BadType unless the array holds doubles.
    static void RequireDouble(const Arry& array);
    // A window of at least 3 elements over a non-empty plane.
    bool CanRun() const;
    Walk Walked() const;

    runfilter::Plane plane_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t area_ = 0;
    bool replicateEdges_ = false;
};
