// Drawing whole diagrams through a recording window, in page units: the
// order of the parts, the measuring run of framed diagrams (which draws
// nothing), frame and shadow, place-holders, errors that stop the draw, old
// colour numbers converted once, the extents and the surface's forwarding.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "plot/DiagWindow.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

std::unique_ptr<Arry> Ramp(uint32_t n, double start)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, n);
    a->FillLinear(start, start + n - 1);
    return a;
}

class DiagramDrawing : public testing::Test {
protected:
    DiagramDrawing()
    {
        d.SetTitle("T");
        d.SetCaption("C");
    }
    // The kinds of the recorded calls, in order, with texts.
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> out;
        size_t text = 0;
        for (const std::string& c : surface.calls) {
            const std::string kind = c.substr(0, c.find(' '));
            if (kind == "text")
                out.push_back("text " + surface.texts[text++]);
            else if (kind == "fillrect" || kind == "polyline" || kind == "polygon" || kind == "line")
                out.push_back(kind);
        }
        return out;
    }
    Diagram d{DT_2D};
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
};

}  // namespace

TEST_F(DiagramDrawing, UnframedOrderAndExtent)
{
    d.s.dataAreaColor = 0x00FFFF;
    const DiagError e = DrawDiagram(d, &window.Page(), 0, false);
    EXPECT_EQ(e.Severity(), 0);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"fillrect", "text T", "text C"}));
    EXPECT_EQ(surface.Calls("fillrect"), (std::vector<std::string>{"fillrect 0.1500 0.9000 0.9000 0.1500"}));
    // The title's last baseline lies the title distance above the box, the
    // caption's first one the caption distance below it; both centred.
    EXPECT_EQ(surface.Calls("text"),
              (std::vector<std::string>{"text 0.5150 0.9200 T", "text 0.5150 0.0900 C"}));
    // The drawn extent is the box widened by title and caption.
    DiagRect extent;
    EXPECT_TRUE(GetExtent(d, extent));
    EXPECT_NEAR(extent.y1, 0.92 + 0.75 * 0.04, 1e-4);
    EXPECT_NEAR(extent.y0, 0.09, 1e-4);
    EXPECT_NEAR(extent.x0, 0.15, 1e-12);
    // Marked dirty, the extent is the box again, and false.
    d.SetPosition(0.1, 0.1);
    EXPECT_FALSE(GetExtent(d, extent));
    EXPECT_NEAR(extent.x0, 0.1, 1e-12);
    EXPECT_NEAR(extent.y1, 0.85, 1e-12);
}

TEST_F(DiagramDrawing, FramedDiagramMeasuresWithoutDrawing)
{
    d.s.frameDrawn = 1;
    d.s.backgroundColor = 0xFFFF00;
    DrawDiagram(d, &window.Page(), 0, false);
    // The measuring run leaves nothing on the device: the title and the
    // caption come once, after the frame.
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"fillrect", "line", "line", "line", "line", "fillrect",
                                                 "fillrect", "text T", "text C"}));
    // The frame: box, title and caption, one line height (0.04) around;
    // the shadow 0.04 x 0.0033 x 100 to the right and below.
    const DiagRect& e = d.LastDrawing().extent;
    EXPECT_NEAR(e.x0, 0.15 - 0.04, 1e-4);
    EXPECT_NEAR(e.x1, 0.9 + 0.04 + 0.0132, 1e-4);
    EXPECT_NEAR(e.y0, 0.09 - 0.04 - 0.0132, 1e-4);
    EXPECT_NEAR(e.y1, 0.95 + 0.04, 1e-4);
    EXPECT_EQ(surface.Calls("brush")[1], "brush 7f7f7f");   // half the white paper
}

TEST_F(DiagramDrawing, PlaceHoldersAndMissingCurves)
{
    // A numbered place-holder: its label below the box's upper left corner.
    DrawDiagram(d, &window.Page(), 3, false);
    EXPECT_EQ(surface.Calls("text"), (std::vector<std::string>{"text 0.1500 0.8600  Diagramm 3"}));
    // With an extent from an earlier draw its outline comes first, in palette colour 1.
    surface.Clear();
    DrawDiagram(d, &window.Page(), 0, false);
    surface.Clear();
    DrawDiagram(d, &window.Page(), 2, false);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"line", "line", "line", "line", "text  Diagramm 2"}));
    EXPECT_EQ(window.Page().Canvas().DrawColor(), window.Page().Settings().GetColor(1));
    // A missing curve stops the draw before the front axes (severity 3).
    Curve* c = d.AddCurve(Ramp(4, 0).release(), Ramp(4, 1).release(), nullptr, 1, true, false);
    c->form.dimension = 0;
    surface.Clear();
    const DiagError e = DrawDiagram(d, &window.Page(), 0, false);
    EXPECT_EQ(e.Severity(), 3);
    EXPECT_EQ(e.Code(), 410);
    EXPECT_TRUE(surface.Calls("text").empty());
    // Number -1 leaves the curves out and draws the rest.
    surface.Clear();
    EXPECT_EQ(DrawDiagram(d, &window.Page(), -1, false).Severity(), 0);
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"T", "C"}));
}

TEST_F(DiagramDrawing, OldColourNumbersConvertOnce)
{
    d.s.version = 6;
    d.s.legacyDataArea = 3;
    d.s.legacyColorNumbers[0] = 2;
    d.s.legacyColorNumbers[2] = 0;
    PrepareForDrawing(d, &window.Page());
    EXPECT_EQ(d.s.version, 9);
    EXPECT_EQ(d.s.dataAreaColor, 0x00FF00u);
    EXPECT_EQ(d.s.captionColor, 0x0000FFu);
    EXPECT_EQ(d.s.labelColor, 0x0000FFu);
    EXPECT_EQ(d.s.axisColor, kDiagNoColor);
    window.Page().Settings().SetPaletteEntry(2, 0x123456);
    PrepareForDrawing(d, &window.Page());
    EXPECT_EQ(d.s.dataAreaColor, 0x00FF00u);
    // Old curve records: colour numbers become colours once, version 12.
    Curve* c = d.AddCurve(Ramp(4, 0).release(), Ramp(4, 1).release(), nullptr, 1, true, false);
    c->version = 5;
    c->legacy.colorA = 2;
    c->legacy.colorB = 4;
    c->legacy.fillColor = 0;
    d.s.oldSymbolFactor = 1.5;
    c->style.symbolSize = 100;
    DrawDiagramCurve(d, &window.OwnerPage(), 0, false);
    EXPECT_EQ(c->version, 12);
    EXPECT_EQ(c->colors.startColor, 0x0000FFu);
    EXPECT_EQ(c->colors.colorB, 0xFF0000u);
    EXPECT_EQ(c->colors.fillColor, kDiagNoColor);
    EXPECT_EQ(c->style.symbolSize, 150);
    DrawDiagramCurve(d, &window.OwnerPage(), 0, false);
    EXPECT_EQ(c->style.symbolSize, 150);
}

TEST_F(DiagramDrawing, SurfaceForwardsToTheOwner)
{
    window.Attach(d);
    DiagramPainter painter(d, &window.Page());
    painter.SetDrawColorIndex(2);
    painter.SetPenWidth(1000);   // half a line height: 0.02
    painter.MoveTo(0.1, 0.1);
    painter.LineBy(0.2, 0);
    painter.LineByRelative(0, 0.1);
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"pen 0000ff 1", "pen 0000ff 200", "move 0.1000 0.1000",
                                                       "line 0.3000 0.1000", "line 0.3000 0.1750"}));
    surface.Clear();
    painter.SetFillToDrawColor();
    painter.FillRect({0.1, 0.1, 0.2, 0.2});
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"brush 0000ff", "fillrect 0.1000 0.2000 0.2000 0.1000"}));
    EXPECT_EQ(painter.GetMetric(2), RecordingWindow::kPage);
    EXPECT_NEAR(painter.MeasureText("abc"), 0.06, 1e-12);
    EXPECT_NEAR(painter.SetTextScale(0.5), 0.5, 1e-12);
    EXPECT_NEAR(painter.MeasureText("abc"), 0.03, 1e-12);
    EXPECT_EQ(painter.ChangeFontStyle(1, 1), 0);
    EXPECT_EQ(painter.ChangeFontStyle(1, 0), 1);
    EXPECT_EQ(painter.Palette(), &window.Page().Settings().Palette());
    // Relative points on the box.
    double x, y, u, v;
    RelativeToPage(d, 0.5, 0.5, 0, x, y);
    EXPECT_NEAR(x, 0.525, 1e-12);
    PageToRelative(d, x, y, u, v);
    EXPECT_NEAR(v, 0.5, 1e-12);
}

TEST(DiagramWithoutOwner, DrawsNothing)
{
    Diagram d(DT_2D);
    d.SetTitle("T");
    EXPECT_EQ(DiagramPainter(d, nullptr).Draw(0, false).Severity(), 0);
    EXPECT_EQ(ColorOnPage(nullptr, 1), kDiagNoColor);
    EXPECT_EQ(DiagramPainter(d, nullptr).Palette(), nullptr);
    EXPECT_EQ(DiagramPainter(d, nullptr).GetMetric(2), 0);
    d.ResetLayoutState();
    EXPECT_TRUE(d.LayoutDirty());
    EXPECT_EQ(d.CurveCount(), 0);
}

TEST(DiagramParts, ExtendByPartsAndBoxRect)
{
    Diagram d(DT_3D);
    RecordingWindow window;
    window.Attach(d);
    DiagRect box;
    GetBoxRect(d, box);
    const DiagProjection& p = d.Projection();
    EXPECT_NEAR(box.x1, 0.13 + 0.6 + p.depthX, 1e-12);
    EXPECT_NEAR(box.y1, 0.11 + 0.6 + p.depthY, 1e-12);
    // Projection planes of curves with 3D data above and below the box.
    Curve* c = d.AddCurve(Ramp(4, 0).release(), Ramp(4, 1).release(), Ramp(4, 2).release(), 1, true, false);
    ASSERT_NE(c, nullptr);
    ContourParams params;
    params.placeFlags = 0x20 | 0x400;
    params.plane1Height = 1.5;
    params.plane2Height = -0.5;
    c->SetContourParams(params);
    DiagRect r = box;
    ExtendByParts(d, r, 0x01);
    EXPECT_NEAR(r.y1, 0.11 + 1.5 * 0.6 + p.depthY, 1e-12);
    EXPECT_NEAR(r.y0, 0.11 - 0.5 * 0.6, 1e-12);
    DiagRect untouched = box;
    ExtendByParts(d, untouched, 0x02 | 0x04);
    EXPECT_EQ(untouched.y1, box.y1);
}

}  // namespace ORV_UNITY_ID
