/*
 * Checks a control that holds several diagrams: painting the page, choosing the current diagram,
 * finding one by position, adding, deleting and limiting points. Each test builds a Fixture,
 * changes the control or its window and calls Paint. It then compares the call strings logged by
 * the surface, the indices in Control::drawn and the invalidations collected by CountingWindow.
 * Paint clears the first two logs but leaves the invalidations, so tests that count those from a
 * given point clear them by hand.
 */
#include "plot/DiagControlCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingSurface.h"

namespace ORV_UNITY_ID {

namespace {

// Stores the erase flag of each request, so a test can check both how many repaints were asked for
// and whether the background was to be erased.
class CountingWindow : public DiagWindow {
public:
    void Invalidate(bool erase) override { invalidations.push_back(erase); }
    std::vector<bool> invalidations;
};

// Records the order in which a paint draws its diagrams and replaces the
// error of a diagram by a planted one.
class Control : public DiagControlCore {
public:
    explicit Control(DiagWindow& w) : DiagControlCore(w) {}
    std::vector<int> drawn;
    std::map<int, int> plantedSeverity;

protected:
    // The real drawing runs first and its error is replaced afterwards, so a planted failure does
    // not change what reaches the surface. Text and value carry the index: diagram 1 gives "Fehler
    // in 1" and 4001.
    DiagError DrawDiagram(Diagram& d, int index) override
    {
        drawn.push_back(index);
        DiagError e = DiagControlCore::DrawDiagram(d, index);
        if (auto it = plantedSeverity.find(index); it != plantedSeverity.end())
            e.SetText(700 + index, it->second, ("Fehler in " + std::to_string(index)).c_str(), 4000 + index);
        return e;
    }
};

// The caller gets a bare pointer. Passing it to AddDiagram with true as the second argument hands
// it to the control, which then frees it.
Diagram* NewDiagram(double x, double y, double w, double h)
{
    auto* d = new Diagram(DT_2D);
    AddPlainAxes(*d, 2);
    d->SetPosition(x, y);
    d->SetSize(w, h, 0);
    return d;
}

struct Fixture {
    Fixture() { surface.kind = SurfaceKind::Screen; }
    // Clears the surface log and the drawn indices first, so a test sees one paint at a time. The
    // size is in device pixels with the origin at 0, 0.
    DiagControlCore::PaintReport Paint(int32_t w = 400, int32_t h = 200)
    {
        surface.Clear();
        control.drawn.clear();
        return control.DrawAll(surface, {0, 0, w, h});
    }
    bool Has(const std::string& call) const
    {
        return std::find(surface.calls.begin(), surface.calls.end(), call) != surface.calls.end();
    }
    // The brush in force at the first fill of that rectangle, or "".
    std::string BrushOfFill(const std::string& fill) const
    {
        // Replays the log in order and remembers the latest brush call, because a fill string does
        // not contain its colour. If the same rectangle is filled twice, the first fill decides.
        std::string brush;
        for (const std::string& c : surface.calls) {
            if (c.rfind("brush", 0) == 0)
                brush = c;
            if (c == fill)
                return brush;
        }
        return {};
    }

    // The order of these members matters: control is built from window, so window must be
    // constructed before it and destroyed after it.
    CountingWindow window;
    Control control{window};
    RecordingSurface surface;
};

}  // namespace

TEST(DiagControlCore, AnEmptyControlFillsOnlyItsBackground)
{
    Fixture f;
    f.window.Page().Settings().SetBackColor(0xABCDEF);
    // With kNone as paper colour the back colour shows through as the background, which is why the
    // fill below is expected in abcdef.
    f.window.Page().Settings().paperColor = PageMapping::kNone;
    const auto report = f.Paint();
    EXPECT_EQ(f.surface.Calls("fillrect"), std::vector<std::string>{"fillrect 0 0 400 200"});
    EXPECT_EQ(f.BrushOfFill("fillrect 0 0 400 200"), "brush abcdef");
    EXPECT_EQ(f.surface.Calls("line").size() + f.surface.Calls("text").size(), 0u);
    EXPECT_EQ(report.error.Severity(), 0);
    // The paint must let go of the surface when it ends; a device left in the page would block the
    // next paint, as the last test in this group shows.
    EXPECT_EQ(f.window.Page().Canvas().Device(), nullptr);

    // A paper colour of its own is the background.
    f.window.Page().Settings().paperColor = 0x123456;
    f.Paint();
    EXPECT_EQ(f.BrushOfFill("fillrect 0 0 400 200"), "brush 123456");
}

TEST(DiagControlCore, KeepsThePapersProportionsAndFillsTheStripsGrey)
{
    struct Case {
        int32_t w, h;
        int mode;
        std::vector<std::string> strips;   // after the background
        std::string clip;
    };
    // A4 landscape: in 400 x 200 the page is 283 wide; in 200 x 400 it is
    // 141 high.
    const Case cases[] = {
        {400, 200, AM_FitPage, {"fillrect 283 0 400 200"}, ""},
        {200, 400, AM_FitPage, {"fillrect 0 141 200 400"}, ""},
        {400, 200, AM_FitAndClip, {"fillrect 283 0 400 200"}, "clip 0 0 283 200"},
        {400, 200, AM_Ignore, {}, ""},
    };
    // The expected sizes follow from the A4 ratio of about 1.414: a height of 200 gives a width of
    // 283, and a width of 200 gives a height of 141. The strip is what remains of the client area
    // on the right or below.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " mode " + std::to_string(c.mode));
        Fixture f;
        f.control.SetAspectMode(c.mode);
        f.control.AddDiagram(NewDiagram(0.1, 0.1, 0.8, 0.8), true, nullptr, -1);
        f.Paint(c.w, c.h);
        std::vector<std::string> fills = f.surface.Calls("fillrect");
        // The background is the first fill and the strips come directly after it. Fills of the
        // diagram itself may follow, hence at least and not exactly this many.
        ASSERT_GE(fills.size(), 1 + c.strips.size());
        EXPECT_EQ(fills[0], "fillrect 0 0 " + std::to_string(c.w) + " " + std::to_string(c.h));
        for (size_t i = 0; i < c.strips.size(); ++i) {
            EXPECT_EQ(fills[1 + i], c.strips[i]);
            EXPECT_EQ(f.BrushOfFill(c.strips[i]), "brush e0e0e0");
        }
        // AM_Ignore expects no strip, so a second fill, if there is one, belongs to the diagram
        // and must not be in the strip grey.
        if (c.strips.empty() && fills.size() > 1) {
            EXPECT_NE(f.BrushOfFill(fills[1]), "brush e0e0e0");
        }
        EXPECT_EQ(f.surface.Calls("clip").size(), c.clip.empty() ? 0u : 1u);
        if (!c.clip.empty()) {
            EXPECT_TRUE(f.Has(c.clip));
        }
    }
}

TEST(DiagControlCore, ASelectionWithoutForceRepaintsTheCurrentDiagramAlone)
{
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.control.AddDiagram(NewDiagram(0.1 + 0.3 * i, 0.1, 0.2, 0.2), true, nullptr, -1);
    f.Paint();
    // Painting runs from the highest index down, so diagram 0 is drawn last and lies on top.
    EXPECT_EQ(f.control.drawn, (std::vector<int>{2, 1, 0}));

    f.window.invalidations.clear();
    // False as second argument asks for the cheap repaint: an invalidation without erase, and a
    // next paint limited to the current diagram.
    ASSERT_TRUE(f.control.SetCurrent(1, false));
    EXPECT_EQ(f.window.invalidations, std::vector<bool>{false});
    EXPECT_EQ(f.window.CurrentDiagram(), f.control.diagrams.GetDiagram(1));
    f.Paint();
    EXPECT_EQ(f.control.drawn, std::vector<int>{1});
    // The page background must stay unfilled here, otherwise the two diagrams that are not redrawn
    // would vanish.
    EXPECT_FALSE(f.Has("fillrect 0 0 400 200"));
    // Only the next paint.
    f.Paint();
    EXPECT_EQ(f.control.drawn, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(f.Has("fillrect 0 0 400 200"));

    // A printer always gets the whole page.
    f.control.SetCurrent(2, false);
    // The request for the current diagram alone is still pending at this point, yet a printer
    // starts with a blank sheet and so needs all three.
    f.surface.kind = SurfaceKind::Printer;
    f.Paint();
    EXPECT_EQ(f.control.drawn, (std::vector<int>{2, 1, 0}));
    f.surface.kind = SurfaceKind::Screen;

    f.window.invalidations.clear();
    EXPECT_TRUE(f.control.SetCurrent(0, true));
    EXPECT_EQ(f.window.invalidations, std::vector<bool>{true});
    f.Paint();
    EXPECT_EQ(f.control.drawn, (std::vector<int>{2, 1, 0}));

    f.window.invalidations.clear();
    // Three diagrams have the indices 0 to 2, so 3 is refused: no repaint is asked for, no limited
    // paint is left pending and the selection from before stays.
    EXPECT_FALSE(f.control.SetCurrent(3, false));
    EXPECT_TRUE(f.window.invalidations.empty());
    EXPECT_FALSE(f.control.CurrentOnly());
    EXPECT_EQ(f.control.diagrams.GetCurrentIndex(), 0);
}

TEST(DiagControlCore, ThePaintReportsTheWorstErrorAndStopsAtSeverityThree)
{
    struct Case {
        std::map<int, int> planted;
        std::vector<int> drawn;
        int severity;
        std::string text, caption;
    };
    // Drawing runs 2, 1, 0, so a severity of 3 in diagram 1 leaves 0 undrawn. In the second case
    // the failure of 2 hides the one planted in 0. Lower severities let the paint finish: with 1,
    // 2, 1 the error of diagram 1 wins. The caption counts from one, so index 1 appears as
    // "Diagramm 2".
    const Case cases[] = {
        {{{1, 3}}, {2, 1}, 3, "Fehler in 1", "Abbruch nach Fehler beim Zeichnen von Diagramm 2!"},
        {{{2, 3}, {0, 3}}, {2}, 3, "Fehler in 2", "Abbruch nach Fehler beim Zeichnen von Diagramm 3!"},
        {{{2, 1}, {1, 2}, {0, 1}}, {2, 1, 0}, 2, "Fehler in 1", ""},
        {{{0, 1}}, {2, 1, 0}, 1, "Fehler in 0", ""},
        {{}, {2, 1, 0}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + "|" + c.caption);
        Fixture f;
        for (int i = 0; i < 3; ++i)
            f.control.AddDiagram(NewDiagram(0.1 + 0.3 * i, 0.1, 0.2, 0.2), true, nullptr, -1);
        f.control.plantedSeverity = c.planted;
        const auto report = f.Paint();
        EXPECT_EQ(f.control.drawn, c.drawn);
        EXPECT_EQ(report.error.Severity(), c.severity);
        EXPECT_EQ(report.error.GetText(), c.text);
        EXPECT_EQ(report.caption, c.caption);
        if (c.severity > 0) {
            // "Fehler in " has ten characters, so the index starts at position 10; "Fehler in 2"
            // must come with the value 4002.
            EXPECT_EQ(report.error.Value(), 4000 + std::stoi(c.text.substr(10)));
        }
    }
}

TEST(DiagControlCore, DiagramAtFindsTheDrawnExtentsByMode)
{
    Fixture f;
    // 0 and 1 overlap around (0.55, 0.55); 1 is current.
    f.control.AddDiagram(NewDiagram(0.1, 0.1, 0.5, 0.5), true, nullptr, -1);
    f.control.AddDiagram(NewDiagram(0.4, 0.4, 0.45, 0.45), true, nullptr, -1);
    EXPECT_EQ(f.control.DiagramAt(10, 10, 0), -1);   // nothing drawn yet
    f.control.SetCurrent(1, true);
    f.Paint(400, 400);
    struct Case {
        double x, y;
        int mode, expected;
    };
    // Mode -1 prefers the current diagram, mode 0 takes the lower index where both match, and mode
    // -2 passes over the current one. At 0.8 only diagram 1 matches, so mode -2 finds nothing
    // there; at 0.2 only diagram 0 does, so all three modes agree.
    const Case cases[] = {
        {0.55, 0.55, -1, 1}, {0.55, 0.55, 0, 0}, {0.55, 0.55, -2, 0},
        {0.8, 0.8, -1, 1},   {0.8, 0.8, 0, 1},   {0.8, 0.8, -2, -1},
        {0.2, 0.2, -1, 0},   {0.2, 0.2, 0, 0},   {0.2, 0.2, -2, 0},
        {0.98, 0.02, -1, -1}, {0.98, 0.02, 0, -1}, {0.98, 0.02, -2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " mode " + std::to_string(c.mode));
        // The points are fractions of the page. The mapping left by the last paint turns them into
        // device units, so this needs the Paint above.
        EXPECT_EQ(f.control.DiagramAt(f.window.Page().Mapping().DevX(c.x), f.window.Page().Mapping().DevY(c.y), c.mode), c.expected);
    }

    f.control.DeleteDiagrams();
    EXPECT_EQ(f.control.DiagramAt(f.window.Page().Mapping().DevX(0.55), f.window.Page().Mapping().DevY(0.55), 0), -1);
}

TEST(DiagControlCore, AddsDiagramsWithTheControlsSettings)
{
    Fixture f;
    f.control.SetMaxPoints(500);
    EXPECT_EQ(f.control.AddDiagram(nullptr, true, "x", -1), -1);
    EXPECT_EQ(f.control.diagrams.Count(), 0);

    Diagram* a = NewDiagram(0.1, 0.1, 0.3, 0.3);
    Diagram* b = NewDiagram(0.5, 0.1, 0.3, 0.3);
    Diagram* c = NewDiagram(0.5, 0.5, 0.3, 0.3);
    // A planted target shows that the first diagram added resets it to -1; the later adds below
    // must leave it.
    f.control.diagrams.target = 5;
    EXPECT_EQ(f.control.AddDiagram(a, true, std::string(100, 'n').c_str(), -1), 0);
    EXPECT_EQ(f.window.invalidations, std::vector<bool>{true});
    EXPECT_EQ(f.control.diagrams.target, -1);
    EXPECT_EQ(f.window.CurrentDiagram(), a);
    // The name of 100 characters is cut to 79.
    EXPECT_EQ(f.control.diagrams.Node(0)->name.size(), 79u);
    EXPECT_TRUE(a->UndoDisabled());
    EXPECT_EQ(a->s.maxPoints, 500u);

    // Later diagrams leave the current one and the target alone.
    f.control.diagrams.target = 0;
    // Position 7 lies beyond the end, so b is appended at index 1. Inserting c at 0 then moves a
    // to 1 and b to 2, and b's null name reads as an empty string.
    EXPECT_EQ(f.control.AddDiagram(b, true, nullptr, 7), 1);
    EXPECT_EQ(f.control.AddDiagram(c, true, "c", 0), 0);
    EXPECT_EQ(f.control.diagrams.GetDiagram(0), c);
    EXPECT_EQ(f.control.diagrams.Node(2)->name, "");
    // The current diagram is followed by identity: a stays current although its index has changed
    // from 0 to 1.
    EXPECT_EQ(f.window.CurrentDiagram(), a);
    EXPECT_EQ(f.window.invalidations.size(), 1u);

    // The maximum reaches every diagram; only a rise from a limit redraws.
    f.window.invalidations.clear();
    // The limit stands at 500, so the step to 1000 is the one that redraws. The steps to 100, to 0
    // and to 50 add no further invalidation.
    f.control.SetMaxPoints(1000);
    f.control.SetMaxPoints(100);
    f.control.SetMaxPoints(0);
    f.control.SetMaxPoints(50);
    EXPECT_EQ(f.window.invalidations, std::vector<bool>{true});
    EXPECT_EQ(b->s.maxPoints, 50u);
}

TEST(DiagControlCore, DeletesOwnedDiagramsOnlyAndFollowsTheCurrentOne)
{
    // Declared outside the inner block so that it outlives the control; its use after the block
    // would fail if the control had freed it.
    Diagram borrowed(DT_2D);
    {
        Fixture f;
        f.control.AddDiagram(NewDiagram(0.1, 0.1, 0.3, 0.3), true, nullptr, -1);
        f.control.AddDiagram(&borrowed, false, nullptr, -1);
        f.control.DeleteDiagrams();
        EXPECT_EQ(f.control.diagrams.Count(), 0);
        EXPECT_EQ(f.window.CurrentDiagram(), nullptr);
        EXPECT_EQ(f.control.GetCurrentDiagram(), nullptr);
        EXPECT_EQ(f.window.invalidations.size(), 3u);

        // The control's end frees what it owns and leaves the rest.
        f.control.AddDiagram(&borrowed, false, nullptr, -1);
        f.control.AddDiagram(NewDiagram(0.1, 0.1, 0.3, 0.3), true, nullptr, -1);
    }
    borrowed.SetTitle("noch da");
    EXPECT_EQ(borrowed.CountAxes(true), 0);
}

TEST(DiagControlCore, ChangesTheAspectModeOnlyWhenItDiffers)
{
    Fixture f;
    // Written straight into the settings, so the control sees a mode that is already in force and
    // has nothing to redraw.
    f.window.Page().Settings().aspectMode = AM_FitPage;
    f.control.SetAspectMode(AM_FitPage);
    EXPECT_TRUE(f.window.invalidations.empty());
    f.control.SetAspectMode(AM_FitAndClip);
    f.control.SetAspectMode(AM_AdjustFrame);
    EXPECT_EQ(f.window.Page().Settings().aspectMode, AM_AdjustFrame);
    EXPECT_EQ(f.window.invalidations, (std::vector<bool>{true, true}));

    // No paint while another one holds the window's device.
    RecordingSurface other;
    f.window.Page().SetDevice(&other);
    f.control.AddDiagram(NewDiagram(0.1, 0.1, 0.3, 0.3), true, nullptr, -1);
    f.Paint();
    EXPECT_TRUE(f.surface.calls.empty());
    EXPECT_EQ(f.window.Page().Canvas().Device(), &other);
    // The second surface is declared after the fixture and therefore destroyed before it, so the
    // page must drop its pointer first.
    f.window.Page().SetDevice(nullptr);
}

}  // namespace ORV_UNITY_ID
