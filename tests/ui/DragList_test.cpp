// The drag lists driven as a user would: rows moved by mouse with the
// insertion bar, checks and the special row under their flags, removal and
// deletion through a model that records every change, keys, commands with
// their enablers and texts, and the reordering dialog.
#include "ui/ChkDragList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <random>

#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/DragListData.h"
#include "ui/DragListDialog.h"

namespace ORV_UNITY_ID {

namespace {

// Rows "A".."E" (as many as asked), all checked; records the requests.
class Frames : public DragListData {
public:
    // n is the number of rows Fill supplies. The files belong to the rows by index and may be
    // fewer than the rows, or none.
    explicit Frames(int n = 5, std::vector<std::string> files = {}) : n_(n), files_(std::move(files)) {}
    void Fill(HDragList& list) override
    {
        ++fills;
        for (int i = 0; i < n_; ++i) {
            std::string name(1, static_cast<char>('A' + i));
            // The same model also serves lists without check boxes, so the kind is found out at
            // run time; a plain list gets ordinary items.
            if (auto* chk = dynamic_cast<ChkDragList*>(&list))
                chk->AddString(name);
            else
                list.addItem(QString::fromStdString(name));
        }
    }
    bool Notify(HDragList*) override
    {
        ++notified;
        // True asks the caller to fill the list again after the notice; the dialog test counts on
        // this.
        return refillOnNotify;
    }
    bool ShowPreview(HDragList&, int row, bool afterDelete) override
    {
        // A preview after a deletion is stored as -1 - row, so it stays distinct even for row 0:
        // row 0 becomes -1 and row 1 becomes -2.
        previews.push_back(afterDelete ? -1 - row : row);
        return false;
    }
    PWindow* FillMenu(HDragList& list, QMenu& menu) override
    {
        // Null means that there is no menu to show. Otherwise the returned window is the list
        // itself, the same target the menu entries are made for.
        if (!withMenu)
            return nullptr;
        for (int id : {CM_DL_MARK, CM_DL_DELETE})
            AddCommandItem(&menu, id, DragListCommandText(id), &list);
        return &list;
    }
    bool withMenu = true;
    CommandAnswer Command(HDragList&, int id) override
    {
        // Recorded before the answer is given, so commands that the list then carries out itself
        // appear here too.
        commands.push_back(id);
        return answer;
    }
    FileDeletion DeleteFile(HDragList&, int row, bool toBin) override
    {
        // Nothing on disk is touched: the request is noted, and the outcome the test has put into
        // deletion is returned as if a user had chosen it.
        deletions.push_back({row, toBin});
        return deletion;
    }
    bool RowRefersTo(int row, const std::string& file) override
    {
        // A row without an entry in files_ refers to no file, which lets most tests leave the
        // files out.
        return row < static_cast<int>(files_.size()) && files_[static_cast<size_t>(row)] == file;
    }
    // The rows' files follow the list (a model keeps this in step itself).
    std::vector<std::string>& Files() { return files_; }

    int fills = 0;
    int notified = 0;
    bool refillOnNotify = false;
    std::vector<int> previews;
    std::vector<int> commands;
    std::vector<std::pair<int, bool>> deletions;
    CommandAnswer answer = CommandAnswer::ListHandles;
    FileDeletion deletion;

private:
    int n_;
    std::vector<std::string> files_;
};

// Joins the row texts into one string; with one letter per row, "ABDEC" shows the whole order at
// once.
std::string Rows(const QListWidget& list)
{
    std::string s;
    for (int r = 0; r < list.count(); ++r)
        s += list.item(r)->text().toStdString();
    return s;
}

std::string Checks(const HDragList& list)
{
    std::string s;
    // The special mark takes precedence, so a row that is both special and checked shows as 'S'.
    // Tests that care about the check bit beneath it read RowData instead.
    for (int r = 0; r < list.count(); ++r)
        s += (list.RowData(r) & DLR_SPECIAL) ? 'S' : (list.RowData(r) & DLR_CHECKED) ? 'x' : '-';
    return s;
}

struct ListTest : testing::Test {
    // Builds a new model and list, and may be called again within a test to start afresh with
    // other flags. The list is filled and shown at a fixed size because the mouse helpers need
    // rows with real rectangles.
    void Make(uint32_t flags, int rows = 5, std::vector<std::string> files = {})
    {
        model = std::make_unique<Frames>(rows, std::move(files));
        list = std::make_unique<ChkDragList>(nullptr, 1305, flags, model.get());
        list->resize(240, 300);
        list->Refill();
        list->show();
        QApplication::processEvents();
    }
    // Without x the point is the middle of the row, clear of the check box; the tests pass 3 to
    // hit the box at the left edge.
    QPoint RowPoint(int row, int x = -1) const
    {
        QRect r = list->visualItemRect(list->item(row));
        return QPoint(x >= 0 ? x : r.center().x(), r.center().y());
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
    {
        // Follows Qt's convention: a move names no causing button, while press and release name
        // the left one. The buttons argument is the state after the event, so a release passes
        // none. The viewport is the receiver because item views get their mouse events there.
        QMouseEvent e(type, p, list->viewport()->mapToGlobal(p),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &e);
    }
    // Presses at from, moves to each point, releases at the last.
    void Drag(QPoint from, std::vector<QPoint> path)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (QPoint p : path)
            Mouse(QEvent::MouseMove, p, Qt::LeftButton);
        // With an empty path press and release fall on the same point, which makes a plain click.
        Mouse(QEvent::MouseButtonRelease, path.empty() ? from : path.back(), Qt::NoButton);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(list.get(), &e);
    }
    bool Enabled(int id)
    {
        // Asks as a menu would: the list fills in a fresh enabler for this command, so no state
        // carries over from an earlier question.
        CommandEnabler ce(id);
        list->EnableCommand(ce);
        return ce.enabled;
    }
    int Checked(int id)
    {
        CommandEnabler ce(id);
        list->EnableCommand(ce);
        return ce.checked;
    }

    // Declared before the list, which holds a pointer to it, so that at the end of a test the list
    // is destroyed first.
    std::unique_ptr<Frames> model;
    std::unique_ptr<ChkDragList> list;
};

constexpr uint32_t kDragChecks = DLF_DRAG | DLF_CHECKBOXES;

}  // namespace

TEST(DragListData, PriorIndexUndoesTheRecordedChanges)
{
    Frames d;
    // Five rows ABCDE become BCDAE when row 0 moves to 3, and BDAE when row 1 is then removed; -1
    // as the target stands for a removal. PriorIndex leads from a present row back to its first
    // place, so row 2, the A, gives 0 and row 1, the D, gives 3.
    d.AppendResult(0, 3);
    d.AppendResult(1, -1);
    EXPECT_EQ(d.PriorIndex(0), 1);
    EXPECT_EQ(d.PriorIndex(2), 0);
    EXPECT_EQ(d.PriorIndex(1), 3);
    EXPECT_EQ(d.PriorIndex(3), 4);
}

TEST(DragListData, PriorIndexFollowsRandomMovesAndRemovals)
{
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 rng(62);
    for (int round = 0; round < 200; ++round) {
        Frames d;
        // The shadow holds the original index of each remaining row and goes through the same
        // changes directly; PriorIndex has to work out the same numbers from the recorded results.
        std::vector<int> shadow(12);
        for (int i = 0; i < 12; ++i)
            shadow[static_cast<size_t>(i)] = i;
        for (int step = 0; step < 10 && shadow.size() > 1; ++step) {
            const int n = static_cast<int>(shadow.size());
            const int from = static_cast<int>(rng() % static_cast<unsigned>(n));
            if (rng() % 3 == 0) {
                shadow.erase(shadow.begin() + from);
                d.AppendResult(from, -1);
            } else {
                const int to = static_cast<int>(rng() % static_cast<unsigned>(n));
                const int v = shadow[static_cast<size_t>(from)];
                shadow.erase(shadow.begin() + from);
                // The target counts in the list without the moved row. It may equal the shortened
                // size, which puts the row at the end.
                shadow.insert(shadow.begin() + to, v);
                d.AppendResult(from, to);
            }
        }
        for (size_t r = 0; r < shadow.size(); ++r)
            ASSERT_EQ(d.PriorIndex(static_cast<int>(r)), shadow[r]) << "round " << round << " row " << r;
    }
}

TEST_F(ListTest, DragOntoALaterRowMovesItBelowThatRow)
{
    Make(kDragChecks);
    Mouse(QEvent::MouseButtonPress, RowPoint(2), Qt::LeftButton);
    // The drag cursor appears with the press, before any move.
    EXPECT_EQ(list->DragCursor(), kDragListCursor);
    Mouse(QEvent::MouseMove, RowPoint(4), Qt::LeftButton);
    EXPECT_EQ(list->Mark(), 5);  // the bar below row 4
    Mouse(QEvent::MouseButtonRelease, RowPoint(4), Qt::NoButton);
    EXPECT_EQ(Rows(*list), "ABDEC");
    EXPECT_EQ(list->Mark(), -1);
    EXPECT_EQ(list->DragCursor(), 0);
    ASSERT_EQ(model->Results().size(), 1u);
    EXPECT_EQ(model->Results()[0].from, 2);
    // The bar stood at 5, counted with the dragged row still in place. The recorded target counts
    // without it: C taken out of ABCDE leaves ABDE, and position 4 there is the end.
    EXPECT_EQ(model->Results()[0].to, 4);
    EXPECT_TRUE(list->Changed());
}

TEST_F(ListTest, DragBelowTheLastRowMovesToTheEndAndOntoItselfDoesNothing)
{
    Make(kDragChecks, 4);
    // Four rows do not fill the list, so a point three pixels above the lower edge lies in the
    // empty space under them.
    const QPoint below(RowPoint(0).x(), list->viewport()->height() - 3);
    Drag(RowPoint(1), {RowPoint(2), below});
    EXPECT_EQ(Rows(*list), "ACDB");
    // Goes over another row and back, so a drag is under way but ends where it began. The list
    // stays as it is and no result is recorded.
    Drag(RowPoint(2), {RowPoint(3), RowPoint(2)});
    EXPECT_EQ(Rows(*list), "ACDB");
    EXPECT_EQ(model->Results().size(), 1u);
    // Upwards: the bar at the row itself.
    Mouse(QEvent::MouseButtonPress, RowPoint(3), Qt::LeftButton);
    Mouse(QEvent::MouseMove, RowPoint(1), Qt::LeftButton);
    // Upwards the bar stands above the target row, so the mark is the row's own index, while
    // downwards it is the index plus one.
    EXPECT_EQ(list->Mark(), 1);
    Mouse(QEvent::MouseButtonRelease, RowPoint(1), Qt::NoButton);
    EXPECT_EQ(Rows(*list), "ABCD");
}

TEST_F(ListTest, LeavingTheListShowsTheStopCursorAndDropsNothing)
{
    Make(kDragChecks);
    const QPoint outside(list->viewport()->width() + 20, 10);
    Mouse(QEvent::MouseButtonPress, RowPoint(0), Qt::LeftButton);
    // Passes over a row first so that there is a bar, which leaving the list must then take away.
    Mouse(QEvent::MouseMove, RowPoint(3), Qt::LeftButton);
    Mouse(QEvent::MouseMove, outside, Qt::LeftButton);
    EXPECT_EQ(list->DragCursor(), kDragStopCursor);
    EXPECT_EQ(list->Mark(), -1);
    Mouse(QEvent::MouseButtonRelease, outside, Qt::NoButton);
    EXPECT_EQ(Rows(*list), "ABCDE");
}

TEST_F(ListTest, EscapeDuringADragRemovesTheBar)
{
    Make(kDragChecks);
    Mouse(QEvent::MouseButtonPress, RowPoint(0), Qt::LeftButton);
    Mouse(QEvent::MouseMove, RowPoint(3), Qt::LeftButton);
    EXPECT_EQ(list->Mark(), 4);
    Key(Qt::Key_Escape);
    EXPECT_EQ(list->Mark(), -1);
    EXPECT_FALSE(list->InDrag());
    // The button is still down when Escape ends the drag; the release that follows must not drop
    // the row after all.
    Mouse(QEvent::MouseButtonRelease, RowPoint(3), Qt::NoButton);
    EXPECT_EQ(Rows(*list), "ABCDE");
}

TEST_F(ListTest, ClickOnACheckBoxTogglesWithOrWithoutDragging)
{
    // With dragging allowed a press on the box could also begin a move, so the click has to work
    // both with and without that flag.
    for (uint32_t flags : {uint32_t(DLF_CHECKBOXES), uint32_t(kDragChecks)}) {
        Make(flags);
        ASSERT_GE(list->CheckWidth(), 1);
        Drag(RowPoint(1, 3), {});
        EXPECT_EQ(Checks(*list), "x-xxx") << flags;
        Drag(RowPoint(1, 3), {});
        EXPECT_EQ(Checks(*list), "xxxxx") << flags;
        // A press beside the box without dragging starts nothing.
        Drag(RowPoint(1), {});
        EXPECT_EQ(Checks(*list), "xxxxx") << flags;
    }
    // A drag that starts on a check box and ends on another row moves the row.
    Make(kDragChecks);
    // The row moves from 0 to 2 and keeps its check: a press on the box toggles it only if the row
    // is not dragged away.
    Drag(RowPoint(0, 3), {RowPoint(2, 3)});
    EXPECT_EQ(Rows(*list), "BCADE");
    EXPECT_EQ(Checks(*list), "xxxxx");
}

TEST_F(ListTest, OneFixedCheckMovesButIsNeverCleared)
{
    Make(DLF_CHECKBOXES | DLF_ONE_CHECKED | DLF_CHECK_FIXED, 3);
    // Row -1 addresses all rows, so this clears every check and the list starts without its one
    // checked row.
    list->SetMarks(-1, 0);
    list->ToggleMark(0);
    EXPECT_EQ(Checks(*list), "x--");
    // Toggling the checked row again has no effect, because the fixed check may pass to another
    // row but not vanish.
    list->ToggleMark(0);
    EXPECT_EQ(Checks(*list), "x--");
    EXPECT_FALSE(list->CanRemove(0));
    EXPECT_FALSE(list->RemoveItem(0));
    list->ToggleMark(2);
    EXPECT_EQ(Checks(*list), "--x");
    // Once the check has gone to row 2, row 0 is an ordinary row and may be removed.
    EXPECT_TRUE(list->CanRemove(0));
}

TEST_F(ListTest, FixedSpecialRowSurvivesDoubleClickAndRemovalOfUnchecked)
{
    Make(DLF_CHECKBOXES | DLF_ONE_SPECIAL | DLF_SPECIAL_FIXED);
    EXPECT_EQ(list->ToggleSpecial(1), 1);
    // Only one row may be special, so row 1 falls back to its check when row 3 takes over.
    // ToggleSpecial returns the row that became special, -2 when the change is refused and -1 for
    // a row that does not exist.
    EXPECT_EQ(list->ToggleSpecial(3), 3);
    EXPECT_EQ(Checks(*list), "xxxSx");
    EXPECT_EQ(list->ToggleSpecial(3), -2);
    // Emits the signal directly, which runs what is connected to a double click without needing
    // mouse timing.
    emit list->itemDoubleClicked(list->item(3));
    EXPECT_EQ(Checks(*list), "xxxSx");
    EXPECT_EQ(list->ToggleSpecial(9), -1);
    list->SetMarks(-1, 0);
    list->SetMarks(0, 1);
    // Row 0 is the one checked row and row 3 is special, so rows 4, 2 and 1 go, in that order.
    // Going backwards keeps the indexes of the rows still to be removed valid.
    list->HandleCommand(CM_DL_REMOVE_UNMARKED, 0, nullptr);
    EXPECT_EQ(Rows(*list), "AD");
    // Compared as a whole value: the check bit is gone, and the row stayed for being special.
    EXPECT_EQ(list->RowData(1), DLR_SPECIAL);
    // Rows removed from the last to the first.
    ASSERT_EQ(model->Results().size(), 3u);
    EXPECT_EQ(model->Results()[0].from, 4);
    EXPECT_EQ(model->Results()[2].from, 1);
}

TEST_F(ListTest, SpecialRowNeedsACheckWithFlag8)
{
    Make(DLF_CHECKBOXES | DLF_SPECIAL_CHECKED, 3);
    list->SetMarks(1, 0);
    // Row 1 was unchecked just above, so it is refused with -2, while the checked rows 0 and 2 are
    // accepted.
    EXPECT_EQ(list->ToggleSpecial(1), -2);
    EXPECT_EQ(list->ToggleSpecial(0), 0);
    // Without flag 0x2 several rows may be special.
    EXPECT_EQ(list->ToggleSpecial(2), 2);
    EXPECT_EQ(Checks(*list), "S-S");
}

TEST_F(ListTest, CanRemoveTable)
{
    struct Case {
        uint32_t flags;
        int data;
        bool removable;
    };
    const Case cases[] = {
        {0, DLR_CHECKED, true},
        {DLF_ONE_CHECKED, DLR_CHECKED, true},
        {DLF_ONE_CHECKED | DLF_CHECK_FIXED, DLR_CHECKED, false},
        {DLF_ONE_CHECKED | DLF_CHECK_FIXED, 0, true},
        {DLF_ONE_SPECIAL, DLR_SPECIAL, true},
        {DLF_ONE_SPECIAL | DLF_SPECIAL_FIXED, DLR_SPECIAL, false},
        {DLF_ONE_SPECIAL | DLF_SPECIAL_FIXED, DLR_CHECKED, true},
    };
    for (const Case& c : cases) {
        Make(c.flags, 2);
        // Writes the row's state directly, so a case does not depend on what the toggles would
        // allow under its flags.
        list->SetRowData(0, c.data);
        EXPECT_EQ(list->CanRemove(0), c.removable) << c.flags << " " << c.data;
    }
    // The list has two rows, so 2 is just past the end; rows out of range are not removable.
    EXPECT_FALSE(list->CanRemove(2));
    EXPECT_FALSE(list->CanRemove(-1));
}

TEST_F(ListTest, DeleteEnablersAndTheDeleteTheyRun)
{
    // 1366 is open only where the delete it runs acts: it needs 0x1000 too.
    struct Case {
        uint32_t flags;
        bool del, toBin, rowsGone;
    };
    // The file flag alone opens the two file commands and lets the Del key act. The plain delete
    // command needs both flags, and with the first flag alone the key changes nothing.
    const Case cases[] = {
        {DLF_DELETE, false, false, false},
        {DLF_DELETE_FILE, false, true, true},
        {DLF_DELETE | DLF_DELETE_FILE, true, true, true},
        {0, false, false, false},
    };
    for (const Case& c : cases) {
        Make(c.flags, 3);
        list->setCurrentRow(1);
        EXPECT_EQ(Enabled(CM_DL_DELETE), c.del) << c.flags;
        EXPECT_EQ(Enabled(CM_DL_DELETE_TO_BIN), c.toBin) << c.flags;
        EXPECT_EQ(Enabled(CM_DL_DELETE_FILE), c.toBin) << c.flags;
        Key(Qt::Key_Delete);
        EXPECT_EQ(Rows(*list), c.rowsGone ? "AC" : "ABC") << c.flags;
        if (c.rowsGone) {
            // Row 1, the B, is gone and C has moved up into its place, so the selection stays at
            // the same position.
            EXPECT_EQ(list->currentRow(), 1);  // the same index again
            EXPECT_EQ(model->previews.back(), -2);  // the preview after a deletion
        }
    }
    // A row that cannot go leaves the item closed.
    Make(DLF_DELETE | DLF_DELETE_FILE | DLF_ONE_CHECKED | DLF_CHECK_FIXED, 3);
    list->setCurrentRow(0);
    // Row 0 is checked and the single check is fixed, so CanRemove refuses it and the command is
    // closed despite both delete flags.
    EXPECT_FALSE(Enabled(CM_DL_DELETE));
}

TEST_F(ListTest, DeletingAFileRemovesEveryRowOfIt)
{
    Make(DLF_DELETE_FILE | DLF_CHECKBOXES, 5, {"a.fit", "b.fit", "a.fit", "c.fit", "a.fit"});
    list->setCurrentRow(3);
    // The current row belongs to c.fit, but the model reports a.fit as deleted. The list must go
    // by the reported name and remove rows 0, 2 and 4.
    model->deletion = {FileDeletion::File, "a.fit"};
    Key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(model->deletions.size(), 1u);
    EXPECT_EQ(model->deletions[0], (std::pair<int, bool>{3, true}));
    EXPECT_EQ(Rows(*list), "BD");
    // Two of the removed rows stood above the current one, so D moves from index 3 to 1 and the
    // selection follows it.
    EXPECT_EQ(list->currentRow(), 1);  // still "D"
    // Ctrl+Shift+Del asks to delete for good; Cancel changes nothing.
    model->deletion = {};
    Key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    // The second value is false because Shift asks for deletion without the bin. The default
    // outcome set above stands for Cancel.
    EXPECT_EQ(model->deletions.back(), (std::pair<int, bool>{1, false}));
    EXPECT_EQ(Rows(*list), "BD");
    // "Only the row" removes just it.
    model->deletion = {FileDeletion::RowOnly, ""};
    list->HandleCommand(CM_DL_DELETE_FILE, 0, nullptr);
    // The current row was D at index 1, so B is what remains.
    EXPECT_EQ(Rows(*list), "B");
}

TEST_F(ListTest, CommandsAndTheirChecks)
{
    Make(kDragChecks | DLF_DELETE | DLF_DELETE_FILE, 4);
    model->flags = 0x20 | 0x80;
    EXPECT_EQ(Checked(1373), 0);
    EXPECT_EQ(Checked(1374), 1);
    EXPECT_EQ(Checked(1376), 1);
    EXPECT_EQ(Checked(CM_DL_PREVIEW), 1);
    // The command works as a switch: the first call takes away the check that the enabler reported
    // just before.
    list->HandleCommand(CM_DL_PREVIEW, 0, nullptr);
    EXPECT_EQ(Checked(CM_DL_PREVIEW), 0);
    list->HandleCommand(CM_DL_INVERT, 0, nullptr);
    EXPECT_EQ(Checks(*list), "----");
    list->setCurrentRow(2);
    list->HandleCommand(CM_DL_MARK, 0, nullptr);
    EXPECT_EQ(Checks(*list), "--x-");
    list->HandleCommand(CM_DL_MARKALL, 0, nullptr);
    EXPECT_EQ(Checks(*list), "xxxx");
    list->HandleCommand(CM_DL_CLEARALL, 0, nullptr);
    EXPECT_EQ(Checks(*list), "----");
    list->HandleCommand(CM_DL_SPECIAL, 0, nullptr);
    // Row 2 was unchecked by the command before, yet it may become special, because these flags do
    // not demand a check.
    EXPECT_EQ(Checks(*list), "--S-");
    // The model may take a command, and may ask for a refill.
    model->answer = CommandAnswer::Handled;
    list->HandleCommand(CM_DL_REMOVE_ALL, 0, nullptr);
    // The model has taken the command for itself, so the list must not carry out the removal as
    // well.
    EXPECT_EQ(list->count(), 4);
    model->answer = CommandAnswer::HandledRefill;
    const int fills = model->fills;
    list->HandleCommand(CM_DL_REMOVE_ALL, 0, nullptr);
    EXPECT_EQ(model->fills, fills + 1);
    model->answer = CommandAnswer::ListHandles;
    list->HandleCommand(CM_DL_REMOVE_ALL, 0, nullptr);
    EXPECT_EQ(list->count(), 0);
    // The model is asked first even for commands it leaves to the list.
    EXPECT_EQ(model->commands.back(), CM_DL_REMOVE_ALL);
}

TEST_F(ListTest, ImmediateModeNotifiesAfterEveryChange)
{
    Make(kDragChecks);
    model->flags = DragListData::Immediate;
    list->ToggleMark(0);
    EXPECT_EQ(model->notified, 1);
    // The notice is sent at once, so no change is left waiting afterwards.
    EXPECT_FALSE(list->Changed());
    Drag(RowPoint(0), {RowPoint(2)});
    // A whole drag gives one notice, sent for the move and not for the mouse events on the way.
    EXPECT_EQ(model->notified, 2);
    // Without immediate mode the changes wait.
    model->flags = 0;
    list->ToggleMark(1);
    EXPECT_EQ(model->notified, 2);
    // Without the notice the change stays pending, and Changed reports it until it is applied.
    EXPECT_TRUE(list->Changed());
}

TEST_F(ListTest, SpaceTogglesTheSelectedRow)
{
    Make(DLF_CHECKBOXES, 3);
    list->setCurrentRow(1);
    Key(Qt::Key_Space);
    EXPECT_EQ(Checks(*list), "x-x");
}

TEST_F(ListTest, ContextMenuActsOnTheClickedRow)
{
    // The first round lets the click select the row, the second keeps the selection where it was;
    // the command must hit the clicked row in both.
    for (uint32_t contextRow : {0u, uint32_t(DLF_CONTEXT_ROW)}) {
        Make(DLF_CHECKBOXES | DLF_DELETE | contextRow, 4);
        list->setCurrentRow(0);
        ModalDriver driver;
        std::vector<std::string> texts;
        // Starts as true so that the false expected below can only come from the menu's own entry.
        bool deleteOpen = true;
        driver.Then([&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions()) {
                texts.push_back(a->text().toStdString());
                if (ActionCommandId(a) == CM_DL_DELETE)
                    deleteOpen = a->isEnabled();
            }
            // A second pass, so that the texts and states of all entries are read before a command
            // can change anything.
            for (QAction* a : menu->actions())
                if (ActionCommandId(a) == CM_DL_MARK)
                    a->trigger();
            // Closes the menu so that ShowContextMenu can return to the test.
            menu->close();
        });
        list->ShowContextMenu(list->viewport()->mapToGlobal(RowPoint(2)));
        EXPECT_FALSE(driver.TimedOut());
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], "Eintrag &markieren/demarkieren\tLeerzeichen");
        EXPECT_FALSE(deleteOpen);  // 0x800 without 0x1000
        EXPECT_EQ(list->ContextRow(), 2);
        // The selection began at row 0, so the cleared check at row 2 shows that the command used
        // the clicked row.
        EXPECT_EQ(Checks(*list), "xx-x") << contextRow;
        // Without flag 0x80 the click also selects the row.
        EXPECT_EQ(list->currentRow(), contextRow ? 0 : 2);
    }
    // A model that puts nothing into the menu shows none.
    Make(DLF_CHECKBOXES, 2);
    model->withMenu = false;
    list->ShowContextMenu(list->viewport()->mapToGlobal(RowPoint(1)));
    // No menu was opened, so no row is remembered as clicked.
    EXPECT_EQ(list->ContextRow(), -1);
}

TEST(DragListCommands, MenuTextsByteForByte)
{
    const std::pair<int, const char*> texts[] = {
        {1361, "Bild als Master &wählen\tDoppelklick"},
        {1362, "Eintrag &markieren/demarkieren\tLeerzeichen"},
        {1363, "Alle Einträge markieren"},
        {1364, "Auswahl &umkehren"},
        {1365, "Alle Einträge abschalten"},
        {1366, "Eintrag l&öschen\tDel"},
        {1370, "Eintrag löschen, Bilddatei in den Papierkorb\tStrg+Del"},
        {1371, "Eintrag und Bilddatei löschen\tStrg+Shift+Del"},
        {1367, "&Nicht markierte Einträge entfernen"},
        {1369, "Alle Einträge entfernen"},
        {1372, "&Vorschau"},
        {1377, "Eintrag &bearbeiten"},
    };
    // Compares the text byte by byte, umlauts, ampersands and the tab before the key name
    // included, so this source has to keep its encoding.
    for (auto [id, text] : texts)
        EXPECT_STREQ(DragListCommandText(id), text) << id;
    // A number without a menu text answers null, so callers must test for it before using the
    // text.
    EXPECT_EQ(DragListCommandText(1368), nullptr);
}

TEST(DragListDialog, ApplyNotifiesAndAutoApplySwitchesImmediateMode)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    Frames model(3);
    model.refillOnNotify = true;
    std::string label, rows;
    int fillsAfterApply = 0;
    driver.Then([&](QWidget* d) {
        // The driver hands over the open window as a plain widget; here it can only be the dialog
        // built below, so a static cast will do.
        auto* dialog = static_cast<DragListDialog*>(d);
        rows = Rows(*dialog->List());
        ModalDriver::ClickCtrl(d, CM_APPLY);
        fillsAfterApply = model.fills;
        // Switching on sets the model's flag and also applies at once; the second call clears the
        // flag again.
        dialog->HandleCommand(CM_AUTOAPPLY, 0, nullptr);
        EXPECT_EQ(model.flags & DragListData::Immediate, 1u);
        dialog->HandleCommand(CM_AUTOAPPLY, 0, nullptr);
        EXPECT_EQ(model.flags & DragListData::Immediate, 0u);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    DragListDialog dialog(nullptr, &model, nullptr, 0);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(rows, "ABC");
    // One fill when the dialog opens and a second after Apply, because this model answers the
    // notice with a request to refill.
    EXPECT_EQ(fillsAfterApply, 2);
    // Apply; the switch on and the apply it runs; the switch off; OK.
    EXPECT_EQ(model.notified, 5);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
