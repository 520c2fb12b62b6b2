// Copying a printable window's diagram into a plot window: where the copy
// lands for two page fonts and papers (worked by hand), the 3D shift, the
// palette and the target proposals and lookups.
#include "plot/DiagPrnWin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

// A printable window whose client knows the plot windows of a map; id 0
// is the current one.
class ClientStandIn : public DiagPrnWin {
public:
    // Stands in for the client in two places: windows are looked up in a map, and errors are
    // collected instead of shown.
    explicit ClientStandIn(DiagWindow& w) : DiagPrnWin(w) {}
    // An id of 0 is replaced by the current window's id before the lookup. foundId is written only
    // on a hit, so after a miss the caller's value is unchanged.
    PlotWindow* FindPlotWindow(int32_t id, int32_t& foundId) override
    {
        const int32_t key = id == 0 ? current : id;
        auto it = plots.find(key);
        if (it == plots.end())
            return nullptr;
        foundId = key;
        return it->second;
    }
    void ShowError(const std::string& text, const char*) override { errors.push_back(text); }

    // The map does not own the windows; a test has to keep them alive while it uses the lookup.
    std::map<int32_t, PlotWindow*> plots;
    // With 0 there is no current window, unless a test enters a window under the key 0.
    int32_t current = 0;
    std::vector<std::string> errors;
};

// Reads the whole font and writes it back, so its other properties stay as they were.
void SetFontHeight(DiagWindow& w, int32_t tenths)
{
    PageFont f = w.Page().Settings().GetPageFontRaw();
    f.height = tenths;
    w.Page().SetPageFont(f, 2);
}

}  // namespace

TEST(CopyToPlot, PlacesTheCopyByTheTwoPageFontsAndThePaper)
{
    undo_fixture::DepthScope depth{0};
    DiagWindow source;
    ClientStandIn win(source);
    SetFontHeight(source, 100);
    // Differs from 1 so that the test can tell whether the text size enters the scale: without it
    // the factor would be 1.5 and not 1.2.
    win.diagram.s.textSize = 1.25;
    AddPlainAxes(win.diagram, 2);
    win.diagram.SetPosition(0.2, 0.1);
    win.diagram.SetSize(0.6, 0.7, 0);
    source.Page().Settings().SetPaletteEntry(2, 0x00ABCDEF);
    PlotWindow target;
    SetFontHeight(target, 150);
    target.Page().Settings().paperWidth = 297;
    target.Page().Settings().paperHeight = 210;

    Diagram* copy = win.CopyToPlot(&target, true);
    ASSERT_NE(copy, nullptr);
    // c = 150 / (100 * 1.25) = 1.2; d = c / (297 / 210) * aspect 1.
    const double c = 1.2, d = 1.2 * 210 / 297;
    // The margins are scaled, not the box. With d = 0.8485 the left margin 0.2 becomes 0.1697,
    // plus 0.025 gives 0.1947.
    EXPECT_NEAR(copy->s.boxX, d * 0.2 + 0.025, 1e-12);
    EXPECT_NEAR(copy->s.boxY, c * 0.1 + 0.025, 1e-12);
    // The source leaves 1 - 0.6 = 0.4 of the width and 1 - 0.7 = 0.3 of the height free. Scaled,
    // these come off 0.95: the width is 0.95 - 0.3394 = 0.6106 and the height 0.95 - 0.36 = 0.59.
    EXPECT_NEAR(copy->s.boxWidth, 0.95 - 0.4 * d, 1e-12);
    EXPECT_NEAR(copy->s.boxHeight, 0.95 - 0.3 * c, 1e-12);
    // The text size has gone into the scale, so the copy starts at 1 while the source keeps its
    // own.
    EXPECT_EQ(copy->s.textSize, 1);
    EXPECT_EQ(win.diagram.s.textSize, 1.25);
    EXPECT_EQ(target.diagrams.Count(), 1);
    EXPECT_EQ(target.diagrams.GetDiagram(0), copy);
    EXPECT_TRUE(target.diagrams.Node(0)->owned);
    EXPECT_EQ(target.Page().Settings().Palette().GetColor(2), 0x00ABCDEFu);
    EXPECT_EQ(win.CopyToPlot(nullptr, true), nullptr);
}

TEST(CopyToPlot, ASpaceAxisPointingLeftShiftsThe3DCopyRight)
{
    undo_fixture::DepthScope depth{0};
    DiagWindow source;
    ClientStandIn win(source);
    win.ChangeType(DT_3D);
    win.diagram.SetSpaceAxisAngle(150);
    win.diagram.ComputeProjection();
    const double a = win.diagram.Projection().angle;
    // Makes sure that the axis really points left; otherwise the expected shift would have the
    // wrong sign.
    ASSERT_LT(std::cos(a), 0);
    PlotWindow target;
    // Square paper makes the aspect 1, and the equal font heights below make the scale 1, so only
    // the fixed offset and the 3D shift remain to be seen.
    target.Page().Settings().paperWidth = target.Page().Settings().paperHeight = 200;
    SetFontHeight(target, source.Page().GetPageFont(2).height);
    const double x = win.diagram.s.boxX, y = win.diagram.s.boxY;
    Diagram* copy = win.CopyToPlot(&target, false);
    ASSERT_NE(copy, nullptr);
    // c = 1, d = aspect 1: then the 3D shift by the space axis.
    const double shiftX = -0.3 * std::cos(a);
    // The vertical shift applies only to an axis pointing down, where the sine is negative. At 150
    // degrees it would be 0, with a horizontal shift of 0.3 * 0.866 = 0.26.
    const double shiftY = std::sin(a) < 0 ? -0.3 * std::sin(a) : 0;
    EXPECT_NEAR(copy->s.boxX, x + 0.025 + shiftX, 1e-12);
    EXPECT_NEAR(copy->s.boxY, y + 0.025 + shiftY, 1e-12);
    EXPECT_EQ(copy->Type(), DT_3D);
}

TEST(CopyToPlot, TargetsAreProposedAndLookedUp)
{
    undo_fixture::DepthScope depth{0};
    DiagWindow source;
    ClientStandIn win(source);
    PlotWindow current, other;
    current.AddDiagram(new Diagram(DT_2D), true, nullptr, -1);
    current.AddDiagram(new Diagram(DT_2D), true, nullptr, -1);
    // Selects the second of two diagrams, so the proposal for this window must be 2 and cannot be
    // mistaken for the default 1.
    current.SelectDiagram(1, true);
    win.plots = {{15303, &current}, {15304, &other}};
    win.current = 15303;

    // The stored window exists but has no diagram, and the proposal is diagram 1.
    PlotTarget stored{15304, 0};
    win.GetPlotTarget(stored);
    EXPECT_EQ(stored.id, 15304);
    EXPECT_EQ(stored.diagram, 1);
    // The stored window is gone, so the current one takes its place and the stored diagram number
    // 3 gives way to the selected diagram, counted from 1.
    PlotTarget gone{15999, 3};
    win.GetPlotTarget(gone);
    EXPECT_EQ(gone.id, 15303);
    EXPECT_EQ(gone.diagram, 2);
    // Without a stored and a current window the id stays 0, with diagram 1 as the proposal.
    win.current = 0;
    PlotTarget none{0, 0};
    win.GetPlotTarget(none);
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.diagram, 1);

    // A lookup that finds its window leaves the diagram number alone, although this window has no
    // diagrams yet.
    PlotTarget found{15304, 2};
    EXPECT_EQ(win.FindPlotTarget(found), &other);
    EXPECT_EQ(found.diagram, 2);
    // A lookup that fails sets both numbers to 0 and reports one error, unlike GetPlotTarget,
    // which has proposed a replacement silently.
    PlotTarget vanished{15999, 2};
    EXPECT_EQ(win.FindPlotTarget(vanished), nullptr);
    EXPECT_EQ(vanished.id, 0);
    EXPECT_EQ(vanished.diagram, 0);
    ASSERT_EQ(win.errors.size(), 1u);
    EXPECT_EQ(win.errors[0], "Ziel-Plot nicht gefunden - es wird ein neuer Plot erzeugt!");
}

}  // namespace ORV_UNITY_ID
