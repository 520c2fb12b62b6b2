// The plotting road as a newcomer walks it, with keys, clicks and a dropped
// file only: a text file of x, y columns imported through the menu, shown in
// a data view, turned into a plot window, a new curve, an axis changed, the
// page printed to PDF; screenshots of every step under artefacts/roads/plot.
// The second road reaches the plot through the menus alone: the plot
// selection of "Fenster", a new curve, the axis dialog, the PDF and the
// metafile, whose contents are read back for the curve's 21 points.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "RoadFixtures.h"
#include "app/ZuwsDialog.h"
#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "fit/win/FitFrame.h"
#include "image/FitsWriter.h"
#include "../fit/FitTestSupport.h"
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
#include "platform/Commands.h"
#include "plotwin/AchsenDialog.h"
#include "plotwin/CurveDialog.h"
#include "plotwin/DiagrDialog.h"
#include "plotwin/PAuswahlDialog.h"
#include "ui/DListBox.h"
#include "ui/IdxListBox.h"
#include "ui/InputDescr.h"
#include "ui/ListSelDialog.h"

namespace ORV_UNITY_ID {

namespace {

// The content streams of a PDF file, inflated, one after the other.
std::string PdfContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (size_t at = file.find("stream"); at != std::string::npos; at = file.find("stream", at + 6)) {
        if (at >= 3 && file.compare(at - 3, 3, "end") == 0)
            continue;
        size_t begin = at + 6;
        if (file.compare(begin, 2, "\r\n") == 0)
            begin += 2;
        else if (file[begin] == '\n')
            ++begin;
        const size_t end = file.find("endstream", begin);
        if (end == std::string::npos)
            break;
        std::vector<unsigned char> buffer(1 << 22);
        uLongf size = static_cast<uLongf>(buffer.size());
        if (uncompress(buffer.data(), &size, reinterpret_cast<const Bytef*>(file.data() + begin),
                       static_cast<uLong>(end - begin)) == Z_OK)
            out.append(reinterpret_cast<const char*>(buffer.data()), size);
        at = end;
    }
    return out;
}

// The most straight segments ("x y l") that follow one another in one path
// of the page: the segments of one polyline.
int LongestPdfPolyline(const std::string& contents)
{
    int longest = 0, run = 0;
    size_t begin = 0;
    while (begin < contents.size()) {
        size_t end = contents.find('\n', begin);
        if (end == std::string::npos)
            end = contents.size();
        const bool segment = end - begin >= 2 && contents.compare(end - 2, 2, " l") == 0;
        run = segment ? run + 1 : 0;
        longest = std::max(longest, run);
        begin = end + 1;
    }
    return longest;
}

// The most points one polyline record of an enhanced metafile holds.
uint32_t LongestEmfPolyline(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, file.data() + at, 4);
        return v;
    };
    uint32_t longest = 0;
    for (size_t at = 0; at + 8 <= file.size();) {
        const uint32_t type = word(at), size = word(at + 4);
        if (size < 8 || at + size > file.size())
            break;
        if ((type == 4 || type == 87) && size >= 28)  // polyline, 32- and 16-bit points
            longest = std::max(longest, word(at + 24));
        at += size;
    }
    return longest;
}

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

    // "Datei > Import > Textformate...": the text dialog and the target set
    // as proposed; the set the file became.
    const QuelmoData* ImportThroughMenu(const std::string& path)
    {
        prompts.QueueFiles({path});
        const int before = driver.Acted();
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
        EXPECT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "&Import", "&Textformate..."}));
        EXPECT_EQ(driver.Acted(), before + 2);
        return Client().Sets().GetSet(0);
    }
    // A click on a row of a list as the user makes it.
    static void ClickRow(QAbstractItemView* list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
        QApplication::processEvents();
    }
    // In a set selection: the only row (the imported set) clicked and
    // marked with the box.
    static void MarkTheSet(QWidget* dialog, int listId, int markId)
    {
        auto* list = FindCtrlAs<QAbstractItemView>(dialog, listId);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 1);
        ClickRow(list, 0);
        ModalDriver::ClickCtrl(dialog, markId);
        QApplication::processEvents();
    }

    // In a modal dialog: every Ctrl and Ctrl+Shift key with a letter or a
    // digit, typed on one of its buttons, reaches no window behind it and
    // opens nothing; in its first text field Strg+A selects the text and
    // Strg+Z undoes the typing. A count of the keys that went elsewhere.
    static void ExpectModalKeepsItsKeys(QWidget* modal, const std::string& which)
    {
        SCOPED_TRACE(which);
        struct Outside : QObject {
            QWidget* modal = nullptr;
            int events = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::Shortcut;
                auto* w = qobject_cast<QWidget*>(o);
                if (key && !(w && (w == modal || modal->isAncestorOf(w))))
                    ++events;
                return false;
            }
        } outside;
        outside.modal = modal;
        // The keys are typed where the user types them: in the dialog, the
        // active window.
        QApplication::setActiveWindow(modal);
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal, 30000));
        qApp->installEventFilter(&outside);
        const auto shown = [&] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                n += w->isVisible() && w != modal;
            return n;
        };
        const int shownBefore = shown();
        QWidget* button = nullptr;
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && !button)
                button = b;
        ASSERT_NE(button, nullptr);
        button->setFocus();
        std::vector<int> keys;
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            keys.push_back(k);
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            keys.push_back(k);
        for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                                 Qt::ControlModifier | Qt::ShiftModifier})
            for (int k : keys) {
                QTest::keyClick(button, static_cast<Qt::Key>(k), mods);
                QApplication::processEvents();
                ASSERT_EQ(QApplication::activeModalWidget(), modal) << "key " << k;
            }
        EXPECT_EQ(outside.events, 0) << "keys reached the window behind";
        EXPECT_EQ(shown(), shownBefore) << "a window opened";
        QLineEdit* field = nullptr;
        for (QLineEdit* e : modal->findChildren<QLineEdit*>())
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && !field)
                field = e;
        ASSERT_NE(field, nullptr);
        const QString original = field->text();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "4711");
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(FromQ(field->selectedText()), "4711");
        QTest::keyClicks(field, "9");
        EXPECT_EQ(FromQ(field->text()), "9");
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(FromQ(field->text()), "4711");
        field->setText(original);
        QApplication::processEvents();
        EXPECT_EQ(outside.events, 0);
        qApp->removeEventFilter(&outside);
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
    // 1. "Datei > Import > Textformate...".
    const QuelmoData* set = ImportThroughMenu(path);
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
        RoadPrintIntoPdf(dialog, pdf);
        // The dialog builds its proposal from the document's name (on X11).
        proposed = FromQ(program.app.Frame()->Printer()->Printer().docName());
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

namespace ORV_UNITY_ID {

TEST_F(PlotRoad, MenusAloneFromTextFileToPlotAxisPdfAndMetafile)
{
    const QuelmoData* set = ImportThroughMenu(WriteColumns());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Y.GetElemCount(), 21u);

    // The set commands hear of the set: every one is open.
    for (const char* item : {"A&ktiver Datensatz...", "&Ausschnitt...", "&Eingabefenster...", "&Neue Datensätze...",
                             "Datensätze &löschen...", "Datensätze verschie&ben...", "&Verwaltung..."}) {
        QAction* a = RoadMenuItem(program.Menus(), {"Daten&sätze  ", item});
        ASSERT_NE(a, nullptr) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
    }

    // A data view from "Fenster": its empty selection asks at once, the set
    // clicked, marked and OK; "Daten auswählen..." lists it again.
    driver.Then([&](QWidget* d) {
        MarkTheSet(d, DiagrIds::kList, DiagrIds::kMark);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "&Datenansichtsfenster..."}));
    auto* dataFrame = dynamic_cast<DataFrame*>(Client().ActiveChild());
    ASSERT_NE(dataFrame, nullptr);
    auto* dataView = dynamic_cast<DataWidget*>(dataFrame->View());
    ASSERT_NE(dataView, nullptr);
    EXPECT_TRUE(dataView->Core().IsShown(0)) << "the set is shown";
    int listedAgain = -1;
    driver.Then([&](QWidget* d) {
        auto* list = FindCtrlAs<QAbstractItemView>(d, DiagrIds::kList);
        listedAgain = list ? list->model()->rowCount() : -1;
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Anzeige  ", "Daten a&uswählen..."}));
    EXPECT_EQ(listedAgain, 1);
    RoadShot(program.app.Frame(), "plot_menus", "00_data_view");

    const auto toolButton = [&](int id) {
        QToolButton* found = nullptr;
        for (QToolButton* b : program.app.Frame()->findChildren<QToolButton*>())
            if (b->defaultAction() && ActionCommandId(b->defaultAction()) == id && b->isVisible())
                found = b;
        return found;
    };
    // The toolbar's "Verwaltung" opens the set manager with the set listed,
    // a second click closes it.
    QToolButton* managerButton = toolButton(7192);
    ASSERT_NE(managerButton, nullptr);
    QTest::mouseClick(managerButton, Qt::LeftButton);
    QApplication::processEvents();
    ZuwsDialog* manager = Client().findChild<ZuwsDialog*>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    ASSERT_NE(manager->SetList(), nullptr);
    ASSERT_GE(manager->SetList()->count(), 1);
    EXPECT_NE(FromQ(manager->SetList()->item(0)->text()).find("parabel.txt"), std::string::npos);
    RoadShot(manager, "plot_menus", "00b_set_manager");
    QTest::mouseClick(managerButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(manager->isVisible());

    // 1. The toolbar's plot button and "Fenster > Plotfenster..." open the
    // plot selection, which lists the set.
    QToolButton* plotButton = toolButton(7496);
    ASSERT_NE(plotButton, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(plotButton->isEnabled());
    int listedByButton = -1;
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(FromQ(d->windowTitle()), "Plotkurven auswählen");
        auto* list = FindCtrlAs<QAbstractItemView>(d, PAuswahlIds::kList);
        listedByButton = list ? list->model()->rowCount() : -1;
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    QTest::mouseClick(plotButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(listedByButton, 1);

    // The set's row clicked, marked for the plot and OK: a plot window with
    // the set as its curve.
    driver.Then([&](QWidget* d) {
        MarkTheSet(d, PAuswahlIds::kList, PAuswahlIds::kMark);
        RoadShot(d, "plot_menus", "01_plot_selection");
        // Clicked once this step is over: the new diagram's style dialog
        // opens from the click.
        QTimer::singleShot(0, FindCtrlAs<QAbstractButton>(d, IDOK), &QAbstractButton::click);
    });
    std::string styleTitle;
    driver.Then([&](QWidget* d) {
        styleTitle = FromQ(d->windowTitle());
        RoadShot(d, "plot_menus", "01b_diagram_style");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "&Plotfenster..."}));
    auto* plotFrame = dynamic_cast<PlotFrame*>(Client().ActiveChild());
    ASSERT_NE(plotFrame, nullptr);
    PlotWidget* plot = plotFrame->PlotView();
    ASSERT_NE(plot->CurrentDiagram(), nullptr);
    Diagram& d = *plot->CurrentDiagram();
    ASSERT_EQ(d.CurveCount(), 1);
    RoadShot(program.app.Frame(), "plot_menus", "02_plot");

    // The new plot takes the keys at once: Strg+K is its curve style, not
    // the main window's active set.
    std::string keyed;
    driver.Then([&](QWidget* d) {
        keyed = d->metaObject()->className();
        if (dynamic_cast<CurveDialog*>(d))
            keyed = "CurveDialog";
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    PressRoadKey(program.app.Frame(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(keyed, "CurveDialog");

    // 2. "Kurven > Neue Kurve..." lists the set's curve.
    int listed = -1;
    driver.Then([&](QWidget* dialog) {
        auto* list = dynamic_cast<ListSelDialog*>(dialog);
        listed = list && list->List() ? list->List()->count() : -1;
        RoadShot(dialog, "plot_menus", "03_new_curve");
        ModalDriver::ClickCtrl(dialog, IDCANCEL);
    });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Kurven", "&Neue Kurve..."}));
    EXPECT_EQ(listed, 1);

    // 3. "Achsen > Skalierung, Beschriftung, Layout...": the first axis's
    // upper limit typed as 40.
    Axis* changed = nullptr;
    driver.Then([&](QWidget* dialog) {
        auto* axes = dynamic_cast<AchsenDialog*>(dialog);
        ASSERT_NE(axes, nullptr);
        changed = axes->CurrentAxis();
        QWidget* upper = FindCtrl(dialog, AchsenDialog::kUpper);
        ASSERT_NE(upper, nullptr);
        ASSERT_TRUE(upper->isEnabled());
        upper->setFocus();
        QTest::keyClick(upper, Qt::Key_End);
        QTest::keyClick(upper, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(upper, "40");
        RoadShot(dialog, "plot_menus", "04_axis_dialog");
        ModalDriver::ClickCtrl(dialog, IDOK);
    });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Achsen", "Sk&alierung, Beschriftung, Layout..."}));
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(changed->scale.upper, 40.0);
    RoadShot(program.app.Frame(), "plot_menus", "05_axis_changed");

    // 4. "Datei > Drucken..." into a PDF file, whose page draws the curve.
    const std::string pdf = TestTempPath("strasse_menues.pdf");
    std::filesystem::remove(pdf);
    driver.Then([&](QWidget* dialog) {
        RoadPrintIntoPdf(dialog, pdf);
        qobject_cast<QDialog*>(dialog)->accept();
    });
    const int beforePrint = driver.Acted();
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei", "&Drucken..."}));
    EXPECT_EQ(driver.Acted(), beforePrint + 1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(LongestPdfPolyline(PdfContents(pdf)), 20) << "the curve: 21 points";

    // 5. "Datei > Export > Grafik in Datei (Metafile)...": the curve is one
    // polyline of its 21 points.
    const std::string emf = TestTempPath("strasse_menues.emf");
    std::filesystem::remove(emf);
    prompts.QueueFiles({emf});
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei", "E&xport", "Grafik in &Datei (Metafile)..."}));
    ASSERT_TRUE(std::filesystem::exists(emf));
    EXPECT_EQ(LongestEmfPolyline(emf), 21u) << "the curve: 21 points";

    // 6. A new editor printed with Strg+P: the print dialog proposes no
    // name of the plot printed before, the editor's text has none yet.
    Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(Client().ActiveChild(), nullptr);
    ASSERT_EQ(Client().ActiveChild()->Kind(), WK_EDITOR);
    QTest::keyClicks(QApplication::focusWidget(), "Notiz");
    std::string proposed = "-";
    driver.Then([&](QWidget* dialog) {
        proposed = FromQ(program.app.Frame()->Printer()->Printer().docName());
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(proposed, "");
    // Saved with Strg+S, the text's file names the job.
    const std::string note = TestTempPath("notiz.txt");
    prompts.QueueFiles({note});
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(note));
    driver.Then([&](QWidget* dialog) {
        proposed = FromQ(program.app.Frame()->Printer()->Printer().docName());
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(proposed, std::filesystem::path(note).filename().string());
}

TEST_F(PlotRoad, FitWindowTakesItsOwnOpenAndSaveKeys)
{
    ASSERT_NE(ImportThroughMenu(WriteColumns()), nullptr);
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(Client().ActiveChild(), nullptr);
    ASSERT_EQ(Client().ActiveChild()->Kind(), WK_FIT);
    auto* fit = static_cast<FitFrame*>(Client().ActiveChild());
    if (!QApplication::activeWindow()) {
        QApplication::setActiveWindow(fit->window());
        QApplication::processEvents();
    }
    // Strg+O is the fit window's "Fit öffnen"; with a model, Strg+S is its
    // "Fit speichern", neither the main window's set saving nor lost to a
    // key both windows have.
    struct Step {
        bool model;
        int key;
        const char* caption;
    };
    for (const Step& step : {Step{false, Qt::Key_O, "Fitmodell laden (*.fmo)"},
                             Step{true, Qt::Key_S, "Fitmodell speichern (*.fmo)"}}) {
        SCOPED_TRACE(step.caption);
        if (step.model && !fit->Document().Model()) {
            fit->Document().SetModel(FitTestModel(FitModelPolynomial, 1));
            fit->SwitchMenu();
        }
        prompts.QueueFiles({});
        const size_t asked = prompts.FileQuestions().size();
        Press(step.key, Qt::ControlModifier);
        ASSERT_EQ(prompts.FileQuestions().size(), asked + 1);
        EXPECT_EQ(prompts.FileQuestions().back().question.caption, step.caption);
    }
}

// A modal dialog over the main window, a plot window and a fit window keeps
// every key typed in it: nothing changes behind it and no dialog opens over
// it, while its text fields keep their own select-all and undo. A modeless
// dialog of the fit window still passes the window's keys on.
TEST_F(PlotRoad, ModalDialogsKeepTheKeysOfTheWindowBehind)
{
    // The main window: the text import dialog.
    prompts.QueueFiles({WriteColumns()});
    driver.Then([](QWidget* d) {
        ExpectModalKeepsItsKeys(d, "text import");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "&Import", "&Textformate..."}));
    ASSERT_EQ(driver.Acted(), 2);
    ASSERT_NE(Client().Sets().GetSet(0), nullptr);

    // A plot of the set; Strg+A there is its axis dialog.
    driver.Then([&](QWidget* d) {
        MarkTheSet(d, PAuswahlIds::kList, PAuswahlIds::kMark);
        QTimer::singleShot(0, FindCtrlAs<QAbstractButton>(d, IDOK), &QAbstractButton::click);
    });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "&Plotfenster..."}));
    auto* plotFrame = dynamic_cast<PlotFrame*>(Client().ActiveChild());
    ASSERT_NE(plotFrame, nullptr);
    Diagram* diagram = plotFrame->PlotView()->CurrentDiagram();
    ASSERT_NE(diagram, nullptr);
    const double xUpper = diagram->GetAxisSlot(0)->scale.upper;
    driver.Then([](QWidget* d) {
        ExpectModalKeepsItsKeys(d, "axis dialog of the plot");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(driver.Acted(), 5);
    EXPECT_EQ(plotFrame->PlotView()->CurrentDiagram(), diagram);
    EXPECT_EQ(diagram->GetAxisSlot(0)->scale.upper, xUpper);

    // An image window: the settings dialog that opens over a loaded sky
    // frame (a gradient with noise), or, where the settings keep it closed,
    // the background dialog (Strg+U).
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(Client().ActiveChild(), nullptr);
    ASSERT_EQ(Client().ActiveChild()->Kind(), WK_IMAGE);
    const std::string frame = TestTempPath("himmel.fits");
    ASSERT_EQ(WriteFitsPlanes(frame.c_str(), 160, 120, 1, false, false,
                              [](int, void* samples) {
                                  auto* out = static_cast<uint16_t*>(samples);
                                  for (int i = 0; i < 160 * 120; ++i)
                                      out[i] = static_cast<uint16_t>(1200 + (i % 160) * 3 + (i * 7919) % 41);
                              },
                              "Himmel"),
              nullptr);
    prompts.QueueFiles({frame});
    driver.Then([](QWidget* d) {
        ExpectModalKeepsItsKeys(d, "a dialog of the image window");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    Press(Qt::Key_O, Qt::ControlModifier);
    if (driver.Acted() == 5)
        Press(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(driver.Acted(), 6);

    // A fit window and its function editor.
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(Client().ActiveChild(), nullptr);
    ASSERT_EQ(Client().ActiveChild()->Kind(), WK_FIT);
    auto* fit = static_cast<FitFrame*>(Client().ActiveChild());
    fit->Document().SetModel(FitTestModel(FitModelPolynomial, 1));
    fit->SwitchMenu();
    driver.Then([](QWidget* d) {
        ExpectModalKeepsItsKeys(d, "function editor of the fit window");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Bearbeiten  ", "Fitf&unktion..."}));
    EXPECT_EQ(driver.Acted(), 7);

    // The fit window's axis dialog is modeless: Strg+S typed there is still
    // the fit window's "Fit speichern".
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Bearbeiten  ", "&Diagrammoptionen", "Achsen &skalieren..."}));
    QWidget* axes = QApplication::activeWindow();
    ASSERT_NE(axes, nullptr);
    ASSERT_TRUE(dynamic_cast<AchsenDialog*>(axes) != nullptr);
    // It opens over the main window, not at the screen's corner over the
    // menu bar.
    const QRect menuBar(program.Menus()->mapToGlobal(QPoint(0, 0)), program.Menus()->size());
    EXPECT_FALSE(axes->frameGeometry().intersects(menuBar)) << "at " << axes->x() << ", " << axes->y();
    EXPECT_TRUE(program.app.Frame()->frameGeometry().contains(axes->frameGeometry().center()));
    prompts.QueueFiles({});
    const size_t asked = prompts.FileQuestions().size();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : axes, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(prompts.FileQuestions().size(), asked + 1);
    EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Fitmodell speichern (*.fmo)");
}

}  // namespace ORV_UNITY_ID
