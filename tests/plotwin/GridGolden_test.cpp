// Golden images of grid curves drawn through the QPainter surface with a
// loaded font: a colour map of a star profile with labelled contour lines
// over it and its colour reference, and a shaded surface with a mesh whose
// hidden parts stay hidden. Both are also shown in a diagram window widget
// offscreen (screenshots in build/tests/artefacts/).
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "diagram/Axis.h"
#include "diagram/ContourParams.h"
#include "diagram/Diagram.h"
#include "plotwin/DiagWindowWidget.h"
#include "support/ArtefactShot.h"
#include "support/DiagramFixtures.h"
#include "support/GoldenImage.h"
#include "support/GridFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// Two stars of different brightness on a faint background.
double Stars(double x, double y)
{
    const double a = std::exp(-((x - 0.35) * (x - 0.35) + (y - 0.4) * (y - 0.4)) / 0.03);
    const double b = 0.6 * std::exp(-((x - 0.72) * (x - 0.72) + (y - 0.68) * (y - 0.68)) / 0.015);
    return 0.05 + 0.9 * a + b;
}

void Axes(Diagram& d)
{
    AddPlainAxes(d, 3);
    d.GetAxis(0)->SetText("x in mm");
    d.GetAxis(1)->SetText("y in mm");
    d.GetAxis(2)->SetText("Intensit\u00E4t");
}

// A contour diagram: the map coloured by height, the levels 0.1 to 0.9 as
// labelled lines drawn over it, the colour reference right of the box.
std::unique_ptr<Diagram> ColourMap()
{
    auto d = std::make_unique<Diagram>(DT_Contour);
    Axes(*d);
    d->SetTitle("Sternprofil");
    Curve* c = AddGridCurve(*d, EvenSteps(0, 1, 41), EvenSteps(0, 1, 41), Stars);
    c->style.surfaceMesh = 3;
    c->SetColorScale(3, 0, 0x800000, 0x0000FF, 0, 0);   // dark blue to red
    ContourParams p = GetDefaultContourParams();
    p.placeFlags = CPB_SpaceOn | 0x4 | 0x8;   // labelled, over the map
    p.colorMode = 2;
    p.ownColor = 0x000000;
    p.levelMode = 3;
    p.levelCount = 5;
    p.levels[0] = 0.1, p.levels[1] = 0.2;
    p.labelFormat = "%!";
    p.labelPosition = 2;
    c->SetContourParams(p);
    c->colorRef.x = 1.08;
    return d;
}

// A 3D diagram: the surface shaded under the default lights, with the mesh
// of its cells drawn back to front so that the far side hides behind the
// near peaks.
std::unique_ptr<Diagram> ShadedSurface()
{
    auto d = std::make_unique<Diagram>(DT_3D);
    Axes(*d);
    Curve* c = AddGridCurve(*d, EvenSteps(0, 1, 31), EvenSteps(0, 1, 31), Stars);
    c->style.surfaceMesh = 3;
    c->style.surfaceLines = 1;
    c->colors.colorA = 0x60C0F0;
    c->colors.colorB = 0x406080;
    c->colors.shading = 80;
    c->ShowColorRef(false);
    return d;
}

class GridGolden : public testing::Test {
protected:
    void SetUp() override { LoadGoldenFont(); }
    // The diagram in a diagram window widget, offscreen, as a user sees it.
    static void ShowInWidget(Diagram& d, const char* name)
    {
        QWidget frame;
        auto* window = new DiagWindowWidget(&frame, "Diagramm");
        window->SetCurrentDiagram(&d);
        window->setGeometry(0, 0, 800, 566);
        frame.resize(800, 566);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));
        SaveArtefactShot(window, name);
        window->SetCurrentDiagram(nullptr);
    }
    GoldenImageWindow window;
};

}  // namespace

TEST_F(GridGolden, LabelledColourMapWithItsColourReference)
{
    std::unique_ptr<Diagram> d = ColourMap();
    const QImage drawn = window.Paint(*d, 800, 566);
    EXPECT_LT(d->error.Severity(), 2) << d->error.Text();
    CompareWithGoldenImage(drawn, "colourmap.png", __FILE__);
    ShowInWidget(*d, "GridGolden_colourmap_widget");
}

TEST_F(GridGolden, ShadedSurfaceWithHiddenLineMesh)
{
    std::unique_ptr<Diagram> d = ShadedSurface();
    const QImage drawn = window.Paint(*d, 800, 566);
    EXPECT_LT(d->error.Severity(), 2) << d->error.Text();
    CompareWithGoldenImage(drawn, "shadedsurface.png", __FILE__);
    ShowInWidget(*d, "GridGolden_surface_widget");
}

}  // namespace ORV_UNITY_ID
