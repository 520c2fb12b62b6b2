// The mouse tracker on a recording window: the states after press, move and
// release, handles and their cursors, the XOR frames kept as a toggle set,
// resize outlines, the thinning of a curve's squares against a brute-force
// version of the rule, and the marking rebuilt (or dropped) after a paint.
#include "plot/DiagTracker.h"
#include "diagram/DiagramLegend.h"
#include "diagram/DiagramHitTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "plot/TrackerOverlay.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

// Keeps the cursors, status texts and event records the window would send out, in the order they
// came.
class CursorWindow : public RecordingWindow {
public:
    void SetTrackerCursor(int32_t index) override { cursors.push_back(index); }
    // The field number goes in front of the text, so a cleared field 4 reads "4 " with nothing
    // after the blank.
    void PostStatusText(int field, const std::string& text) override { status.push_back(std::to_string(field) + " " + text); }
    // Copies 17 values, so r must point to at least that many; the copy stays valid after the
    // caller's buffer is gone.
    void PostEventRecord(const double* r) override { records.emplace_back(r, r + 17); }
    std::vector<int32_t> cursors;
    std::vector<std::string> status;
    std::vector<std::vector<double>> records;
};

class TrackerFixture : public testing::Test {
protected:
    TrackerFixture()
    {
        AddPlainAxes(d, 2);
        window.SetCurrentDiagram(&d);
        Draw();
    }
    // Run again after a change to the diagram, so that the page and the drawn positions match it
    // before anything is pressed or marked.
    void Draw()
    {
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
    }
    // A curve with a legend entry, the legend shown and drawn.
    void ShowLegend()
    {
        d.s.legendShown = 1;
        d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0.3, 0.3}).release(), nullptr, 1, true, false)->legend.text =
            "a";
        Draw();
    }
    // Takes page fractions with Y upwards, while device Y grows downwards. The axes box spans 0.15
    // to 0.9 both ways, so box position u lies at 0.15 + 0.75 * u.
    DevPoint Dev(double x, double y) const { return {window.Page().Mapping().DevX(x), window.Page().Mapping().DevY(y)}; }
    // Press, moves and release with the keys.
    void Gesture(DevPoint from, const std::vector<DevPoint>& moves, uint32_t keys = 0)
    {
        window.OnLButtonDown(keys | TK_LButton, from);
        for (DevPoint p : moves)
            window.OnMouseMove(keys | TK_LButton, p);
        // The release comes without the button flag and at the last move, or at the press point if
        // there was none.
        window.OnLButtonUp(keys, moves.empty() ? from : moves.back());
    }

    Diagram d{DT_2D};
    // Declared after the diagram it points to and before the tracker reference taken from it.
    CursorWindow window;
    DiagTracker& t = window.Tracker();
};

}  // namespace

TEST_F(TrackerFixture, RubberBandStatesByThreshold)
{
    const DevPoint p = Dev(0.5, 0.5);
    const struct {
        int dx, dy;
        // State 1 is a plain click and 2 a band. Both sides must reach the threshold: 1 x 5 stays
        // a click, and 2 x 2 is a band for the limit 2 but not for 3.
        int control, printable;   // GetState(3, 3) and (2, 2)
    } cases[] = {{0, 0, 1, 1}, {2, 1, 1, 1}, {3, 3, 2, 2}, {1, 5, 1, 1}, {5, 1, 1, 1}, {2, 2, 1, 2}};
    for (const auto& c : cases) {
        Gesture(p, {{p.x + c.dx, p.y + c.dy}});
        EXPECT_EQ(t.GetState(3, 3), c.control) << c.dx << "x" << c.dy;
        EXPECT_EQ(t.GetState(2, 2), c.printable) << c.dx << "x" << c.dy;
        EXPECT_TRUE(window.Overlay().Empty()) << "the band is gone after the release";
    }
    EXPECT_EQ(window.cursors.back(), TC_Cross);
}

TEST_F(TrackerFixture, PressOnTheMarkedObjectUnmarksOrMovesIt)
{
    ShowLegend();
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, r));
    const DevPoint p = Dev((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    // The first press marks the legend.
    Gesture(p, {});
    // State 3 means marked, 4 just unmarked and 5 dragged but not yet applied.
    EXPECT_EQ(t.GetState(2, 2), 3);
    ASSERT_NE(window.GetMarkedObject(), nullptr);
    EXPECT_EQ(window.GetMarkedObject()->kind, DOK_Legend);
    EXPECT_EQ(window.Overlay().Count(), 3u) << "one rectangle drawn three thick";
    // Pressed again without moving: unmarked.
    Gesture(p, {});
    EXPECT_EQ(t.GetState(2, 2), 4);
    EXPECT_EQ(window.GetMarkedObject(), nullptr);
    EXPECT_TRUE(window.Overlay().Empty());
    // Marked again and dragged: moved.
    Gesture(p, {});
    Gesture(p, {{p.x + 100, p.y - 50}});
    EXPECT_EQ(t.GetState(2, 2), 5);
    // Read after the drag, so the differences below measure what ApplyMove itself adds.
    const double x0 = d.s.legendX, y0 = d.s.legendY;
    // The Ctrl flag suppresses the alignment, so the legend moves by exactly the dragged distance.
    EXPECT_TRUE(window.ApplyMove(TK_Control));
    // 100 units of 10000 on a box 0.75 wide: 0.01 / 0.75 of the box.
    EXPECT_NEAR(d.s.legendX - x0, 0.01 / 0.75, 1e-12);
    EXPECT_NEAR(d.s.legendY - y0, 0.005 / 0.75, 1e-12);
    EXPECT_EQ(t.GetState(2, 2), 3);
}

TEST_F(TrackerFixture, CornerOfAMarkedLegendResizesTwoEdges)
{
    ShowLegend();
    DiagObjRef legend;
    legend.Set(DOK_Legend, 0, 0);
    ASSERT_TRUE(window.MarkObject(legend, true));
    const TrackerRect b = t.outline.base;
    const struct {
        DevPoint p;
        // The edges are bits: 1 right, 2 top, 4 left, 8 bottom. A corner is the sum of two, such
        // as 6 for top left.
        uint32_t mask;
        int32_t cursor;
    } cases[] = {
        {{b.left + 9, b.top + 3}, 6, TC_SizeNWSE},   {{b.left + 10, b.top + 3}, 2, TC_SizeNS},
        {{b.right - 9, b.top - 3}, 3, TC_SizeNESW},  {{b.left - 3, b.bottom - 9}, 12, TC_SizeNESW},
        {{b.right + 2, b.bottom}, 9, TC_SizeNWSE},   {{b.right + 2, (b.top + b.bottom) / 2}, 1, TC_SizeWE},
        {{b.left + 20, b.top + 4}, 0, -1},
    };
    // An edge is hit up to 3 units inside and missed at 4. Along an edge the corner reaches 9
    // units: left + 9 still gives 6, left + 10 only the top edge.
    for (const auto& c : cases) {
        // Emptied so that the last cursor can only come from this move.
        window.cursors.clear();
        window.OnMouseMove(0, c.p);
        EXPECT_EQ(t.handleHit, c.mask) << c.p.x - b.left << "," << c.p.y - b.top;
        // With -1 no cursor is expected, and only the empty hit mask counts.
        if (c.cursor >= 0) {
            ASSERT_FALSE(window.cursors.empty());
            EXPECT_EQ(window.cursors.back(), c.cursor);
        }
    }
}

TEST_F(TrackerFixture, ResizeOutlineKeepsTwoPixelsOrFlips)
{
    t.Begin(&window);
    // The outline, flags and handles are set by hand, so the resize rule is tested without a
    // marked object.
    t.outline.InitRect({100, 100, 200, 150});
    t.flags = TF_Marked;
    t.ref.handles = 0x9B;
    TrackerOverlay& o = window.Overlay();
    o.Clear();
    // Moves the right edge from 200 to -100, well past the left edge at 100.
    const DevPoint v{-300, 0};
    t.DrawOutline(1, &v, 1);   // the right edge dragged past the left
    ASSERT_EQ(o.Count(), 1u);
    // Without flipping, the dragged edge stops two units from the opposite one: 100 + 2 = 102.
    EXPECT_EQ(o.Frames()[0], (TrackerOverlay::Frame{100, 100, 102, 150}));
    t.DrawOutline(1, &v, 1);
    EXPECT_TRUE(o.Empty()) << "drawn twice, gone";
    // Differs from 0x9B only in bit 0x40. With it the edges trade places, and the frame runs from
    // -100 to 100 instead of stopping at 102.
    t.ref.handles = 0xDB;   // a receding axis flips instead
    t.DrawOutline(1, &v, 1);
    EXPECT_EQ(o.Frames()[0], (TrackerOverlay::Frame{-100, 100, 100, 150}));
}

TEST(TrackerOutlineThinning, MatchesBruteForceRule)
{
    // A brute-force version: a square stays when no kept one lies closer;
    // above 5000 kept, each addition first doubles the distance and thins.
    const auto brute = [](const std::vector<DevPoint>& pts, int32_t d2) {
        // Starts with the origin, because the outline holds its first square as offset zero.
        // Without it the lists would differ by one.
        std::vector<DevPoint> kept{DevPoint{}};
        const auto far = [&](const std::vector<DevPoint>& list, size_t end, DevPoint p) {
            for (size_t k = 0; k < end; ++k) {
                const int64_t dx = p.x - list[k].x, dy = p.y - list[k].y;
                // The comparison is strict, so a square at exactly the limit stays. The distance
                // is squared on both sides, which avoids a root.
                if (dx * dx + dy * dy < d2)
                    return false;
            }
            return true;
        };
        for (const DevPoint& p : pts) {
            // Checked before the point is added, so the list can reach 5001 first. Each new point
            // doubles the distance at most once; if thinning leaves too many, the next point
            // doubles it again.
            if (kept.size() > 5000) {
                d2 *= 2;
                // The first square survives each thinning, as the others are stored relative to
                // it.
                std::vector<DevPoint> thin{kept[0]};
                // Goes through the squares in their old order. The order decides which of two
                // close ones stays, so another order would give another list.
                for (size_t k = 1; k < kept.size(); ++k)
                    if (far(thin, thin.size(), kept[k]))
                        thin.push_back(kept[k]);
                kept.swap(thin);
            }
            if (far(kept, kept.size(), p))
                kept.push_back(p);
        }
        return std::pair(kept, d2);
    };
    // 30000 points on a spiral-ish path over a 2000 x 2000 field.
    std::vector<DevPoint> pts;
    // A fixed seed with wrapping unsigned arithmetic gives the same points on each run.
    uint32_t seed = 12345;
    for (int i = 1; i < 30000; ++i) {
        seed = seed * 1103515245u + 12345u;
        pts.push_back({static_cast<int32_t>(i % 2000), static_cast<int32_t>((seed >> 8) % 2000)});
    }
    TrackerOutline o;
    o.InitSquares({0, 0}, 2, 30000);
    // Integer division: 25 / 2 is 12. The brute-force version has to start from the same value.
    EXPECT_EQ(o.minDistance2, 25 / 2) << "halved for more than 20000 points";
    for (const DevPoint& p : pts)
        o.AddPoint(p);
    const auto [kept, d2] = brute(pts, 25 / 2);
    // Equal final distances mean that both sides doubled equally often.
    EXPECT_EQ(o.minDistance2, d2);
    ASSERT_EQ(o.offsets.size(), kept.size());
    // Compares the order as well as the squares.
    EXPECT_TRUE(o.offsets == kept);
    // Without a doubling the test would agree without ever having thinned the list.
    EXPECT_GT(d2, 12) << "the rule doubled the distance at least once";
}

TEST_F(TrackerFixture, MarkingOfADeletedObjectIsDroppedAtThePaint)
{
    d.SetTitle("Titel");
    Draw();
    DiagObjRef title;
    title.Set(DOK_Title, 0, 0);
    ASSERT_TRUE(window.MarkObject(title, true));
    // The frames work as a toggle, so drawing the same three over old ones would remove them
    // rather than show them.
    window.Overlay().Clear();   // the paint erased the frames
    window.RedrawTracker(nullptr);
    EXPECT_EQ(window.Overlay().Count(), 3u);
    EXPECT_TRUE(t.IsMarked());
    EXPECT_TRUE(window.DeleteMarkedObject());
    // Deleting through the window already releases the tracker's drawing context, before the next
    // paint.
    EXPECT_FALSE(t.HasDC());
    window.Overlay().Clear();
    Draw();
    window.RedrawTracker(nullptr);
    EXPECT_FALSE(t.IsMarked());
    EXPECT_TRUE(window.Overlay().Empty());
    // Marked but gone by another way: the paint resets the tracker.
    d.SetTitle("Titel");
    Draw();
    ASSERT_TRUE(window.MarkObject(title, true));
    // Goes past the window's own delete, so the tracker still refers to the title until the redraw
    // finds it gone.
    DiagramObjEdit(d, &window).DeleteObject(title);
    window.RedrawTracker(nullptr);
    EXPECT_FALSE(t.HasDC());
}

TEST_F(TrackerFixture, CurveMarkingHasASquarePerPoint)
{
    d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0.2, 0.4, 0.6}).release(), nullptr, 1, true, false);
    Draw();
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    // The base is the square of the first point: (0, 0.2) in box units lies at page (0.15, 0.15 +
    // 0.75 * 0.2) = (0.15, 0.3). The other squares are held as offsets from it.
    ASSERT_TRUE(window.MarkObject(curve, true));
    // Half size floor(10000 x 0.005) = 50, at most 5.
    EXPECT_EQ(t.outline.base, (TrackerRect{window.Page().Mapping().DevX(0.15) - 5, window.Page().Mapping().DevY(0.3) - 5, window.Page().Mapping().DevX(0.15) + 5,
                                           window.Page().Mapping().DevY(0.3) + 5}));
    // Fatal on a mismatch, since the next check reads the third entry.
    ASSERT_EQ(t.outline.offsets.size(), 3u);
    EXPECT_EQ(t.outline.offsets[2], (DevPoint{window.Page().Mapping().DevX(0.9) - window.Page().Mapping().DevX(0.15), window.Page().Mapping().DevY(0.6) - window.Page().Mapping().DevY(0.3)}));
    // Three squares, each drawn three thick.
    EXPECT_EQ(window.Overlay().Count(), 9u);
}

TEST_F(TrackerFixture, LineThroughTheBoxIsMarkedAtTheMiddleOfItsPassage)
{
    // Both ends outside; the first segment crosses the box from (0, 0) to
    // (1, 1) in box units, the second stays outside.
    Curve* c = d.AddCurve(ValuesArry({-1, 2, 2}).release(), ValuesArry({-1, 2, -1}).release(), nullptr, 1, true,
                          false);
    Draw();
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    ASSERT_TRUE(window.MarkObject(curve, true));
    // The passage runs from corner to corner of the box, so its middle is (0.5, 0.5), page 0.15 +
    // 0.5 * 0.75 = 0.525.
    const int32_t x = window.Page().Mapping().DevX(0.15 + 0.5 * 0.75), y = window.Page().Mapping().DevY(0.15 + 0.5 * 0.75);
    EXPECT_EQ(t.outline.base, (TrackerRect{x - 5, y - 5, x + 5, y + 5}));
    // No data point lies inside the box, so this one square on the line stands for the curve.
    EXPECT_EQ(t.outline.offsets.size(), 1u);
    // Without a line the box stands for the curve.
    c->line.density = 0;
    // Rebuilds the outline for the object already marked, after the line has been switched off.
    ASSERT_TRUE(window.BuildMarking(false));
    EXPECT_EQ(t.outline.base, (TrackerRect{window.Page().Mapping().DevX(0.15), window.Page().Mapping().DevY(0.9), window.Page().Mapping().DevX(0.9), window.Page().Mapping().DevY(0.15)}));
}

TEST_F(TrackerFixture, ZoomRectangleGivesAxisRanges)
{
    // From relative (0.2, 0.8) to (0.6, 0.4): page 0.3..0.6 and 0.75..0.45.
    Gesture(Dev(0.3, 0.75), {Dev(0.45, 0.6), Dev(0.6, 0.45)});
    ASSERT_EQ(t.GetState(2, 2), 2);
    double range[2];
    ASSERT_NE(window.SelectionToAxisRange(0, range), nullptr);
    // (0.3 - 0.15) / 0.75 = 0.2, and 0.6 gives 0.6 in the same way.
    EXPECT_NEAR(range[0], 0.2, 1e-9);
    EXPECT_NEAR(range[1], 0.6, 1e-9);
    ASSERT_NE(window.SelectionToAxisRange(1, range), nullptr);
    // The drag went from 0.8 down to 0.4, but the range comes back with the lower end first.
    EXPECT_NEAR(range[0], 0.4, 1e-9);
    EXPECT_NEAR(range[1], 0.8, 1e-9);
    // Only axes 0 and 1 exist, so index 2 gives null.
    EXPECT_EQ(window.SelectionToAxisRange(2, range), nullptr);
    EXPECT_TRUE(window.SelectionInBox(&d));
}

TEST_F(TrackerFixture, CoordinatesAndOneEventRecordPerChange)
{
    window.OnMouseMove(0, Dev(0.525, 0.3));   // relative (0.5, 0.2)
    window.ShowCoordinates(0, 0);
    ASSERT_FALSE(window.status.empty());
    // Field 4 shows the position in axis values, which here equal the box fractions: (0.525 -
    // 0.15) / 0.75 = 0.5.
    EXPECT_EQ(window.status.back(), "4 0.5 : 0.2");
    window.ShowCoordinates(0, 0);
    EXPECT_EQ(window.records.size(), 1u) << "unchanged: not sent again";
    const std::vector<double>& r = window.records[0];
    EXPECT_EQ(r[0], 5);
    EXPECT_EQ(r[2], 17);
    EXPECT_EQ(r[4], 12);
    EXPECT_EQ(r[5], 2);
    EXPECT_NEAR(r[6], 0.5, 1e-12);
    EXPECT_NEAR(r[9], 0.5, 1e-12);
    EXPECT_NEAR(r[10], 0.2, 1e-12);
    // Shift shows the relative position; the record changes its flags.
    window.ShowCoordinates(TK_Shift, 0);
    EXPECT_EQ(window.records.size(), 2u);
    // Shift adds bit 0x10 to the 2 from before. The position is the same, so this flag alone makes
    // the record new and has it sent.
    EXPECT_EQ(window.records[1][5], 0x12);
    // Outside the box nothing is shown.
    window.OnMouseMove(0, Dev(0.05, 0.05));
    window.ShowCoordinates(0, -1);
    // The field is emptied instead of keeping the last position, and a record with other codes
    // goes out.
    EXPECT_EQ(window.status.back(), "4 ");
    EXPECT_EQ(window.records.back()[2], 33);
    EXPECT_EQ(window.records.back()[5], 0x42);
}

TEST_F(TrackerFixture, ArrowKeysMoveTheMarkedLegend)
{
    ShowLegend();
    DiagObjRef legend;
    legend.Set(DOK_Legend, 0, 0);
    ASSERT_TRUE(window.MarkObject(legend, true));
    const double y0 = d.s.legendY;
    // Key 38 is the up arrow. One step is 0.025 of the page, divided by 0.75 because the legend
    // position counts in box units.
    window.OnKeyDown(38, 0);
    EXPECT_NEAR(d.s.legendY - y0, 0.025 / 0.75, 1e-12) << "0.025 of the page in box units";
    window.OnKeyDown(38, TK_Control);
    // Ctrl makes the step ten times finer: 0.025 + 0.0025 = 0.0275 in total.
    EXPECT_NEAR(d.s.legendY - y0, 0.0275 / 0.75, 1e-12);
    EXPECT_EQ(window.status.back(), "1 Verschieben: Fein mit Strg-, ausrichten mit Shift-Taste");
    // Key 27 is Escape, and it is reported as handled.
    EXPECT_TRUE(window.OnKeyDown(27, 0));
}

TEST_F(TrackerFixture, UnmarkIfAndCancelTracking)
{
    d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0.3, 0.3}).release(), nullptr, 1, true, false)->legend.text =
        "Messung";
    Draw();
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    // Mask 0 matches whatever is marked and ignores the index, as 5 shows. With a mask, both the
    // kind and the index must fit, and index -1 fits each one.
    const struct {
        int mask, index;
        bool unmarked;
    } cases[] = {{DOK_Axis, -1, false}, {DOK_Curve, 1, false}, {DOK_Curve, 0, true}, {DOK_Curve | DOK_Axis, -1, true},
                 {0, 5, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(window.MarkObject(curve, true));
        EXPECT_EQ(window.GetMarkedText(), "Messung");
        EXPECT_EQ(window.UnmarkIf(&d, c.mask, c.index), c.unmarked) << c.mask << " " << c.index;
        EXPECT_EQ(window.GetMarkedObject() == nullptr, c.unmarked);
        // Clears the marking that the non-matching cases leave, so the next case marks afresh.
        window.CancelTracking(2);
    }
    Diagram other(DT_2D);
    ASSERT_TRUE(window.MarkObject(curve, true));
    EXPECT_FALSE(window.UnmarkIf(&other, 0, -1)) << "not the current diagram";
    // Flag 1 ends a band in progress; flag 2 a marking.
    EXPECT_FALSE(window.CancelTracking(1)) << "marked, not captured: not busy";
    EXPECT_TRUE(window.CancelTracking(2));
    EXPECT_TRUE(window.Overlay().Empty());
    // Begins away from the curve, which lies at page height 0.15 + 0.75 * 0.3 = 0.375, so the drag
    // opens a band.
    window.OnLButtonDown(TK_LButton, Dev(0.5, 0.8));
    window.OnMouseMove(TK_LButton, Dev(0.6, 0.7));
    EXPECT_TRUE(window.CancelTracking(1));
    EXPECT_TRUE(window.Overlay().Empty());
    // A cancelled band leaves state 0, neither click nor band.
    EXPECT_EQ(t.GetState(2, 2), 0);
}

TEST_F(TrackerFixture, DragHintsOncePerDrag)
{
    const DevPoint p = Dev(0.5, 0.5);
    window.OnLButtonDown(TK_LButton, p);
    window.OnMouseMove(TK_LButton, {p.x + 10, p.y + 10});
    window.ShowDragHint(TK_LButton, DiagWindow::kPrintableBandHint);
    // The same hint a second time in one drag adds no status text.
    window.ShowDragHint(TK_LButton, DiagWindow::kPrintableBandHint);
    ASSERT_EQ(window.status.size(), 1u);
    EXPECT_EQ(window.status[0],
              "1 Bereich wählen (Shift: verschieben, Strg: 3D-Bereich) / Übernehmen (Shift: ohne Anpassung, Strg: "
              "Ausschnitt)");
    window.OnLButtonUp(0, {p.x + 10, p.y + 10});
    EXPECT_EQ(window.status.back(), "1 ") << "cleared at the release";
    // Dragging a marked legend.
    ShowLegend();
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, r));
    const DevPoint q = Dev((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    // This press marks the legend itself, so marking and dragging happen in one gesture.
    window.OnLButtonDown(TK_LButton, q);
    window.OnMouseMove(TK_LButton, {q.x + 10, q.y});
    // The band hint passed in is not used while an object is dragged; the text about alignment
    // appears instead.
    window.ShowDragHint(TK_LButton, DiagWindow::kPlotBandHint);
    EXPECT_EQ(window.status.back(), "1 Ausrichten unterdrücken mit Strg-Taste");
    EXPECT_STREQ(DiagWindow::kPlotBandHint, "Bereich wählen (Shift: verschieben | Strg: 3D-Bereich)");
}

}  // namespace ORV_UNITY_ID
