// The row and column tables of a separable frame mapping.
#include "stack/StackScan.h"

// Maps each row and column once and keeps the axes, which ScanFrame then combines per pixel; a
// mapping that is not separable fills no tables and is mapped pixel by pixel.
bool StackScanPlan::Build(FrameResampler& r, uint32_t w, uint32_t h, int threshold, bool jumpOnEdge)
{
    perPixel = !r.IsSeparable();
    if (perPixel)
        return true;
    rows.assign(h, ResampleAxis{});
    rowOk.assign(h, 0);
    cols.assign(w, ResampleAxis{});
    colOk.assign(w, 0);
    bool anyRow = false;
    for (uint32_t y = 0; y < h; ++y) {
        rowOk[y] = r.MapRow(int32_t(y)) >= threshold;
        rows[y] = r.ay;
        anyRow = anyRow || rowOk[y];
    }
    if (!anyRow)
        return false;
    uint32_t x = 0;
    while (x < w && r.IsLeftOfSource(int32_t(x)))
        ++x;
    bool anyColumn = false;
    bool pastEdge = false;
    for (; x < w; ++x) {
        const int code = r.MapColumn(int32_t(x));
        if (code >= threshold) {
            colOk[x] = 1;
            cols[x] = r.ax;
            anyColumn = true;
        } else if (pastEdge || (jumpOnEdge && !(code & 4))) {
            break;
        }
        // An accepted column without bit 4 counts too, so the next failing one ends the walk;
        // columns not reached keep colOk 0.
        if (!(code & 4))
            pastEdge = true;
    }
    return anyColumn;
}
