// The image-list dialog on an image window, offscreen: rows moved, ticked
// and removed as the user does it, applied on "Übernehmen" or at once, and
// files deleted with their entries into a private desktop trash, where the
// other frames of a file are found anywhere in the list and the master's
// file is refused also under another name.
#include "imagewin/ImageListDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <string>
#include <unistd.h>

#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/WinDefs.h"
#include "stack/AlignEntryText.h"
#include "stack/ImageList.h"
#include "ui/ChkDragList.h"
#include "ui/HDialog.h"
#include "ListWindow.h"
#include "StarFieldFits.h"
#include "support/ListEntries.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// access() follows symbolic links, so a link counts as existing only while its target does.
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// 13 frames, the master at 0; one file holds the five frames at 2, 6, 7, 9
// and 12; position 4 is a link to the master's file.
ImageList Frames(const std::string& tag)
{
    const std::string master = TestTempPath(tag + "-m.fits");
    const std::string video = TestTempPath(tag + "-video.fits");
    const std::string link = TestTempPath(tag + "-link.fits");
    EXPECT_EQ(WriteStarField(master, 64, 48, 6), nullptr);
    EXPECT_EQ(WriteStarField(video, 64, 48, 6), nullptr);
    // symlink() fails if the name is already taken, so each test passes a tag of its own. The
    // master's file gets a second name here, which a plain comparison of paths would not
    // recognise.
    EXPECT_EQ(::symlink(master.c_str(), link.c_str()), 0);
    ImageList list;
    // Counts the frames of the shared file alone: positions 2, 6, 7, 9 and 12 get the frame
    // indices 0 to 4, and the other entries keep the default.
    uint32_t frame = 0;
    for (int32_t p = 0; p < 13; ++p) {
        std::string name;
        if (p == 0) {
            name = master;
        } else if (p == 2 || p == 6 || p == 7 || p == 9 || p == 12) {
            name = video;
        } else if (p == 4) {
            name = link;
        } else {
            name = TestTempPath(tag + "-" + std::to_string(p) + ".fits");
            EXPECT_EQ(WriteStarField(name, 64, 48, 6), nullptr);
        }
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = ImageListEntry::kMarked;
        if (name == video)
            e.Frameindex = frame++;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    // An inactive list would make CM_LISTDIALOG ask a question before it opens the dialog.
    list.Is_Active = true;
    return list;
}

ChkDragList* ListOf(QWidget* dialog)
{
    return dialog->findChild<ChkDragList*>();
}

// Presses and releases the key; the release lets go of the modifiers too,
// since the application keeps the last modifiers it saw for later queries.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Drags row `from` onto row `to` with the mouse.
void DragRow(ChkDragList* list, int from, int to)
{
    // The point lies one pixel below the row's top edge, so a drop there puts the dragged row in
    // the target's place: row 3 dropped on row 0 is recorded as a move from 3 to 0.
    auto point = [list](int row) {
        const QRect r = list->visualItemRect(list->item(row));
        return QPoint(r.center().x(), r.top() + 1);
    };
    auto send = [list](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        // Follows Qt's convention for mouse events: a move names no button of its own but carries
        // the held one in the buttons, and a release names the left button while none is held any
        // more. The events go to the viewport because the row rectangles are in its coordinates.
        QMouseEvent e(type, p, list->viewport()->mapToGlobal(p),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, point(from), Qt::LeftButton);
    send(QEvent::MouseMove, point(to), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, point(to), Qt::NoButton);
}

// Adds to the window and the scripted answers a data directory of its own, so that deleted files
// land where TrashedFiles can count them and not in the user's trash. Tests queue the driver's
// steps before they send CM_LISTDIALOG, which returns once the dialog has closed.
class ImageListDialogTest : public testing::Test {
protected:
    ImageListDialogTest()
    {
        client.resize(900, 700);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapView* Open(const ImageList& list) { return OpenListWindow(client, counter, list); }
    int TrashedFiles() const
    {
        // A directory that doesn't exist yet lists no files, so the count is 0 before the first
        // deletion.
        return static_cast<int>(QDir(QString::fromStdString(trash + "/Trash/files")).entryList(QDir::Files).size());
    }

    std::string trash = TestTempPath("xdg");
    // Takes its path from trash, which must therefore be declared before it.
    DataHomeScope dataHome{trash};
    QMdiArea client;
    int32_t counter = 0;
    ModalDriver driver;
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
};

}  // namespace

TEST_F(ImageListDialogTest, RowsShowTheEntriesWithMarksAndMaster)
{
    ImageList list = Frames("rows");
    ImageListEntry e = list.GetEntry(3);
    // One entry without its mark shows that the ticks come from the entries and are not simply set
    // for the whole list.
    e.Select = 0;
    list.PutEntry(3, e);
    BitmapView* view = Open(list);
    driver.Then([&](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->count(), 13);
        for (int r = 0; r < 13; ++r) {
            std::string expected;
            // The last argument carries the row number above the low byte; row 3, for instance,
            // passes 0x300.
            FormatAlignEntry(view->Document().List().GetEntry(r), view->Document().List().Name(r), expected,
                             static_cast<uint32_t>(r) << 8);
            EXPECT_EQ(rows->item(r)->text().toStdString(), expected) << r;
            EXPECT_EQ((rows->RowData(r) & DLR_CHECKED) != 0, r != 3) << r;
            EXPECT_EQ((rows->RowData(r) & DLR_SPECIAL) != 0, r == 0) << r;
        }
        EXPECT_EQ(w->windowTitle().toStdString(), "Bilderliste");
        SaveListShot(w, "image_list_dialog");
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    // Makes sure that the step ran at all, since the expectations on the rows are inside it.
    EXPECT_EQ(driver.Acted(), 1);
}

// Three dialogs run on the same window: a drag dropped by Cancel, a drag written by the apply
// button, and a tick in immediate mode. The third starts from the order that the second left
// behind.
TEST_F(ImageListDialogTest, DragAppliesOnlyWithApplyAndTicksAtOnceInImmediateMode)
{
    BitmapView* view = Open(Frames("drag"));
    driver.Then([](QWidget* w) {
        DragRow(ListOf(w), 3, 0);
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    EXPECT_EQ(ListNumbers(view->Document().List()), "0 1 2 3 4 5 6 7 8 9 10 11 12");

    driver.Then([](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        DragRow(rows, 3, 0);
        // The move is still pending in the model here and reaches the window's list only with the
        // apply click below.
        ASSERT_EQ(rows->Model()->Results().size(), 1u);
        EXPECT_EQ(rows->Model()->Results()[0].from, 3);
        EXPECT_EQ(rows->Model()->Results()[0].to, 0);
        ModalDriver::ClickCtrl(w, CM_APPLY);
        // Apply leaves the dialog open, and Cancel afterwards doesn't take back what was applied.
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    // The entries keep their positions in the list and only their numbers change: position 3 gets
    // number 0, and positions 0 to 2 move on to 1, 2 and 3.
    EXPECT_EQ(ListNumbers(view->Document().List()), "1 2 3 0 4 5 6 7 8 9 10 11 12");

    // In this mode a change is written as it is made, so the tick below survives Cancel without an
    // apply click.
    view->Settings().autoApplyList = DragListData::Immediate;
    driver.Then([](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        // Rows are ordered by number. After the drag, row 0 is position 3, row 1 is position 0 and
        // row 2 is position 1, so the space key clears the second mark in the string below.
        rows->setCurrentRow(2);
        Key(rows, Qt::Key_Space);
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    // Row 2 shows number 2, at position 1.
    EXPECT_EQ(ListMarks(view->Document().List()), "1011111111111");
}

TEST_F(ImageListDialogTest, ShowingPathsAppliesWhatIsPendingAndRefills)
{
    BitmapView* view = Open(Frames("paths"));
    driver.Then([view](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        DragRow(rows, 3, 0);
        // Switching the view refills the rows from the window's list. The pending move has to be
        // written before that, or the refill would lose it, and so the model has no results left
        // afterwards.
        rows->HandleCommand(CM_DL_VIEW_FIRST, 0, nullptr);
        EXPECT_TRUE(rows->Model()->Results().empty());
        EXPECT_EQ(rows->count(), 13);
        // Row 0 is the dragged entry, now with its full path.
        const std::string name = view->Document().List().Name(3);
        EXPECT_NE(rows->item(0)->text().toStdString().find(name), std::string::npos);
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    // The drag stays applied although the dialog was cancelled, because the change of view had
    // already written it.
    EXPECT_EQ(ListNumbers(view->Document().List()), "1 2 3 0 4 5 6 7 8 9 10 11 12");
    // The chosen view outlives the dialog. It is stored in the same setting that another test sets
    // to DragListData::Immediate.
    EXPECT_EQ(view->Settings().autoApplyList, 0x10);
}

TEST_F(ImageListDialogTest, ASelectedRowPreviewsItsFrameUntilTheDialogCloses)
{
    BitmapView* view = Open(Frames("preview"));
    driver.Then([view](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        DragRow(rows, 8, 0);  // pending: row 5 now shows number 4
        rows->setCurrentRow(5);
        // The preview goes by the entry and not by the row. With row 8 moved to the front the rows
        // show 8, 0, 1, 2, 3, 4, so row 5 stands for entry 4, and its caption counts from one as
        // "5: ".
        EXPECT_EQ(view->Document().Browser().shownEntry, 4);
        const std::string caption = view->Document().Browser().previewCaption;
        EXPECT_EQ(caption.rfind("5: ", 0), 0u) << caption;
        EXPECT_NE(caption.find(" [Vorschau]"), std::string::npos) << caption;
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    // Closing the dialog ends the preview even after Cancel, and -1 stands for no entry shown.
    EXPECT_EQ(view->Document().Browser().shownEntry, -1);
    EXPECT_TRUE(view->Document().Browser().previewCaption.empty());
}

TEST_F(ImageListDialogTest, RemovingEveryRowAndOkEmptiesTheList)
{
    BitmapView* view = Open(Frames("empty"));
    // Takes the master away from the list before the dialog opens, so that none of the 13 rows is
    // the master's.
    view->Document().List().Master_Index = -1;
    driver.Then([](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        rows->HandleCommand(CM_DL_REMOVE_ALL, 0, nullptr);
        EXPECT_EQ(rows->count(), 0);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    EXPECT_EQ(view->Document().List().Count(), 0);
}

// Four deletions run one after the other on the same list, and each row number depends on what the
// earlier ones left. The count goes from 13 to 12 (one row), to 8 (the four other frames of the
// file), stays at 8 (refused), and ends at 7.
TEST_F(ImageListDialogTest, DeletingAFileFindsItsFramesAnywhereAndSparesTheMaster)
{
    BitmapView* view = Open(Frames("del"));
    // Copied now, because the entry at position 2 is gone after the first deletion while the file
    // is still checked later.
    const std::string video = view->Document().List().Name(2);
    // "Nein": only the row goes, the file stays.
    prompts.QueueAnswer(IDNO);
    driver.Then([](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        rows->setCurrentRow(2);
        Key(rows, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(rows->count(), 12);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(prompts.Boxes().back().text,
              "Aus der zum Löschen gewählten Datei befinden sich noch weitere Frames in der Liste!\nSoll die Datei "
              "trotzdem gelöscht und die weiteren Einträge entfernt werden?");
    EXPECT_EQ(view->Document().List().Count(), 12);
    EXPECT_TRUE(Exists(video));

    // "Ja": the other four frames go as well, and the file once to the trash.
    prompts.QueueAnswer(IDYES);
    driver.Then([](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        // With position 2 removed, the remaining frames of the file moved from 6, 7, 9 and 12 to
        // 5, 6, 8 and 11. They are not adjacent, so a search among the neighbouring rows would
        // miss some.
        rows->setCurrentRow(5);  // the frame at position 6 before
        Key(rows, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(rows->count(), 8);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    EXPECT_EQ(view->Document().List().Count(), 8);
    EXPECT_FALSE(Exists(video));
    // Four entries went, but they share one file, so the trash holds one.
    EXPECT_EQ(TrashedFiles(), 1);

    // The link to the master's file is the master's file.
    const size_t boxes = prompts.Boxes().size();
    driver.Then([](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        // What is left are the old positions 0, 1, 3, 4, 5, 8, 10 and 11, which puts the link,
        // once at 4, in row 3.
        rows->setCurrentRow(3);  // position 3 is the link now
        Key(rows, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(rows->count(), 8);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    // A new box must have come up; otherwise back() would still return the question from the
    // deletion before.
    ASSERT_GT(prompts.Boxes().size(), boxes);
    EXPECT_EQ(prompts.Boxes().back().text,
              "Die zum Löschen ausgewählte Datei enthält auch den Master-Frame\n und kann deshalb nicht gelöscht "
              "werden!");
    EXPECT_EQ(view->Document().List().Count(), 8);
    EXPECT_TRUE(Exists(view->Document().List().Name(0)));

    // A file of its own is deleted for good with Strg+Shift+Del.
    const std::string single = view->Document().List().Name(1);
    driver.Then([](QWidget* w) {
        ChkDragList* rows = ListOf(w);
        rows->setCurrentRow(1);
        Key(rows, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    EXPECT_EQ(view->Document().List().Count(), 7);
    EXPECT_FALSE(Exists(single));
    // The count is unchanged although the file is gone: with Shift the deletion bypasses the
    // trash.
    EXPECT_EQ(TrashedFiles(), 1);
}

TEST_F(ImageListDialogTest, AnInactiveListIsSwitchedOnFirst)
{
    ImageList list = Frames("inactive");
    BitmapView* view = Open(list);
    // Switched off only after the window has been opened with the list, so that the command meets
    // a filled but inactive list.
    view->Document().List().Is_Active = false;
    prompts.QueueAnswer(IDCANCEL);
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Bilderliste bearbeiten:");
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Die Bilderliste enthält Dateien, ist aber deaktiviert: Soll die Liste aktiviert werden?");
    EXPECT_FALSE(view->Document().List().Is_Active);
    // Cancelling the question also cancels the command: no step was queued for the driver, and no
    // dialog appeared for it to act on.
    EXPECT_EQ(driver.Acted(), 0);
}

}  // namespace ORV_UNITY_ID
