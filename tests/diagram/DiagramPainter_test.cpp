// One diagram drawn by painters onto two pages in turn, neither of them a
// window: a screen page that logs its calls and a metafile page. Each page
// gets the same output whichever page was drawn before it, the model's
// stored bytes do not change by drawing, and the drawing result of one page
// serves a hit test on its own.
#include "diagram/DiagramPainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/XtdMemFile.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramHitTest.h"
#include "diagram/DiagramOwner.h"
#include "diagram/EmfSurface.h"
#include "diagram/PageMapping.h"
#include "diagram/PlotFile.h"
#include "support/PlotPageFixtures.h"
#include "support/RecordingSurface.h"

namespace ORV_UNITY_ID {

namespace {

// A page and nothing more: the mapping onto one surface, and a count of the
// notices a diagram sends.
class SurfacePage : public PageMapping, public DiagramOwner {
public:
    SurfacePage(DrawSurface& surface, int32_t width, int32_t height, DrawSurface* measure = nullptr)
    {
        Settings().SetStretchMode(true);
        SetDevice(&surface, measure);
        SetupPage({0, 0, width, height}, nullptr);
    }
    PageMapping& OwnerPage() override { return *this; }
    void DiagramChanged(DiagChange*) override { ++notices; }
    void DiagramModified() override { ++notices; }
    int notices = 0;
};

constexpr int32_t kScreen = 10000;

// The screen page logs in page units, as the recording window does.
struct ScreenPage {
    ScreenPage() { surface.SetPageView(kScreen, kScreen, 0, kScreen); }
    RecordingSurface surface;
    SurfacePage page{surface, kScreen, kScreen};
};

// A metafile of a square sheet (the screen page's aspect) measuring its
// text on a recording surface.
struct MetafilePage {
    RecordingSurface measure;
    MetafileSize size = MetafileSizeFor(200, 200, false, 96 / 25.4, 96 / 25.4);
    EmfSurface emf{size, 200, 200, &measure};
    SurfacePage page{emf, size.width, size.height, &measure};
};

// The diagram as a plot file stores it.
std::vector<uint8_t> StoredBytes(const Diagram& d)
{
    XtdMemFile f;
    f.InitForWriting(0, "");
    if (WriteDiagram(f, d, PlotFile::kPageDiagramKey, "M") != nullptr)
        return {};
    return plot_fixture::Finished(f);
}

std::vector<std::string> DrawnOnScreen(Diagram& d)
{
    ScreenPage screen;
    EXPECT_LT(DrawDiagram(d, &screen.page, 0, false).Severity(), 3);
    return screen.surface.calls;
}

std::vector<uint8_t> DrawnInMetafile(Diagram& d)
{
    MetafilePage metafile;
    EXPECT_LT(DrawDiagram(d, &metafile.page, 0, false).Severity(), 3);
    return metafile.emf.Finish();
}

struct DiagramKind {
    const char* what;
    std::function<std::unique_ptr<Diagram>()> make;
};

class PainterOnTwoPages : public testing::TestWithParam<DiagramKind> {};

}  // namespace

TEST_P(PainterOnTwoPages, EachPageGetsItsOwnDrawingAndTheModelKeepsItsBytes)
{
    std::unique_ptr<Diagram> d = GetParam().make();
    d->s.legendShown = 1;
    d->SetCaption("Zeit / s");
    // The first drawing lays the axes out for the page's aspect (which the
    // settings keep); both pages share that aspect, so no later drawing
    // lays them out again.
    const std::vector<std::string> screenAlone = DrawnOnScreen(*d);
    const std::vector<uint8_t> stored = StoredBytes(*d);
    ASSERT_FALSE(stored.empty());

    const std::vector<uint8_t> metafileAfterScreen = DrawnInMetafile(*d);
    const std::vector<std::string> screenAfterMetafile = DrawnOnScreen(*d);
    const std::vector<uint8_t> metafileAgain = DrawnInMetafile(*d);

    EXPECT_GT(screenAlone.size(), 20u);
    EXPECT_EQ(screenAfterMetafile, screenAlone);
    EXPECT_GT(metafileAfterScreen.size(), 1000u);
    EXPECT_EQ(metafileAgain, metafileAfterScreen);
    EXPECT_EQ(StoredBytes(*d), stored);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PainterOnTwoPages,
                         testing::Values(DiagramKind{"TwoD", [] { return plot_fixture::TwoD(); }},
                                         DiagramKind{"Grid3D", [] { return plot_fixture::Grid3D(); }},
                                         DiagramKind{"Contour", [] { return plot_fixture::Contour(); }}),
                         [](const testing::TestParamInfo<DiagramKind>& info) { return info.param.what; });

TEST(PainterDrawingResult, HitTestRunsOnTheResultOfOnePage)
{
    std::unique_ptr<Diagram> d = plot_fixture::TwoD();
    DrawnOnScreen(*d);
    const DiagramDrawing screen = d->LastDrawing();
    ASSERT_GT(screen.titleRect.x1, screen.titleRect.x0);
    // Another page of another shape leaves a drawing of its own behind.
    RecordingSurface wide;
    SurfacePage widePage(wide, 4 * kScreen, kScreen);
    DrawDiagram(*d, &widePage, 0, false);
    ASSERT_NE(d->LastDrawing().titleRect.x0, screen.titleRect.x0);
    // The title where the screen page drew it.
    const double x = (screen.titleRect.x0 + screen.titleRect.x1) / 2;
    const double y = (screen.titleRect.y0 + screen.titleRect.y1) / 2;
    DiagObjRef ref;
    EXPECT_NE(DiagramHitTest(*d, screen, nullptr).HitTest(x, y, &ref, nullptr, 0) & DOK_Title, 0);
    EXPECT_EQ(ref.kind, DOK_Title);
}

// One diagram the painters only read, drawn onto a screen page and a
// metafile at once: each gets what a window's drawing gives it, and the
// model's drawing result stays the window's.
TEST_P(PainterOnTwoPages, ConstDiagramOnTwoSurfacesAtOnce)
{
    std::unique_ptr<Diagram> d = GetParam().make();
    d->s.legendShown = 1;
    d->SetTitle("Messreihe");
    const std::vector<std::string> windowScreen = DrawnOnScreen(*d);
    const DiagramDrawing screenDrawing = d->LastDrawing();
    const std::vector<uint8_t> windowMetafile = DrawnInMetafile(*d);
    const DiagramDrawing metafileDrawing = d->LastDrawing();
    const std::vector<uint8_t> stored = StoredBytes(*d);

    const Diagram& model = *d;
    ScreenPage screen;
    MetafilePage metafile;
    DiagramPainter onScreen(model, &screen.page);
    DiagramPainter inMetafile(model, &metafile.page);
    EXPECT_LT(onScreen.Draw(0, false).Severity(), 3);
    EXPECT_LT(inMetafile.Draw(0, false).Severity(), 3);
    EXPECT_EQ(screen.surface.calls, windowScreen);
    EXPECT_EQ(metafile.emf.Finish(), windowMetafile);
    // Each result holds the title where the window's drawing on that page
    // put it, measured with that page's font.
    for (const auto& [result, window] : {std::pair{onScreen.Drawing(), screenDrawing},
                                         std::pair{inMetafile.Drawing(), metafileDrawing}}) {
        EXPECT_GT(result.titleRect.x1, result.titleRect.x0);
        EXPECT_EQ(result.titleRect.x0, window.titleRect.x0);
        EXPECT_EQ(result.titleRect.x1, window.titleRect.x1);
        EXPECT_EQ(result.metrics.lineHeight, window.metrics.lineHeight);
        EXPECT_EQ(result.extent.x0, window.extent.x0);
        EXPECT_EQ(result.extent.y1, window.extent.y1);
        // The axes' rectangles (line with labels, text) of both directions.
        for (int k = 0; k < 2; ++k) {
            EXPECT_GT(result.Axis(k).line.x1, result.Axis(k).line.x0) << k;
            for (const auto& [r, w] : {std::pair{result.Axis(k).line, window.Axis(k).line},
                                       std::pair{result.Axis(k).text, window.Axis(k).text}})
                EXPECT_TRUE(r.x0 == w.x0 && r.y0 == w.y0 && r.x1 == w.x1 && r.y1 == w.y1) << k;
        }
    }
    EXPECT_NE(screenDrawing.metrics.lineHeight, metafileDrawing.metrics.lineHeight);
    // The model keeps its bytes and the window's last result.
    EXPECT_EQ(StoredBytes(*d), stored);
    EXPECT_EQ(d->LastDrawing().titleRect.x0, metafileDrawing.titleRect.x0);
}

// A hit test on a painter's result alone, the model never having kept one.
TEST(PainterDrawingResult, HitTestOnAPainterResultWithoutWindow)
{
    std::unique_ptr<Diagram> d = plot_fixture::TwoD();
    ScreenPage prepared;
    PrepareForDrawing(*d, &prepared.page);
    ScreenPage screen;
    DiagramPainter painter(*d, &screen.page);
    painter.Draw(0, false);
    const DiagramDrawing& result = painter.Drawing();
    ASSERT_GT(result.titleRect.x1, result.titleRect.x0);
    ASSERT_EQ(d->LastDrawing().titleRect.x1, d->LastDrawing().titleRect.x0);
    const double x = (result.titleRect.x0 + result.titleRect.x1) / 2;
    const double y = (result.titleRect.y0 + result.titleRect.y1) / 2;
    DiagObjRef ref;
    EXPECT_NE(DiagramHitTest(*d, result, nullptr).HitTest(x, y, &ref, nullptr, 0) & DOK_Title, 0);
    EXPECT_EQ(ref.kind, DOK_Title);
    EXPECT_EQ(DiagramHitTest(*d, nullptr).HitTest(x, y, &ref, nullptr, 0) & DOK_Title, 0);
}

TEST(PainterWithoutPage, MeasuresTextByItsCharacters)
{
    Diagram d(DT_2D);
    DiagramPainter painter(d, nullptr);
    EXPECT_FALSE(painter.HasPage());
    EXPECT_EQ(painter.MeasureText("abc"), 0);
    EXPECT_EQ(painter.GetMetric(2), 0);
    EXPECT_FALSE(painter.DrawArrow(0, 0, 1, 1, 100, 1));
    EXPECT_EQ(painter.Draw(0, false).Severity(), 0);
}

}  // namespace ORV_UNITY_ID
