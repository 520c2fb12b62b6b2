// The grid view record's bytes (see GridViewState.h).
#include "ui/grid/GridViewState.h"

#include "base/LeBytes.h"

// Both methods must use the same offsets, or saved records are misread. The caller's buffer must
// hold kBytes: the last field starts at 36 and ends at 40.
void GridViewState::Write(uint8_t* out) const
{
    PutI32LE(out, owner);
    PutU32LE(out + 4, flags);
    PutI32LE(out + 8, row);
    PutI32LE(out + 12, column);
    PutF64LE(out + 16, upperLimit);
    PutF64LE(out + 24, lowerLimit);
    PutI32LE(out + 32, digits);
    PutI32LE(out + 36, colWidth);
}

GridViewState GridViewState::Read(const uint8_t* in)
{
    GridViewState s;
    s.owner = GetI32LE(in);
    s.flags = GetU32LE(in + 4);
    s.row = GetI32LE(in + 8);
    s.column = GetI32LE(in + 12);
    s.upperLimit = GetF64LE(in + 16);
    s.lowerLimit = GetF64LE(in + 24);
    s.digits = GetI32LE(in + 32);
    s.colWidth = GetI32LE(in + 36);
    return s;
}
