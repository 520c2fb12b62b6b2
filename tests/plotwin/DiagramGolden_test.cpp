// Golden images of whole diagrams drawn through the QPainter surface with
// Liberation Sans loaded from its file: a full 2D diagram (dotted grid,
// dashed curve with symbols and error bars, bars, legend) and a log axis
// with powers of ten and Greek texts. Each is compared with its image in
// tests/plotwin/golden within a tolerance for font rendering; the drawn
// images go to build/tests/artefacts/ (ORV_UPDATE_GOLDEN=1 rewrites the
// golden images from them).
#include "plotwin/QtDrawSurface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"
#include "support/GoldenImage.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

Axis* AddAxis(Diagram& d, int dir, double lo, double hi, int intervals)
{
    AxisSpec s;
    s.Init(dir, 0);
    Axis* a = d.AddAxis(s);
    a->SetLimits(lo, hi, intervals);
    return a;
}

void CompareWithGolden(const QImage& drawn, const char* name)
{
    CompareWithGoldenImage(drawn, name, __FILE__);
}

class DiagramGolden : public testing::Test {
protected:
    void SetUp() override { LoadGoldenFont(); }
    GoldenImageWindow window;
};

}  // namespace

TEST_F(DiagramGolden, Full2DDiagram)
{
    Diagram d(DT_2D);
    Axis* x = AddAxis(d, 0, 0, 10, 5);
    Axis* y = AddAxis(d, 1, 0, 100, 5);
    x->sides[0].grid = -0.02;
    y->sides[0].grid = -0.02;
    x->SetText("Zeit in s");
    y->SetText("Signal");
    d.SetTitle("Messreihe \\ga\\_1");
    d.s.legendShown = 1;
    d.s.legendX = 0.05;
    d.s.legendY = 0.97;
    Curve* line = d.AddCurve(ValuesArry({0.5, 2, 3.5, 5, 6.5, 8, 9.5}).release(),
                             ValuesArry({12, 35, 28, 60, 55, 80, 72}).release(), nullptr, 1, true, false);
    line->style.colorNumber = 2;
    line->line.pattern = 5151;
    line->line.density = 30;
    line->style.symbol = 15;
    line->style.symbolSize = 120;
    line->extraData.mode = 0;
    line->SetExtraKind(3, EK_Absolute);
    *line->ExtraValueRef(3) = 6;
    line->legend.text = "Kanal A";
    Curve* bars = d.AddCurve(ValuesArry({1, 3, 5, 7, 9}).release(), ValuesArry({20, 45, 30, 65, 40}).release(), nullptr, 1,
                             true, false);
    bars->style.colorNumber = 3;
    bars->line.density = -30;
    bars->bars.on = 1;
    bars->bars.width = 0.05;
    bars->colors.fillColor = 0;
    bars->legend.text = "Kanal B";
    CompareWithGolden(window.Paint(d, 800, 566), "full2d.png");
}

TEST_F(DiagramGolden, LogAxisWithPowersAndGreek)
{
    Diagram d(DT_2D);
    AddAxis(d, 0, 0, 5, 5)->SetText("Wellenl\u00E4nge \\gl in \\gmm");
    Axis* y = AddAxis(d, 1, -2, 4, 6);
    y->SetType(AT_Log, 1);
    y->SetText("Intensit\u00E4t");
    d.SetTitle("\\gD\\gF = 10\\^-3\\v rad");
    std::vector<double> xs, ys;
    for (int i = 0; i <= 50; ++i) {
        xs.push_back(i * 0.1);
        ys.push_back(0.02 * std::pow(10.0, i * 0.1));
    }
    Curve* c = d.AddCurve(ValuesArry(xs).release(), ValuesArry(ys).release(), nullptr, 1, true, false);
    c->style.colorNumber = 4;
    c->line.pattern = 0;
    c->line.connection = 1;
    CompareWithGolden(window.Paint(d, 800, 566), "logaxis.png");
}

}  // namespace ORV_UNITY_ID
