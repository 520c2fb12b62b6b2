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
