// The data input window: its captions, the transfer of edits whose Y shares
// its buffer with another set (Yes, No, Cancel), two dropped sets, the set
// deleted under it, a change made elsewhere while it is in the background,
// and its menu.
#include "plotwin/GridFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <cstring>
#include <string>
#include <vector>

#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/XtdMemFile.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "support/ArtefactShot.h"
#include "support/ScriptedPrompts.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridViewState.h"

namespace ORV_UNITY_ID {

namespace {

// Copies raw bytes into the element storage, which works because Init1D has just set the element
// type to Double and the size to that of v.
void Fill(Arry& a, const std::vector<double>& v)
{
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    for (uint32_t i = 0; i < v.size(); ++i)
        std::memcpy(a.Elem1D(i), &v[i], sizeof(double));
}

// Reads the bytes back as a double, so it is valid only for arrays of type Double and an index
// within their size.
double At(const Arry& a, uint32_t i)
{
    double v = 0;
    std::memcpy(&v, a.Elem1D(i), sizeof v);
    return v;
}

// Stands in for the main window: it owns the sets and records transfers and error texts for the
// tests to inspect. It offers no other set to choose and knows no other input window.
class Client : public InputWindowClient {
public:
    DataSetStore& Sets() override { return store; }
    void SetTransferred(int32_t n) override { transferred.push_back(n); }
    void ShowSetError(const std::string& text) override { errors.push_back(text); }
    int32_t ChooseSet(int32_t) override { return -1; }
    DMDIChild* InputWindow(int32_t) override { return nullptr; }
    DataSetStore store;
    std::vector<int32_t> transferred;
    std::vector<std::string> errors;
};

class InputWindowTest : public testing::Test {
protected:
    // Builds four sets of three pairs. A constructor cannot use ASSERT macros, as they return a
    // value-less return, hence EXPECT_TRUE.
    InputWindowTest()
    {
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(client.store.EnsureSet(i));
            QuelmoData* set = client.store.GetSet(static_cast<uint32_t>(i));
            Fill(set->X, {1, 2, 3});
            Fill(set->Y, {10, 20, 30});
            set->Set2D(true);
        }
        client.store.GetSet(2)->SetTitle("Probe");
        // Set 3's Y shares its buffer with set 1's.
        client.store.GetSet(3)->Y.ShareBufferOf(client.store.GetSet(1)->Y);
        area.resize(700, 560);
        area.show();
    }
    // The id is stored in the set as inputWindowId and is the one by which DataNotify recognises
    // the window.
    GridFrame* Open(int32_t n, int32_t id = 5103)
    {
        auto* frame = new GridFrame(&area, client, n, id);
        frame->resize(320, 480);
        frame->show();
        return frame;
    }

    // The order matters, since members are destroyed in reverse: scope goes before the prompts it
    // refers to, and area goes before the client used by the windows opened in it.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    Client client;
    QMdiArea area;
};

}  // namespace

// The number in an untitled caption comes from the index argument plus one, not from the set: set
// 1 passed with index 2 reads "Datensatz 3". A set with a title gets the short form instead.
TEST_F(InputWindowTest, CaptionsNameTheSet)
{
    EXPECT_EQ(GridFrame::TitleFor(nullptr, 0), "Datensatz (?)");
    EXPECT_EQ(GridFrame::TitleFor(client.store.GetSet(1), 2), "Datensatz 3");
    EXPECT_EQ(GridFrame::TitleFor(client.store.GetSet(2), 2), "DS3: Probe");
    GridFrame* frame = Open(2);
    EXPECT_EQ(frame->windowTitle().toStdString(), "DS3: Probe");
    EXPECT_EQ(client.store.GetSet(2)->inputWindowId, 5103);
    EXPECT_EQ(frame->SetIndex(), 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, 30000));
    SaveArtefactShot(frame, "input_window");
}

// Yes writes 99 into the common buffer, so both sets change. No gives set 1 a buffer of its own
// and leaves 10 in set 3. Cancel changes neither and reports no transfer.
TEST_F(InputWindowTest, SharedYAsksAndTheAnswerDecidesWhereTheEditsGo)
{
    const struct {
        int answer;
        double set3;     // Y[0] of the set sharing the buffer afterwards
        bool shares;     // whether sets 1 and 3 still share Y
        int transfers;
    } cases[] = {{IDYES, 99, true, 1}, {IDNO, 10, false, 1}, {IDCANCEL, 10, true, 0}};
    for (const auto& c : cases) {
        InputWindowTest::SetUp();
        // An earlier row may have changed the values or split the buffers, so both are put back
        // before each answer.
        Fill(client.store.GetSet(1)->Y, {10, 20, 30});
        client.store.GetSet(3)->Y.ShareBufferOf(client.store.GetSet(1)->Y);
        client.transferred.clear();
        // A prompt object per row keeps the count of boxes at one and the queued answer tied to
        // its row.
        ScriptedPrompts local;
        PromptsScope localScope{local};
        GridFrame* frame = Open(1, 5110);
        // Row 0, column 2 holds the first Y value, as the checks of Y[0] below show.
        frame->Grid()->Grid()->SetCell(0, 2, 99.0);
        local.QueueAnswer(c.answer);
        frame->Grid()->Transfer();
        ASSERT_EQ(local.Boxes().size(), 1u) << c.answer;
        EXPECT_EQ(local.Boxes()[0].caption, "Daten an Datensatz übertragen:");
        EXPECT_EQ(local.Boxes()[0].text,
                  "Ein Feld des bearbeiteten Datensatzes hat gemeinsame Daten mit einem anderen Feld\r\n\r\nSollen die "
                  "referenzierten Daten überschrieben werden anstatt neue Felder zu erzeugen?");
        EXPECT_EQ(At(client.store.GetSet(1)->Y, 0), c.answer == IDCANCEL ? 10 : 99) << c.answer;
        EXPECT_EQ(At(client.store.GetSet(3)->Y, 0), c.set3) << c.answer;
        EXPECT_EQ(client.store.GetSet(1)->Y.SharesBuffer(client.store.GetSet(3)->Y), c.shares) << c.answer;
        EXPECT_EQ(static_cast<int>(client.transferred.size()), c.transfers);
        // Events are processed so that the close takes effect before the next row opens set 1
        // again.
        frame->close();
        QApplication::processEvents();
    }
}

// The first of the dropped sets is taken even though the message is returned. The window moves
// from set 0 to set 2, so set 0 loses its window id. Index 9 lies beyond the four sets and is
// reported as not found.
TEST_F(InputWindowTest, TwoDroppedSetsSwitchToTheFirstAndSayOnlyOneIsTaken)
{
    GridFrame* frame = Open(0);
    EXPECT_STREQ(frame->DropSets({2, 1}), "Dateneingaben können nur einen Datensatz aufnehmen!");
    EXPECT_EQ(frame->SetIndex(), 2);
    EXPECT_EQ(client.store.GetSet(0)->inputWindowId, 0);
    EXPECT_EQ(frame->windowTitle().toStdString(), "DS3: Probe");
    EXPECT_STREQ(frame->DropSets({9}), "Übergebenen Datensatz nicht gefunden!");
}

TEST_F(InputWindowTest, DeletingTheSetClosesTheWindowWithoutAQuestion)
{
    // The window may be deleted while events are processed; the guarded pointer then turns null,
    // and the check below accepts either outcome.
    QPointer<GridFrame> frame = Open(1);
    // Leaves an edit that has not been transferred, which must not lead to a question once the set
    // is gone.
    frame->Grid()->Grid()->SetCell(0, 2, 5.0);
    // A notification with a foreign window id returns the same 1000 but must not close this
    // window.
    EXPECT_EQ(frame->DataNotify(1, 9999), 1000);
    EXPECT_FALSE(frame->Closing());
    EXPECT_EQ(frame->DataNotify(1, 5103), 1000);
    QApplication::processEvents();
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_TRUE(frame.isNull() || frame->Closing());
    EXPECT_EQ(client.store.GetSet(1)->inputWindowId, 0);
}

// A change notice only marks the grid as GRID_RELOAD_PENDING; the question waits for the focus
// event.
TEST_F(InputWindowTest, ChangeInTheBackgroundAsksOnlyWhenTheWindowGetsTheFocus)
{
    GridFrame* frame = Open(1);
    area.setFocus();
    frame->DataNotify(0, 5103);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(frame->Grid()->GetSyncState(), GRID_RELOAD_PENDING);
    prompts.QueueAnswer(IDNO);
    QFocusEvent in(QEvent::FocusIn);
    // sendEvent delivers the event before it returns, so the box can be checked on the next line.
    QApplication::sendEvent(frame->Grid()->Grid(), &in);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Der bearbeitete Datensatz wurde geändert!\nNeue Daten in das Eingabefenster übernehmen?");
}

TEST_F(InputWindowTest, MenuHoldsTheGridCommands)
{
    GridFrame* frame = Open(1);
    QMenu* popup = frame->MenuDescriptor()->popups.at(0);
    EXPECT_EQ(popup->title().toStdString(), "&Bearbeiten  ");
    std::vector<int> ids;
    // Actions without a command id are left out of the comparison.
    for (QAction* a : popup->actions())
        if (int id = ActionCommandId(a))
            ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{7246, 7247, 7248, 7249, 7250, 7251, 7252, 7253, 7254, 7255}));
    // A display of pairs by columns: rows can be inserted, columns not.
    CommandEnabler row(7246), column(7247);
    frame->EnableCommand(row);
    frame->EnableCommand(column);
    EXPECT_TRUE(row.enabled);
    EXPECT_FALSE(column.enabled);
}

// The state reports 0 and no more than the owning set until a cell is edited; then it returns 1
// with kModified set, and the edited data can be written out.
TEST_F(InputWindowTest, ProjectStateNamesTheSetAndUntransferredEditsAreWritten)
{
    GridFrame* frame = Open(2);
    GridViewState state;
    EXPECT_EQ(frame->GetProjectState(state), 0);
    EXPECT_EQ(state.owner, 2);
    frame->Grid()->Grid()->SetCell(0, 2, 77.0);
    GridViewState edited;
    EXPECT_EQ(frame->GetProjectState(edited), 1);
    EXPECT_TRUE(edited.flags & GridViewState::kModified);

    XtdMemFile w;
    w.InitForWriting(0, "");
    ASSERT_EQ(frame->WriteProjectData(w), nullptr);
    ASSERT_EQ(w.Close(true), nullptr);
    // The reader attaches to this copy instead of the writer's memory. It is declared before the
    // reader and so outlives it.
    const std::vector<uint8_t> bytes(w.Bytes(), w.Bytes() + w.DataLength());
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    d2DSet back;
    ASSERT_EQ(r.ReadDataSet(0, back, 0, nullptr, nullptr), nullptr);
    // The file carries the edited 77 from the grid.
    EXPECT_EQ(At(back.Y, 0), 77.0);
    // The set itself is untouched.
    EXPECT_EQ(At(client.store.GetSet(2)->Y, 0), 10.0);
}

}  // namespace ORV_UNITY_ID
