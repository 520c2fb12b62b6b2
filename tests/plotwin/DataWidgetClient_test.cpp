// The data view's side of the client: the frame menu takes the marked
// object's popup each time it opens, the cursor waits while the client is
// busy, and files dropped on the view end with the sets they loaded shown.
#include "plotwin/DataWidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <string>
#include <vector>

#include "data/ColorPalette.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "diagram/DiagObjRef.h"
#include "platform/Commands.h"
#include "plotwin/DataFrame.h"
#include "support/ArtefactShot.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// A client whose Busy() answer is a plain flag. Flipping the flag tells the view nothing, so a
// test must send an event before the view can react.
class BusyClient : public DataViewClient {
public:
    const ColorPalette& ViewPalette() const override { return palette; }
    void SetViewPalette(const ColorPalette& p) override { palette = p; }
    void NotifyDisplayChanged(int32_t) override {}
    bool Busy() const override { return busy; }
    ColorPalette palette;
    bool busy = false;
};

// The gtest ASSERT macros can't be used in a constructor, so the setup checks with EXPECT and
// carries on after a failure.
class ViewClientTest : public testing::Test {
protected:
    ViewClientTest()
    {
        // Sets 0 to 2 differ only in their last y value, 4.0 + i, so set 2 ends at 6. Set 3 exists
        // but stays empty, which the drop test relies on.
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(store.EnsureSet(i));
            QuelmoData* set = store.GetSet(static_cast<uint32_t>(i));
            if (i == 3)
                continue;  // no data: nothing a view can show
            set->X.InitCopy(*ValuesArry({0, 1, 2, 3}), ArryElemType::Double, 0);
            set->Y.InitCopy(*ValuesArry({1, 3, 2, 4.0 + i}), ArryElemType::Double, 0);
            set->Set2D(true);
        }
        view = new DataWidget(nullptr, &store, client, -1);
        frame = new DataFrame(&area, 101, view);
        view->Core().Setup();
        const int32_t shown[] = {0};
        view->Core().SetShownSets(shown, 1, 1012);
        area.resize(600, 480);
        frame->resize(500, 400);
        area.show();
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area, 30000));
        // repaint() paints at once, so each test starts with a view that has been drawn.
        view->repaint();
    }
    QMenu* FrameMenu() { return frame->MenuDescriptor()->popups.at(0); }
    // Collects the submenus in menu order and skips plain commands and separators. Comparing two
    // such lists compares pointers, not titles.
    std::vector<QMenu*> Popups(QMenu* menu)
    {
        std::vector<QMenu*> out;
        for (QAction* a : menu->actions())
            if (a->menu())
                out.push_back(a->menu());
        return out;
    }
    // sendEvent() delivers before it returns, so the cursor can be read on the next line. With no
    // button down this is a hover, not a drag.
    void MoveMouse()
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }

    // Members are destroyed in reverse order: the area goes before the client and the store that
    // the view was given, and promptsScope before the prompts it refers to.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    DataSetStore store;
    BusyClient client;
    QMdiArea area;
    DataWidget* view = nullptr;
    DataFrame* frame = nullptr;
};

}  // namespace

TEST_F(ViewClientTest, FrameMenuTakesTheMarkedObjectsPopupAfterTheConversion)
{
    QMenu* menu = FrameMenu();
    const size_t before = menu->actions().size();
    const std::vector<QMenu*> plain = Popups(menu);
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    ASSERT_TRUE(view->MarkObject(curve, false));
    // Opened twice: one popup, in its place after 7204.
    for (int opened = 0; opened < 2; ++opened) {
        // Emitting the signal runs the connected slots without opening the menu. Both rounds
        // compare with the count taken before marking, so a popup left over from round one would
        // give before + 2.
        emit menu->aboutToShow();
        ASSERT_EQ(menu->actions().size(), before + 1);
        EXPECT_EQ(ActionCommandId(menu->actions()[1]), 7204);
        QMenu* object = menu->actions()[2]->menu();
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->title().startsWith("Kurve")) << object->title().toStdString();
    }
    menu->popup(QPoint(10, 10));
    SaveArtefactShot(menu, "dataview_frame_menu_object");
    menu->hide();
    // Asked before the tracker ends, so this is the answer for a marked curve.
    CommandEnabler reset(7235);
    frame->EnableCommand(reset);
    EXPECT_TRUE(reset.enabled);
    // Nothing marked: the popup goes again.
    view->Tracker().End();
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions().size(), before);
    EXPECT_EQ(Popups(menu), plain);
}

TEST_F(ViewClientTest, CursorWaitsWhileTheClientIsBusy)
{
    client.busy = true;
    MoveMouse();
    EXPECT_EQ(view->cursor().shape(), Qt::WaitCursor);
    client.busy = false;
    MoveMouse();
    EXPECT_NE(view->cursor().shape(), Qt::WaitCursor);
}

TEST_F(ViewClientTest, DroppedFilesEndWithTheLoadedSetsShown)
{
    // What the client's load leaves: sets 1 to 3 newly loaded, set 3 empty.
    for (int n = 1; n < 4; ++n)
        store.GetSet(static_cast<uint32_t>(n))->flags |= CSF_Imported;
    // BusyClient overrides no loading, so the flags must be set before the drop. Names count from
    // one: set 0 was already shown, sets 1 and 2 join it, and the empty set 3 is left out, hence
    // D1 - D3 and not D4.
    view->DropFiles({"/nirgends/daten.txt"});
    EXPECT_EQ(frame->windowTitle().toStdString(), "Datenansicht D1 - D3");
    EXPECT_TRUE(view->acceptDrops());
    EXPECT_FALSE(view->drawingStopped);
}

}  // namespace ORV_UNITY_ID
