// What the model reads of the page a diagram is shown on, given the page
// (or none) by the caller: palette colours, the aspect, whether free texts
// in curve colour show, and the mesh colours of a data set's curves. The
// painter reads the same page the same way.
#include "diagram/PageMapping.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/ColorPalette.h"
#include "data/d2DSet.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDefaults.h"
#include "diagram/DiagramPainter.h"
#include "diagram/TextPlacement.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

constexpr uint32_t kThird = 0x123456;   // palette number 3 (entry 2)

}  // namespace

TEST(PageReads, ColoursAndAspectComeFromTheGivenPage)
{
    RecordingWindow window;
    window.Page().Settings().SetPaletteEntry(2, kThird);
    Diagram d(DT_2D);
    window.Attach(d);
    DiagramPainter painter(d, &window.Page());
    // The model and the painter read one page alike, numbers wrapping
    // around the palette; 0 and below are no colour.
    for (const int number : {-1, 0, 1, 3, 3 + ColorPalette::kSize}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(ColorOnPage(&window.Page(), number), painter.ColorOf(number));
        EXPECT_EQ(ColorOnPage(nullptr, number), kDiagNoColor);
    }
    EXPECT_EQ(ColorOnPage(&window.Page(), 3), kThird);
    EXPECT_EQ(AspectOnPage(&window.Page(), 7), painter.PageAspect());
    EXPECT_GT(window.Page().Mapping().Aspect(), 0);
    EXPECT_EQ(AspectOnPage(&window.Page(), 7), window.Page().Mapping().Aspect());
    // Without a page: the diagram's last aspect, 1 while it has none.
    EXPECT_EQ(AspectOnPage(nullptr, 1.5), 1.5);
    EXPECT_EQ(AspectOnPage(nullptr, 0), 1);
}

TEST(PageReads, FreeTextsInCurveColourShowOnlyOnAPage)
{
    PageMapping page;
    page.Settings().SetPaletteEntry(2, kThird);
    const struct {
        const char* what;
        bool inCurveColor;
        int colorNumber;
        uint32_t textColor;
        bool withPage, shown;
    } cases[] = {
        {"curve colour on the page", true, 3, kDiagNoColor, true, true},
        {"curve colour without page", true, 3, 0, false, false},
        {"hidden curve's colour", true, 0, 0, true, false},
        {"text colour without page", false, 3, 0x00FF00, false, true},
        {"text colour none", false, 3, kDiagNoColor, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Diagram d(DT_2D);
        d.s.textsInCurveColor = c.inCurveColor ? 1 : 0;
        d.s.textColor = c.textColor;
        Curve curve(DT_2D);
        curve.style.colorNumber = static_cast<int16_t>(c.colorNumber);
        EXPECT_EQ(FreeTextsShown(d, curve, c.withPage ? &page : nullptr), c.shown);
    }
    TextPlacement p;
    p.SetColorIndex(&page, 3);
    EXPECT_EQ(static_cast<uint32_t>(p.color), kThird);
    p.SetColorIndex(nullptr, 3);
    EXPECT_EQ(static_cast<uint32_t>(p.color), kDiagNoColor);
}

TEST(PageReads, DataSetCurvesTakeTheirMeshColourFromThePagePalette)
{
    PageMapping page;
    page.Settings().SetPaletteEntry(1, 0x808080);   // number 2, the first array's
    d2DSet set;
    set.X.Swap(*ValuesArry({5, 4, 8}));
    std::unique_ptr<Diagram> shown(NewDiagramFromProfile(DT_2D, ND_Standard, nullptr));
    std::unique_ptr<Diagram> unshown(NewDiagramFromProfile(DT_2D, ND_Standard, nullptr));
    ASSERT_EQ(AddDataSetToDiagram(shown.get(), set, nullptr, "T", &page), 1);
    ASSERT_EQ(AddDataSetToDiagram(unshown.get(), set, nullptr, "T", nullptr), 1);
    EXPECT_EQ(shown->GetCurve(0)->colors.meshColor, ScaleColor(0x808080, 0.625));
    EXPECT_EQ(unshown->GetCurve(0)->colors.meshColor, Curve(DT_2D).colors.meshColor) << "left as it was";
}

}  // namespace ORV_UNITY_ID
