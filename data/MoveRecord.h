// A change of row order as windows and the data-set store describe it: rows
// inserted (to = -1), removed (to = from), exchanged (count 0) or a block
// moved before another row.
#pragma once

#include <cstdint>

struct MoveRecord {
    int32_t from = 0;
    int32_t to = 0;
    int32_t count = 0;
};

// The index row i has after the change, as DDataHead::MoveSets changes the
// order: count 0 exchanges from and to; to -1 inserts count rows at from (a
// negative count removes them); to = from removes count rows there; otherwise
// the block of count rows at from goes before the row that stood at to. A
// negative index is returned unchanged.
int32_t MovedIndex(int32_t i, const MoveRecord& move);
