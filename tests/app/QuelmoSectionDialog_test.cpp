// The client's section dialog: command 7186 and its check, the requests
// that open it, the dependent array too short for the range, the batch over
// marked sets and its stop at a refused range, and the refresh when sets go.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <cstring>
#include <string>
#include <vector>

#include "app/ClientSetDialogs.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/QuelmoSubDialog.h"

namespace ORV_UNITY_ID {

namespace {

// Gives the values scale, 2 * scale, up to n * scale. With scale 1 a value equals its position
// counted from 1, so limits given as values can be read as element numbers in the tests below.
Arry Numbers(int n, double scale = 1)
{
    Arry a;
    a.InitN(ArryElemType::Double, 1, &n);
    for (int i = 0; i < n; ++i)
        *reinterpret_cast<double*>(a.Elem1D(static_cast<uint32_t>(i))) = scale * (i + 1);
    return a;
}

// setText clears the edit's modified flag, so setModified has to come after it for the text to
// look like user input. A failed ASSERT leaves only this helper; the calling test goes on.
void Type(QWidget* dialog, int id, const char* text)
{
    auto* edit = qobject_cast<QLineEdit*>(FindCtrl(dialog, id));
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    edit->setModified(true);
}

// The dialog belongs to the client and may come and go during a test, so the helpers look it up
// anew each time instead of keeping a pointer. S(n) dereferences without a check; the constructor
// provides for the indices 0 to 2 that the tests use.
class SectionDialogTest : public testing::Test {
protected:
    SectionDialogTest()
    {
        app.InitMainWindow();
        (void)Sets().EnsureSet(2);
    }
    // Runs while the app is still alive, so a dialog left open by a test is closed before the main
    // window goes.
    void TearDown() override
    {
        if (QuelmoSubDialog* d = Dialog(); d && d->IsCreated())
            d->Destroy(IDCANCEL);
    }

    DataSetStore& Sets() { return app.Client()->Sets(); }
    QuelmoData& S(int n) { return *Sets().GetSet(static_cast<uint32_t>(n)); }
    Quelmo& Client() { return *app.Client(); }
    QuelmoSubDialog* Dialog() { return Client().findChild<QuelmoSubDialog*>(QString(), Qt::FindDirectChildrenOnly); }
    // The object alone does not mean an open dialog: its window must also have been created and be
    // visible.
    bool Open()
    {
        QuelmoSubDialog* d = Dialog();
        return d && d->IsCreated() && d->isVisible();
    }
    // Asks for the check mark as a menu would, through an enabler for the same command.
    bool Checked()
    {
        CommandEnabler ce(7186);
        Client().EnableCommand(ce);
        return ce.checked;
    }
    // The dialog in batch mode -1 with the limits 3 to 6 over the first sets.
    QuelmoSubDialog* OpenBatch(int sets)
    {
        // SetSelection needs an existing dialog, so the first ShowSectionDialog call brings it up,
        // the marks are handed over, and the second call repeats the request with the marks in
        // place.
        PlotSelection marks(&Sets());
        for (int n = 0; n < sets; ++n) {
            marks.MoveTo(n);
            marks.CurrentWord() |= PSW_Selected;
        }
        ClientSetDialogs(Client()).ShowSectionDialog(0, 0, -1, "Datenausschnitt", 3, 6);
        if (QuelmoSubDialog* d = Dialog())
            d->SetSelection(marks);
        ClientSetDialogs(Client()).ShowSectionDialog(0, 0, -1, "Datenausschnitt", 3, 6);
        return Dialog();
    }
    void Curve(int n, int count, double scale = 1)
    {
        S(n).X = Numbers(count, scale);
        S(n).Y = Numbers(count, scale);
    }

    // The app comes last, so that it is built with the prompts already scripted and destroyed
    // before them.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

// The same command opens and closes the dialog, and the check is read after each step, so the two
// can't drift apart unnoticed.
TEST_F(SectionDialogTest, CommandTogglesTheDialogAndTheMenuCheckFollows)
{
    Curve(0, 5);
    ASSERT_TRUE(Sets().SelectActiveSet(0));
    EXPECT_FALSE(Checked());
    Client().HandleCommand(7186, 0, nullptr);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Checked());
    EXPECT_EQ(FromQ(Dialog()->windowTitle()), "Ausschnitte von Datensätzen definieren");
    EXPECT_EQ(Dialog()->CurrentSet(), 0);
    EXPECT_FALSE(FindCtrl(Dialog(), IDC_SUB_SWAP)->isEnabled());  // a curve has no Y section of its own
    Client().HandleCommand(7186, 0, nullptr);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Checked());
}

// X has ten values and Y only eight. Asking for element 9 goes past the end of Y, which brings up
// the question; Yes cuts both sections to 8.
TEST_F(SectionDialogTest, ATooShortYAsksAndYesCutsBoth)
{
    S(0).X = Numbers(10);
    S(0).X.SetDimRangeArgs(0, 8, 1, 0);
    S(0).Y = Numbers(8);
    ClientSetDialogs(Client()).ShowSectionDialog(0, 0, 1, "Datenausschnitt", 0, 0);
    ASSERT_TRUE(Open());
    Type(Dialog(), IDC_RANGE_LAST, "9");
    // The box is answered while the click is still being handled, so the answer must be queued
    // first.
    prompts.QueueAnswer(IDYES);
    ModalDriver::ClickCtrl(Dialog(), IDOK);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Datensatzausschnitt ändern:");
    EXPECT_EQ(S(0).X.GetDimRecord(0).count, 8u);
    EXPECT_EQ(S(0).Y.GetDimRecord(0).count, 8u);
    EXPECT_FALSE(Open());
}

TEST_F(SectionDialogTest, RequestsOpenTheDialogWithAndWithoutLimits)
{
    Curve(1, 10);
    SectionDialogRecord r;
    r.set = ~1;  // set 1, one set
    r.caption = "Bereich";
    r.lower = 3;
    r.upper = 6;
    EXPECT_EQ(ClientSetDialogs(Client()).ShowSectionDialogFromRequest(r, false), 1000);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Dialog()->CurrentSet(), 1);
    EXPECT_EQ(Dialog()->Mode(), 1);
    EXPECT_EQ(Dialog()->Start(), 0u);
    // The same record is used again, now with its limits. Start and Last count from 0: in the
    // values 1 to 10, the limits 3 and 6 lie at 2 and 5. Without the flag, Start stayed at 0.
    EXPECT_EQ(ClientSetDialogs(Client()).ShowSectionDialogFromRequest(r, true), 1000);
    EXPECT_EQ(Dialog()->Start(), 2u);  // the limits 3 to 6 are elements 3 to 6
    EXPECT_EQ(Dialog()->Last(), 5u);
    EXPECT_EQ(FromQ(Dialog()->windowTitle()), "Bereich");
}

// One click on OK goes through all three marked sets. In sets 0 and 1 the limits 3 to 6 keep four
// values from index 2 on; in set 2 no value lies between them, and the section shrinks to one
// element.
TEST_F(SectionDialogTest, AllTakeAppliesTheLimitsToEveryMarkedSetAndCloses)
{
    Curve(0, 10);
    Curve(1, 10);
    Curve(2, 10, 10);  // values 10..100: the limits 3..6 keep the first element
    QuelmoSubDialog* d = OpenBatch(3);
    ASSERT_TRUE(d);
    ASSERT_TRUE(Open());
    EXPECT_EQ(CtrlText(FindCtrl(d, IDOK)), "Alle übernehmen");
    EXPECT_FALSE(FindCtrl(d, IDC_SUB_KEEP)->isHidden());
    EXPECT_FALSE(FindCtrl(d, IDC_SUB_SWAP)->isEnabled());
    ModalDriver::ClickCtrl(d, IDOK);
    EXPECT_EQ(S(0).X.GetDimRecord(0).start, 2u);
    EXPECT_EQ(S(0).Y.GetDimRecord(0).count, 4u);
    EXPECT_EQ(S(1).X.GetDimRecord(0).count, 4u);
    EXPECT_EQ(S(2).X.GetDimRecord(0).count, 1u);
    EXPECT_FALSE(Open());
}

// First a set vanishes while another can take its place, then the last usable data goes. Only the
// second case closes the dialog.
TEST_F(SectionDialogTest, DeletingTheSetsWhileOpenRefreshesAndClosesWithoutSets)
{
    Curve(0, 5);
    Curve(1, 5);
    ClientSetDialogs(Client()).ShowSectionDialog(0, 0, 1, "Datenausschnitt", 0, 0);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Sets().DeleteSets(0, 1));
    ASSERT_TRUE(Open());
    EXPECT_EQ(Dialog()->CurrentSet(), 0);  // the former set 1 moved up
    S(0).X.Free();
    S(0).Y.Free();
    // The arrays were emptied directly, so the test itself reports the change to the store and
    // then asks for the refresh.
    Sets().NotifyDataChanged(true);
    ClientSetDialogs(Client()).RefreshSetDialogs(0x10);
    EXPECT_FALSE(Open());
}

// Both buttons are tried in one batch: the first set is passed over without a change, and the
// second is held back by a bad entry. Neither loses any of its ten values.
TEST_F(SectionDialogTest, KeepSkipsASetAndARefusedEntryHoldsTheBatchAtItsSet)
{
    Curve(0, 10);
    Curve(1, 10);
    QuelmoSubDialog* d = OpenBatch(2);
    ASSERT_TRUE(d);
    ModalDriver::ClickCtrl(d, IDC_SUB_KEEP);  // set 1 stays whole
    EXPECT_EQ(d->CurrentSet(), 1);
    EXPECT_EQ(S(0).X.GetDimRecord(0).count, 10u);
    Type(d, IDC_RANGE_STEP, "0");  // refused: the batch stays here
    ModalDriver::ClickCtrl(d, IDOK);
    EXPECT_TRUE(Open());
    EXPECT_EQ(d->CurrentSet(), 1);
    EXPECT_EQ(S(1).X.GetDimRecord(0).count, 10u);
}

// Set 1 is a curve between the two grids and is not marked, so the batch must step over it and
// leave its ten values whole.
TEST_F(SectionDialogTest, FromADiagramTwoPassesTakeTheXLimitsThenTheYLimitsOfEveryMarkedGrid)
{
    for (int n : {0, 2}) {
        S(n).X = Numbers(10);
        S(n).Y = Numbers(8);
        int32_t ext[2] = {10, 8};
        S(n).Z.InitN(ArryElemType::Double, 2, ext);
        // Node (i, j) holds 100 i + j.
        for (uint32_t i = 0; i < 10; ++i)
            for (uint32_t j = 0; j < 8; ++j) {
                const uint32_t index[2] = {i, j};
                // Each node's value names its own indices, so a shifted or swapped section shows
                // up in the values and not just in the counts.
                const double v = 100.0 * i + j;
                std::memcpy(S(n).Z.ElemAddress(index, 1), &v, 8);
            }
    }
    Curve(1, 10);
    PlotSelection marks(&Sets());
    for (int n : {0, 2}) {
        marks.MoveTo(n);
        marks.CurrentWord() |= PSW_Selected;
    }
    // The first pair limits X, the second Y. X runs from 1 to 10, so 2 to 5 gives start 1 and
    // count 4; Y runs from 1 to 8, so 3 to 4 gives start 2 and count 2.
    const double limits[4] = {2, 5, 3, 4};
    ClientSetDialogs(Client()).SectionDialogForSelection(marks, 3, "Ausschnitt", limits);
    QuelmoSubDialog* d = Dialog();
    ASSERT_TRUE(Open());
    EXPECT_EQ(d->Mode(), -2);
    EXPECT_EQ(d->CurrentSet(), 0);
    ModalDriver::ClickCtrl(d, IDOK);
    for (int n : {0, 2}) {
        EXPECT_EQ(S(n).X.GetDimRecord(0).start, 1u) << n;
        EXPECT_EQ(S(n).X.GetDimRecord(0).count, 4u) << n;
        EXPECT_EQ(S(n).Y.GetDimRecord(0).start, 2u) << n;
        EXPECT_EQ(S(n).Y.GetDimRecord(0).count, 2u) << n;
        EXPECT_EQ(S(n).Z.GetDimRecord(1).count, 2u) << n;
        // The grid's view shows columns 1..4 of rows 2..3 with their values.
        ASSERT_EQ(S(n).Z.GetDimSize(0), 4u) << n;
        ASSERT_EQ(S(n).Z.GetDimSize(1), 2u) << n;
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t j = 0; j < 2; ++j) {
                const uint32_t index[2] = {i, j};
                double v;
                std::memcpy(&v, S(n).Z.ElemAddress(index, 1), 8);
                // The view's indices start at the section, so the offsets 1 and 2 are added back:
                // view node (0, 0) is grid node (1, 2) with 102, and (3, 1) is (4, 3) with 403.
                EXPECT_EQ(v, 100.0 * (i + 1) + (j + 2)) << n << ": " << i << "," << j;
            }
    }
    EXPECT_EQ(S(1).X.GetDimRecord(0).count, 10u);  // not marked
    EXPECT_FALSE(Open());
}

// The sets exist here, but none has been given values, so there is nothing to cut. The text is
// searched for as a part, so the box may say more around it.
TEST_F(SectionDialogTest, WithoutASuitableSetTheErrorShowsAndNoDialogStays)
{
    Client().HandleCommand(7186, 0, nullptr);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Checked());
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_NE(prompts.Boxes().back().text.find("Kein Datensatz ist für die Ausschnittverwaltung geeignet!"),
              std::string::npos);
}

}  // namespace ORV_UNITY_ID
