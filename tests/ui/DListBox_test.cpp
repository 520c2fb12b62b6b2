// The data-set list box and combo box over a store built in code: row texts
// per shape, the kinds of listing, the special selections, and the drag of
// sets onto windows that answer UM_DROPSETS, driven by mouse events.
#include "ui/DListBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include "data/DataSetStore.h"
#include "data/DDtIterator.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "ui/SetBox.h"

namespace ORV_UNITY_ID {

namespace {

Arry Make(std::initializer_list<int32_t> extents)
{
    Arry a;
    std::vector<int32_t> e(extents);
    // Without extents the array stays as constructed, which is how a set gets no X, Y or Z.
    if (!e.empty())
        a.InitN(ArryElemType::Double, static_cast<int>(e.size()), e.data());
    return a;
}

// Set i of the store with the arrays of those extents (empty: none).
void Shape(DataSetStore& store, int i, std::initializer_list<int32_t> x, std::initializer_list<int32_t> y,
           std::initializer_list<int32_t> z, const char* title)
{
    // ASSERT_TRUE returns from the function it stands in, so it needs a void function and does not
    // stop the calling test by itself.
    ASSERT_TRUE(store.EnsureSet(i));
    DDtIterator it(&store);
    QuelmoData* set = it.MoveTo(i);
    set->X = Make(x);
    set->Y = Make(y);
    set->Z = Make(z);
    // A set without Z is flagged as two-dimensional.
    set->twoD = z.size() == 0;
    set->SetTitle(title);
}

// Three sets: Y only; a grid (pairs and matching Z matrix); X with Z.
struct ThreeSets {
    // Set 1, the grid, is made current at the end. The tests below rely on this when they pass -1
    // to Fill() or select the current set with -4.
    ThreeSets()
    {
        Shape(store, 0, {}, {5}, {}, "Nur Y");
        Shape(store, 1, {4}, {4}, {4, 4}, "Gitter");
        Shape(store, 2, {6}, {}, {3}, "X und Z");
        store.SelectActiveSet(1);
    }
    DataSetStore store;
};

std::vector<std::string> Rows(const QListWidget& list)
{
    std::vector<std::string> out;
    for (int r = 0; r < list.count(); ++r)
        out.push_back(list.item(r)->text().toStdString());
    return out;
}

// A window that answers the drag questions and records the drops.
class DropWindow : public QWidget, public PWindow {
public:
    explicit DropWindow(QWidget* parent = nullptr) : QWidget(parent), PWindow(this) {}
    // wParam tells the calls apart: 0 asks whether a drop is welcome, 1 delivers the dragged keys
    // as a payload, and other values carry a single key in lParam. Questions are just counted, so
    // calls lists real actions alone.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg != UM_DROPSETS)
            return 0;
        if (wParam == 0) {
            ++asked;
            return answer;
        }
        calls.push_back(static_cast<int>(wParam));
        // The keys are copied out during the call, so the tests can compare them after the drag
        // record has changed.
        if (wParam == 1)
            dropped = MessagePayload<SetDragRecord>(lParam)->keys.Items();
        else
            copyKey = static_cast<int>(lParam);
        return 1000;
    }
    intptr_t answer = 0;
    int asked = 0;
    std::vector<int> calls;
    std::vector<int32_t> dropped;
    // Starts at a value the list doesn't send in these tests; -1 would not do, as a paste without
    // a current row sends it.
    int copyKey = -99;
};

}  // namespace

TEST(DSetRowText, ShapesMarksAndCuts)
{
    struct Case {
        int i;
        bool current;
        uint32_t shape;
        bool marked;
        const char* title;
        int width;
        const char* text;
    };
    // The row number is the index plus one. The current set has a colon and braces, the others a
    // space and parentheses, whatever their shape. Matching X and Y show as 2D in place of x and
    // y, and a set without arrays shows dashes.
    const Case cases[] = {
        {1, true, DSS_X | DSS_Y | DSS_Z | DSS_XYPairs | DSS_Grid, false, "Gitter", 0, "2:{2D,3D} Gitter"},
        {0, false, DSS_Y, false, "Nur Y", 0, "1 (y) Nur Y"},
        {2, false, DSS_X | DSS_Z, false, "T", 0, "3 (x,z) T"},
        {3, false, 0, false, "leer", 0, "4 (---) leer"},
        {4, false, DSS_X | DSS_Y | DSS_XYPairs, true, "Paar", 0, "5 (2D *) Paar"},
        {4, false, DSS_X | DSS_Y | DSS_Z | DSS_XYPairs, false, "P", 0, "5 (2D,z) P"},
        {5, true, DSS_X | DSS_Y | DSS_Z | DSS_Points, false, "Raum", 0, "6:{3D} Raum"},
        // 23 - 3 = 20 characters, the last three "..." (17 kept).
        {0, false, DSS_Y, false, "Sternfeld über Nacht", 23, "1 (y) Sternfeld ü..."},
        {0, false, DSS_Y, false, "kurz", 23, "1 (y) kurz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DSetRowText(c.i, c.current, c.shape, c.marked, c.title, c.width), c.text) << c.text;
    // Cut at a character boundary: the 'ä' stays whole or goes whole.
    std::string cut = DSetRowText(0, false, DSS_Y, false, "aäääääääääää", 14);
    // Width 14 leaves 11 characters: eight of the text, "1 (y) aä", and three dots. Characters are
    // counted, not bytes, although each 'ä' takes two bytes in UTF-8.
    EXPECT_EQ(cut, "1 (y) aä...");
}

TEST(DSetListed, KindsOfListing)
{
    const uint32_t pairs = DSS_X | DSS_Y | DSS_XYPairs, xy = DSS_X | DSS_Y, y = DSS_Y,
                   grid = DSS_X | DSS_Y | DSS_Z | DSS_Z2D | DSS_XYPairs | DSS_Grid, z2 = DSS_Z | DSS_Z2D;
    struct Case {
        int kind;
        uint32_t shape;
        bool listed;
    };
    // Kind 1 takes even an empty set, 2 refuses one. Kind 3 is content with X and Y, while 0 wants
    // them to form pairs. Kind 4 needs a Z matrix, with or without X and Y.
    const Case cases[] = {{1, 0, true},     {2, 0, false},   {2, y, true},     {3, xy, true},
                          {3, y, false},    {3, pairs, true}, {4, grid, true}, {4, pairs, false},
                          {4, z2, true},    {0, xy, false},   {0, pairs, true}, {7, grid, true}};
    for (const Case& c : cases)
        EXPECT_EQ(DSetListed(c.kind, c.shape), c.listed) << c.kind << " " << c.shape;
}

TEST(DListBox, FillListsTheStoreAndSelectsTheCurrentSet)
{
    ThreeSets s;
    s.store.MarkSetQuiet(0, true);
    DListBox list(nullptr, 1400, &s.store);
    // -1 selects the store's current set, key 1, and the result is the number of rows in the list.
    EXPECT_EQ(list.Fill(1, -1, true, true, 0), 3);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"1 (y *) Nur Y", "2:{2D,3D} Gitter", "3 (x,z) X und Z"}));
    EXPECT_EQ(list.GetSelKey(), 1);
    // Kind 4: only the grid; a current set beyond every key selects the last row.
    EXPECT_EQ(list.Fill(4, 2, true, false, 0), 1);
    // Rows and keys differ once sets are left out: row 0 holds key 1 here.
    EXPECT_EQ(list.KeyAt(0), 1);
    EXPECT_EQ(list.GetSelKey(), 1);
    // Without clearing the rows are added.
    EXPECT_EQ(list.Fill(4, 2, false, false, 0), 2);
}

TEST(DListBox, AHundredThousandSetsFillAndRefill)
{
    // The set manager's list over a long store: every row, the marked
    // current set, and a second fill that replaces the first.
    DataSetStore store;
    // Asking for the last index creates all the sets before it too, which gives the loop its
    // 100000 sets.
    ASSERT_TRUE(store.EnsureSet(99999));
    int n = 0;
    for (QuelmoData* s = store.First(); s; s = static_cast<QuelmoData*>(s->next), ++n)
        if (n % 5000 == 0) {
            // Every 5000th set gets data and a title, 20 in all; the rest stay empty, and kind 1
            // still has to list them.
            s->SetSize(3, 0);
            s->Set2D(true);
            s->SetTitle("Reihe");
        }
    DListBox list(nullptr, 11542, &store);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(list.Fill(1, 99999 - pass, true, false, 95), 100000);
        ASSERT_EQ(list.count(), 100000);
        EXPECT_EQ(list.KeyAt(99999), 99999);
        // The current set moves down by one in the second pass. Row 99999 starts with "100000:{"
        // first, then row 99998 starts with "99999:{", so rows left over from the first pass would
        // show.
        EXPECT_TRUE(list.item(99999 - pass)->text().startsWith(QString::number(100000 - pass) + ":{"));
    }
    EXPECT_TRUE(list.item(5000)->text().endsWith("Reihe"));
}

TEST(DListBox, SelectSpecial)
{
    ThreeSets s;
    s.store.MarkSetQuiet(0, true);
    s.store.MarkSetQuiet(2, true);
    DListBox list(nullptr, 1400, &s.store);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.Fill(1, -1, true, false, 0);
    IndexList keys;
    // -2 selects every row. The calls below run on from each other: -3 (marked sets) and -4
    // (current set) replace what was selected before.
    list.SelectSpecial(-2);
    EXPECT_EQ(list.GetSelKeys(keys), 3);
    list.SelectSpecial(-3);
    list.GetSelKeys(keys);
    EXPECT_EQ(keys.Items(), (std::vector<int32_t>{0, 2}));
    list.SelectSpecial(-4);
    list.GetSelKeys(keys);
    EXPECT_EQ(keys.Items(), (std::vector<int32_t>{1}));
    // A plain key is added to the selection, so key 0 joins the current set 1.
    list.SelectSpecial(0);
    list.GetSelKeys(keys);
    EXPECT_EQ(keys.Items(), (std::vector<int32_t>{0, 1}));
    list.SelectSpecial(-1);
    EXPECT_EQ(list.GetSelKeys(keys), 0);
    // An unknown negative value selects nothing.
    list.SelectSpecial(-7);
    EXPECT_EQ(list.GetSelKeys(keys), 0);
    // A list without the current set: -4 deselects every row.
    list.Fill(4, -1, true, false, 0);  // only set 1, the current one
    // Makes a set current that the kind 4 listing doesn't contain. The -2 before the -4 gives the
    // list a selection to lose.
    s.store.SelectActiveSet(0);
    list.SelectSpecial(-2);
    list.SelectSpecial(-4);
    EXPECT_EQ(list.GetSelKeys(keys), 0);
}

TEST(DListBox, SelectByFlagsAndRows)
{
    ThreeSets s;
    DListBox list(nullptr, 1400, &s.store);
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.Fill(1, -1, true, false, 0);
    list.SelectSpecial(-1);
    PlotSelection sel(&s.store);
    // Clears the bit in all sets first, so that just the sets named below carry it.
    sel.SetAllFlags(PSW_Selected, 0);
    sel.MoveTo(2);
    // CurrentWord() belongs to the set last moved to, so each MoveTo() has to come before its
    // change.
    sel.CurrentWord() |= PSW_Selected | PSW_Line;
    sel.MoveTo(0);
    sel.CurrentWord() |= PSW_Selected;
    // All requested flags must be present: set 2 has both, set 0 lacks PSW_Line and stays
    // unselected.
    list.SelectByFlags(sel, PSW_Selected | PSW_Line);
    IndexList keys;
    list.GetSelKeys(keys);
    EXPECT_EQ(keys.Items(), (std::vector<int32_t>{2}));
    IndexList rows;
    rows.Add(0);
    // Row 7 doesn't exist in this list of three and must be passed over.
    rows.Add(7);
    list.SelectRows(rows, true);
    list.GetSelKeys(keys);
    EXPECT_EQ(keys.Items(), (std::vector<int32_t>{0, 2}));
    // False deselects the named rows and leaves the others, so key 2 remains.
    list.SelectRows(rows, false);
    list.GetSelKeys(keys);
    EXPECT_EQ(keys.Items(), (std::vector<int32_t>{2}));
}

TEST(SetBox, ListsUsableSetsAndWalksTheSelection)
{
    DataSetStore store;
    Shape(store, 0, {4}, {4}, {}, "Paar");
    Shape(store, 1, {}, {5}, {}, "Nur Y");
    Shape(store, 2, {3}, {3}, {3, 3}, "Gitter");
    SetBox box(nullptr, 1401, &store, -1);
    EXPECT_EQ(box.Fill(2), 2);
    EXPECT_EQ(box.itemText(0).toStdString(), "1. Datensatz");
    // The set with Y alone is left out, so the second row stands for key 2, and its text counts
    // from one.
    EXPECT_EQ(box.itemText(1).toStdString(), "3. Datensatz");
    EXPECT_EQ(box.GetSelKey(), 2);
    EXPECT_TRUE(box.IsSelectedUsable());
    EXPECT_EQ(box.Selection().Index(), 2);

    PlotSelection other(&store);
    other.SetAllFlags(PSW_Selected, 0);
    other.MoveTo(2);
    other.CurrentWord() |= PSW_Selected;
    other.MoveTo(0);
    other.CurrentWord() |= PSW_Selected;
    // The box moves to set 0, the first selected one, and takes over the flags that NextSelected()
    // walks.
    box.SetSelection(other);
    EXPECT_EQ(box.GetSelKey(), 0);
    // The walk skips set 1, which isn't selected, and gives -1 after the last. With true it starts
    // again from the front.
    EXPECT_EQ(box.NextSelected(false), 2);
    EXPECT_EQ(box.GetSelKey(), 2);
    EXPECT_EQ(box.NextSelected(false), -1);
    EXPECT_EQ(box.NextSelected(true), 0);
}

// Sets up a list and a drop target side by side in a window that can itself answer drag questions,
// so a refusal and a handover to the parent can be told apart. Tests press, move and release
// through the helpers, in that order.
struct DragTest : testing::Test {
    DragTest()
    {
        auto* layout = new QHBoxLayout(&top);
        list = new DListBox(&top, 1400, &sets.store);
        target = new DropWindow(&top);
        target->setMinimumSize(120, 120);
        list->setMinimumSize(200, 160);
        layout->addWidget(list);
        layout->addWidget(target);
        top.move(0, 0);
        top.show();
        list->Fill(1, 0, true, false, 0);
        list->EnableDrag(true);
        // Lets the layout and show events run; RowPoint() and OnTarget() need the final positions
        // of the widgets.
        QApplication::processEvents();
    }
    // Ends a drag that a test left running, as the first one does, while the list still exists;
    // the members go after this body.
    ~DragTest() override { list->CancelDrag(); }

    QPoint RowPoint(int row) const { return list->visualItemRect(list->item(row)).center(); }

    void Send(QEvent::Type type, QWidget* w, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, mods);
        // sendEvent() delivers at once, so the drag state can be checked on the next line without
        // running the event loop.
        QApplication::sendEvent(w, &e);
    }
    void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press_ = p;
        Send(QEvent::MouseButtonPress, list->viewport(), p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void MoveBy(int dx, int dy)
    {
        // Offsets count from the press, not from the last move, just like the distance that starts
        // a drag.
        Send(QEvent::MouseMove, list->viewport(), press_ + QPoint(dx, dy), Qt::NoButton, Qt::LeftButton);
    }
    // Moves onto the target window (in list coordinates).
    QPoint OnTarget() const
    {
        // This lies outside the list. Moves still go to the list's viewport, as they do while a
        // button is held, and the list has to find the window under the position.
        return list->viewport()->mapFromGlobal(target->mapToGlobal(QPoint(60, 60)));
    }
    void MoveTo(QPoint p) { Send(QEvent::MouseMove, list->viewport(), p, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonRelease, list->viewport(), p, Qt::LeftButton, Qt::NoButton, mods);
    }

    // Declared before the window, so the store outlives the list that reads from it.
    ThreeSets sets;
    DropWindow top;
    DListBox* list;
    DropWindow* target;
    QPoint press_;
};

TEST_F(DragTest, TwoPixelsStartNothingThreeStartTheDrag)
{
    Press(RowPoint(2));
    EXPECT_EQ(list->DragState(), DRAG_PRESSED);
    EXPECT_EQ(list->GetSelKey(), 2);
    // Two pixels on both axes are still no drag; the next move shows that three on a single axis
    // are enough.
    MoveBy(2, -2);
    EXPECT_EQ(list->DragState(), DRAG_PRESSED);
    EXPECT_EQ(list->DragCursor(), -1);
    MoveBy(0, 3);
    // Tests just that a drag is running, since the exact state depends on the window under the
    // cursor.
    EXPECT_GE(list->DragState(), DRAG_OVER);
    EXPECT_EQ(TheSetDragRecord().keys.Items(), (std::vector<int32_t>{2}));
}

TEST_F(DragTest, PressAndReleaseWithoutMovingSelectsTheRowOnly)
{
    Press(RowPoint(0));
    Release(RowPoint(0));
    EXPECT_EQ(list->DragState(), DRAG_IDLE);
    EXPECT_EQ(list->GetSelKey(), 0);
    EXPECT_TRUE(target->calls.empty());
    // Without a drag no window is even asked.
    EXPECT_EQ(target->asked, 0);
}

TEST_F(DragTest, AnswerThreeShowsItsCursorAndReleaseDrops)
{
    target->answer = 3;
    Press(RowPoint(1));
    MoveBy(5, 0);
    MoveTo(OnTarget());
    EXPECT_EQ(list->DragState(), DRAG_OVER);
    // The cursor follows the answer: 3 gives 17002, and an answer of 2 gives 17001 in a later
    // test.
    EXPECT_EQ(list->DragCursor(), 17002);
    // Ctrl is held at the release alone, so the code checked below can't come from the press.
    Release(OnTarget(), Qt::ControlModifier);
    EXPECT_EQ(target->calls, (std::vector<int>{1}));
    EXPECT_EQ(target->dropped, (std::vector<int32_t>{1}));
    EXPECT_EQ(TheSetDragRecord().code, 8);  // the keys of the release: Ctrl
    EXPECT_EQ(list->DragState(), DRAG_IDLE);
    EXPECT_EQ(list->DragCursor(), -1);
}

TEST_F(DragTest, AnswerEightRefusesWithoutAskingTheParents)
{
    target->answer = 8;
    // The parent would accept, so its count of 0 proves that an 8 ends the search at the target.
    top.answer = 2;
    Press(RowPoint(1));
    MoveBy(5, 0);
    MoveTo(OnTarget());
    EXPECT_EQ(list->DragState(), DRAG_REFUSED);
    EXPECT_EQ(list->DragCursor(), 0);
    // At least once, because each mouse move may ask again.
    EXPECT_GE(target->asked, 1);
    EXPECT_EQ(top.asked, 0);
    Release(OnTarget());
    EXPECT_TRUE(target->calls.empty());
    EXPECT_TRUE(top.calls.empty());
}

TEST_F(DragTest, OtherAnswersAskTheParent)
{
    target->answer = 0;
    top.answer = 2;
    Press(RowPoint(0));
    MoveBy(0, 4);
    MoveTo(OnTarget());
    EXPECT_EQ(list->DragCursor(), 17001);
    Release(OnTarget());
    // The drop goes to the window that accepted, not to the one under the mouse.
    EXPECT_EQ(top.calls, (std::vector<int>{1}));
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(DragTest, PressOnAMultipleSelectionKeepsItForTheDrag)
{
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SelectSpecial(-2);
    target->answer = 1;
    Press(RowPoint(1));
    // Pressing a row of a multiple selection leaves all three selected and has its own state,
    // because until the mouse moves or is released it isn't known whether a drag or a plain click
    // follows.
    EXPECT_EQ(list->DragState(), DRAG_PRESSED_SEL);
    IndexList keys;
    EXPECT_EQ(list->GetSelKeys(keys), 3);
    MoveBy(4, 4);
    MoveTo(OnTarget());
    Release(OnTarget());
    EXPECT_EQ(target->dropped, (std::vector<int32_t>{0, 1, 2}));
    // Without a drag the release selects the pressed row only.
    list->SelectSpecial(-2);
    Press(RowPoint(2));
    Release(RowPoint(2));
    list->GetSelKeys(keys);
    EXPECT_EQ(keys.Items(), (std::vector<int32_t>{2}));
}

TEST_F(DragTest, EscapeEndsTheDragAndDisabledDragDoesNothing)
{
    Press(RowPoint(0));
    MoveBy(5, 5);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &esc);
    EXPECT_EQ(list->DragState(), DRAG_IDLE);
    EXPECT_EQ(list->DragCursor(), -1);
    list->EnableDrag(false);
    Press(RowPoint(1));
    // With dragging off the press still selects its row, as in an ordinary list.
    EXPECT_EQ(list->DragState(), DRAG_OFF);
    EXPECT_EQ(list->GetSelKey(), 1);
    Release(RowPoint(1));
}

TEST_F(DragTest, CtrlCAndCtrlVGoToTheParent)
{
    list->setCurrentRow(2);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(list, &copy);
    // Ctrl+C arrives as call 2 with the current key, Ctrl+V as call 3.
    EXPECT_EQ(top.calls, (std::vector<int>{2}));
    EXPECT_EQ(top.copyKey, 2);
    list->clear();
    list->Fill(1, 0, true, false, 0);
    // Fill() selects a row, so the current row is removed afterwards to make the paste send -1.
    list->setCurrentRow(-1);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(list, &paste);
    EXPECT_EQ(top.calls, (std::vector<int>{2, 3}));
    EXPECT_EQ(top.copyKey, -1);
    // With Shift the list handles the key itself.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(list, &shifted);
    EXPECT_EQ(top.calls.size(), 2u);
}

}  // namespace ORV_UNITY_ID
