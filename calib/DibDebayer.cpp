// The DIB is debayered in place: a row is written only after the rows it
// depends on were read into the interpolation's row buffers.
#include "calib/DibDebayer.h"

#include "calib/DebayerIter.h"
#include "image/BayerPhase.h"
#include "image/Dib.h"
#include "image/DibCursor.h"

bool DebayerDib24(DibCursor& cursor, const ImageViewParams& params, int pattern, const SubFieldRange* section)
{
    if (!cursor.GetDib() || cursor.GetDib()->BitCount() != 24)
        return false;
    cursor.Rewind();
    if (cursor.Done())
        return true;
    Arr2DIter reader = cursor;
    Arr2DIter writer = cursor;
    DebayerIter it;
    const BayerPhase phase = BayerPhase::FromPattern(ShiftBayerPattern(pattern, section));
    it.colPhase = phase.col;
    it.rowPhase = phase.row;
    it.Init();
    it.flags = DebayerIter::kSourceByte3;
    it.SetBalance(params);
    it.Begin(reader, nullptr);
    for (;;) {
        it.Interpolate();
        it.ClampResult();
        uint8_t* p = writer.Ptr();
        p[0] = static_cast<uint8_t>(it.B >> 8);
        p[1] = static_cast<uint8_t>(it.G >> 8);
        p[2] = static_cast<uint8_t>(it.R >> 8);
        ++it.x;
        if (!writer.Step())
            break;
        if (writer.Lane(0).pos == 0 && !it.NextRow(reader, nullptr))
            break;
    }
    it.FreeRows();
    return true;
}
