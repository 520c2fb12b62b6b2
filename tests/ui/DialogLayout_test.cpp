/*
 * Checks how controls follow a dialog that changes its size, first as plain rectangle arithmetic
 * and then in live windows. One small dialog passes a table of flags to its base class, the other
 * sets anchors in SetupLayout. Both place their controls at 300 x 200 in the constructor, before
 * they are shown, and the expected rectangles are measured from that state.
 */
#include "ui/DialogLayout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "platform/WinDefs.h"
#include "ui/HDialog.h"

namespace ORV_UNITY_ID {

TEST(ApplyLayoutFlags, MovesAndGrowsByTheFlags)
{
    const QRect r(10, 20, 30, 40);
    // The last two arguments are the growth in width and height. With 5 and 7, moving adds to the
    // position and growing adds to the extent.
    EXPECT_EQ(ApplyLayoutFlags(r, LAYOUT_MOVE_X, 5, 7), QRect(15, 20, 30, 40));
    EXPECT_EQ(ApplyLayoutFlags(r, LAYOUT_GROW_W | LAYOUT_MOVE_Y, 5, 7), QRect(10, 27, 35, 40));
    EXPECT_EQ(ApplyLayoutFlags(r, LAYOUT_GROW_H, 5, 7), QRect(10, 20, 30, 47));
}

TEST(ChildAnchor, DistanceAndProportionalModes)
{
    // Client 400 x 300; child at x 100..200, y 250..270.
    const QRect child(100, 250, 100, 20);
    struct Case { int x, y, w, h; QRect expected; };
    // From 400 x 300 to 600 x 400 mode 1 adds the growth of 200 or 100. Mode 2 keeps percentages:
    // edges at 100 and 200 of 400 are 25 % and 50 %, so 150 and 300 of 600, a width of 150.
    const Case cases[] = {
        {0, 0, 0, 0, QRect(100, 250, 100, 20)},   // nothing changes
        {1, 1, 0, 0, QRect(300, 350, 100, 20)},   // keeps its distance to the right and bottom
        {0, 0, 1, 1, QRect(100, 250, 300, 120)},  // grows with the dialog
        {2, 1, 2, 0, QRect(150, 350, 150, 20)},   // 25 % to 50 % of the width, at the bottom
    };
    for (const Case& c : cases) {
        ChildAnchor a(child, 400, 300, c.x, c.y, c.w, c.h);
        EXPECT_EQ(a.Apply(600, 400), c.expected) << c.x << c.y << c.w << c.h;
    }
    // Percentages are computed once in integers: 100 * 100 / 300 = 33 %.
    ChildAnchor p(QRect(100, 0, 10, 10), 300, 100, 2, 0, 0, 0);
    // 33 % of 1000 is 330, where an exact third would give 333.
    EXPECT_EQ(p.Apply(1000, 100).left(), 330);
}

namespace {

const LayoutEntry kTable[] = {
    {(250u << 16) | 150u, 0},  // minimum size 250 x 150
    {IDOK, LAYOUT_MOVE_X | LAYOUT_MOVE_Y},
    {1305, LAYOUT_GROW_W | LAYOUT_GROW_H},
    {9999, LAYOUT_MOVE_X},  // a missing item is skipped
    {0, 0},
};

class TableDialog : public HDialog {
public:
    TableDialog() : HDialog(nullptr, DialogDescr{}, kTable)
    {
        resize(300, 200);
        AddButton(IDOK, "OK")->setGeometry(200, 160, 80, 25);
        auto* list = new QListWidget(this);
        AddCtrl(list, 1305);
        list->setGeometry(10, 10, 180, 140);
    }
};

class AnchorDialog : public HDialog {
public:
    AnchorDialog() : HDialog(nullptr, DialogDescr{})
    {
        resize(300, 200);
        AddButton(IDCANCEL, "Abbrechen")->setGeometry(200, 160, 80, 25);
        AddCtrl(new QLabel("Text", this), 1398)->setGeometry(10, 10, 280, 20);
    }
    void SetupLayout() override
    {
        // Counted so that the test can tell one setup from one per resize.
        ++setups;
        SetCtrlLayout(IDCANCEL, 1, 1, 0, 0);
        SetCtrlLayout(1398, 0, 0, 1, 0);
        SetCtrlLayout(4242, 1, 1, 1, 1);  // missing: nothing
    }
    int setups = 0;
};

void ResizeTo(QWidget& w, int width, int height)
{
    w.resize(width, height);
    // Lets pending events run, so the geometry is settled before the caller compares it.
    QCoreApplication::processEvents();
}

} // namespace

TEST(HDialogLayout, ResizeTableMovesAndGrowsItsControls)
{
    TableDialog dlg;
    dlg.ShowModeless();
    QCoreApplication::processEvents();
    // The table's 250 x 150 is below the first size, and the larger one holds.
    EXPECT_EQ(dlg.MinTrackSize(), QSize(300, 200));
    ResizeTo(dlg, 340, 230);
    // The growth is 40 by 30, so the button goes from (200, 160) to (240, 190).
    EXPECT_EQ(dlg.Item(IDOK)->geometry(), QRect(240, 190, 80, 25));
    EXPECT_EQ(dlg.Item(1305)->geometry(), QRect(10, 10, 220, 170));
    // The dialog cannot be made smaller than its first size.
    ResizeTo(dlg, 100, 100);
    EXPECT_EQ(dlg.size(), QSize(300, 200));
    EXPECT_EQ(dlg.Item(IDOK)->geometry(), QRect(200, 160, 80, 25));
    dlg.Destroy(IDCANCEL);
}

TEST(HDialogLayout, AnchorsAreSetAtTheFirstSizing)
{
    AnchorDialog dlg;
    dlg.ShowModeless();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.LayoutDone());
    EXPECT_EQ(dlg.setups, 1);
    ResizeTo(dlg, 400, 260);
    EXPECT_EQ(dlg.Item(IDCANCEL)->geometry(), QRect(300, 220, 80, 25));
    EXPECT_EQ(dlg.Item(1398)->geometry(), QRect(10, 10, 380, 20));
    ResizeTo(dlg, 320, 210);
    EXPECT_EQ(dlg.setups, 1);
    // Measured from the first size, not from the 400 x 260 before: 200 + 20 and 160 + 10.
    EXPECT_EQ(dlg.Item(IDCANCEL)->geometry(), QRect(220, 170, 80, 25));
    dlg.Destroy(IDCANCEL);
}

}  // namespace ORV_UNITY_ID
