// The window messages of the grids: what the data-set grid and the double grid
// report to their parents, the grid dialog's requests and notices, and the
// grid's own focus request. The program's list of shared messages takes them
// from here.
#pragma once

#include <cstdint>

enum : int32_t {
    UM_GRIDCONTEXTMENU = 1031,  // data-set grid -> parent: right click; w key flags, l click record
    UM_GRIDMODIFIED = 1032,     // data-set grid -> parent; w changed flag, l 1
    UM_TABLEMODIFIED = 1034,    // double grid -> parent; w 1 when first modified, l 1
    UM_OBJECTREQUEST = 1164,    // grid dialog -> owner; w request code 0..5, l GridDataRecord
    UM_GRIDNOTIFY = 1165,       // -> grid frame / grid dialog; w code, l data object; 1001 when taken
    UM_GRIDFOCUS = 1495,        // grid -> itself: take the keyboard focus
};
