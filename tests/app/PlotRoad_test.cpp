// The plotting road as a newcomer walks it, with keys, clicks and a dropped
// file only: a text file of x, y columns imported through the menu, shown in
// a data view, turned into a plot window, a new curve, an axis changed, the
// page printed to PDF; screenshots of every step under artefacts/roads/plot.
// "Plotfenster..." of the main menu and the data view's "Daten auswählen..."
// come with the client's set dialogs; until then the road reaches the plot
// through the data view the file is dropped on.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "RoadFixtures.h"
#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "shell/AppPrinter.h"
#include "shell/DMDIChild.h"
#include "shell/WindowKind.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/IdxListBox.h"
#include "ui/InputDescr.h"
#include "ui/ListSelDialog.h"

namespace ORV_UNITY_ID {

namespace {

class PlotRoad : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }
    void Press(int key, Qt::KeyboardModifiers mods) { PressRoadKey(program.app.Frame(), key, mods); }
    void Shot(const std::string& name) { RoadShot(program.app.Frame(), "plot", name); }
    // A text file of x and y = x² / 10 in two columns.
    static std::string WriteColumns()
    {
        const std::string path = TestTempPath("parabel.txt");
        std::ofstream out(path, std::ios::binary);
        out << "x;y\n";
        for (int i = 0; i <= 20; ++i)
            out << i << ";" << i * i / 10.0 << "\n";
        return path;
    }
    void Drop(QWidget* on, const std::string& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &enter);
        QDropEvent drop(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &drop);
        QApplication::processEvents();
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

}  // namespace

TEST_F(PlotRoad, TextFileToPlotWithANewCurveAChangedAxisAndAPdf)
{
    const std::string path = WriteColumns();
    // 1. "Datei > Import > Textformate...": the text dialog and the target
    // set as proposed.
    prompts.QueueFiles({path});
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "&Import", "&Textformate..."}));
    EXPECT_EQ(driver.Acted(), 2);
    const QuelmoData* set = Client().Sets().GetSet(0);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(std::string(set->Title()).find("parabel.txt, Spalte 1, 2)"), std::string::npos) << set->Title();
    ASSERT_EQ(set->Y.GetElemCount(), 21u);
    Shot("01_imported");

    // 2. A data view (Strg+Shift+D), whose selection of sets is left
    // empty, with the file dropped on it.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    Press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    auto* dataFrame = dynamic_cast<DataFrame*>(Client().ActiveChild());
    ASSERT_NE(dataFrame, nullptr);
    auto* dataView = dynamic_cast<DataWidget*>(dataFrame->View());
    ASSERT_NE(dataView, nullptr);
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    Drop(dataView, path);
    EXPECT_EQ(driver.Acted(), 5);
    Shot("02_data_view");

    // 3. "Datenansicht in Plotfenster umwandeln".
    Client().setActiveSubWindow(dataFrame);
    QApplication::processEvents();
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Anzeige  ", "Datenansicht in &Plotfenster umwandeln"}));
    auto* plotFrame = dynamic_cast<PlotFrame*>(Client().ActiveChild());
    ASSERT_NE(plotFrame, nullptr);
    PlotWidget* plot = plotFrame->PlotView();
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(plot->CurrentDiagram(), nullptr);
    Diagram& d = *plot->CurrentDiagram();
    ASSERT_GE(d.CurveCount(), 1);
    Shot("03_plot");

    // 4. "Kurven > Neue Kurve...": the curve shown is listed; a copy of it.
    const int curves = d.CurveCount();
    int listed = -1;
    driver.Then([&](QWidget* dialog) {
        EXPECT_EQ(FromQ(dialog->windowTitle()), "Neue Kurve erzeugen");
        auto* list = dynamic_cast<ListSelDialog*>(dialog);
        listed = list && list->List() ? list->List()->count() : -1;
        ModalDriver::ClickCtrl(dialog, IDCANCEL);
    });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Kurven", "&Neue Kurve..."}));
    EXPECT_GE(listed, 1) << "the curve of the set is listed";
    EXPECT_EQ(d.CurveCount(), curves);

    // 5. "Achsen > X und Y vertauschen".
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Achsen", "&X und Y vertauschen"}));
    Shot("05_axes_swapped");

    // 6. "Datei > Drucken..." into a PDF file: the name the dialog proposes
    // (the document's) has no blank before ".pdf".
    const std::string pdf = TestTempPath("strasse_plot.pdf");
    std::filesystem::remove(pdf);
    std::string proposed;
    driver.Then([&](QWidget* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(printers, nullptr);
        ASSERT_NE(name, nullptr);
        printers->setCurrentIndex(printers->count() - 1);
        QApplication::processEvents();
        // The dialog builds its proposal from the document's name (on X11).
        proposed = FromQ(program.app.Frame()->Printer()->Printer().docName());
        name->setText(QString::fromStdString(pdf));
        RoadShot(dialog, "plot", "06_print_dialog");
        qobject_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei", "&Drucken..."}));
    EXPECT_EQ(driver.Acted(), 7);
    EXPECT_NE(proposed.find("Plot von Datenansicht"), std::string::npos) << proposed;
    EXPECT_NE(proposed.back(), ' ') << "a blank would stand before \".pdf\"";
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);

    // 7. "Datei > Beenden" of the plot window ends the program, as Alt+F4:
    // the unsaved workspace is not kept as a project ("&Nein"), and with the
    // box ticked each window asks about its own saving.
    bool boxShown = false;
    driver.Then([&](QWidget* question) {
        auto* box = question->findChild<QCheckBox*>(QString("id%1").arg(IDC_INPUT_OPTION));
        boxShown = box && box->isVisible();
        if (box)
            box->setChecked(true);
        RoadShot(question, "plot", "07_close_question");
        ModalDriver::ClickCtrl(question, IDC_BUTTON_FIRST + 1);
    });
    for (int i = 0; i < 4; ++i)
        prompts.QueueAnswer(IDNO);
    const size_t boxes = prompts.Boxes().size();
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei", "Beenden"}));
    QApplication::processEvents();
    EXPECT_TRUE(boxShown);
    EXPECT_GT(prompts.Boxes().size(), boxes) << "the plot asks about its own saving";
    EXPECT_FALSE(program.app.Frame()->isVisible()) << "the program ended";
}

}  // namespace ORV_UNITY_ID
