// Rows of a list the user reorders: which row a row was before a series of
// moves and removals, each a record {from, to} with to = -1 for a removal.
#pragma once

#include <cstdint>

// The changes undone from the last to the first: a move put the row at `to`
// and closed its gap at `from`; a removal closed the gap at `from`.
template <class Changes>
int32_t RowBeforeChanges(const Changes& changes, int32_t row)
{
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        if (it->to < 0) {
            if (row >= it->from)
                ++row;
        } else if (row == it->to) {
            row = it->from;
        } else {
            if (row > it->to)
                --row;
            if (row >= it->from)
                ++row;
        }
    }
    return row;
}
