// The marked object of a data view as a user handles it in the program: the
// popup of the marked object in the view's menu edits it ("&Bearbeiten",
// also Enter where the keys are) and copies it; a curve copied with Strg+C
// goes to the clipboard as its data set, which another set takes; an object
// without a dialog, and a curve without a set, say so.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <memory>
#include <string>
#include <vector>

#include "RoadFixtures.h"
#include "app/Quelmo.h"
#include "base/LeBytes.h"
#include "data/ClipFormat.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/XtdClipbdFile.h"
#include "diagram/ArryValues.h"
#include "diagram/DiagObjRef.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/QtClipboardPort.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/MessageBoxes.h"

namespace ORV_UNITY_ID {

namespace {

// The item with the id, each popup on the way opened as a user opens it;
// null when the menus hold none.
QAction* ItemWithId(const QList<QAction*>& actions, int id)
{
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (QMenu* popup = a->menu()) {
            if (!a->isEnabled())
                continue;
            emit popup->aboutToShow();
            if (QAction* found = ItemWithId(popup->actions(), id))
                return found;
        } else if (ActionCommandId(a) == id) {
            return a;
        }
    }
    return nullptr;
}

// The popup of the frame menu that holds the item, by its title.
std::string PopupTitleOf(QMenuBar* bar, int id)
{
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu()) {
            emit menu->aboutToShow();
            for (QAction* a : menu->actions())
                if (a->menu() && ItemWithId(a->menu()->actions(), id))
                    return FromQ(a->text());
        }
    return {};
}

class DataViewMarkedObject : public testing::Test {
protected:
    DataViewMarkedObject()
    {
        // A measured series in set 2, shown in a data view as the set
        // manager shows it.
        QuelmoData& set = *Client().Sets().GetSet(1);
        VectorToArry(set.X, std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0});
        VectorToArry(set.Y, std::vector<double>{12.1, 11.7, 13.4, 12.9, 15.2, 14.8, 16.3});
        set.Set2D(true);
        set.SetTitle("Pegel Ost");
        frame = Client().ShowSetInDataView(1, false);
        if (!frame)
            return;
        Client().ActivateChild(frame);
        view = frame->DataView();
        view->repaint();
        QApplication::processEvents();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }
    void Mark(int kind, int index)
    {
        DiagObjRef r;
        r.Set(kind, index, 0);
        ASSERT_TRUE(view->MarkObject(r, true));
        view->setFocus();
        QApplication::processEvents();
    }
    // Chooses the item of the marked object's popup in the menu bar.
    bool Choose(int id)
    {
        QAction* a = ItemWithId(program.Menus()->actions(), id);
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
    DataFrame* frame = nullptr;
    DataWidget* view = nullptr;
};

}  // namespace

TEST_F(DataViewMarkedObject, EditFromTheObjectMenuAndWithEnterOpensTheMarkedCurvesDialog)
{
    ASSERT_NE(view, nullptr);
    Mark(DOK_Curve, 0);
    // The object's popup sits in the view's menu under the object's name,
    // with the edit item first.
    const std::string title = PopupTitleOf(program.Menus(), 6671);
    EXPECT_EQ(title.rfind("Kurve", 0), 0u) << title;
    QAction* edit = ItemWithId(program.Menus()->actions(), 6671);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(FromQ(edit->text()), "&Bearbeiten\tEingabe");
    ASSERT_TRUE(Choose(6671));
    EXPECT_NE(view->Dialog(SDK_CurveStyle), nullptr);
    if (QObject* d = view->Dialog(SDK_CurveStyle))
        static_cast<QWidget*>(d)->close();
    QApplication::processEvents();

    // Enter where the keys are: the axis dialog for the marked axis.
    ASSERT_EQ(view->Dialog(SDK_AxisScaling), nullptr);
    Mark(DOK_Axis, 0);
    PressRoadKey(view, Qt::Key_Return);
    EXPECT_NE(view->Dialog(SDK_AxisScaling), nullptr);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(DataViewMarkedObject, AnObjectWithoutADialogSaysSoAndEnterGoesOn)
{
    ASSERT_NE(view, nullptr);
    view->diagram.SetTitle("Messreihe Ost");
    view->repaint();
    Mark(DOK_Title, 0);
    ASSERT_TRUE(Choose(6671));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Das ausgewählte Element kann in diesem Ansichtstyp nicht bearbeitet werden!");
    // Enter asks nothing: the key goes on to the diagram's keys.
    PressRoadKey(view, Qt::Key_Return);
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    for (int kind = 0; kind < SDK_Count; ++kind)
        EXPECT_EQ(view->Dialog(kind), nullptr) << kind;
}

TEST_F(DataViewMarkedObject, CtrlCCopiesTheMarkedCurvesDataSetWhichAnotherSetTakes)
{
    ASSERT_NE(view, nullptr);
    Mark(DOK_Curve, 0);
    PressRoadKey(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(prompts.Boxes().empty());
    QtClipboardPort port(view);
    ASSERT_EQ(GetPastableClipFormat(port), ClipStoreSet);
    XtdClipbdFile stream(port, ClipStoreSet);
    uint8_t head[44] = {};
    ASSERT_EQ(stream.ReadStoreSetHead(0, head), nullptr);
    EXPECT_EQ(GetI32LE(head + 4), 1);

    // "K&opieren als Kurve" of the context menu still copies the curve.
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(QPoint(10, 10)));
    QAction* asCurve = ItemWithId(menu->actions(), 7234);
    ASSERT_NE(asCurve, nullptr);
    asCurve->trigger();
    QApplication::processEvents();
    EXPECT_EQ(GetPastableClipFormat(port), ClipCurve);
}

TEST_F(DataViewMarkedObject, ACurveWithoutASetCannotBeCopiedAsOne)
{
    ASSERT_NE(view, nullptr);
    // A curve that came with no set of the store.
    view->diagram.AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({3, 1, 2}).release(), nullptr, 1, true, false);
    view->repaint();
    Mark(DOK_Curve, 1);
    ASSERT_TRUE(Choose(6672));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, PadMessageText("Fehler beim Kopieren des Datensatzes!"));
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// The context menu of a marked curve: each item of the view's commands that
// has a hint shows it in the status bar while it is highlighted, in the
// marked curve's popup and in the menu itself.
TEST_F(DataViewMarkedObject, TheContextMenusItemsShowTheirHints)
{
    ASSERT_NE(view, nullptr);
    Mark(DOK_Curve, 0);
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(QPoint(10, 10)));
    ASSERT_NE(menu, nullptr);
    auto* main = static_cast<QMainWindow*>(program.app.Frame());
    const struct {
        int id;
        const char* text;  // the item as this menu spells it
        const char* hint;
    } cases[] = {
        {7234, "K&opieren als Kurve", "Daten als Kurve kopieren (anstatt als Datensatzindex)"},
        {6672, "&Kopieren\tStrg+C", "Markiertes Objekt in die Zwischenablage kopieren"},
        {6673, "&Ausschneiden\tStrg+X", "Markiertes Objekt in die Zwischenablage verschieben"},
        {6674, "&Löschen\tEntf", "Markiertes Objekt löschen"},
        {7185, "&Aktiver Datensatz...\tStrg+K", "Aktuellen Datensatz auswählen"},
        {7187, "Datenein&gabefenster...\tStrg+G", "Dateneingabefenster öffnen"},
        {7161, "&Datensatz laden...", "Einen Datensatz aus einer Datei laden"},
        {7163, "Datensatz &speichern...", "Datensatz in einer Datei speichern"},
        {7203, "Daten a&uswählen...\tStrg+U", "Weitere Datensätze anzeigen, Einstellungen wählen"},
        {7215, "Gren&zen anpassen", "Diagrammgrenzen an die Daten anpassen"},
        {7204, "In &Plotfenster umwandeln", "Wandelt ein Datenansichtsfenster in ein Plotfenster um"},
    };
    for (const auto& c : cases) {
        // The popup that holds the item, shown, and the item highlighted.
        QMenu* holder = nullptr;
        QAction* item = nullptr;
        std::vector<QMenu*> menus{menu.get()};
        for (size_t i = 0; i < menus.size() && !item; ++i)
            for (QAction* a : menus[i]->actions()) {
                if (a->menu())
                    menus.push_back(a->menu());
                else if (ActionCommandId(a) == c.id && FromQ(a->text()) == c.text) {
                    holder = menus[i];
                    item = a;
                }
            }
        ASSERT_NE(item, nullptr) << c.text;
        main->statusBar()->clearMessage();
        holder->popup(view->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        holder->setActiveAction(item);
        QApplication::processEvents();
        EXPECT_EQ(FromQ(main->statusBar()->currentMessage()), c.hint) << c.text;
        holder->hide();
        QApplication::processEvents();
    }
}

}  // namespace ORV_UNITY_ID
