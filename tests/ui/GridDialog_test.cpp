// The data-entry dialog with a fake owner: transfers and their failure
// reasons, the synchronisation states and the title marks, reloading, the
// questions of Cancel, OK and closing, and screenshots of both forms.
#include "ui/grid/GridDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <deque>
#include <vector>

#include "base/Arry.h"
#include "data/d2DSet.h"
#include "platform/WinDefs.h"
#include "support/ScriptedPrompts.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridModel.h"

namespace ORV_UNITY_ID {

namespace {

// Returns n doubles that climb by one from the start value, so Ramp(4, 10) holds 10, 11, 12, 13.
// The cast in the loop relies on the Double element type chosen at Init1D.
Arry Ramp(uint32_t n, double from)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i)
        *reinterpret_cast<double*>(a.Elem1D(i)) = from + i;
    return a;
}

// An owner that answers from a queue of results and records the requests.
class FakeOwner : public GridDialogOwner {
public:
    bool ObjectRequest(GridRequest request, GridDataRecord& record) override
    {
        // Logged before any decision, so Count also sees requests that are then refused or fail.
        requests.push_back(request);
        // The first x value is noted before the result is drawn from the queue, so it is kept even
        // for a transfer that goes on to fail.
        if (request == GridRequest::Transfer && record.x)
            taken = record.x->GetDouble1D(0);
        // A refresh returns early so that it draws nothing from the queue; otherwise a posted
        // refresh could use up the result meant for the next transfer.
        if (request == GridRequest::Refresh) {
            record.dialog->UpdateTitle();
            return true;
        }
        if (request == GridRequest::Fetch && fetchSet) {
            record.set = fetchSet;
        }
        // With the queue empty the record's result stays as the dialog set it, and the return
        // value alone is the reply.
        if (results.empty())
            return answer;
        record.result = results.front();
        results.pop_front();
        return answer;
    }
    int Count(GridRequest r) const
    {
        int n = 0;
        for (GridRequest q : requests)
            n += q == r ? 1 : 0;
        return n;
    }
    std::vector<GridRequest> requests;
    // One entry is used up by each request other than Refresh, in the order queued.
    std::deque<int32_t> results;
    // False stands for an owner that gives no answer, which is separate from an answer carrying a
    // negative result.
    bool answer = true;
    double taken = 0;
    d2DSet* fetchSet = nullptr;
};

class GridDialogTest : public ::testing::Test {
protected:
    GridDialog* Make(GridDialogOwner* owner, const char* title = "Kurve 1")
    {
        dialog_ = new GridDialog(&parent_, title, owner, &x_, &y_, nullptr);
        // The dialog must outlive its own closing, because tests still ask it for its visibility
        // afterwards.
        dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog_;
    }
    // Row 0, column 1 is the first x value: data columns count from 1, while rows count from 0.
    void Edit(double value) { dialog_->Grid()->SetCell(0, 1, value); }
    // Posted refreshes run.
    static void Settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        // Short texts are padded with blanks to a wider box.
        for (const auto& b : prompts_.Boxes()) {
            const size_t first = b.text.find_first_not_of(' ');
            const size_t last = b.text.find_last_not_of(' ');
            // A text of blanks alone has no first character to keep, and substr would throw on
            // npos, so it becomes an empty string. Otherwise "  ab " has first 2 and last 3, which
            // gives length 2.
            t.push_back(first == std::string::npos ? std::string() : b.text.substr(first, last - first + 1));
        }
        return t;
    }

    ScriptedPrompts prompts_;
    // Built from prompts_, so it has to be declared after it.
    PromptsScope scope_{prompts_};
    QWidget parent_;
    Arry x_ = Ramp(4, 1), y_ = Ramp(4, 10);
    GridDialog* dialog_ = nullptr;
};

}  // namespace

TEST_F(GridDialogTest, WithoutOwnerTheGridEditsTheArraysAndNothingTransfers)
{
    GridDialog* d = Make(nullptr);
    // isHidden reports an explicit hide even though the dialog has not been shown; isVisible would
    // be false for every button here.
    EXPECT_TRUE(d->Item(15408)->isHidden());
    EXPECT_TRUE(d->Item(15409)->isHidden());
    EXPECT_FALSE(d->Item(IDOK)->isHidden());
    Edit(99);
    EXPECT_EQ(x_.GetDouble1D(0), 99.0);
    d->Transfer();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Fehler bei der Datenübergabe: Keine Verbindung zum Besitzer der Daten!"});
    EXPECT_EQ(prompts_.Boxes()[0].caption, "Kurve 1");
    EXPECT_EQ(prompts_.Boxes()[0].style, unsigned(MB_ICONERROR));
}

TEST_F(GridDialogTest, FailedTransfersGiveTheirReasons)
{
    // The code -7 has no text of its own and gets the fallback. The code -4 brings up no box at
    // all, yet still counts as a failure, since the grid must stay modified.
    const struct {
        int32_t result;
        const char* reason;
    } cases[] = {{-1, "Besitzer kann die Daten nicht übernehmen!"},
                 {-2, "Die Zieldaten existieren nicht mehr!"},
                 {-3, "Besitzer akzeptiert das Datenformat nicht!"},
                 {-7, "(Unbekannte Fehlerursache)"},
                 {-4, nullptr}};
    FakeOwner owner;
    GridDialog* d = Make(&owner);
    EXPECT_FALSE(d->Item(15409)->isHidden());
    Edit(5);
    for (const auto& c : cases) {
        // Each case looks at its own box, so the earlier ones have to go first.
        prompts_.Clear();
        owner.results = {c.result};
        d->Transfer();
        if (c.reason)
            EXPECT_EQ(Texts(), std::vector<std::string>{std::string("Fehler bei der Datenübergabe: ") + c.reason});
        else
            EXPECT_TRUE(Texts().empty());
        // If a failed transfer cleared the mark, an edit that was not delivered would pass for a
        // delivered one.
        EXPECT_TRUE(d->Grid()->IsModified());
    }
    // The owner that does not answer counts as no connection.
    prompts_.Clear();
    owner.answer = false;
    d->Transfer();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Fehler bei der Datenübergabe: Keine Verbindung zum Besitzer der Daten!"});
    // The caller's arrays were never touched: the grid edits a copy.
    EXPECT_EQ(x_.GetDouble1D(0), 1.0);
}

TEST_F(GridDialogTest, AnEditMarksTheTitleAndATransferClearsIt)
{
    FakeOwner owner;
    GridDialog* d = Make(&owner);
    Edit(7);
    // The title is brought up to date by a posted refresh, so the events have to run before it is
    // read.
    Settle();
    EXPECT_EQ(d->GetSyncState(), -1);
    EXPECT_EQ(d->windowTitle().toStdString(), "* [Kurve 1 - nicht synchronisiert]");
    owner.results = {0};
    d->Transfer();
    Settle();
    // Shows that the edited value itself reached the owner's record, not just that a request was
    // made.
    EXPECT_EQ(owner.taken, 7.0);
    EXPECT_EQ(d->GetSyncState(), 0);
    EXPECT_EQ(d->windowTitle().toStdString(), "Kurve 1");
    EXPECT_FALSE(d->Grid()->IsModified());
}

TEST_F(GridDialogTest, AnOwnerReportingItsOwnChangeLeavesNoMarks)
{
    FakeOwner owner;
    GridDialog* d = Make(&owner);
    Edit(7);
    // A result of 2 is no failure: the dialog takes it over as its state and waits there for the
    // owner's report.
    owner.results = {2};
    d->Transfer();
    EXPECT_EQ(d->GetSyncState(), 2);
    // The report meets a dialog already in state 2, and the two cancel out: after the posted
    // events the state is 0 and the title is plain.
    d->SetSyncState(2);
    Settle();
    EXPECT_EQ(d->GetSyncState(), 0);
    EXPECT_EQ(d->TitleState(), 0);
    EXPECT_EQ(d->windowTitle().toStdString(), "Kurve 1");
}

TEST_F(GridDialogTest, OutsideChangesAskBeforeReloading)
{
    FakeOwner owner;
    GridDialog* d = Make(&owner);
    Edit(7);
    d->SetSyncState(-9);
    // Answers are queued before the call that opens the box, as the question is put and answered
    // inside that call.
    prompts_.QueueAnswer(IDNO);
    d->OnOwnerDataChanged();
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Der bearbeitete Datensatz wurde geändert!\nNeue Daten in das Eingabefenster übernehmen?"});
    // After No the dialog stands at 1, and the edited 7 is still in the grid.
    EXPECT_EQ(d->GetSyncState(), 1);
    EXPECT_EQ(std::get<double>(d->Grid()->GetCell(0, 1)), 7.0);
    // Yes reloads the owner's set.
    d2DSet set;
    // Three points, so that a reload shows in the row count, which was 4 from x_ and y_.
    set.SetSize(3, 0);
    owner.fetchSet = &set;
    owner.results = {0};
    d->SetSyncState(-9);
    prompts_.QueueAnswer(IDYES);
    d->OnOwnerDataChanged();
    EXPECT_EQ(d->GetSyncState(), 0);
    EXPECT_EQ(d->Grid()->dataRows, 3);
    EXPECT_FALSE(d->Grid()->IsModified());
}

TEST_F(GridDialogTest, AFailedReloadSaysSoAndLeavesTheData)
{
    FakeOwner owner;
    GridDialog* d = Make(&owner);
    owner.results = {-1};
    // Called with false, the reload puts no question first: the failure text is the sole box.
    d->Reload(false);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Fehler: Die Datenübergabe ist fehlgeschlagen!"});
    EXPECT_EQ(d->GetSyncState(), 0);
    EXPECT_EQ(d->Grid()->dataRows, 4);
}

TEST_F(GridDialogTest, OkWithARefusingOwnerAsksAndCancelKeepsTheDialog)
{
    FakeOwner owner;
    GridDialog* d = Make(&owner);
    // Without this the later visibility checks would say nothing about closing.
    d->show();
    Edit(3);
    // Two refusals are queued so that a second transfer request within the same command would fail
    // like the first.
    owner.results = {-1, -1};
    prompts_.QueueAnswer(IDOK);      // the reason
    prompts_.QueueAnswer(IDCANCEL);  // "Geänderte Daten übernehmen ?"
    d->HandleCommand(IDOK, 0, nullptr);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Fehler bei der Datenübergabe: Besitzer kann die Daten nicht übernehmen!",
                                                 "Geänderte Daten übernehmen ?"}));
    EXPECT_TRUE(d->isVisible());
    // Detach belongs to the real closing, so a cancelled OK must not send it; the later close
    // sends exactly one.
    EXPECT_EQ(owner.Count(GridRequest::Detach), 0);
    // Cancel asks before it discards; OK there closes.
    prompts_.Clear();
    prompts_.QueueAnswer(IDCANCEL);
    d->HandleCommand(IDCANCEL, 0, nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Geänderte Daten verwerfen ?"});
    EXPECT_TRUE(d->isVisible());
    prompts_.QueueAnswer(IDOK);
    d->HandleCommand(IDCANCEL, 0, nullptr);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(owner.Count(GridRequest::Detach), 1);
    // With an owner the grid works on a copy, so the discarded 3 never reached the caller's array.
    EXPECT_EQ(x_.GetDouble1D(0), 1.0);
}

TEST_F(GridDialogTest, ScreenshotsOfBothForms)
{
    FakeOwner owner;
    GridDialog* popup = Make(&owner);
    popup->resize(420, 280);
    popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, 30000));
    Edit(-3.5);
    Settle();
    QDir().mkpath("artefacts");
    ASSERT_TRUE(popup->grab().toImage().save("artefacts/grid_dialog_popup.png"));
    EXPECT_GE(popup->Grid()->width(), 80);
    parent_.resize(420, 280);
    // The null title selects the child form, which lives inside parent_ and therefore becomes
    // visible once parent_ is shown.
    auto* child = new GridDialog(&parent_, nullptr, &owner, &x_, &y_, nullptr);
    child->resize(420, 280);
    child->show();
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_, 30000));
    Settle();
    EXPECT_TRUE(child->Item(1113) == nullptr);
    ASSERT_TRUE(child->grab().toImage().save("artefacts/grid_dialog_child.png"));
}

}  // namespace ORV_UNITY_ID
