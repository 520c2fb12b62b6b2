#include "image/CropWindow.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

struct MarginCase {
    int32_t w, h, left, right, m1, m2;
    bool fileOrder;
    int32_t minSize;
    int32_t x0, x1, y0, y1;
};

void PrintTo(const MarginCase& c, std::ostream* os)
{
    *os << c.w << 'x' << c.h << " margins " << c.left << ' ' << c.right << ' ' << c.m1 << ' ' << c.m2
        << (c.fileOrder ? " file order" : "") << " min " << c.minSize;
}

const MarginCase kMarginCases[] = {
    {100, 80, 2, 3, 5, 4, false, 1, 2, 97, 5, 76},
    {100, 80, 2, 3, 5, 4, true, 1, 2, 97, 4, 75},
    // Too narrow: widened at the right edge, or kept at the left margin.
    {10, 10, 9, 5, 0, 0, false, 3, 7, 10, 0, 10},
    {10, 10, 2, 7, 0, 0, false, 3, 2, 5, 0, 10},
    {2, 10, 0, 5, 0, 0, false, 3, 0, 2, 0, 10},
    // Too low: rows taken below y0, or from row 0 up to old y0 + minSize.
    {10, 10, 0, 0, 8, 8, false, 1, 0, 10, 1, 2},
    {10, 10, 0, 0, 2, 10, false, 1, 0, 10, 0, 3},
    {10, 10, 0, 0, 50, 70, false, 2, 0, 10, 0, 10},
    // No minimum: the window may be empty.
    {10, 10, 6, 6, 0, 0, false, 0, 6, 4, 0, 10},
};

class CropWindowMargins : public ::testing::TestWithParam<MarginCase> {};

TEST_P(CropWindowMargins, NarrowsAndWidensToMinimum)
{
    const MarginCase& c = GetParam();
    CropWindow w;
    w.SetWhole(c.w, c.h);
    w.SetMargins(c.left, c.right, c.m1, c.m2, c.fileOrder, c.minSize);
    EXPECT_EQ(w.x0, c.x0);
    EXPECT_EQ(w.x1, c.x1);
    EXPECT_EQ(w.y0, c.y0);
    EXPECT_EQ(w.y1, c.y1);
}

INSTANTIATE_TEST_SUITE_P(Table, CropWindowMargins, ::testing::ValuesIn(kMarginCases), PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
