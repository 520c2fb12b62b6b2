// The plot widget on a generated two-diagram page file: the page loaded
// from the file is painted (a screenshot goes to build/tests/artefacts/),
// its frame carries the file's title, and the close question and the save
// dialog go through the program's prompts.
#include "plotwin/PlotWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>

#include <filesystem>
#include <string>

#include "diagram/Diagram.h"
#include "plot/PlotPageFile.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "support/ModalDriver.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

QString ArtefactPath(const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// A landscape page of a 2D diagram on the left and a 3D one on the right.
std::string WriteTwoDiagramPage(const std::string& name)
{
    DiagWindow page;
    DiagList list;
    page.Page().Settings().SetName("Zwei Diagramme");
    page.Page().Settings().paperWidth = 297;
    page.Page().Settings().paperHeight = 210;
    auto left = plot_fixture::TwoD();
    left->SetPosition(0.08, 0.15);
    left->SetSize(0.36, 0.65, 0);
    auto right = plot_fixture::Grid3D();
    right->SetPosition(0.58, 0.2);
    right->SetSize(0.3, 0.5, 0.2);
    left->FitAllAxes(true);
    right->FitAllAxes(true);
    list.Insert(left.release(), true, "links", -1);
    list.Insert(right.release(), true, "rechts", -1);
    const std::string path = TestTempPath(name);
    EXPECT_EQ(SavePlotFile(path.c_str(), page, list), nullptr);
    return path;
}

// The share of pixels that are not white in a rectangle of the image.
double Ink(const QImage& image, int x0, int y0, int x1, int y1)
{
    int dark = 0, all = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x) {
            ++all;
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++dark;
        }
    }
    return all ? double(dark) / all : 0;
}

class PlotWidgetHost : public testing::Test {
protected:
    PlotWidgetHost()
    {
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
        plot = new PlotWidget(&frame, "Plot 1");
        frame.resize(600, 425);
        plot->setGeometry(0, 0, 600, 425);
    }

    // The first plot window sets the undo depth; it is unset again after.
    undo_fixture::DepthScope unsetDepth{-1};
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    QWidget frame;
    PlotWidget* plot;
};

}  // namespace

TEST_F(PlotWidgetHost, ShowsBothDiagramsOfALoadedPage)
{
    const std::string path = WriteTwoDiagramPage("zwei.dgm");
    ASSERT_EQ(plot->LoadPlot(path.c_str(), 0), nullptr);
    ASSERT_EQ(plot->diagrams.Count(), 2);
    EXPECT_EQ(frame.windowTitle().toStdString(),
              std::filesystem::path(path).filename().string() + ": Zwei Diagramme, Diagramm 1");

    QImage image(1200, 850, QImage::Format_RGB32);
    plot->RenderTo(image);
    image.save(ArtefactPath("PlotWidget_two_diagrams.png"));
    // Each diagram leaves ink in its own half of the page, and the strip
    // between them stays white.
    const int mid = plot->Page().Mapping().DevX(0.5);
    EXPECT_GT(Ink(image, plot->Page().Mapping().DevX(0.08), plot->Page().Mapping().DevY(0.8), plot->Page().Mapping().DevX(0.44), plot->Page().Mapping().DevY(0.15)), 0.005);
    EXPECT_GT(Ink(image, plot->Page().Mapping().DevX(0.58), plot->Page().Mapping().DevY(0.9), plot->Page().Mapping().DevX(0.95), plot->Page().Mapping().DevY(0.1)), 0.005);
    EXPECT_EQ(Ink(image, mid - 5, plot->Page().Mapping().DevY(0.95), mid + 5, plot->Page().Mapping().DevY(0.05)), 0.0);

    // Only the current diagram: the other half of the page stays white
    // (without the printable frame, which runs along the page's edges).
    plot->showPrintable = false;
    plot->outlineMode = 1;
    plot->paintCurrentOnly = true;
    QImage current(1200, 850, QImage::Format_RGB32);
    plot->RenderTo(current);
    EXPECT_EQ(Ink(current, plot->Page().Mapping().DevX(0.52), plot->Page().Mapping().DevY(1), plot->Page().Mapping().DevX(1), plot->Page().Mapping().DevY(0)), 0.0);
    EXPECT_FALSE(plot->paintCurrentOnly);
}

TEST_F(PlotWidgetHost, CloseQuestionAndSaveDialogGoThroughThePrompts)
{
    plot->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    plot->Page().Settings().SetName("Seite");
    plot->DiagramChanged(nullptr);
    prompts.QueueAnswer(IDNO);
    EXPECT_TRUE(plot->QuerySave("Plotfenster schließen: sollen die Plotdaten zuvor gesichert werden?"));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Plotfenster schließen: sollen die Plotdaten zuvor gesichert werden?");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Seite");
    EXPECT_EQ(prompts.Boxes()[0].style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));

    // Yes without a file name asks for one and saves there.
    const std::string path = TestTempPath("gesichert.dgm");
    std::filesystem::remove(path);
    prompts.QueueAnswer(IDYES);
    prompts.QueueFiles({path});
    EXPECT_TRUE(plot->QuerySave("?"));
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_TRUE(prompts.FileQuestions()[0].save);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Plot speichern (*.dgm)");
    EXPECT_EQ(prompts.FileQuestions()[0].question.defaultExt, "dgm");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(plot->Modified());
    EXPECT_EQ(frame.windowTitle().toStdString(), std::filesystem::path(path).filename().string() + ": Seite");
}

// The window's settings come back in the next window; the undo depth only
// while no window has set it yet.
TEST_F(PlotWidgetHost, SettingsReachTheNextWindow)
{
    undo_fixture::DepthScope depth(7);
    plot->Page().Settings().aspectMode = AM_Ignore;
    plot->indexing = true;
    plot->showPrintable = false;
    plot->templateRules = 5;
    plot->SaveSettings();
    SetUndoDepth(-1);
    PlotWidget second(nullptr, "Plot 2");
    EXPECT_EQ(second.Page().Settings().aspectMode, AM_Ignore);
    EXPECT_TRUE(second.indexing);
    EXPECT_FALSE(second.showPrintable);
    EXPECT_EQ(second.templateRules, 5);
    EXPECT_EQ(GetUndoDepth(), 7);
    SetUndoDepth(3);
    PlotWidget third(nullptr, "Plot 3");
    EXPECT_EQ(GetUndoDepth(), 3);

    // The defaults go back for the other tests.
    PlotWidget defaults(nullptr, "Plot 4");
    defaults.Page().Settings().aspectMode = AM_FitPage;
    defaults.indexing = false;
    defaults.showPrintable = true;
    defaults.templateRules = 15;
    SetUndoDepth(10);
    defaults.SaveSettings();
}

// The page written as the defaults comes back in a new plot ("Neuer Plot").
TEST_F(PlotWidgetHost, PageDefaultsComeBackInANewPlot)
{
    plot_fixture::SetPage(*plot);
    plot->SavePageDefaults();
    PlotWidget fresh(&frame, "Plot 2");
    fresh.AddDiagram(new Diagram(DT_2D), true, nullptr, -1);
    ASSERT_TRUE(fresh.NewPlot());
    EXPECT_EQ(fresh.Page().Settings().paperWidth, plot->Page().Settings().paperWidth);
    EXPECT_EQ(fresh.Page().Settings().paperHeight, plot->Page().Settings().paperHeight);
    EXPECT_EQ(fresh.Page().Settings().paperColor, plot->Page().Settings().paperColor);
    EXPECT_EQ(fresh.Page().Settings().fnamePrnPos, plot->Page().Settings().fnamePrnPos);
    EXPECT_EQ(fresh.Page().Settings().decimalChar, plot->Page().Settings().decimalChar);
    EXPECT_EQ(fresh.Page().Settings().multiplChar, plot->Page().Settings().multiplChar);
    EXPECT_EQ(fresh.Page().Settings().GetPageFontRaw(), plot->Page().Settings().GetPageFontRaw());
    for (int i = 0; i < ColorPalette::kSize; ++i)
        EXPECT_EQ(fresh.Page().Settings().Palette().GetColor(i), plot->Page().Settings().Palette().GetColor(i)) << i;
    EXPECT_EQ(fresh.diagrams.Count(), 0);

    // The defaults of a plain page go back for the other tests.
    PlotWidget plain(nullptr, "Plot 3");
    plain.SavePageDefaults();
}

TEST_F(PlotWidgetHost, QuickSelectionMessagePicksTheDiagram)
{
    for (int i = 0; i < 3; ++i)
        plot->AddDiagram(new Diagram(DT_2D), true, nullptr, -1);
    EXPECT_EQ(SendMessageTo(plot, UM_SELECTDIAGRAM, kSelectLastDiagram, 0), 1);
    EXPECT_EQ(plot->diagrams.GetCurrentIndex(), 2);
    SendMessageTo(plot, UM_SELECTDIAGRAM, kSelectNextDiagram, 0);
    EXPECT_EQ(plot->diagrams.GetCurrentIndex(), 2);
    SendMessageTo(plot, UM_SELECTDIAGRAM, kSelectPreviousDiagram, 0);
    EXPECT_EQ(plot->diagrams.GetCurrentIndex(), 1);
    EXPECT_EQ(frame.windowTitle().toStdString(), "Plot 1, Diagramm 2");
}

TEST_F(PlotWidgetHost, DefaultsOfAnEmptyPageAreOnlyThePage)
{
    const auto stored = [](const char* section, const char* name) {
        ProfileSection s(GetProductKey(), section);
        double v = -1;
        s.ReadDoubleList(name, &v, 1);
        return v;
    };
    plot->Page().Settings().paperWidth = 123;
    plot->SaveDefaults();   // no question without diagrams
    EXPECT_EQ(stored("Plot", "PaperWidth"), 123);
    EXPECT_EQ(stored("Diag2D", "Position"), -1);

    // With a diagram the answer "Diagrammvorgaben" writes only its defaults.
    plot->AddDiagram(new Diagram(DT_2D), true, nullptr, -1);
    plot->GetCurrentDiagram()->SetPosition(0.3, 0.2);
    plot->Page().Settings().paperWidth = 200;
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, 1287); });
    plot->SaveDefaults();
    EXPECT_EQ(stored("Plot", "PaperWidth"), 123);
    EXPECT_EQ(stored("Diag2D", "Position"), 0.3);

    // The page defaults go back for the other tests.
    PlotWidget plain(nullptr, "Plot 3");
    plain.SavePageDefaults();
}

}  // namespace ORV_UNITY_ID
