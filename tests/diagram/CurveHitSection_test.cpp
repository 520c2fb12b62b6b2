// A 2D curve standing at its section in 3D and contour diagrams under the
// mouse: every point is found (not only the first), and the line between
// them, at page positions projected as drawn.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramHitTest.h"

#include <gtest/gtest.h>

#include "diagram/Curve.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

struct SectionCase {
    int type;
    int exchanged;
};

class HitSection : public testing::TestWithParam<SectionCase> {};

}  // namespace

TEST_P(HitSection, EveryPointAndTheLineBetween)
{
    const SectionCase k = GetParam();
    Diagram d(k.type);
    AddPlainAxes(d, 3);
    // Heights 0.3, 0.6, 0.4 at 0.2, 0.5, 0.8 along the curve, its section
    // at 0.25 across.
    Curve* c = d.AddCurve(ValuesArry({0.2, 0.5, 0.8}).release(), ValuesArry({0.3, 0.6, 0.4}).release(), nullptr, 1,
                          true, false);
    c->form.exchanged = static_cast<int16_t>(k.exchanged);
    if (k.exchanged)
        c->SetData(ValuesArry({0.3, 0.6, 0.4}).release(), ValuesArry({0.2, 0.5, 0.8}).release(), nullptr, true, false);
    c->SetSection(-1, 0.25);
    c->line.density = 30;
    RecordingWindow window;
    window.SetCurrentDiagram(&d);
    window.Attach(d);
    DrawDiagram(d, &window.Page(), 0, false);
    // Relative (along, height) placed in the view: 3D (x, depth, height),
    // contour (x, y) seen from above, where the height is the colour.
    const auto at = [&](double along, double height, CurveHitPoint* sel) {
        double u = k.exchanged ? 0.25 : along, v = k.exchanged ? along : 0.25;
        double x = 0, y = 0;
        RelativeToPage(d, u, v, height, x, y);
        return DiagramHitTest(d, &window).HitTestCurve(0, 1, x, y, sel);
    };
    CurveHitPoint sel;
    EXPECT_EQ(at(0.8, 0.4, &sel), 1);
    EXPECT_EQ(sel.i, 2);
    EXPECT_EQ(at(0.5, 0.6, &sel), 1);
    EXPECT_EQ(sel.i, 1);
    if (k.type == DT_3D)
        EXPECT_EQ(at(0.35, 0.45, nullptr), 4) << "halfway between points 0 and 1";
    else
        EXPECT_EQ(at(0.35, 0, nullptr), 4) << "halfway between points 0 and 1";
}

INSTANTIATE_TEST_SUITE_P(Views, HitSection,
                         testing::Values(SectionCase{DT_3D, 0}, SectionCase{DT_3D, 1}, SectionCase{DT_Contour, 0},
                                         SectionCase{DT_Contour, 1}));

}  // namespace ORV_UNITY_ID
