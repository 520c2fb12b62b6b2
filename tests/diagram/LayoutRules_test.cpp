// The fit of a diagram box into its page (the worked A4 case, the 3D share
// of the space axis, contour plots and flat boxes), the margin limit of the
// fit, the paper-size choice and the width rule of the layout dialog.
#include "diagram/LayoutRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

// The worked case: A4 landscape, margin 10 mm, a 2D box at (0.15, 0.20) of
// 0.70 x 0.60 drawn over (0.10, 0.15) .. (0.90, 0.85), descent 0.01.
PageFitInput A4Case()
{
    PageFitInput in;
    in.paperWidth = 297, in.paperHeight = 210, in.margin = 10;
    in.extent = {0.10, 0.15, 0.90, 0.85};
    in.descent = 0.01;
    in.layout = DT_2D;
    in.x = 0.15, in.y = 0.20, in.width = 0.70, in.height = 0.60;
    return in;
}

// A square page without margins and a box whose drawn extent leaves free
// space sl = 0.1, sx = 0.2, sb = 0.1, sy = 0.3.
PageFitInput SquareCase(int layout, double L, double c, double s)
{
    PageFitInput in;
    in.paperWidth = in.paperHeight = 100;
    in.extent = {0.1, 0.1, 0.9, 0.8};
    in.layout = layout;
    in.x = 0.2, in.y = 0.2, in.width = 0.6, in.height = 0.5;
    in.spaceLength = L, in.cosA = c, in.sinA = s;
    return in;
}

struct FitCase {
    const char* name;
    PageFitInput in;
    double x, y, width, height, length;
    bool heightChanged, lengthChanged;
};

class PageFitTable : public testing::TestWithParam<FitCase> {};

}  // namespace

TEST(PageFit, WorkedA4CaseShowsItsFreeSpace)
{
    const PageFitResult r = ComputePageFit(A4Case());
    EXPECT_NEAR(r.sl, 0.066329966330, 1e-12);
    EXPECT_NEAR(r.sx, 0.132659932660, 1e-12);
    EXPECT_NEAR(r.sb, 0.092380952381, 1e-12);
    EXPECT_NEAR(r.sy, 0.194761904762, 1e-12);
    EXPECT_NEAR(r.x, 0.083670033670, 1e-12);
    EXPECT_NEAR(r.y, 0.107619047619, 1e-12);
    EXPECT_NEAR(r.width, 0.832659932660, 1e-12);
    EXPECT_NEAR(r.height, 0.794761904762, 1e-12);
    EXPECT_TRUE(r.heightChanged);
    EXPECT_FALSE(r.lengthChanged);
}

TEST(PageFit, UnprintableMarginsAddToTheMargin)
{
    PageFitInput in = A4Case();
    in.margin = 4, in.mx = 6, in.my = 6;
    const PageFitResult r = ComputePageFit(in);
    EXPECT_NEAR(r.x, 0.083670033670, 1e-12);
    EXPECT_NEAR(r.height, 0.794761904762, 1e-12);
}

TEST(PageFit, BoxAlreadyAtTheBorderKeepsItsValues)
{
    PageFitInput in;
    in.paperWidth = in.paperHeight = 100;
    in.margin = 5;
    in.extent = {0.05, 0.05, 0.95, 0.95};
    in.x = 0.2, in.y = 0.25, in.width = 0.6, in.height = 0.5;
    const PageFitResult r = ComputePageFit(in);
    EXPECT_NEAR(r.x, 0.2, 1e-15);
    EXPECT_NEAR(r.y, 0.25, 1e-15);
    EXPECT_NEAR(r.width, 0.6, 1e-15);
    EXPECT_NEAR(r.height, 0.5, 1e-15);
}

// 3D with L c = 0.2 of a box 0.6 wide: f = 0.75, g = 0.25 x 0.2 / 0.6 = 1/12;
// the width gains 0.15 and the height 0.3 - 0.8 / 12; negative c or s shift
// the box by c g or s g.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PageFitTable,
    testing::Values(FitCase{"ThreeD", SquareCase(DT_3D, 1.0 / 3, 0.6, 0.8), 0.1, 0.1, 0.75, 0.5 + 0.3 - 0.8 / 12,
                            1.0 / 3 + 1.0 / 12, true, true},
                    FitCase{"ThreeDAxisToTheLeft", SquareCase(DT_3D, 1.0 / 3, -0.6, 0.8), 0.2 - 0.1 + 0.05, 0.1,
                            0.75, 0.5 + 0.3 - 0.8 / 12, 1.0 / 3 + 1.0 / 12, true, true},
                    FitCase{"ThreeDAxisDownwards", SquareCase(DT_3D, 1.0 / 3, 0.6, -0.8), 0.1,
                            0.2 - 0.1 + 0.8 / 12, 0.75, 0.5 + 0.3 - 0.8 / 12, 1.0 / 3 + 1.0 / 12, true, true},
                    // Upright space axis: g = (1 - 0.5 / (0.5 + 0.5)) x 0.3.
                    FitCase{"ThreeDUpright", SquareCase(DT_3D, 0.5, 0, 1), 0.1, 0.1, 0.8, 0.65, 0.65, true, true},
                    // Flat box and flat axis: no share, no NaN.
                    FitCase{"ThreeDFlat",
                            [] {
                                PageFitInput in = SquareCase(DT_3D, 0, 0, 1);
                                in.height = 0;
                                return in;
                            }(),
                            0.1, 0.1, 0.8, 0.3, 0, true, true},
                    // The height would turn negative: it is halved instead.
                    FitCase{"ThreeDTooLowHalvesTheHeight",
                            [] {
                                PageFitInput in = SquareCase(DT_3D, 10, 0.6, 0.8);
                                in.extent.y1 = 0.95;   // sy = 0.15
                                in.height = 0.05;
                                return in;
                            }(),
                            0.1, 0.1, 0.6 + 0.2 * 0.6 / 6.6, 0.025, 10 + (1 - 0.6 / 6.6) * 0.2 / 0.6, true, true},
                    FitCase{"Contour", SquareCase(DT_Contour, 0.3, 0, 1), 0.1, 0.1, 0.8, 0.5, 0.45, false, true}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST_P(PageFitTable, ShowsTheFittedBox)
{
    const FitCase& c = GetParam();
    const PageFitResult r = ComputePageFit(c.in);
    EXPECT_NEAR(r.x, c.x, 1e-12);
    EXPECT_NEAR(r.y, c.y, 1e-12);
    EXPECT_NEAR(r.width, c.width, 1e-12);
    EXPECT_EQ(r.heightChanged, c.heightChanged);
    EXPECT_EQ(r.lengthChanged, c.lengthChanged);
    if (c.heightChanged) {
        EXPECT_NEAR(r.height, c.height, 1e-12);
    }
    if (c.lengthChanged) {
        EXPECT_NEAR(r.spaceLength, c.length, 1e-12);
    }
}

TEST(PageFit, InputOfADrawnDiagramUsesItsExtentAndDescent)
{
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    RecordingWindow window;
    window.Attach(d);
    DrawDiagram(d, &window.Page(), 0, false);
    const PageFitInput in = PageFitInputFor(d, d.Type(), 297, 210, 0, 0, 10);
    DiagRect r;
    ASSERT_TRUE(GetExtent(d, r));
    EXPECT_EQ(in.extent.x0, r.x0);
    EXPECT_EQ(in.extent.y1, r.y1);
    EXPECT_EQ(in.descent, d.metrics.descent);
    EXPECT_EQ(in.width, d.s.boxWidth);
}

TEST(PageFit, MarginMaximumOfThePage)
{
    EXPECT_DOUBLE_EQ(PageFitMarginMaximum(297, 210, 0, 0), 104);
    EXPECT_DOUBLE_EQ(PageFitMarginMaximum(297, 210, 5, 10), 94);
    // A page of a few millimetres leaves no margin at all.
    EXPECT_LT(PageFitMarginMaximum(1, 1, 0, 0), 0);
    EXPECT_STREQ(PageFitTitle(0), "Diagramm in den Plotbereich einpassen");
    EXPECT_STREQ(PageFitTitle(1), "Diagramm in den bedruckbaren Bereich einpassen");
}

TEST(PaperChoice, RecognisesA4Nearly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double w, h;
        PaperChoice expected;
    } cases[] = {
        {210, 297, PC_A4Portrait},    {297, 210, PC_A4Landscape}, {210.01, 297, PC_A4Portrait},
        {210.03, 297, PC_Free},       {297.001, 210, PC_A4Landscape}, {297.1, 210, PC_Free},
        {210, 210, PC_Free},          {0, 0, PC_Free},            {nan, 297, PC_Free},
        {-210, -297, PC_Free},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChoosePaper(c.w, c.h), c.expected) << c.w << " x " << c.h;
    double w = 0, h = 0;
    EXPECT_TRUE(PaperSizeOf(PC_A4Portrait, w, h));
    EXPECT_EQ(w, 210);
    EXPECT_EQ(h, 297);
    EXPECT_TRUE(PaperSizeOf(PC_A4Landscape, w, h));
    EXPECT_EQ(w, 297);
    EXPECT_FALSE(PaperSizeOf(PC_Free, w, h));
}

TEST(BoxWidth, TinyWidthsShowZeroAndStoreTheMinimum)
{
    const struct {
        double value, shown, stored;
    } cases[] = {
        {0, 0, 1e-8}, {1e-8, 0, 1e-8}, {-0.5, 0, 1e-8}, {2e-8, 2e-8, 2e-8}, {0.7, 0.7, 0.7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoxWidthShown(c.value), c.shown) << c.value;
        EXPECT_EQ(BoxWidthStored(c.value), c.stored) << c.value;
    }
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// Pages and boxes no user means: the margin check refuses them, and the fit
// itself neither traps nor loops on them.
TEST(PageFitHostile, RefusedPagesAndExtremeBoxes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double w : {nan, -inf, 0.0, 1.9})
        EXPECT_FALSE(PageFitMarginMaximum(w, 210, 0, 0) >= 0) << w;
    EXPECT_FALSE(PageFitMarginMaximum(297, 210, 200, 0) >= 0);
    for (const double v : {nan, inf, 8.988465e307, -8.988465e307, 1e-300}) {
        for (const int layout : {DT_2D, DT_3D, DT_Contour}) {
            PageFitInput in = SquareCase(layout, v, v, v);
            in.width = in.height = v;
            in.extent = {v, v, v, v};
            const PageFitResult r = ComputePageFit(in);
            EXPECT_TRUE(r.heightChanged || r.lengthChanged);
        }
    }
}

}  // namespace ORV_UNITY_ID
