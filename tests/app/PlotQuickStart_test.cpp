// The README's second quick start, "plot a text file", step by step as it is
// written there, in the program as it starts (fresh settings, the start-up
// sequence run, its empty image window active, no command run before): a
// text file of three columns imported into two sets, one set plotted, the
// other added to the plot as a curve, an axis changed, the page printed to
// PDF. Screenshots of every step under artefacts/roads/quick_plot.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RoadFixtures.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "shell/DMDIChild.h"
#include "shell/WindowKind.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "diagram/Diagram.h"
#include "plotwin/AchsenDialog.h"
#include "plotwin/PAuswahlDialog.h"
#include "plotwin/PlotCurveHost.h"
#include "shell/AppPrinter.h"
#include "diagram/Axis.h"
#include "ui/grid/GridDialog.h"
#include "ui/IdxListBox.h"
#include "ui/SelectionDialogs.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"

namespace ORV_UNITY_ID {

namespace {

// A text file as the README's quick start takes it: a header line, then
// x and two columns computed from it.
std::string WriteThreeColumns()
{
    const std::string path = TestTempPath("drei.txt");
    std::ofstream out(path, std::ios::binary);
    out << "x;quadrat;wurzel\n";
    for (int i = 0; i <= 20; ++i)
        out << i << ";" << i * i / 10.0 << ";" << std::sqrt(double(i)) * 4 << "\n";
    return path;
}

// A click on a row of a list as the user makes it.
void ClickRow(QAbstractItemView* list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
    QApplication::processEvents();
}

// The text of a numeric field replaced by typing, as the user does.
void TypeInto(QWidget* field, const char* text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(field, text);
}

class PlotQuickStart : public testing::Test {
protected:
    void SetUp() override
    {
        app.InitMainWindow();
        app.Frame()->resize(1366, 768);
        app.Frame()->ShowFrame();
        app.Frame()->activateWindow();
        QApplication::setActiveWindow(app.Frame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Client().Children().empty(); }, 30000));
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return *app.Client(); }
    QMenuBar* Menus() { return app.Frame()->menuBar(); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

TEST_F(PlotQuickStart, EveryStepAsTheReadmeWritesIt)
{
    const auto shot = [&](QWidget* w, const char* name) { RoadShot(w, "quick_plot", name); };
    const auto title = [](QWidget* d) { return FromQ(d->windowTitle()); };
    // The start opened its empty image window, active.
    ASSERT_EQ(Client().Children().size(), 1u);
    ASSERT_NE(Client().ActiveChild(), nullptr);
    EXPECT_EQ(Client().ActiveChild()->Kind(), WK_IMAGE);
    EXPECT_EQ(RoadMenuItem(Menus(), {"&Datei  ", "&Import", "&Textformate..."}), nullptr);

    // 1. The image window closed with Strg+F4; "Datei > Import >
    // Textformate...": the file, "Anzahl Ordinaten-Sätze" 2, OK; the
    // proposed target, OK.
    PressRoadKey(app.Frame(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(Client().Children().empty());
    const std::string text = WriteThreeColumns();
    prompts.QueueFiles({text});
    std::vector<std::string> dialogs;
    driver.Then([&](QWidget* d) {
        dialogs.push_back(title(d));
        TypeInto(FindCtrl(d, 15808), "2");
        shot(d, "01_text_import");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    driver.Then([&](QWidget* d) {
        dialogs.push_back(title(d));
        shot(d, "01b_target");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    ASSERT_TRUE(ClickRoadMenu(Menus(), {"&Datei  ", "&Import", "&Textformate..."}));
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Datei im Textformat laden", "Datensatzauswahl"}));
    // The import opened no window: no data view of the new sets.
    for (DMDIChild* child : Client().Children())
        ADD_FAILURE() << "opened by the import: " << FromQ(child->windowTitle());
    // Each Y column became a set with the first column as X.
    for (uint32_t i = 0; i < 2; ++i) {
        const QuelmoData* set = Client().Sets().GetSet(i);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->Y.GetElemCount(), 21u);
        EXPECT_NE(std::string(set->Title()).find(i == 0 ? "quadrat vs. x" : "wurzel vs. x"), std::string::npos);
    }
    for (const auto& b : prompts.Boxes())
        ADD_FAILURE() << b.caption << ": " << b.text;

    // 2. "Fenster > Plotfenster...": the first set's row clicked, "Ausgewählte
    // Datensätze für den Plot markieren" ticked, OK; "Diagramm erzeugen", OK.
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(title(d), "Plotkurven auswählen");
        auto* list = FindCtrlAs<QAbstractItemView>(d, 17011);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 2);
        ClickRow(list, 0);
        ModalDriver::ClickCtrl(d, 17013);
        shot(d, "02_plot_selection");
        QTimer::singleShot(0, FindCtrlAs<QAbstractButton>(d, IDOK), &QAbstractButton::click);
    });
    std::string style;
    driver.Then([&](QWidget* d) {
        style = title(d);
        shot(d, "02b_diagram_style");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    ASSERT_TRUE(ClickRoadMenu(Menus(), {"&Fenster", "&Plotfenster..."}));
    EXPECT_EQ(style, "Diagramm erzeugen");
    auto* plotFrame = dynamic_cast<PlotFrame*>(Client().ActiveChild());
    ASSERT_NE(plotFrame, nullptr);
    Diagram* d = plotFrame->PlotView()->CurrentDiagram();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->CurveCount(), 1);
    EXPECT_EQ(d->GetCurve(0)->RawArray(1)->GetElemCount(), 21u);
    shot(app.Frame(), "03_plot");

    // 3. "Fenster > Plotfenster..." again: the plot chosen under "Plot:"
    // (its diagram follows), the second set's row clicked and marked, OK: a
    // second curve in the same diagram, no second window.
    driver.Then([&](QWidget* dialog) {
        auto* selection = dynamic_cast<PlotSelDialog*>(dialog);
        ASSERT_NE(selection, nullptr);
        ASSERT_EQ(selection->Plots()->count(), 2);
        ClickRow(selection->Plots(), 1);
        EXPECT_EQ(FromQ(selection->Diagrams()->currentItem()->text()), "Diagramm 1");
        auto* list = FindCtrlAs<QAbstractItemView>(dialog, 17011);
        ASSERT_NE(list, nullptr);
        ClickRow(list, 1);
        ModalDriver::ClickCtrl(dialog, 17013);
        shot(dialog, "04_second_set");
        ModalDriver::ClickCtrl(dialog, IDOK);
    });
    ASSERT_TRUE(ClickRoadMenu(Menus(), {"&Fenster", "&Plotfenster..."}));
    // Still the one plot window, and nothing beside it.
    ASSERT_EQ(Client().Children().size(), 1u);
    EXPECT_EQ(Client().Children().front()->Kind(), WK_PLOT);
    ASSERT_EQ(d->CurveCount(), 2);
    EXPECT_EQ(d->GetCurve(1)->RawArray(1)->GetElemCount(), 21u);
    shot(app.Frame(), "05_two_curves");

    // "Kurven > Neue Kurve...", OK: a curve of two points in a grid to type
    // into; "Abbrechen" there takes it away again.
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, IDOK); });
    ASSERT_TRUE(ClickRoadMenu(Menus(), {"&Kurven", "&Neue Kurve..."}));
    ASSERT_EQ(d->CurveCount(), 3);
    GridDialog* grid = PlotCurveHost::Of(*plotFrame->PlotView()).EditorOf(*d->GetCurve(2));
    ASSERT_NE(grid, nullptr);
    shot(grid, "05b_new_curve_grid");
    ModalDriver::ClickCtrl(grid, IDCANCEL);
    QApplication::processEvents();
    EXPECT_EQ(d->CurveCount(), 2);

    // 4. "Achsen > Skalierung, Beschriftung, Layout...": the upper limit of
    // the first axis typed as 40.
    Axis* changed = nullptr;
    driver.Then([&](QWidget* dialog) {
        auto* axes = dynamic_cast<AchsenDialog*>(dialog);
        ASSERT_NE(axes, nullptr);
        changed = axes->CurrentAxis();
        TypeInto(FindCtrl(dialog, AchsenDialog::kUpper), "40");
        shot(dialog, "06_axis_dialog");
        ModalDriver::ClickCtrl(dialog, IDOK);
    });
    ASSERT_TRUE(ClickRoadMenu(Menus(), {"&Achsen", "Sk&alierung, Beschriftung, Layout..."}));
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(changed->scale.upper, 40.0);
    shot(app.Frame(), "07_axis_changed");
    shot(plotFrame, "07b_plot_window");

    // 5. "Datei > Drucken...": the PDF printer and a file name. The name the
    // dialog proposes is the plot's whole title, without its colon.
    const std::string pdf = TestTempPath("schnellstart.pdf");
    std::filesystem::remove(pdf);
    std::string proposed;
    driver.Then([&](QWidget* dialog) {
        proposed = FromQ(app.Frame()->Printer()->Printer().docName());
        RoadPrintIntoPdf(dialog, pdf);
        qobject_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(ClickRoadMenu(Menus(), {"&Datei", "&Drucken..."}));
    EXPECT_EQ(proposed.find(':'), std::string::npos) << proposed;
    EXPECT_EQ(proposed.rfind("Plot ", 0), 0u) << proposed;
    const std::string tail = " quadrat vs. x (" + std::filesystem::path(text).filename().string() + ", Spalte 1, 2).pdf";
    EXPECT_EQ(proposed.substr(proposed.size() - std::min(proposed.size(), tail.size())), tail);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    for (const auto& b : prompts.Boxes())
        ADD_FAILURE() << b.caption << ": " << b.text;
}

}  // namespace ORV_UNITY_ID
