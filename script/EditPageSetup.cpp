// The page rectangle and pagination of editor printouts (see EditPageSetup.h).
#include "script/EditPageSetup.h"

#include <cstdlib>
#include <limits>

// Converts paper and margin sizes to twips with a rounded 64-bit multiply and divide, and cuts a
// text into pages by asking a callback where each page ends.
int32_t MulDivRounded(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * int64_t(b);
    const bool negative = (product < 0) != (c < 0);
    const int64_t n = std::llabs(product);
    const int64_t d = std::llabs(int64_t(c));
    // Adding half the divisor to the magnitudes rounds halves up, and the sign goes on afterwards:
    // 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4.
    int64_t q = (n + d / 2) / d;
    if (negative)
        q = -q;
    if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min())
        return -1;
    return static_cast<int32_t>(q);
}

TwipsRect EditPageRect(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, const EditPageSetup* setup)
{
    TwipsRect r;
    r.right = MulDivRounded(width, 1440, dpiX);
    r.bottom = MulDivRounded(height, 1440, dpiY);
    if (setup) {
        // Margin units per inch: a left margin of 2500 becomes 2500 * 1440 / 2540, rounded to 1417
        // twips.
        const int32_t d = (setup->units & kMarginUnitsMetric) ? 2540 : 1000;
        r.left += MulDivRounded(setup->left, 1440, d);
        r.top += MulDivRounded(setup->top, 1440, d);
        r.right -= MulDivRounded(setup->right, 1440, d);
        r.bottom -= MulDivRounded(setup->bottom, 1440, d);
    }
    return r;
}

std::vector<int32_t> EditPaginate(int32_t length, const std::function<int32_t(int32_t start)>& measure)
{
    std::vector<int32_t> ends;
    int32_t start = 0;
    while (start < length) {
        int32_t next = measure(start);
        // Forces progress, so the loop ends: for length 100, answers of 40, 80 and 120 give the
        // ends 40, 80 and 100.
        if (next <= start || next > length)
            next = length;
        ends.push_back(next);
        start = next;
    }
    return ends;
}
