// Row indexes through a change of order (see MoveRecord.h).
#include "data/MoveRecord.h"

int32_t MovedIndex(int32_t i, const MoveRecord& move)
{
    // 64-bit sums: records near the ends of the range must not wrap.
    const int64_t a = move.from;
    const int64_t t = move.to;
    const int64_t n = move.count;
    const int64_t x = i;
    if (x < 0)
        return i;
    int64_t r = x;
    if (n == 0) {
        r = x == a ? t : x == t ? a : x;
    } else if (t == -1) {
        r = x >= a ? x + n : x;
    } else if (t == a) {
        r = x >= a + n ? x - n : x;
    } else if (t < a) {
        // The block moves up to start at t; the rows it passes move down.
        if (x >= t && x < a)
            r = x + n;
        else if (x >= a && x < a + n)
            r = x - (a - t);
        else
            r = x;
    } else {
        // The block moves down before the row that stood at t, which keeps
        // its place; the rows it passes move up.
        if (x >= a && x < a + n)
            r = x + (t - a) - n;
        else if (x >= a + n && x < t)
            r = x - n;
        else
            r = x;
    }
    return static_cast<int32_t>(r);
}
