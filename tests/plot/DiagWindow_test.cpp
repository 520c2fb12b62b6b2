// The diagram window base on a recording surface, worked by hand in device
// units: the rounding of positions, the page set-up on screens and
// printers, fitting the page, the automatic layout, font sizes and their
// fallbacks, the primitives (lines with output off, symbols, cuboids) and
// the settings (palette numbers, capture settings, frame resizing).
#include "plot/DiagWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "support/RecordingSurface.h"

namespace ORV_UNITY_ID {

namespace {

// Drives the diagram window through a subclass that plays its surroundings: it supplies frame
// size, parent caption, printer margins and stored settings, and records what the window sends
// out. The recording surface turns drawing calls into text, so results are compared as strings
// such as "move 100 900". Most drawing tests share a fixture that attaches this surface, sets up a
// page of a chosen size and empties the record. Page positions run from 0 to 1 with y upwards,
// device y runs downwards. Capture range and tolerance are shared by all windows, so their test
// forgets them at its start and end.
class TestWindow : public DiagWindow {
public:
    // The name serves as the title as long as ParentCaption() gives an empty string.
    TestWindow() : DiagWindow("Fenster") {}
    // The counter rises before the section is checked, so a failed attempt counts as a read too.
    bool ReadCaptureSettings(int32_t& range, int32_t& tolerance) override
    {
        ++reads;
        // Returns before touching the references, so the tens expected without a section come from
        // the caller and not from here.
        if (!section)
            return false;
        range = 7, tolerance = 4;
        return true;
    }
    void WriteCaptureSettings(int32_t range, int32_t tolerance) override { written = {range, tolerance}; }
    // Packs both arguments into one number, 0 and 1 giving 1. The packing is unambiguous only
    // while lParam stays between 0 and 9.
    void SendFrameState(int wParam, int lParam) override { frameStates.push_back(wParam * 10 + lParam); }
    void Invalidate(bool erase) override { ++invalidated; }
    // The sizes are filled in even when hasFrame is false, so the window has to go by the result
    // and not by the values.
    bool FrameSize(int32_t& w, int32_t& h) const override
    {
        w = frameW, h = frameH;
        return hasFrame;
    }
    void ResizeFrame(int32_t w, int32_t h) override { resized.push_back({w, h}); }
    std::string ParentCaption() const override { return caption; }
    // The margins are fractions of a portrait sheet, 0.02 of its width and 0.03 of its height.
    // They are filled in whatever the result says.
    bool PrinterMargins(double& mx, double& my, bool& landscape) const override
    {
        mx = 0.02, my = 0.03, landscape = false;
        return margins;
    }

    int reads = 0, invalidated = 0;
    // By default there is a settings section and a frame, but no printer margins; a test flips
    // just the flag it is about.
    bool section = true, hasFrame = true, margins = false;
    int32_t frameW = 0, frameH = 0;
    std::vector<int> frameStates;
    std::vector<int> written;
    std::vector<DevPoint> resized;
    std::string caption;
};

class DiagWindowPage : public testing::Test {
protected:
    // The set-up works with the surface attached just before it. A test that needs another surface
    // kind or other metrics must fill them in before calling this.
    void Page(int32_t w, int32_t h)
    {
        window.Page().SetDevice(&surface);
        window.Page().SetupPage({0, 0, w, h}, nullptr);
        // Drops what the set-up itself sent to the device, so a test can compare the whole list of
        // calls with its own drawing.
        surface.Clear();
    }
    TestWindow window;
    RecordingSurface surface;
};

}  // namespace

TEST_F(DiagWindowPage, PositionsRoundJustBelowOneHalf)
{
    Page(3, 3);
    EXPECT_EQ(window.Page().Mapping().DevX(0.5), 1);   // 1.5 + 0.49999971 stays below 2
    // The height is rounded before it is taken from the origin: 0.5 x 3 = 1.5 becomes 1, and 3 - 1
    // = 2. Rounding the difference instead would give 1.
    EXPECT_EQ(window.Page().Mapping().DevY(0.5), 2);
    EXPECT_EQ(window.Page().Mapping().DevX(1), 3);
    double x, y;
    // The way back does not round: x = 1 / 3 and, counted up from the lower edge, y = (3 - 2) / 3.
    window.Page().Mapping().DeviceToPage(1, 2, x, y);
    EXPECT_DOUBLE_EQ(x, 1.0 / 3);
    EXPECT_DOUBLE_EQ(y, 1.0 / 3);
    // Out-of-range and NaN positions stay finite device units.
    EXPECT_GT(window.Page().Mapping().DevX(1e300), 100000000);
    // NaN goes to the far negative side, opposite to 1e300, so the two cases need opposite
    // comparisons.
    EXPECT_LT(window.Page().Mapping().DevX(std::nan("")), -100000000);
    // Below three units the painter draws nothing, the mapping is set all the same.
    window.Page().SetDevice(&surface);
    // One short side is enough for the refusal: the width is 2 although the height is 100.
    EXPECT_FALSE(window.Page().SetupPage({0, 0, 2, 100}, nullptr));
    EXPECT_TRUE(window.Page().Mapping().MappingValid());
    EXPECT_TRUE(window.Page().SetupPage({0, 0, 3, 3}, nullptr));
}

TEST_F(DiagWindowPage, FitAspectKeepsThePaperProportions)
{
    // A4 landscape in an 800 x 400 window, aspect mode 2.
    Page(800, 400);
    EXPECT_NEAR(window.Page().Mapping().Aspect(), 297.0 / 210, 1e-12);
    window.Page().Mapping().FitAspect();
    // The height is the limit here: 400 x 297 / 210 = 565.714. The spare width stays on the right,
    // as the origin remains at x = 0.
    EXPECT_NEAR(window.Page().Mapping().ScaleX(), 565.714, 1e-3);
    EXPECT_EQ(window.Page().Mapping().ScaleY(), 400);
    EXPECT_EQ(window.Page().Mapping().OriginX(), 0);
    EXPECT_EQ(window.Page().Mapping().OriginY(), 400);
    // Too high a window: the page shrinks in height and hangs from the top.
    Page(800, 800);
    window.Page().Mapping().FitAspect();
    EXPECT_EQ(window.Page().Mapping().ScaleX(), 800);
    EXPECT_NEAR(window.Page().Mapping().ScaleY(), 565.657, 1e-3);
    // 800 x 210 / 297 = 565.657 is rounded to 566, and the origin takes the same whole number, so
    // the top of the page falls on device y = 0.
    EXPECT_EQ(window.Page().Mapping().PageHeightPx(), 566);
    EXPECT_EQ(window.Page().Mapping().OriginY(), 566);
    // Mode 1 stretches: the aspect is the device's.
    window.Page().Settings().SetStretchMode(true);
    Page(800, 400);
    EXPECT_EQ(window.Page().Mapping().Aspect(), 2);
    window.Page().Mapping().ScalePage(2, 0.5);
    EXPECT_EQ(window.Page().Mapping().ScaleX(), 1600);
    // The given page point moves to the lower left corner of the window. With ScaleY halved to
    // 200, y = 0.5 lies 100 units above an origin at 500, which is device y = 400.
    window.Page().Mapping().SetPageOrigin(0.25, 0.5);
    EXPECT_EQ(window.Page().Mapping().DevX(0.25), 0);
    EXPECT_EQ(window.Page().Mapping().DevY(0.5), 400);
}

TEST_F(DiagWindowPage, PrinterPageCoversTheWholeSheet)
{
    // Kind and metrics must stand before Page() runs. The sheet has 5100 x 6600 units, of which
    // 4800 x 6400 can be printed: 150 are lost at the left and right, 100 at the top and bottom.
    surface.kind = SurfaceKind::Printer;
    surface.metrics.vertSizeMM = 270;
    surface.metrics.horzSizeMM = 200;
    surface.metrics.physicalWidth = 5100, surface.metrics.physicalHeight = 6600;
    surface.metrics.physicalOffsetX = 150, surface.metrics.physicalOffsetY = 100;
    Page(4800, 6400);
    // Page x = 0 lies the offset left of the printable area, y = 0 below it.
    EXPECT_EQ(window.Page().Mapping().DevX(0), -150);
    // The lower edge of the sheet is 100 units below the printable 6400. Both scales count from
    // the sheet's edges, hence a ScaleX of 5100 and not 4800.
    EXPECT_EQ(window.Page().Mapping().DevY(0), 6500);
    EXPECT_NEAR(window.Page().Mapping().ScaleX(), 5100, 1e-9);
    // The 200 units are the two vertical offsets of 100 together; they extend the printable 270 mm
    // to the height of the sheet.
    EXPECT_NEAR(window.Page().GetDeviceMetric(nullptr, 9), 270 * (1 + 200.0 / 6600), 1e-9);
    EXPECT_NEAR(window.Page().GetDeviceMetric(nullptr, 3), 150.0 / 5100, 1e-12);
    EXPECT_NEAR(window.Page().GetDeviceMetric(nullptr, 2), 200 * 150.0 / 5100, 1e-12);
    EXPECT_EQ(window.Page().GetDeviceMetric(nullptr, 5), 200);
    // A part of the page printed on its own: the right half of the sheet.
    const DevRect half{2400, 0, 4800, 6400};
    // The part takes 2400 of the 4800 printable units, so the scale is 5100 x 2400 / 4800 = 2550.
    // The origin is the part's left edge in sheet units less the offset, 2550 - 150 = 2400.
    window.Page().SetupPage({0, 0, 4800, 6400}, &half);
    EXPECT_NEAR(window.Page().Mapping().ScaleX(), 2550, 1e-9);
    EXPECT_EQ(window.Page().Mapping().OriginX(), 2400 * 5100 / 4800 - 150);
    // Screens have no margins.
    RecordingSurface screen;
    screen.kind = SurfaceKind::Screen;
    screen.metrics.horzSizeMM = 300;
    // A surface passed in is asked in place of the window's own; the calls with nullptr above
    // asked the attached printer.
    EXPECT_EQ(window.Page().GetDeviceMetric(&screen, 3), 0);
    EXPECT_EQ(window.Page().GetDeviceMetric(&screen, 1), 300);
}

TEST(DiagWindowLayout, AutoLayoutWithoutMapping)
{
    TestWindow window;
    Diagram d(DT_2D);
    // No device is attached and no page set up, so the layout has to manage without device units.
    // With 0 points it picks the font height itself.
    window.Page().AutoLayout(d, 0, 0);
    EXPECT_EQ(window.Page().Settings().GetPageFontRaw().height, 286);
    // The box ends at 0.136667 + 0.773333 = 0.91 across and at 0.144286 + 0.775714 = 0.92 upwards.
    EXPECT_NEAR(d.s.boxX, 0.136667, 1e-6);
    EXPECT_NEAR(d.s.boxY, 0.144286, 1e-6);
    EXPECT_NEAR(d.s.boxWidth, 0.773333, 1e-6);
    EXPECT_NEAR(d.s.boxHeight, 0.775714, 1e-6);
    // Given points and every room switched off; 3D and contour depths.
    Diagram c(DT_Contour);
    // The 9 points are stored as 90, since raw heights are tenths of a point. The 15 has all four
    // low bits set, one for each room.
    window.Page().AutoLayout(c, 9, 15);
    EXPECT_EQ(window.Page().Settings().GetPageFontRaw().height, 90);
    EXPECT_NEAR(c.s.boxX, 20.0 / 300 + 0.04, 1e-12);
    // The right edge moves in from 0.91 to 0.7 for this type. With boxX = 0.106667 the width is
    // 0.593333.
    EXPECT_NEAR(c.s.boxWidth, 0.7 - c.s.boxX, 1e-12);
}

TEST_F(DiagWindowPage, FontSizesHaveThePageFontAsFloor)
{
    Page(1000, 1000);
    DiagTextMetrics m;
    // 8 points on a 12-point page font give 12 points: 120 x 0.03527778 / 210 mm.
    ASSERT_TRUE(window.Page().Canvas().SetFontSize(1, 8, m));
    // 120 x 0.03527778 = 4.233 mm, divided by the paper height of 210 mm and multiplied by 1000
    // units gives 20.16, rounded to 20.
    EXPECT_EQ(window.Page().Canvas().FontHeightPx(), 20);
    EXPECT_TRUE(window.Page().Canvas().SetFontSize(1, 16, m));
    // 16 points are above the floor and count in full: 160 x 0.03527778 / 210 x 1000 = 26.88,
    // rounded to 27.
    EXPECT_EQ(window.Page().Canvas().FontHeightPx(), 27);
    // Recorded metrics of a 27-unit font: ascent 27, descent and leading 6.
    EXPECT_DOUBLE_EQ(m.characterHeight, 0.027);
    EXPECT_DOUBLE_EQ(m.lineHeight, 0.033);
    EXPECT_DOUBLE_EQ(m.descent, 0.006);
    EXPECT_DOUBLE_EQ(m.digitWidth, 0.017);   // (5 x 27 + 4) / 8 units
    // The result is the ratio really reached, not the one asked for: half of 27 is 13.5, which
    // becomes 14 whole units.
    EXPECT_NEAR(window.Page().Canvas().ScaleFont(0.5), 14 / 27.0, 1e-12);
    // Without a colour nothing measures.
    window.Page().Canvas().SetDrawColor(PageMapping::kNone);
    EXPECT_EQ(window.Page().Canvas().GetTextWidth("abc"), 0);
    window.Page().Canvas().SetFontSize(1, 16, m);
    EXPECT_EQ(m.digitWidth, 0);
    // A surface that cannot measure and no measuring surface: the fallbacks.
    window.Page().Canvas().SetDrawColor(0);
    surface.measures = false;
    // The result is false, yet the metrics are filled in and can be used for a layout.
    EXPECT_FALSE(window.Page().Canvas().SetFontSize(1, 0, m));
    const double h = 120 * 0.03527778 / 210;
    // The fallback keeps the exact height of 0.02016 instead of the rounded 20 / 1000. The digit
    // width is divided by the aspect because it is a fraction of the page width.
    EXPECT_DOUBLE_EQ(m.characterHeight, h);
    EXPECT_DOUBLE_EQ(m.lineHeight, 1.25 * h);
    EXPECT_DOUBLE_EQ(m.digitWidth, 0.6 * h / window.Page().Mapping().Aspect());
    // Two characters of 0.45 times the 20-unit font height make 18 units, or 0.018 of the page
    // width.
    EXPECT_DOUBLE_EQ(window.Page().Canvas().GetTextWidth("ab"), 2 * 20 * 0.45 / 1000);
    // A measuring surface beside it measures.
    RecordingSurface measure;
    window.Page().SetDevice(&surface, &measure);
    // The same call that has just failed now succeeds, with the drawing surface still unable to
    // measure.
    EXPECT_TRUE(window.Page().Canvas().SetFontSize(1, 0, m));
    EXPECT_EQ(measure.Calls("font").size(), 1u);
}

TEST(DiagWindowNoDevice, PrimitivesAreInertAndFallBack)
{
    TestWindow window;
    const double xy[4] = {0, 0, 1, 1};
    // These three calls return nothing that could be checked; the test is that they come back
    // without a device.
    window.Page().Canvas().DrawPolygon(xy, 2, true);
    window.Page().Canvas().LineTo(1, 1, false);
    window.Page().Canvas().TextOut("x");
    DiagTextMetrics m;
    EXPECT_FALSE(window.Page().Canvas().SetFontSize(1, 0, m));
    EXPECT_EQ(window.Page().GetMetric(0), 0);
    EXPECT_EQ(window.Page().GetDeviceMetric(nullptr, 0), 0);
}

TEST_F(DiagWindowPage, LineWithOutputOffNeitherDrawsNorMoves)
{
    Page(1000, 1000);
    window.Page().Canvas().MoveTo(0.1, 0.1, false);
    window.Page().Canvas().SetOutputEnabled(0);
    window.Page().Canvas().LineTo(0.5, 0.5, false);
    window.Page().Canvas().SetOutputEnabled(1);
    window.Page().Canvas().LineTo(0.1, 0.2, true);
    // The last line is relative: (0.1, 0.1) plus (0.1, 0.2) is (0.2, 0.3), device 200 700. Had the
    // muted line moved the pen to (0.5, 0.5), it would end at 600 300.
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"move 100 900", "line 200 700"}));
    // Nothing at all reaches the device while output is off.
    surface.Clear();
    window.Page().Canvas().SetOutputEnabled(0);
    const double xy[6] = {0, 0, 1, 0, 1, 1};
    // Without a fill colour FillRect() would be silent anyway, and the empty list would prove
    // nothing about the output switch.
    window.Page().Canvas().SetFillColor(0xFF);
    window.Page().Canvas().DrawPolygon(xy, 3, true);
    window.Page().Canvas().FillRect(0, 0, 1, 1);
    window.Page().Canvas().DrawSymbol({4, 45, 90}, 0.1, 0.1, 0.5, 0.5, true);
    window.Page().Canvas().DrawBox3D({0.5, 0.1, 0.1, 0.02, 0.02, 0.5}, 0, true);
    window.Page().Canvas().TextOut("x");
    EXPECT_TRUE(surface.Calls("polygon").empty());
    EXPECT_TRUE(surface.Calls("fillrect").empty());
    EXPECT_TRUE(surface.Calls("text").empty());
}

TEST(DiagWindowColours, PaletteNumbers)
{
    TestWindow window;
    EXPECT_EQ(window.Page().Settings().GetColor(0), PageMapping::kNone);
    EXPECT_EQ(window.Page().Settings().GetColor(-3), PageMapping::kNone);
    // Colour numbers start at 1 and wrap around after 16 entries: 17 gives (17 - 1) mod 16 = 0,
    // and 16 gives entry 15.
    EXPECT_EQ(window.Page().Settings().GetColor(17), window.Page().Settings().Palette().GetColor(0));
    EXPECT_EQ(window.Page().Settings().GetColor(16), window.Page().Settings().Palette().GetColor(15));
    EXPECT_EQ(window.Page().Settings().GetColor(2), 0x0000FFu);
    // The result tells whether something changed. Entry 1, which is colour number 2, already holds
    // this value, so the answer is false.
    EXPECT_FALSE(window.Page().Settings().SetPaletteEntry(1, 0x0000FF));
    EXPECT_TRUE(window.Page().Settings().SetPaletteEntry(1, 0x123456));
    // (18 - 1) mod 16 = 1, so the wrapped number sees the changed entry as well.
    EXPECT_EQ(window.Page().Settings().GetColor(18), 0x123456u);
    EXPECT_FALSE(window.Page().Settings().SetPalette(nullptr));
    ColorPalette p;
    EXPECT_TRUE(window.Page().Settings().SetPalette(&p));
    // Setting the same palette a second time changes nothing and is answered with false.
    EXPECT_FALSE(window.Page().Settings().SetPalette(&p));
    EXPECT_EQ(window.Page().Settings().GetDecimalChar(), '.');
    window.Page().Settings().decimalChar = 1;
    EXPECT_EQ(window.Page().Settings().GetDecimalChar(), ',');
    EXPECT_EQ(window.Page().Settings().GetMultiplyChar(), -41);
    window.Page().Settings().multiplChar = 1;
    EXPECT_EQ(window.Page().Settings().GetMultiplyChar(), -73);
}

TEST_F(DiagWindowPage, FillColoursPensAndShades)
{
    Page(1000, 1000);
    // The page set-up drops the brush: no fill until a colour is set.
    window.Page().Canvas().FillRect(0, 0, 0.5, 0.5);
    EXPECT_TRUE(surface.Calls("fillrect").empty());
    window.Page().Canvas().SetFillColor(PageMapping::kNone);   // the background colour stands in
    window.Page().Canvas().FillRect(0.1, 0.2, 0.3, 0.4);
    // Turning y over exchanges the edges: page y = 0.4 becomes the top at 600 and y = 0.2 the
    // bottom at 800.
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"brush ffffff", "fillrect 100 600 300 800"}));
    window.Page().Settings().paperColor = 0x00FFFF;
    surface.Clear();
    window.Page().Canvas().SetFillColor(PageMapping::kNone);
    const double half[3] = {0.5, 0.25, 1.5};
    // Each factor scales one byte, the lowest first: 0x80 x 0.5 = 0x40, x 0.25 = 0x20 and x 1.5 =
    // 0xC0, read from the top as c02040.
    window.Page().Canvas().SetShadedFillColor(0x808080, half);
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"brush 00ffff", "brush c02040"}));
    // Pen widths: sqrt(aspect) x w x scaleY, at least 1; only changes reach the device.
    surface.Clear();
    // Dividing by the root of the aspect cancels the factor in the width rule, leaving 0.003 x
    // 1000 = 3 units.
    window.Page().Canvas().SetPenWidth(0.003 / std::sqrt(window.Page().Mapping().Aspect()));
    window.Page().Canvas().SetPenWidth(0.003 / std::sqrt(window.Page().Mapping().Aspect()));
    window.Page().Canvas().SetPenWidth(0);
    window.Page().Canvas().SetDrawColor(PageMapping::kNone);
    // Four calls leave three entries: the repeated width sends nothing, width 0 is raised to 1,
    // and a missing colour selects the null pen.
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"pen 000000 3", "pen 000000 1", "pen null"}));
}

TEST_F(DiagWindowPage, TextAnglesStylesAndCharsets)
{
    Page(1000, 1000);
    // Angles are kept in whole tenths of a degree and returned as kept. 0.0001 is 0.06 tenths and
    // becomes 0; 0.5 is 286.48 tenths and becomes 286.
    EXPECT_EQ(window.Page().Canvas().SetTextAngle(0.0001), 0);
    EXPECT_NEAR(window.Page().Canvas().SetTextAngle(0.5), 286 * std::numbers::pi / 1800, 1e-15);
    // The charset calls return the value that was in force before. As 4 is not taken over, the
    // third call still returns 2.
    EXPECT_EQ(window.Page().Canvas().SetCharset(2), 1);
    EXPECT_EQ(window.Page().Canvas().SetCharset(4), 2);   // changes nothing
    EXPECT_EQ(window.Page().Canvas().SetCharset(3), 2);
    // The style calls follow the same pattern, so each result checks the call before it.
    EXPECT_EQ(window.Page().Canvas().SetFontStyle(3, 1), 0);
    EXPECT_EQ(window.Page().Canvas().SetFontStyle(1, 2), 1);
    EXPECT_EQ(window.Page().Canvas().SetFontStyle(3, 7), 2);
    window.Page().Canvas().SetTextAngle(std::numbers::pi / 2);
    window.Page().Canvas().MovePen(0.5, 0.5);
    window.Page().Canvas().TextOut("ab");
    window.Page().Canvas().TextOut("c");
    // The font made once; the second text starts where the first ended (up).
    EXPECT_EQ(surface.Calls("font"), (std::vector<std::string>{"font 5 900 400 100 2"}));
    // The font is 5 units high, so a character is (5 x 5 + 4) / 8 = 3 units wide. Two of them move
    // the pen 6 units up, from 500 to 494.
    EXPECT_EQ(surface.Calls("text"), (std::vector<std::string>{"text 500 500 ab", "text 500 494 c"}));
    // A raise moves across the text direction: to the left of upward text.
    window.Page().Canvas().SetTextAngle(0);
    window.Page().Canvas().MovePen(0.5, 0.5);
    DiagTextMetrics m;
    // The size has to be set before the shift, which is measured in font heights: one height of 20
    // units raises level text from 500 to 480.
    window.Page().Canvas().SetFontSize(1, 0, m);
    window.Page().Canvas().ShiftBaseline(1);
    window.Page().Canvas().TextOut("x");
    EXPECT_EQ(surface.Calls("text").back(), "text 500 480 x");
}

TEST_F(DiagWindowPage, CirclesStarsAndPolygons)
{
    Page(1000, 1000);
    window.Page().Canvas().SetFillColor(0x00FF00);
    surface.Clear();
    // Three units are just above the limit for a true circle: an arc without fill, an ellipse with
    // it.
    window.Page().Canvas().DrawSymbol({0, 0, 0}, 0.003, 0.003, 0.5, 0.5, false);
    window.Page().Canvas().DrawSymbol({0, 0, 0}, 0.003, 0.003, 0.5, 0.5, true);
    // At two pixels or less the circle becomes a hexagon of 0.7 times the radii.
    window.Page().Canvas().DrawSymbol({0, 0, 0}, 0.002, 0.002, 0.5, 0.5, false);
    // A negative count gives strokes through the centre, here two of them 90 degrees apart. The
    // radii apply separately, 10 units across and 20 upwards, and each end point is sent twice.
    window.Page().Canvas().DrawSymbol({-2, 0, 90}, 0.01, 0.02, 0.5, 0.5, true);
    EXPECT_EQ(surface.calls,
              (std::vector<std::string>{
                  "arc 497 497 503 503 503 500 503 500", "ellipse 497 497 503 503",
                  "polyline 501 499 500 499 499 499 499 501 500 501 501 501 501 499",
                  "move 490 500", "line 510 500", "line 510 500", "move 500 520", "line 500 480", "line 500 480"}));
    // The filled pentagram with another outline colour: a wide outline,
    // then the fill without pen.
    surface.Clear();
    // Five corners start at 90 degrees and advance by 144, so the outline goes round twice and
    // crosses itself. The second corner is at 234 degrees: 500 - 59 = 441 and 500 + 81 = 581.
    window.Page().Canvas().DrawSymbol({5, 90, 144}, 0.1, 0.1, 0.5, 0.5, true);
    EXPECT_EQ(surface.calls,
              (std::vector<std::string>{"pen 000000 2",
                                        "polyline 500 400 441 581 595 469 405 469 559 581 500 400",
                                        "pen null", "polygonw 500 400 441 581 595 469 405 469 559 581",
                                        "pen 000000 1"}));
    // Same colours: one winding polygon; other polygons alternate.
    window.Page().Canvas().SetFillColor(0);
    surface.Clear();
    // Filling by the alternate rule would leave the inner pentagon of the star empty, since the
    // outline runs round it twice; hence the winding polygon.
    window.Page().Canvas().DrawSymbol({5, 90, 144}, 0.1, 0.1, 0.5, 0.5, true);
    window.Page().Canvas().DrawSymbol({4, 45, 90}, 0.1, 0.1, 0.5, 0.5, true);
    window.Page().Canvas().DrawSymbol({8, 0, 45}, 0.1, 0.1, 0.5, 0.5, false);
    ASSERT_EQ(surface.calls.size(), 3u);
    EXPECT_EQ(surface.calls[0].substr(0, 9), "polygonw ");
    EXPECT_EQ(surface.calls[1], "polygon 571 429 429 429 429 571 571 571");
    // Each number follows one blank, so 18 blanks are nine points: the eight corners and the first
    // one again to close the outline.
    EXPECT_EQ(std::count(surface.calls[2].begin(), surface.calls[2].end(), ' '), 2 * 9);
}

TEST_F(DiagWindowPage, CuboidSilhouettes)
{
    Page(1000, 1000);
    // The box stands at x = 0.5 from y = 0.2 to 0.6 with a half width of 0.1. The front face is
    // shifted by -dx and -dy, the back face by the opposite. In the first case the front's left
    // edge is 500 - 100 - 20 = 380 and its bottom 1000 - 200 + 50 = 850.
    const struct {
        double dy, dx;
        const char* silhouette;
        const char* inner;
    } cases[] = {
        {0.05, 0.02, "polygon 380 850 580 850 620 750 620 350 420 350 380 450", "580 450"},
        {0.05, -0.02, "polygon 380 750 420 850 620 850 620 450 580 350 380 350", "420 450"},
        {-0.05, 0.02, "polygon 420 850 620 850 620 450 580 350 380 350 380 750", "580 750"},
        {-0.05, -0.02, "polygon 580 850 620 750 620 350 420 350 380 450 380 850", "420 750"},
    };
    window.Page().Canvas().SetFillColor(0x00FF00);
    for (const auto& c : cases) {
        surface.Clear();
        window.Page().Canvas().DrawBox3D({0.5, 0.2, 0.1, c.dy, c.dx, 0.6}, 0, true);
        ASSERT_EQ(surface.calls.size(), 3u) << c.silhouette;
        EXPECT_EQ(surface.calls[0], c.silhouette);
        // The inner point is the front corner where the three visible faces meet. Both remaining
        // lines pass through it or end there; it moves to the bottom edge when dy is negative.
        EXPECT_NE(surface.calls[1].find(c.inner), std::string::npos) << surface.calls[1];
        EXPECT_EQ(surface.calls[2].substr(surface.calls[2].size() - 7), c.inner);
    }
    // Outline only in another colour: a temporary pen, three polylines.
    surface.Clear();
    // The silhouette is an open polyline; its missing edge from 380 850 to 380 450 is drawn by the
    // third one. The old pen comes back at the end.
    window.Page().Canvas().DrawBox3D({0.5, 0.2, 0.1, 0.05, 0.02, 0.6}, 0xFF, false);
    EXPECT_EQ(surface.calls,
              (std::vector<std::string>{"pen 0000ff 1", "polyline 380 850 580 850 620 750 620 350 420 350 380 450",
                                        "polyline 580 850 580 450 620 350", "polyline 380 850 380 450 580 450",
                                        "pen 000000 1"}));
    // Fill in the fill colour without outline; nothing without fill and colour.
    surface.Clear();
    // An outline in the fill colour would not show, so the null pen is selected before anything is
    // drawn.
    window.Page().Canvas().DrawBox3D({0.5, 0.2, 0.1, 0.05, 0.02, 0.6}, 0x00FF00, true);
    EXPECT_EQ(surface.calls.front(), "pen null");
    surface.Clear();
    window.Page().Canvas().DrawBox3D({0.5, 0.2, 0.1, 0.05, 0.02, 0.6}, PageMapping::kNone, false);
    EXPECT_TRUE(surface.calls.empty());
}

TEST(DiagWindowSettings, CaptureSettingsAreReadOnce)
{
    // An earlier test in the same process may have filled the shared values, and then nothing
    // would be read here.
    PageMapping::ForgetCaptureSettings();
    TestWindow a;
    a.EnsureCaptureSettings();
    TestWindow b;
    b.EnsureCaptureSettings();
    b.LoadSettings();
    // The second window finds the values already there, and even its LoadSettings() does not read
    // again.
    EXPECT_EQ(a.reads + b.reads, 1);
    EXPECT_EQ(PageMapping::CaptureRange(), 7);
    EXPECT_EQ(a.Page().GetMetric(1), 4);
    a.SaveCaptureSettings();
    EXPECT_EQ(a.written, (std::vector<int>{7, 4}));
    // Without a section both become 10.
    PageMapping::ForgetCaptureSettings();
    a.section = false;
    a.EnsureCaptureSettings();
    EXPECT_EQ(PageMapping::CaptureRange(), 10);
    EXPECT_EQ(PageMapping::HitTolerance(), 10);
    // Tolerances in thousandths of the page.
    RecordingSurface s;
    a.Page().SetDevice(&s);
    a.Page().SetupPage({0, 0, 500, 250}, nullptr);
    EXPECT_EQ(a.Page().GetMetric(2), 500);
    // The tolerance of 10 units is taken against each side: 10 x 1000 / 500 = 20 across and 10 x
    // 1000 / 250 = 40 upwards.
    EXPECT_EQ(a.Page().GetMetric(6), 20);
    EXPECT_EQ(a.Page().GetMetric(7), 40);
    EXPECT_EQ(a.Page().GetMetric(8), 3);
    EXPECT_EQ(a.Page().GetMetric(0), 0);
    s.kind = SurfaceKind::Metafile;
    EXPECT_EQ(a.Page().GetMetric(0), 1);
    // Leaves no tens behind for tests that run later.
    PageMapping::ForgetCaptureSettings();
}

TEST(DiagWindowSettings, ChangesMarkTheFrameAndRedraw)
{
    TestWindow w;
    EXPECT_EQ(w.GetTitle(), "Fenster");
    w.caption = "Plot 1";
    EXPECT_EQ(w.GetTitle(), "Plot 1");
    w.DiagramChanged(nullptr);
    EXPECT_EQ(w.frameStates, (std::vector<int>{1}));
    EXPECT_TRUE(w.Modified());
    EXPECT_TRUE(w.ChangedSincePaint());
    EXPECT_EQ(w.invalidated, 1);
    w.SetModified(false);
    // Clearing the mark sends nothing to the frame; the one entry is still that of
    // DiagramChanged().
    EXPECT_EQ(w.frameStates.size(), 1u);
    // Page fonts in points and screen units.
    PageFont f = w.Page().Settings().GetPageFontRaw();
    f.height = 10;
    w.Page().SetPageFont(f, 1);
    // Unit 1 is points, 2 tenths of a point, 0 screen units with a negative sign. 10 points at 96
    // units per inch are 13.33, hence -13; the way back turns -16 into 12 points.
    EXPECT_EQ(w.Page().GetPageFont(2).height, 100);
    EXPECT_EQ(w.Page().GetPageFont(0).height, -13);
    f.height = -16;
    w.Page().SetPageFont(f, 0);
    EXPECT_EQ(w.Page().GetPageFont(2).height, 120);
    // Long names are cut to 79 characters.
    const std::string name(100, 'n');
    DiagWindow long_(name.c_str());
    EXPECT_EQ(long_.Page().Settings().Name().size(), 79u);
    DiagWindow none(nullptr);
    EXPECT_EQ(none.GetTitle(), "");
}

TEST(DiagWindowSettings, FrameFollowsThePaperBeyondFivePercent)
{
    TestWindow w;
    w.Page().Settings().aspectMode = AM_AdjustFrame;
    // The frame is 10 units wider and 30 higher than the 600 x 400 area inside it; these
    // differences are added to the new size.
    w.frameW = 610, w.frameH = 430;
    w.AdjustFrameToPaper(600, 400);   // 1.5 against 1.414: 6 % off
    ASSERT_EQ(w.resized.size(), 1u);
    // 400 x 297 / 210 = 565.7, rounded to 566, plus 10 gives 576. The height stays at 430.
    EXPECT_EQ(w.resized[0], (DevPoint{576, 430}));
    w.AdjustFrameToPaper(580, 400);   // 2.5 % off: stays
    w.AdjustFrameToPaper(400, 400);   // too high: the height shrinks
    ASSERT_EQ(w.resized.size(), 2u);
    // 400 x 210 / 297 = 282.8, rounded to 283, plus 30 gives 313. The width stays at 610.
    EXPECT_EQ(w.resized[1], (DevPoint{610, 313}));
    w.hasFrame = false;
    w.AdjustFrameToPaper(400, 400);
    // The frame is back, so only the aspect mode can be what stops the next call.
    w.hasFrame = true;
    w.Page().Settings().aspectMode = AM_FitPage;
    w.AdjustFrameToPaper(400, 400);
    EXPECT_EQ(w.resized.size(), 2u);
    // Paper size with the printer's margins, exchanged for another orientation.
    double paper[4];
    w.Page().GetPaperSize(paper, true);
    EXPECT_EQ(paper[2], 0);
    w.margins = true;
    w.Page().GetPaperSize(paper, true);   // a portrait printer for landscape paper
    // The sides are exchanged with the orientation: the 0.03 of the portrait height now applies to
    // the 297 mm width, and the 0.02 to the 210 mm height.
    EXPECT_DOUBLE_EQ(paper[2], 0.03 * 297);
    EXPECT_DOUBLE_EQ(paper[3], 0.02 * 210);
    w.Page().GetPaperSize(paper, false);
    EXPECT_EQ(paper[3], 0);
}

}  // namespace ORV_UNITY_ID
