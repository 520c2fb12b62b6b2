// The image window's mouse without a window: client points to pixels, the
// rubber band to a section and back, the edge hit test and its cursors, the
// section a rectangle defines, the texts of status bar and tooltip, the
// event record sent only on change and the numbers of the section dialog.
#include "imagedoc/MouseTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// Both axes get the same scale, in client pixels per image pixel. w and h are the painted extent
// in client pixels, which the y flip and the limiting of points refer to.
PaintGeometry Geometry(double scale, int32_t scrollX, int32_t scrollY, int32_t w, int32_t h)
{
    PaintGeometry g;
    g.scale[0] = g.scale[1] = scale;
    g.scroll[0] = scrollX;
    g.scroll[1] = scrollY;
    g.dest[0] = w;
    g.dest[1] = h;
    return g;
}

} // namespace

TEST(MouseGeometry, QuarterScaleBandCoversTheLastPixelsItTouches)
{
    // 1000 x 1000 pixels shown at 1/4 in 250 x 250 client pixels.
    const PaintGeometry g = Geometry(0.25, 0, 0, 250, 250);
    const uint32_t size[2] = {1000, 1000};
    // Client y runs downwards while pixel rows count from the bottom, so client y 10 becomes 250 -
    // 1 - 10 = 239 and 30 becomes 219. The later point therefore gives the lower row, and the two
    // must be put in order before a count is taken.
    const int32_t start[2] = {10, 10}, end[2] = {20, 30};
    const ImageSection s = g.RubberBandToSection(start, end, nullptr, size);
    // x: 40 .. 80 + ceil(4 - 0.0001) = 84.
    EXPECT_EQ(s.range[0].start, 40u);
    EXPECT_EQ(s.range[0].count, 44u);
    // y flipped: 239 -> 956 and 219 -> 876, ordered, end + 4.
    EXPECT_EQ(s.range[1].start, 876u);
    EXPECT_EQ(s.range[1].count, 84u);
    EXPECT_EQ(g.ClientToPixel(0, 10), 40);
    // ClientToPixel does not flip y: 400 is limited to 249, the last of the 250 client pixels, and
    // 249 / 0.25 = 996.
    EXPECT_EQ(g.ClientToPixel(1, 400), 996) << "limited to the painted extent first";
}

TEST(MouseGeometry, BandIsClippedToTheImageAndRelativeToTheActiveSection)
{
    // The horizontal scroll of 5 is added to the client x before anything else, so 10 and 200
    // become 15 and 205.
    const PaintGeometry g = Geometry(1.0, 5, 0, 100, 80);
    const uint32_t size[2] = {300, 200};
    const SubFieldRange active[2] = {{100, 100, 1}, {50, 80, 1}};
    const int32_t start[2] = {10, 70}, end[2] = {200, 60};
    // With an active section the band is measured from that section's start. In x it would end at
    // 100 + 205 = 305, but the image ends at 300, which leaves 300 - 115 = 185. At scale 1 no
    // extra pixels are added at the end, so the height is just 19 - 9 = 10.
    const ImageSection s = g.RubberBandToSection(start, end, active, size);
    // x: 15 .. 205 from the section's start 100: 115, 190 wide.
    EXPECT_EQ(s.range[0].start, 115u);
    EXPECT_EQ(s.range[0].count, 185u) << "cut at the image's right edge";
    // y: 80 - 70 - 1 = 9, 80 - 60 - 1 = 19: 59, 10 high.
    EXPECT_EQ(s.range[1].start, 59u);
    EXPECT_EQ(s.range[1].count, 10u);
}

TEST(MouseGeometry, SectionOnScreenMapsBackToItself)
{
    const uint32_t size[2] = {640, 480};
    const SubFieldRange s[2] = {{100, 60, 1}, {40, 30, 1}};
    for (double scale : {1.0, 2.0, 0.5}) {
        // The painted extent has to grow with the scale, because the y flip is taken from it. The
        // scroll values are odd and unequal so that a missing or swapped scroll would move the
        // section.
        const PaintGeometry g = Geometry(scale, 7, 3, static_cast<int32_t>(640 * scale), static_cast<int32_t>(480 * scale));
        const ScreenRect r = g.SectionToScreen(s, nullptr, size);
        EXPECT_EQ(r.right - r.left, static_cast<int32_t>(60 * scale)) << scale;
        EXPECT_EQ(r.bottom - r.top, static_cast<int32_t>(30 * scale)) << scale;
        if (scale < 1)
            continue;  // at 1/2 the band grows by the pixel it ends in
        // The corners are taken as bottom left and top right: the bottom edge on screen belongs to
        // the section's first row, the top edge to its end.
        const int32_t a[2] = {r.left, r.bottom}, b[2] = {r.right, r.top};
        const ImageSection back = g.RubberBandToSection(a, b, nullptr, size);
        EXPECT_EQ(back.range[0].start, 100u) << scale;
        EXPECT_EQ(back.range[0].count, 60u) << scale;
        EXPECT_EQ(back.range[1].start, 40u) << scale;
        EXPECT_EQ(back.range[1].count, 30u) << scale;
    }
}

// A bit pattern names the edges under the point. kHitVertical alone is the left edge and becomes
// the right one with kHitRight; kHitHorizontal alone is the top edge and becomes the bottom one
// with kHitBottom. 15 has all four bits set, the bottom-right corner; 0 is no hit.
struct HitCase {
    int32_t x, y;
    int bits;
    int cursor;
};

TEST(MouseGeometry, EdgeHitsAndTheirCursors)
{
    // The order is left, right, top, bottom.
    const ScreenRect r{100, 200, 50, 150};
    const HitCase cases[] = {
        {150, 100, 0, kCursorArrow},                                   // inside, away from the edges
        {40, 100, 0, kCursorArrow},                                    // far outside
        {103, 100, kHitVertical, kCursorSizeWE},                       // left edge, 3 px in
        {104, 100, 0, kCursorArrow},                                   // 4 px: no hit
        {198, 100, kHitVertical | kHitRight, kCursorSizeWE},           // right edge
        {150, 47, kHitHorizontal, kCursorSizeNS},                      // top edge from outside
        {150, 152, kHitHorizontal | kHitBottom, kCursorSizeNS},        // bottom edge
        {101, 51, kHitVertical | kHitHorizontal, kCursorSizeNWSE},     // top-left corner
        {199, 149, 15, kCursorSizeNWSE},                               // bottom-right corner
        {199, 51, kHitVertical | kHitRight | kHitHorizontal, kCursorSizeNESW},  // top-right
        {101, 149, kHitVertical | kHitHorizontal | kHitBottom, kCursorSizeNESW}, // bottom-left
        {100, 153, kHitVertical | kHitHorizontal | kHitBottom, kCursorSizeNESW},  // 3 px below the corner
        {100, 154, 0, kCursorArrow},
    };
    for (const HitCase& c : cases) {
        // The distance counts the same on both sides of an edge: 3 px away is a hit, 4 px is not.
        // A point beyond the end of an edge must also lie within that distance, so (100, 153)
        // still hits the corner and (100, 154) hits nothing.
        const int bits = r.HitEdge(c.x, c.y, kEdgeTolerance);
        EXPECT_EQ(bits, c.bits) << c.x << "," << c.y;
        // Opposite corners share a cursor: top-left and bottom-right give NWSE, the other two
        // NESW.
        EXPECT_EQ(CursorForHit(bits), c.cursor) << c.x << "," << c.y;
    }
}

// n is the zero-based index of the section that takes the rectangle, or -1 when the rules do not
// decide and the user has to be asked.
struct ChoiceCase {
    const char* name;
    SectionChoiceInput in;
    int n;
};

TEST(MouseSectionChoice, RectangleGoesToTheSectionTheRulesName)
{
    // Each case starts from an active list with section index 2 active and changes just what it
    // names, so the remaining fields keep their defaults.
    auto with = [](auto change) {
        SectionChoiceInput in;
        in.listActive = true;
        in.active = 2;
        change(in);
        return in;
    };
    // The cases pin the order of the rules. A dragged edge and the section tool win over Shift,
    // Shift wins over Ctrl, and an active section 1 or 2 wins over the size. Then the size
    // decides: 1024 still counts as small and 1536 is not yet wide, so 1200 x 800 asks. Without an
    // active list even a small rectangle goes to index 2. active counts from 0, while dragTarget
    // counts from 1.
    const ChoiceCase cases[] = {
        {"wide view rectangle", with([](auto& i) { i.width = 2000, i.height = 100; }), 2},
        {"small, section 1 free", with([](auto& i) { i.width = 500, i.height = 300; }), 0},
        {"small, section 1 set", with([](auto& i) { i.width = 500, i.height = 300, i.section1Restricts = true; }), -1},
        {"between the limits", with([](auto& i) { i.width = 1200, i.height = 800; }), -1},
        {"exactly 1536 asks", with([](auto& i) { i.width = 1536, i.height = 10; }), -1},
        {"exactly 1024 section 1", with([](auto& i) { i.width = 10, i.height = 1024; }), 0},
        {"shift", with([](auto& i) { i.width = 1200, i.height = 800, i.shift = true; }), 2},
        {"ctrl", with([](auto& i) { i.width = 1200, i.height = 800, i.ctrl = true; }), 1},
        {"shift before ctrl", with([](auto& i) { i.shift = i.ctrl = true; }), 2},
        {"active section 2", with([](auto& i) { i.width = 1200, i.height = 800, i.active = 1; }), 1},
        {"active section 1", with([](auto& i) { i.width = 2000, i.height = 800, i.active = 0; }), 0},
        {"no list", with([](auto& i) { i.width = 500, i.height = 300, i.listActive = false; }), 2},
        {"section tool", with([](auto& i) { i.tool = 1, i.shift = true; }), 1},
        {"edge of section 1 dragged", with([](auto& i) { i.dragTarget = 1, i.shift = true; }), 0},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(ChooseSectionForRect(c.in), c.n) << c.name;
}

TEST(MouseTexts, StatusTextsByteForByte)
{
    EXPECT_EQ(MousePositionText(12, 34, false, 0, 0), "12 : 34");
    // The last number is the diagonal, here the square root of 30 * 30 + 40 * 40 = 2500. For 1 x 1
    // it is 1.41, shown as 1.
    EXPECT_EQ(MousePositionText(12, 34, true, 30, 40), "12 : 34 [30 x 40, / 50]");
    EXPECT_EQ(MousePositionText(0, 0, true, 1, 1), "0 : 0 [1 x 1, / 1]") << "the diagonal is truncated";

    PixelValues v;
    v.display = true;
    v.bytes[0] = 17, v.bytes[1] = 34, v.bytes[2] = 51;
    v.raw = true;
    // Three equal raw values are shown as a single one. As soon as they differ, all three are
    // listed, with 0x in front of the first one only.
    v.r = v.g = v.b = 0x1234;
    EXPECT_EQ(PixelValueText(v, false), " (17,34,51)");
    EXPECT_EQ(PixelValueText(v, true), " (0x1234)");
    v.g = 0x5678, v.b = 0x9abc;
    EXPECT_EQ(PixelValueText(v, true), " (0x1234,5678,9abc)");
    v.weights = true;
    // The weight is added in decimal to both forms, also behind the hexadecimal values.
    v.w = 77;
    EXPECT_EQ(PixelValueText(v, true), " (0x1234,5678,9abc, 77)");
    EXPECT_EQ(PixelValueText(v, false), " (17,34,51, 77)");
    EXPECT_EQ(MouseToolPrompt(1), "Ausschnitt 2 definieren");
    EXPECT_EQ(MouseToolPrompt(27), "Einen Peak oder einen Bereich um einen Peak markieren");
    EXPECT_EQ(MouseToolPrompt(201), "Bereiche markieren (löschen mit Strg-Klick)");
}

TEST(MouseTexts, TooltipWithCalibrationValues)
{
    PixelTooltipInput in;
    in.x = 12, in.y = 34;
    in.upToDate = true;
    in.values.display = true;
    in.values.bytes[0] = 17, in.values.bytes[1] = 34, in.values.bytes[2] = 51;
    in.values.raw = true;
    in.values.r = in.values.g = in.values.b = 0x1234;
    in.calib.flat = true;
    // Like the raw values, three equal factors are shrunk to one number, printed with three
    // decimals.
    in.calib.flatFactor[0] = in.calib.flatFactor[1] = in.calib.flatFactor[2] = 1.25;
    in.calib.dark = true;
    in.calib.darkValue[0] = in.calib.darkValue[1] = in.calib.darkValue[2] = 0x64;
    EXPECT_EQ(PixelTooltipText(in), "Pixel 12, 34:\n R, G, B = 17, 34, 51\n Raw: 0x1234\n Flat: 1.250\n Dark: 0x64");

    in.inSection = true;
    // The origin is added to the point for the bracketed pair: 12 + 100 = 112 and 34 + 200 = 234.
    in.originX = 100, in.originY = 200;
    in.area = true;
    in.width = 3, in.height = 4;
    in.values.weights = true;
    in.values.w = 9;
    // One differing channel is enough to list all three, and here each raw value has its own 0x,
    // unlike in the status bar text. The changed flat factor does the same for the flat line.
    in.values.g = 0x10;
    in.calib.flatFactor[2] = 0.5;
    // The dark value stays the same; this flag changes its label from Dark to RawDark.
    in.calib.rawDark = true;
    EXPECT_EQ(PixelTooltipText(in), "Pixel 12, 34 [112, 234]:\n Bereich: 3 x 4, / 5\n R, G, B, W = 17, 34, 51, 9"
                                    "\n Raw: 0x1234, 0x10, 0x1234\n Flat: 1.250, 1.250, 0.500\n RawDark: 0x64");
}

TEST(MouseTexts, TooltipShowsAsTheShiftSettingSays)
{
    // Off: plain moves show it, Shift hides it; on: the reverse. Ctrl counts
    // as no Shift; tool 20 always shows it.
    EXPECT_TRUE(PixelTooltipWanted(-1, false, false, 0));
    // The arguments are the tool, Shift, Ctrl and the setting.
    EXPECT_FALSE(PixelTooltipWanted(-1, true, false, 0));
    EXPECT_TRUE(PixelTooltipWanted(-1, true, true, 0));
    EXPECT_FALSE(PixelTooltipWanted(-1, false, false, 1));
    EXPECT_TRUE(PixelTooltipWanted(-1, true, false, 1));
    EXPECT_TRUE(PixelTooltipWanted(kToolCopyPixelInfo, true, false, 0));
}

TEST(MouseEvents, RecordHoldsThePointAndTheSectionOrigin)
{
    const int32_t origin[3] = {100, 50, 70};
    const MouseEventRecord r = MouseEventRecord::Make(20302, 65, kMouseAlways | kMouseCtrl, 12, 165, 34, origin);
    // The last three numbers are the point plus the origin: 12 + 100, 165 + 50 and 34 + 70.
    const double expected[12] = {5, 20302, 65, 0, 7, 10, 12, 165, 34, 112, 215, 104};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(r.v[i], expected[i]) << i;
}

TEST(MouseEvents, SentOnlyOnChangeAndResentAfterDisplayUpdates)
{
    std::vector<MouseEventRecord> sent;
    // The callback stands in for the receiver, so the vector holds just what was really sent, in
    // order.
    MouseEventSender sender([&](const MouseEventRecord& r) { sent.push_back(r); });
    EXPECT_FALSE(sender.Resend(0x100)) << "nothing sent yet";
    const int32_t origin[3] = {0, 0, 0};
    const MouseEventRecord a = MouseEventRecord::Make(1, 65, kMouseAlways, 3, 4, 5, origin);
    EXPECT_TRUE(sender.Send(a));
    EXPECT_FALSE(sender.Send(a));
    // The record differs from the last one sent in these two flags alone, and they are left out of
    // the comparison. Otherwise a mere repaint would look like a new mouse event.
    MouseEventRecord b = a;
    b.SetFlags(kMouseAlways | kMouseRepainted | kMouseRecomputed);
    EXPECT_FALSE(sender.Send(b)) << "bits 8 and 9 do not count";
    // The last coordinate goes from 5 to 6, which is a change and is sent.
    EXPECT_TRUE(sender.Send(MouseEventRecord::Make(1, 65, kMouseAlways, 3, 4, 6, origin)));
    ASSERT_EQ(sent.size(), 2u);

    // Resend repeats the last record sent, with the given bits put into its flags: 0x100 is
    // kMouseRepainted, and 0x300 adds kMouseRecomputed. That v[8] is 6 below shows that the second
    // record is repeated and not the first.
    EXPECT_TRUE(sender.Resend(0x100));
    EXPECT_TRUE(sender.Resend(0x300));
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].Flags(), kMouseAlways | kMouseRepainted);
    EXPECT_EQ(sent[3].Flags(), kMouseAlways | kMouseRepainted | kMouseRecomputed);
    EXPECT_EQ(sent[3].v[8], 6.0);

    // The button flag of the last record is what makes Resend refuse.
    sender.Send(MouseEventRecord::Make(1, 65, kMouseAlways | kMouseButton, 3, 4, 6, origin));
    EXPECT_FALSE(sender.Resend(0x100)) << "not while the button is held";
}

TEST(MouseSectionDialog, PresetLimitAndRowsFromTheBottom)
{
    // Both ranges reach beyond the 300 x 200 image. In x, 300 - 250 = 50 columns are left. In y
    // the end 150 + 100 is limited to 200, so the distance from the top is 200 - 200 = 0.
    const SubFieldRange s[2] = {{250, 100, 1}, {150, 100, 1}};
    SectionNumbers n = SectionDialogPreset(s, 300, 200);
    EXPECT_EQ(n.x, 250);
    EXPECT_EQ(n.width, 50);
    EXPECT_EQ(n.top, 0) << "b = min(250, 200)";
    EXPECT_EQ(n.height, 100);
    // Without a section the preset is the whole image.
    const SectionNumbers unset = SectionDialogPreset(nullptr, 300, 200);
    EXPECT_EQ(unset.width, 300);
    EXPECT_EQ(unset.height, 200);

    // The order is x, width, top, height. 10 + 300 goes beyond the image width of 300, so without
    // the last argument the width is refused with a message; with it the width is cut to 300 - 10
    // = 290 and null is returned.
    SectionNumbers entered{10, 300, 20, 30};
    // The numbers are passed by reference and may be changed, so the refusals are tried on a copy.
    SectionNumbers copy = entered;
    EXPECT_STREQ(LimitSectionNumbers(copy, 300, 200, false), "Die Breite ist zu groß gewählt!");
    // The width fits now, and 20 + 190 = 210 exceeds the height of 200.
    copy = {10, 50, 20, 190};
    EXPECT_STREQ(LimitSectionNumbers(copy, 300, 200, false), "Die Höhe ist zu groß gewählt!");
    EXPECT_EQ(LimitSectionNumbers(entered, 300, 200, true), nullptr);
    EXPECT_EQ(entered.width, 290);
    // y start = H - height - top = 200 - 30 - 20.
    const ImageSection out = SectionFromNumbers(entered, 200);
    EXPECT_EQ(out.range[0].start, 10u);
    EXPECT_EQ(out.range[0].count, 290u);
    EXPECT_EQ(out.range[1].start, 150u);
    EXPECT_EQ(out.range[1].count, 30u);
}

// The document is built with the questions and the observer, so both must be declared before it:
// members are constructed in the order of declaration and destroyed in reverse.
class MarkDocument : public ::testing::Test {
protected:
    MarkDocument() : doc(questions, &observer) { doc.SetLocalImage(GreyDocImage(300, 200, 1000), false); }

    void AddRegion(uint32_t x, uint32_t w, uint32_t y, uint32_t h)
    {
        ImageSection s;
        s.range[0] = {x, w, 1};
        s.range[1] = {y, h, 1};
        doc.Sections().Regions().AddRegion(s);
    }

    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc;
};

TEST_F(MarkDocument, CtrlClickNearAnEdgeDeletesThatRegionOnly)
{
    const PaintGeometry g = Geometry(1.0, 0, 0, 300, 200);
    AddRegion(10, 20, 10, 20);
    AddRegion(100, 50, 50, 40);  // screen: left 100, right 150, bottom 149, top 109
    AddRegion(200, 30, 20, 30);
    EXPECT_FALSE(DeleteMarkAt(doc, g, 125, 130)) << "inside, away from the edges";
    EXPECT_EQ(doc.Sections().Regions().Count(), 3);
    // Targets of regions start at 101, so 102 is the second region. The point lies 2 px right of
    // its right edge, and HitMark by itself deletes nothing.
    EXPECT_EQ(HitMark(doc, g, 152, 130, true, true).target, 102);
    EXPECT_TRUE(DeleteMarkAt(doc, g, 152, 130));
    ASSERT_EQ(doc.Sections().Regions().Count(), 2);
    // The third region has moved up to index 1, recognised by its start at x = 200.
    EXPECT_EQ(doc.Sections().Regions().Value(1, 0), 200.0);
}

TEST_F(MarkDocument, SectionsAreHitBeforeRegionsAndOnlyWhenTheyRestrict)
{
    const PaintGeometry g = Geometry(1.0, 0, 0, 300, 200);
    AddRegion(100, 50, 50, 40);
    const SubFieldRange whole[2] = {{0, 300, 1}, {0, 200, 1}};
    doc.Sections().Set(0, whole);
    // The point lies on the section's left edge, so it would be a hit if the section counted as a
    // mark. Target 0 means nothing was hit.
    EXPECT_EQ(HitMark(doc, g, 0, 100, true, true).target, 0) << "a section over the whole image is no mark";
    // This section shares its left edge and its rows with the region, so a click at (100, 130)
    // touches both and the order of the search decides.
    const SubFieldRange s[2] = {{100, 80, 1}, {50, 40, 1}};
    doc.Sections().Set(1, s);
    const MarkHit hit = HitMark(doc, g, 100, 130, true, true);
    // Targets of sections are the index plus 1, so index 1 gives 2. With sections left out of the
    // search, the same point finds the first region, 101.
    EXPECT_EQ(hit.target, 2);
    EXPECT_EQ(HitMark(doc, g, 100, 130, false, true).target, 101);
    // One click removes one mark: the section no longer restricts, and the region beneath it
    // stays.
    EXPECT_TRUE(DeleteMarkAt(doc, g, 100, 130));
    EXPECT_FALSE(doc.Sections().SectionRestricts(1));
    EXPECT_EQ(doc.Sections().Regions().Count(), 1);
}

}  // namespace ORV_UNITY_ID
