// The entry details dialog on an image window's list, offscreen: opened
// from the list dialog it shows the entry's kind, coefficients and texts;
// OK writes a changed transform and name and tells the window, Cancel
// writes nothing, a missing file answered "Nein" keeps the old name, and a
// list that changed under the dialog is never written.
#include "imagewin/ImageDescDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <cstring>
#include <string>

#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "ui/ChkDragList.h"
#include "ui/HDialog.h"
#include "ui/grid/DblGrid.h"
#include "ListWindow.h"
#include "StarFieldFits.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Four frames, the master at 0; entry 1 of third order from the matcher,
// entry 2 aligned by hand, entry 3 not aligned.
ImageList Entries(const std::string& tag)
{
    ImageList list;
    for (int32_t p = 0; p < 4; ++p) {
        // The file has to exist on disk, since the dialog asks about a name whose file is missing.
        // WriteStarField returns null on success and an error text otherwise.
        const std::string name = TestTempPath(tag + "-" + std::to_string(p) + ".fits");
        EXPECT_EQ(WriteStarField(name, 64, 48, 6), nullptr);
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = ImageListEntry::kMarked;
        // Positions 0 to 3 get the orders 1, 2, 1 and 0. The stored 2 at position 1 is the one the
        // dialog shows as "3. Ordnung" and writes back as 3.
        e.Trans.order = p == 3 ? 0 : p == 1 ? 2 : 1;
        // The low count of 2 is what sets entry 2 apart: its text reads "Manuell ausgerichtet",
        // while entry 1 with 20 gets the full match report.
        e.Trans.nr = p == 2 ? 2 : 20;
        e.Trans.id = 30;
        e.Trans.nm = 25;
        // The odd digits test the rounding of the texts: 0.123 has to appear as 0.12, and the
        // angle 12.3 set below as 12°.
        e.Trans.sig = 0.123;
        // A is 0, 2, 4 and 6 for the four entries, so a value in the grid tells which entry was
        // loaded, and the 99, 512 and 7 typed by the tests can't be mistaken for an old value.
        e.Trans.A = 2.0 * p;
        e.phi = 12.3;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    list.Is_Active = true;
    return list;
}

// Packs the encoded entry and its file name into one string, so that a single comparison covers
// both. The explicit length keeps zero bytes inside the encoding; without it the string would end
// at the first one.
std::string Stored(const ImageList& list, int32_t p)
{
    uint8_t bytes[ImageListEntry::kSize];
    list.GetEntry(p).Encode(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes) + list.Name(p);
}

// The cast is unchecked, so the widget must be one of the HDialog windows. The popup menu that the
// driver also hands to a step must not be passed here.
HDialog* AsDialog(QWidget* w)
{
    return static_cast<HDialog*>(w);
}

std::string TextOf(QWidget* w, int id)
{
    auto* box = qobject_cast<QPlainTextEdit*>(AsDialog(w)->Item(id));
    return box ? box->toPlainText().toStdString() : std::string("<none>");
}

// A missing button counts as not checked, so an expected true also proves that the id exists in
// the dialog.
bool Checked(QWidget* w, int id)
{
    auto* b = qobject_cast<QRadioButton*>(AsDialog(w)->Item(id));
    return b && b->isChecked();
}

// Gives each test a shown MDI area, a driver that acts on modal windows in the order its steps
// were queued, and scripted answers for message boxes and file questions. A test queues its steps
// and answers first and then starts the dialog, because that call returns only after the dialog
// has closed.
class ImageDescTest : public testing::Test {
protected:
    ImageDescTest()
    {
        client.resize(900, 700);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapView* Open(const ImageList& list)
    {
        BitmapView* view = OpenListWindow(client, counter, list);
        // Sets the frame to unmodified, so that a later StateRequest(-1) tells whether the dialog
        // reported a change.
        view->Frame()->StateRequest(0);
        return view;
    }
    // Runs the dialog on entry p with the action.
    void Run(BitmapView* view, int32_t p, ModalDriver::Action action)
    {
        // Queued before Execute, which blocks until the dialog closes. The action must therefore
        // end with a click that closes it.
        driver.Then(std::move(action));
        ImageDescDialog dialog(view, view, p);
        dialog.Execute();
    }

    QMdiArea client;
    int32_t counter = 0;
    ModalDriver driver;
    ScriptedPrompts prompts;
    // Declared after prompts because it refers to it: members are destroyed in reverse order, so
    // the scope ends while prompts still exists.
    PromptsScope scope{prompts};
};

}  // namespace

// Three driver steps are nested here: the list dialog, its context menu, and the details dialog
// that the edit command opens on row 1. No value is typed, so the order changes from 2 to 3 just
// by pressing OK.
TEST_F(ImageDescTest, OpenedFromTheListAThirdOrderEntryIsWrittenBackAsThirdOrder)
{
    BitmapView* view = Open(Entries("third"));
    // The dialogs open from a queued call, so that the driver is free to act
    // on each of them.
    bool offered = false;
    driver.Then([&offered](QWidget* w) {
        ChkDragList* rows = w->findChild<ChkDragList*>();
        ASSERT_NE(rows, nullptr);
        QTimer::singleShot(0, w, [w, rows, &offered] {
            // The row's context menu offers the edit; it acts on that row.
            const QRect r = rows->visualItemRect(rows->item(1));
            rows->ShowContextMenu(rows->viewport()->mapToGlobal(r.center()));
            EXPECT_TRUE(offered);
            // The menu was closed without a choice, so the command is sent directly. It opens the
            // details dialog, which the third step closes, and the next line then closes the list
            // dialog.
            rows->HandleCommand(CM_DL_EDIT, 0, nullptr);
            ModalDriver::ClickCtrl(w, IDOK);
        });
    });
    driver.Then([&offered](QWidget* popup) {
        for (QAction* a : popup->actions())
            offered = offered || (ActionCommandId(a) == CM_DL_EDIT && a->isEnabled());
        // Closing the menu without triggering an action lets the list dialog's step go on.
        popup->close();
    });
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Bildausrichtung bearbeiten");
        EXPECT_TRUE(Checked(w, 19376));
        EXPECT_EQ(AsDialog(w)->Item(19376)->property("text").toString().toStdString(), "&3. Ordnung");
        const std::string match = TextOf(w, ImageDescDialog::kMatchTextId);
        EXPECT_EQ(match.rfind("Sternfeld-Match Ergebnis:\n 30 Sterne gefunden", 0), 0u) << match;
        EXPECT_NE(match.find("\n sigma (Sternabstand) = 0.12\n"), std::string::npos) << match;
        EXPECT_NE(match.find("\n  Winkel = 12°\n"), std::string::npos) << match;
        // The text counts entries from one, so the entry at position 1 is headed "2:".
        EXPECT_EQ(TextOf(w, ImageDescDialog::kEntryTextId).rfind("Bilderlisteneintrag:\n2:", 0), 0u);
        auto* grid = dynamic_cast<DblGrid*>(AsDialog(w)->Item(ImageDescDialog::kGridId));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->WorkTable()[0], 2.0);
        EXPECT_EQ(*grid->GetColumnTitle(1), "X");
        EXPECT_EQ(*grid->GetColumnTitle(2), "Y");
        EXPECT_EQ(*grid->GetRowTitle(1), "cos | sin");
        SaveListShot(w, "image_desc_dialog");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    // The count proves that the three steps ran. A step that was never reached would otherwise
    // skip its expectations unnoticed.
    EXPECT_EQ(driver.Acted(), 3);
    EXPECT_EQ(view->Document().List().GetEntry(1).Trans.order, 3);
    EXPECT_TRUE(view->Frame()->StateRequest(-1));
}

TEST_F(ImageDescTest, CancelWritesNothingAndAManualEntrySaysSo)
{
    BitmapView* view = Open(Entries("cancel"));
    const std::string before = Stored(view->Document().List(), 2);
    Run(view, 2, [](QWidget* w) {
        EXPECT_EQ(TextOf(w, ImageDescDialog::kMatchTextId), "Manuell ausgerichtet");
        EXPECT_TRUE(Checked(w, 19375));
        auto* grid = dynamic_cast<DblGrid*>(AsDialog(w)->Item(ImageDescDialog::kGridId));
        // Cell (0, 1) is the coefficient A: the 512 that another test types there and confirms
        // arrives in Trans.A. Together with the click on another order button below, this leaves a
        // changed dialog for Cancel to discard.
        grid->SetCell(0, 1, GridCell(99.0));
        qobject_cast<QRadioButton*>(AsDialog(w)->Item(19377))->click();
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(Stored(view->Document().List(), 2), before);
    EXPECT_FALSE(view->Frame()->StateRequest(-1));

    // Order 0: no match text, "Nicht ausgerichtet".
    Run(view, 3, [](QWidget* w) {
        EXPECT_EQ(TextOf(w, ImageDescDialog::kMatchTextId), "");
        EXPECT_TRUE(Checked(w, 19374));
        SaveListShot(w, "image_desc_unaligned");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(view->Document().List().GetEntry(3).Trans.order, 0);
}

TEST_F(ImageDescTest, AMissingFileAnsweredNoKeepsTheNameButWritesTheCoefficients)
{
    BitmapView* view = Open(Entries("missing"));
    const std::string name = view->Document().List().Name(2);
    // The answer must be waiting before the dialog runs, because the question comes up inside the
    // OK click.
    prompts.QueueAnswer(IDNO);
    Run(view, 2, [](QWidget* w) {
        auto* box = AsDialog(w)->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        box->setEditText(QString::fromStdString(TestTempPath("no-such-frame.fits")));
        auto* grid = dynamic_cast<DblGrid*>(AsDialog(w)->Item(ImageDescDialog::kGridId));
        grid->SetCell(0, 1, GridCell(512.0));
        ModalDriver::ClickCtrl(w, IDOK);
    });
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Bildausrichtung bearbeiten:");
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Die angegebene Bilddatei ist nicht vorhanden!\n\nSoll sie trotzdem eingetragen werden?");
    const ImageListEntry e = view->Document().List().GetEntry(2);
    // "Nein" rejects just the file name. The typed 512 replaces the old A of 4, the order stays 1,
    // and the window is told of the change.
    EXPECT_EQ(view->Document().List().Name(2), name);
    EXPECT_EQ(e.Trans.A, 512.0);
    EXPECT_EQ(e.Trans.order, 1);
    EXPECT_NE(e.X, 0.0f);  // the shift follows the new transform
    EXPECT_TRUE(view->Frame()->StateRequest(-1));

    // Browsing puts the chosen file into the box, and an existing file is
    // taken without a question.
    const std::string other = TestTempPath("other-name.fits");
    // The file is written first, since its existence is what lets OK take the name without asking.
    ASSERT_EQ(WriteStarField(other, 64, 48, 6), nullptr);
    prompts.QueueFiles({other});
    Run(view, 2, [other](QWidget* w) {
        EXPECT_TRUE(ModalDriver::ClickCtrl(w, ImageDescDialog::kBrowseId));
        QApplication::processEvents();  // the button's command is posted
        EXPECT_EQ(AsDialog(w)->findChild<QComboBox*>()->currentText().toStdString(), other);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    ASSERT_FALSE(prompts.FileQuestions().empty());
    EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Datei für Info auswählen");
    EXPECT_EQ(view->Document().List().Name(2), other);
    // Still the one box from the first run, so the second OK asked nothing.
    EXPECT_EQ(prompts.Boxes().size(), 1u);
}

TEST_F(ImageDescTest, AListThatChangedUnderTheDialogIsNotWritten)
{
    BitmapView* view = Open(Entries("changed"));
    Run(view, 3, [view](QWidget* w) {
        ImageList& list = view->Document().List();
        // The higher position goes first, so that removing it doesn't shift the other. The list
        // shrinks from 4 to 2 entries, and position 3, on which the dialog was opened, no longer
        // exists when OK is clicked.
        list.RemoveEntry(3);
        list.RemoveEntry(2);
        auto* grid = dynamic_cast<DblGrid*>(AsDialog(w)->Item(ImageDescDialog::kGridId));
        grid->SetCell(0, 1, GridCell(7.0));
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(view->Document().List().Count(), 2);
    // Entry 1 is now the last one and still has its A of 2. The typed 7 must not land in a
    // neighbour of the entry that has gone.
    EXPECT_NE(view->Document().List().GetEntry(1).Trans.A, 7.0);
    EXPECT_FALSE(view->Frame()->StateRequest(-1));
}

}  // namespace ORV_UNITY_ID
