// The data-point line of the context menu on a recording window: index and
// values of the point under the mouse, the copy text, and the colour value
// (positive, negated RGB, none for zero, NaN and infinities).
#include "plot/DiagWindow.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

TEST(DiagPointLine, ValuesAndColourOfThePointUnderTheMouse)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    Curve* c = d.AddCurve(ValuesArry({0, 0.25, 0.5, 0.75, 1}).release(),
                          ValuesArry({0.2, 0.3, 0.4, 0.5, 0.6}).release(), nullptr, 1, true, false);
    c->colors.colorSource = 7;
    c->PutExtraArray(0, ValuesArry({5, -1193046, 0, kNaN, -kInf}), true);
    RecordingWindow window;
    window.SetCurrentDiagram(&d);
    window.Attach(d);
    DrawDiagram(d, &window.Page(), 0, false);
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    ASSERT_TRUE(window.MarkObject(curve, false));
    const struct {
        double u;
        const char* line;
        const char* copy;
    } cases[] = {
        {0, "[0]: x=0, y=0.2, Farbe=5", "0\t0.2"},
        {0.25, "[1]: x=0.25, y=0.3, Farbe=123456", "0.25\t0.3"},
        {0.5, "[2]: x=0.5, y=0.4, Farbe=(keine)", "0.5\t0.4"},
        {0.75, "[3]: x=0.75, y=0.5, Farbe=(keine)", "0.75\t0.5"},
        {1, "[4]: x=1, y=0.6, Farbe=(keine)", "1\t0.6"},
    };
    std::string line, copy;
    for (const auto& k : cases) {
        const double v = 0.2 + 0.4 * k.u;
        ASSERT_TRUE(window.PointLine({window.Page().Mapping().DevX(0.15 + 0.75 * k.u), window.Page().Mapping().DevY(0.15 + 0.75 * v)}, line, copy));
        EXPECT_EQ(line, k.line);
        EXPECT_EQ(copy, k.copy);
    }
    EXPECT_FALSE(window.PointLine({window.Page().Mapping().DevX(0.5), window.Page().Mapping().DevY(0.8)}, line, copy)) << "no point there";
}

}  // namespace ORV_UNITY_ID
