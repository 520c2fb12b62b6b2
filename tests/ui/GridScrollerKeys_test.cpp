// The data-set grid's value scroller (command 15420) and the data-entry
// dialog's accelerator table 15410: the arrows step the current value and
// store it, the command shows and hides them with its check mark, and the
// dialog passes Ctrl(+Shift) with a digit, O or S to its parent while the
// grid keeps every other Ctrl key.
#include "ui/grid/DSetGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "platform/Commands.h"
#include "support/ScriptedPrompts.h"
#include "ui/HDialog.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridDialog.h"
#include "ui/grid/GridModel.h"

namespace ORV_UNITY_ID {

namespace {

// Fills a one-dimensional array with n doubles rising by 1: Ramp(4, 10) holds 10, 11, 12 and 13.
// Elem1D gives an element's address, so the type in the cast has to match the one passed to
// Init1D.
Arry Ramp(uint32_t n, double from)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i)
        *reinterpret_cast<double*>(a.Elem1D(i)) = from + i;
    return a;
}

// The check state of the scroller item in the grid's context menu.
bool ScrollerItemChecked(DSetGrid* g)
{
    // The caller owns the menu, and the unique_ptr deletes it on every way out. The scroller item
    // is looked for one level down, in the submenus.
    std::unique_ptr<QMenu> menu(g->BuildContextMenu(nullptr));
    for (QAction* a : menu->actions())
        if (a->menu())
            for (QAction* b : a->menu()->actions())
                if (ActionCommandId(b) == CM_DSETGRID_SCROLLER) {
                    // The item has to be usable in either check state.
                    EXPECT_TRUE(b->isEnabled());
                    return b->isChecked();
                }
    // Records a failure without ending the test, so a value still has to be returned.
    ADD_FAILURE() << "no scroller item";
    return false;
}

// Records the key presses that reach it.
class KeyRecorder : public QWidget {
public:
    // The event object lives only during its delivery, so the key and modifiers are copied out of
    // it.
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
    };
    std::vector<Key> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back({e->key(), e->modifiers()}); }
};

class GridScroller : public ::testing::Test {
protected:
    // The id makes the difference between the tests: with 0 the grid has its scroller from the
    // start, with 500 the editor begins without one. The grid is shown and its events are handled
    // before it is returned, so positions and sizes can be checked at once.
    DSetGrid* Make(int id)
    {
        auto* g = new DSetGrid(&host_, id, &x_, &y_, nullptr, true);
        g->setGeometry(0, 0, 300, 200);
        host_.resize(320, 220);
        host_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host_, 30000));
        QApplication::processEvents();
        return g;
    }

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    QWidget host_;
    Arry x_ = Ramp(4, 100), y_ = Ramp(4, 10);
};

}  // namespace

TEST_F(GridScroller, TheArrowsStepTheCurrentValueAndStoreIt)
{
    // A grid made by code has its scroller from the start, on the left.
    DSetGrid* g = Make(0);
    TGDoubleEdit* editor = g->ValueEditor();
    ASSERT_TRUE(editor->HasScroller());
    EXPECT_TRUE(ScrollerItemChecked(g));
    EXPECT_EQ(editor->Scroller()->x(), 0);
    g->Model().SetCurrentCell(1, 1);  // Y[1]
    // y_ starts at 10, so its element 1 is 11.
    ASSERT_EQ(editor->Value(), 11.0);
    // On a vertical bar the upper arrow is the "sub" step, yet it makes the value larger: 11
    // becomes 11.11.
    editor->Scroller()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_DOUBLE_EQ(g->Get(1)->GetDouble1D(1), 11 * 1.01) << "the upper arrow steps up by 1 %";
    editor->Scroller()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    editor->Scroller()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A step down divides by 1.01 instead of taking off 1 %, so one step up and one down meet
    // again at 11. The second step down leaves about 10.891.
    EXPECT_DOUBLE_EQ(g->Get(1)->GetDouble1D(1), 11 * 1.01 / 1.01 / 1.01);
    EXPECT_TRUE(g->dataModified);
    // The bar rests in the middle, so both arrows keep a step to take.
    EXPECT_EQ(editor->Scroller()->value(), 1);
    // The neighbours keep their start values: the X value of the same row is 100 + 1, the next Y
    // value 10 + 2.
    EXPECT_EQ(g->Get(0)->GetDouble1D(1), 101.0) << "only the current cell moves";
    EXPECT_EQ(g->Get(1)->GetDouble1D(2), 12.0);
}

TEST_F(GridScroller, TheCommandShowsAndHidesTheArrowsWithItsCheckMark)
{
    DSetGrid* g = Make(500);
    TGDoubleEdit* editor = g->ValueEditor();
    EXPECT_FALSE(editor->HasScroller()) << "the dialog's editor starts without";
    EXPECT_FALSE(ScrollerItemChecked(g));
    // Makes a cell current first, since the scroller sits inside the editor and its place is
    // measured against the editor's width.
    g->Model().SetCurrentCell(0, 1);
    // The same command switches both ways; the second call below takes the arrows away again.
    g->HandleCommand(CM_DSETGRID_SCROLLER, 0, nullptr);
    ASSERT_TRUE(editor->HasScroller());
    EXPECT_TRUE(ScrollerItemChecked(g));
    EXPECT_EQ(editor->Scroller()->x() + editor->Scroller()->width(), editor->width()) << "on the right";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_GT(editor->textMargins().right(), 0) << "the text keeps clear of the arrows";
    g->HandleCommand(CM_DSETGRID_SCROLLER, 0, nullptr);
    EXPECT_FALSE(editor->HasScroller());
    EXPECT_FALSE(ScrollerItemChecked(g));
    // The margin has to go with the arrows, otherwise the text would keep a gap at the right.
    EXPECT_EQ(editor->textMargins().right(), 0);
}

TEST(GridAccelerators, TheTableHoldsCtrlDigitsOAndSWithAndWithoutShift)
{
    // A command of 0 means that the key is no accelerator.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int command;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The digits follow on from 15048, so Ctrl+5 gives 15048 + 5 = 15053. Shift and the keypad
    // flag change nothing, while Alt rules a key out even together with Ctrl.
    const Case cases[] = {
        {Qt::Key_0, ctrl, 15048},       {Qt::Key_9, ctrl, 15057},
        {Qt::Key_5, ctrlShift, 15053},  {Qt::Key_7, ctrl | Qt::KeypadModifier, 15055},
        {Qt::Key_O, ctrl, 15079},       {Qt::Key_O, ctrlShift, 15079},
        {Qt::Key_S, ctrl, 15083},       {Qt::Key_S, ctrlShift, 15083},
        {Qt::Key_A, ctrl, 0},           {Qt::Key_Z, ctrl, 0},
        {Qt::Key_S, Qt::NoModifier, 0}, {Qt::Key_S, ctrl | Qt::AltModifier, 0},
        {Qt::Key_1, Qt::AltModifier, 0}, {Qt::Key_Insert, ctrl, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridAcceleratorCommand(c.key, c.mods), c.command) << c.key << " " << c.mods;
}

TEST(GridAccelerators, TheDialogPassesItsShortcutsToTheParentAndKeepsTheOthers)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    KeyRecorder parent;
    Arry x = Ramp(3, 1), y = Ramp(3, 2);
    auto* d = new GridDialog(&parent, "Kurve 1", nullptr, &x, &y, nullptr);
    // The test deletes the dialog itself at the end, so closing it must not delete it first.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool passed;
    };
    const Case cases[] = {
        {Qt::Key_S, Qt::ControlModifier, true},
        {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_3, Qt::ControlModifier, true},
        {Qt::Key_A, Qt::ControlModifier, false},
        {Qt::Key_P, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        // The result tells whether the key went to the parent; with false the key stays with the
        // grid.
        EXPECT_EQ(d->PreProcessKey(e), c.passed) << c.key;
    }
    // Delivers whatever is still queued for the parent before its keys are counted.
    QApplication::processEvents();
    // Has to be an ASSERT, as the lines below index three entries. A count of three also shows
    // that A and P did not reach the parent.
    ASSERT_EQ(parent.keys.size(), 3u);
    EXPECT_EQ(parent.keys[0].key, Qt::Key_S);
    EXPECT_EQ(parent.keys[0].mods, Qt::ControlModifier);
    EXPECT_EQ(parent.keys[1].key, Qt::Key_O);
    EXPECT_EQ(parent.keys[1].mods, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(parent.keys[2].key, Qt::Key_3);
    // Deleted here, while x, y and parent, whose addresses it was given, still exist.
    delete d;
}

}  // namespace ORV_UNITY_ID
