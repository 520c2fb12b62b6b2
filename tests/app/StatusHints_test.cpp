// The status hints as a user reads them: each item highlighted in the menus
// of the real window (walked with the keyboard from the menu bar) shows the
// hint of its command in the status bar; the tool buttons, with the hints
// switched into the status bar, show the hint of their command (nothing
// where the command has none), never the text of its menu item, and a user
// button shows its number.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ImageWindowStates.h"
#include "RoadFixtures.h"
#include "app/Quelmo.h"
#include "app/Toolbars.h"
#include "fit/win/FitFrame.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DataFrame.h"
#include "plotwin/PlotFrame.h"
#include "script/win/CmdFrame.h"
#include "shell/DMDIChild.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// The items from the bar down to the one with the id; empty when the menus
// hold none.
bool PathTo(const QList<QAction*>& actions, int id, std::vector<QAction*>& path)
{
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        path.push_back(a);
        if (QMenu* popup = a->menu()) {
            emit popup->aboutToShow();
            if (PathTo(popup->actions(), id, path))
                return true;
        } else if (ActionCommandId(a) == id) {
            return true;
        }
        path.pop_back();
    }
    return false;
}

// The status text while the item with the id is highlighted, the way there
// walked with the keyboard from the menu bar.
std::string HintOfItem(QMainWindow& main, int id)
{
    std::vector<QAction*> path;
    if (!PathTo(main.menuBar()->actions(), id, path))
        return "(no item)";
    main.statusBar()->clearMessage();
    QMenuBar* bar = main.menuBar();
    QMenu* open = nullptr;
    std::string hint = "(not reached)";
    for (size_t i = 0; i < path.size(); ++i) {
        QAction* a = path[i];
        if (!open) {
            bar->setActiveAction(a);
        } else {
            open->setActiveAction(a);
            if (a->menu())
                QTest::keyClick(open, Qt::Key_Right);
        }
        QApplication::processEvents();
        if (i + 1 == path.size()) {
            hint = FromQ(main.statusBar()->currentMessage());
            break;
        }
        open = a->menu();
        if (!open || !QTest::qWaitForWindowExposed(open))
            break;
    }
    for (QMenu* m : bar->findChildren<QMenu*>())
        m->hide();
    bar->setActiveAction(nullptr);
    QApplication::processEvents();
    return hint;
}

// The status text while the mouse is over the tool button of the command.
std::string HintOfButton(QMainWindow& main, QToolBar* bar, int id)
{
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && ActionCommandId(a) == id) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (!button)
                return "(no button)";
            main.statusBar()->clearMessage();
            const QPointF inside(button->width() / 2.0, button->height() / 2.0);
            QEnterEvent enter(inside, button->mapTo(&main, inside), button->mapToGlobal(inside));
            QApplication::sendEvent(button, &enter);
            QApplication::processEvents();
            const std::string hint = FromQ(main.statusBar()->currentMessage());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
            return hint;
        }
    return "(no button)";
}

enum class Where { Main, Image, Plot, Fit, DataView };

struct HintCase {
    const char* name;
    Where where;
    int id;
    const char* hint;
};

std::ostream& operator<<(std::ostream& os, const HintCase& c) { return os << c.name; }

// Every id with a hint in the tables of the data-set commands and of the
// data view, in each window whose menus hold it.
const HintCase kItemHints[] = {
    {"MainActiveSet", Where::Main, 7185, "Aktuellen Datensatz auswählen"},
    {"MainNewSets", Where::Main, 7189, "Neue Datensätze erzeugen"},
    {"MainNewPlot", Where::Main, 7496, "Neues Plotfenster öffnen"},
    {"MainNewDataView", Where::Main, 7492, "Neues Datenansichtsfenster öffnen"},
    {"DataViewSelect", Where::DataView, 7203, "Weitere Datensätze anzeigen, Einstellungen wählen"},
    {"DataViewToPlot", Where::DataView, 7204, "Wandelt ein Datenansichtsfenster in ein Plotfenster um"},
    {"DataView2D", Where::DataView, 7206, "Die Datensätze in einem 2D-Diagramm darstellen"},
    {"DataView3D", Where::DataView, 7207, "Die Datensätze in einem 3D-Diagramm darstellen"},
    {"DataViewContour", Where::DataView, 7208, "Die Datensätze in einem Konturplot darstellen"},
    {"DataViewAutoType", Where::DataView, 7209, "Dimensionalität des Diagramms automatisch wählen"},
    {"DataViewLogX", Where::DataView, 7211, "Logarithmische Daten- und Achsenskalierung in X-Richtung"},
    {"DataViewLogY", Where::DataView, 7212, "Logarithmische Daten- und Achsenskalierung in Y-Richtung"},
    // log (Z) is offered in a view with a Z axis only.
    {"DataViewFitLimits", Where::DataView, 7215, "Diagrammgrenzen an die Daten anpassen"},
    {"DataViewExactLimits", Where::DataView, 7216, "Diagrammgrenzen exakt an die Daten anpassen anstatt zu runden"},
    {"DataViewFixLimits", Where::DataView, 7217,
     "Diagrammgrenzen (und Typ) nicht mehr automatisch an neue Daten anpassen"},
    {"DataViewAutoLayout", Where::DataView, 7237, "Diagrammgröße und Schrift automatisch an das Fenster anpassen"},
    {"DataViewTitle", Where::DataView, 7218, "Fenstertitel angeben oder automatisch erzeugen"},
    {"DataViewLayout", Where::DataView, 7229, "Lage und Größe des Diagramms ändern"},
    {"DataViewAxes", Where::DataView, 7230, "Achsenteilungen ändern"},
    {"DataViewCurves", Where::DataView, 7231, "Symbole und Linienart wählen"},
    {"DataViewLegend", Where::DataView, 7232, "Legende formatieren"},
    {"DataViewPolynom", Where::DataView, 7233, "Polynomfit durchführen und anzeigen"},
    {"DataViewPalette", Where::DataView, 7235, "Palette für Datenansichten auf die Vorgabe zurücksetzen"},
    {"DataViewNewView", Where::DataView, 7492, "Neues Datenansichtsfenster öffnen"},
    {"DataViewActiveSet", Where::DataView, 7185, "Aktuellen Datensatz auswählen"},
    {"DataViewNewSets", Where::DataView, 7189, "Neue Datensätze erzeugen"},
    {"DataViewNewPlot", Where::DataView, 7496, "Neues Plotfenster öffnen"},
    {"MainPrinterSetup", Where::Main, 11714, "Einen Drucker auswählen und einrichten (für die gesamte Applikation)"},
    {"MainDeleteSets", Where::Main, 7190, "Einen Block von Datensätzen löschen"},
    {"MainMoveSets", Where::Main, 7191, "Einen Block von Datensätzen an eine andere Position verschieben"},
    {"MainSection", Where::Main, 7186, "Ausschnitt für den aktuellen Datensatz wählen"},
    {"MainSetManager", Where::Main, 7192, "Datensatz-Verwaltung starten oder schließen"},
    {"ImageStack", Where::Image, 18252, "Bilder aufaddieren (stacken) wie zuletzt ausgerichtet"},
    {"ImageConvert", Where::Image, 18253, "Bilder vorverabeiten, konvertieren und speichern"},
    {"ImageFlatten", Where::Image, 17851, "Ungleichmäßige Ausleuchtung durch einen Polynom-Fit korrigieren"},
    {"ImageBackground", Where::Image, 17852, "Polynom an Bild anpassen und als Untergrund subtrahieren"},
    {"ImageReflex", Where::Image, 17853, "Reflex-Korrektur für das aktuelle Bild als Dark berechnen"},
    {"ImagePeakReflex", Where::Image, 17854,
     "Reflex für helle Sterne als Gauss-Peaks interpolieren und via Dark korrigieren"},
    {"ImageAntiBlooming", Where::Image, 17855,
     "Zu starke oder schwache Antiblooming-Korrektur (dunkle Streifen) nachbessern"},
    {"ImageAntiBloomingOne", Where::Image, 17856, "Einzelnen (Anti-)Blooming-Streifen korrigieren"},
    {"ImageBayerArtefacts", Where::Image, 17857, "Artefakte von Bildadditionen ohne Bayerinterpolation korrigieren"},
    {"ImageScatter", Where::Image, 17858, "Korrektur der Lichtstreuung für das aktuelle Bild als Dark berechnen"},
    {"ImageHalos", Where::Image, 17859,
     "Streukegel um helle Sterne für Gauss-Peaks interpolieren und via Dark korrigieren"},
    {"ImageBadPixelFile", Where::Image, 18334, "Badpixel-Datei für die Korrektur defekter Pixel auswählen"},
    {"PlotPrinterSetup", Where::Plot, 11714, "Einen Drucker auswählen und einrichten (für die gesamte Applikation)"},
    {"FitPrinterSetup", Where::Fit, 11714, "Einen Drucker auswählen und einrichten (für die gesamte Applikation)"},
    {"FitPrint", Where::Fit, 9350, "Fitfenster direkt drucken"},
};

class StatusHints : public testing::TestWithParam<HintCase> {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }
    QMainWindow& Main() { return *program.app.Frame(); }

    // The window the case needs, opened from the window menu.
    void Open(Where where)
    {
        switch (where) {
        case Where::Main: return;
        case Where::Image:
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "B&ildbearbeitungsfenster"}));
            // The menus with every item.
            if (!RoadMenuItem(program.Menus(), {"&Capture  "})) {
                ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Makro  ", "Men&üs auf Basisfunktionen reduzieren"}));
            }
            // An image with a list, so that the items are offered.
            if (auto* frame = dynamic_cast<BitmapFrame*>(Client().ActiveChild())) {
                BitmapView* view = frame->ImageView();
                view->TakeImageList(MenuTestList(true, true));
                view->Document().SetLocalImage(MenuTestField(120, 90), false);
                view->Document().View().ownParams.format = kKindRGB16;
                view->Redraw(true);
                QApplication::processEvents();
            }
            return;
        case Where::DataView: {
            DataFrame* view = Client().NewDataView(0x4);
            ASSERT_NE(view, nullptr);
            Client().ActivateChild(view);
            QApplication::processEvents();
            return;
        }
        case Where::Plot: {
            PlotFrame* plot = Client().NewPlotWindow(nullptr, nullptr, nullptr);
            ASSERT_NE(plot, nullptr);
            Client().ActivateChild(plot);
            QApplication::processEvents();
            return;
        }
        case Where::Fit: {
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "Kurven&fit"}));
            auto* fit = dynamic_cast<FitFrame*>(Client().ActiveChild());
            ASSERT_NE(fit, nullptr);
            // Printing is in the menu of a fit with a model: the polynomial.
            driver.Then([](QWidget* d) {
                auto* list = FindCtrlAs<QListWidget>(d, 9671);
                ASSERT_NE(list, nullptr);
                list->setCurrentRow(1);
                ModalDriver::ClickCtrl(d, IDOK);
            });
            driver.Then([](QWidget* d) {
                for (QLineEdit* edit : d->findChildren<QLineEdit*>())
                    if (!edit->isHidden())
                        edit->setText("2");
                ModalDriver::ClickCtrl(d, IDOK);
            });
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Fit&modell wählen..."}));
            ASSERT_NE(fit->Document().Model(), nullptr);
            QApplication::processEvents();
            return;
        }
        }
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

}  // namespace

TEST_P(StatusHints, TheHighlightedItemShowsItsCommandsHint)
{
    const HintCase& c = GetParam();
    Open(c.where);
    EXPECT_EQ(HintOfItem(Main(), c.id), c.hint);
}

INSTANTIATE_TEST_SUITE_P(Items, StatusHints, testing::ValuesIn(kItemHints),
                         [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

class ToolbarHints : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    QMainWindow& Main() { return *program.app.Frame(); }
    Toolbars& Bars() { return *program.app.Frame()->Bars(); }
    // "&Hinweise zu Symbolen in der Statuszeile" from the toolbars' menu.
    void HintsIntoTheStatusBar()
    {
        std::unique_ptr<QMenu> menu(Bars().ContextMenu(&Main(), program.app.Frame()));
        for (QAction* a : menu->actions())
            if (ActionCommandId(a) == CM_TOOLBARSTATUSHINTS) {
                emit menu->aboutToShow();
                a->trigger();
            }
        QApplication::processEvents();
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

TEST_F(ToolbarHints, ButtonsShowTheirCommandsHintAndUserButtonsTheirNumber)
{
    // A user button made with the command language.
    CmdFrame* cmd = CmdFrame::OpenOrCreate(&program.Client(), program.Client().ScriptSets());
    ASSERT_NE(cmd, nullptr);
    cmd->Run("TOOLBUTTON(3, \"Knopf\", \"PRINT(4711)\")", false, true);
    QApplication::processEvents();
    cmd->close();
    QApplication::processEvents();
    // The data view's buttons stand in the window's bar from the start.

    // Without the hint mode the status bar stays empty.
    EXPECT_EQ(HintOfButton(Main(), Bars().General(), 7192), "");
    HintsIntoTheStatusBar();
    const struct {
        QToolBar* bar;
        int id;
        const char* hint;
    } cases[] = {
        {Bars().General(), 7192, "Datensatz-Verwaltung starten oder schließen"},
        {Bars().General(), 15972, "Benutzerdefinierte Schaltfläche 3"},
        {Bars().Specific(), 7186, "Ausschnitt für den aktuellen Datensatz wählen"},
        {Bars().Specific(), 7211, "Logarithmische Daten- und Achsenskalierung in X-Richtung"},
        {Bars().Specific(), 7161, "Einen Datensatz aus einer Datei laden"},
        // A command without a hint shows none, not its menu text.
        {Bars().Specific(), 7110, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HintOfButton(Main(), c.bar, c.id), c.hint) << c.id;

    // An image window brings its buttons: the stack's hint.
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "B&ildbearbeitungsfenster"}));
    QApplication::processEvents();
    EXPECT_EQ(HintOfButton(Main(), Bars().Specific(), 18252), "Bilder aufaddieren (stacken) wie zuletzt ausgerichtet");
}

}  // namespace ORV_UNITY_ID
