// A program's changes of a data set's curve layout, read from the value list
// it hands over (an i32 list whose entries from 2 on carry the values): the
// line style, the colours, the colour scale and the symbol.
#pragma once

#include <cstdint>
#include <vector>

struct CurveLayout;

enum class SetLayoutCode : int32_t {
    LineStyle = 1047,
    Colors = 1048,
    ColorScale = 1049,
    Symbol = 1051,
};

// True for the codes above.
bool IsSetLayoutCode(int32_t code);

// Applies the entries to the layout; true when anything changed. With read
// (the colours only) the layout's colours are written into the entries
// instead: 2 the colour number, 3 to 6 the second, third, fourth and first
// area colour, -1 for no colour. A list too short for its code changes
// nothing.
bool ApplySetLayout(CurveLayout& layout, SetLayoutCode code, std::vector<int32_t>& entries, bool read);
