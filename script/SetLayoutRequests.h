// A program's changes of a data set's curve layout, read from the value list
// it hands over (an i32 list whose entries from 2 on carry the values): the
// line style, the colours, the colour scale and the symbol; and the colour
// reference, whose values come as six doubles picked by a mask.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct CurveLayout;

// Which part of the layout a list changes.
enum class SetLayoutCode : int32_t {
    LineStyle,
    Colors,
    ColorScale,
    Symbol,
};

// How many entries a code's list holds (entries 0 and 1 carry no value).
size_t SetLayoutEntryCount(SetLayoutCode code);

// Applies the entries to the layout; true when anything changed. With read
// (the colours only) the layout's colours are written into the entries
// instead: 2 the colour number, 3 to 6 the second, third, fourth and first
// area colour, -1 for no colour. A list too short for its code changes
// nothing.
bool ApplySetLayout(CurveLayout& layout, SetLayoutCode code, std::vector<int32_t>& entries, bool read);

// The colour reference's values that the mask picks from the six: bit 0 the
// flags (their low 16 bits), bits 1 to 3 the X, Y and Z positions, bits 4 and
// 5 the width and the length (held to 16 bits). A value that is not finite
// is passed over. True when anything changed.
bool ApplySetColorRef(CurveLayout& layout, uint32_t mask, const std::array<double, 6>& values);
