// The editor's printed page: margins in either unit give the same rectangle,
// the twips are rounded as the system's multiply-divide rounds, and the
// pagination ends with one page for a rest that would not advance.
#include "script/EditPageSetup.h"

#include <gtest/gtest.h>

#include <vector>

namespace ORV_UNITY_ID {

TEST(EditPageSetup, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int32_t a, b, c, result;
    };
    const Case cases[] = {
        {1, 1440, 600, 2}, {5, 1, 2, 3},  {-5, 1, 2, -3},          {7, 1, -2, -4},
        {2500, 1440, 2540, 1417}, {1, 1, 0, -1}, {2147483647, 4, 1, -1}, {0, 99, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(EditPageSetup, MarginsInEitherUnitGiveTheSameRectangle)
{
    // A4 at 600 dpi: 4960 x 7016 device units.
    const TwipsRect paper = EditPageRect(4960, 7016, 600, 600, nullptr);
    EXPECT_EQ(paper, (TwipsRect{0, 0, 11904, 16838}));
    EditPageSetup inch;
    inch.left = inch.top = inch.right = inch.bottom = 1000;
    inch.units = kMarginUnitsInch;
    EditPageSetup metric;
    metric.left = metric.top = metric.right = metric.bottom = 2540;
    const TwipsRect a = EditPageRect(4960, 7016, 600, 600, &inch);
    EXPECT_EQ(a, EditPageRect(4960, 7016, 600, 600, &metric));
    EXPECT_EQ(a, (TwipsRect{1440, 1440, 11904 - 1440, 16838 - 1440}));
    // The defaults: 25 mm left, 20 mm elsewhere, in hundredths of a millimetre.
    const EditPageSetup defaults;
    EXPECT_EQ(defaults.left, 2500);
    EXPECT_EQ(defaults.top, 2000);
    EXPECT_EQ(defaults.right, 2000);
    EXPECT_EQ(defaults.bottom, 2000);
    EXPECT_EQ(defaults.units, kMarginUnitsMetric);
    EXPECT_EQ(EditPageRect(4960, 7016, 600, 600, &defaults), (TwipsRect{1417, 1134, 11904 - 1134, 16838 - 1134}));
}

TEST(EditPageSetup, PaginationFollowsTheMeasure)
{
    const auto fixed = [](int32_t perPage) { return [perPage](int32_t start) { return start + perPage; }; };
    EXPECT_TRUE(EditPaginate(0, fixed(10)).empty());
    EXPECT_EQ(EditPaginate(25, fixed(10)), (std::vector<int32_t>{10, 20, 25}));
    EXPECT_EQ(EditPaginate(20, fixed(10)), (std::vector<int32_t>{10, 20}));
    // A page that would not advance takes the whole rest.
    const auto stuck = [](int32_t start) { return start < 10 ? 10 : start; };
    EXPECT_EQ(EditPaginate(35, stuck), (std::vector<int32_t>{10, 35}));
}

}  // namespace ORV_UNITY_ID
