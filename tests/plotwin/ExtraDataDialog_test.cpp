// The extra-data dialog: slot labels in display order, pasting a clipboard
// field into a slot as one undo step, the field mask of the clipboard with
// "&Nur passende Felder anbieten", a caller's request (one slot offered,
// the questions on OK, the stored slot written back), and a clipboard of
// bytes that are no array stream.
#include "plotwin/ExtraDataDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <random>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "diagram/Curve.h"
#include "platform/Controls.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotDialogs.h"
#include "plotwin/PlotWindowCommands.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/RecordingWindowSets.h"
#include "support/ScriptedPrompts.h"
#include "ui/ChooseDataField.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;
using ED = ExtraDataDialog;

std::string TextOfButton(QWidget* m, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(m, id);
    return b ? b->text().toStdString() : "<none>";
}

// False also for a control that does not exist, so an expectation of false cannot tell a disabled
// control from an absent one.
bool Enabled(QWidget* m, int id)
{
    QWidget* w = FindCtrl(m, id);
    return w && w->isEnabled();
}

// Must return void, because ASSERT_TRUE leaves a function by a plain return. It leaves only this
// helper: after a failed copy the calling test carries on, with the failure recorded.
void PutOnClipboard(const std::vector<double>& v)
{
    QtClipboardPort port;
    ASSERT_TRUE(CopyExtraArray(nullptr, port, *ValuesArry(v)));
}

}  // namespace

// The dialog is modal, so the action is queued on the driver before the command opens it and runs
// while the command is still waiting. It only gathers values in locals; the checks follow once the
// dialog has closed.
TEST(ExtraDataDialog, SlotLabelsAndPastingAFieldAsOneUndoStep)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);   // three points
    // Slots count from 0 and labels from 1, so this array appears as "&4. Datenfeld", with the
    // "<...>" that the empty slots lack.
    c.PutExtraArray(3, ValuesArry({1, 2, 3}), true);
    PutOnClipboard({0.1, 0.2, 0.3});
    std::vector<std::string> labels;
    std::string content;
    uint32_t mask = 0;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        // The button of slot i has the id kSlots + 1 + i.
        for (int i = 0; i < 6; ++i)
            labels.push_back(TextOfButton(m, ED::kSlots + 1 + i));
        content = FindCtrlAs<QLabel>(m, ED::kContent)->text().toStdString();
        // kSlots + 2 is slot 1, which becomes the target of the paste and is checked with
        // GetExtraData(1) below.
        FindCtrlAs<QAbstractButton>(m, ED::kSlots + 2)->click();   // "+ X"
        mask = dynamic_cast<ExtraDataDialog*>(m)->ClipMask();
        ModalDriver::ClickCtrl(m, ED::kPaste);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    PlotWindowCommands(page.view).CmCurveDialog(6723, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[0], "&1. Datenfeld { - X}");
    EXPECT_EQ(labels[3], "&4. Datenfeld {+ Y} <...>");
    EXPECT_EQ(labels[4], "&5. Datenfeld { - Z}");
    EXPECT_EQ(content, "(leer)");
    EXPECT_EQ(mask, 1u);   // the clipboard's one field, of the curve's length
    ASSERT_NE(c.GetExtraData(1), nullptr);
    EXPECT_EQ(c.GetExtraData(1)->GetDimSize(0), 3u);
    EXPECT_TRUE(prompts.Boxes().empty());
    // The paste and the closing OK together leave a single entry in the history.
    EXPECT_EQ(page.view.History().Count(), 1);
}

// Five values against three curve points: field and paste button are disabled when the dialog
// opens, and one click on kOnlyMatching enables both. The test therefore relies on the restriction
// being on at the start.
TEST(ExtraDataDialog, OnlyMatchingFieldsFollowTheCurveShape)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    PutOnClipboard({1, 2, 3, 4, 5});   // not the curve's three points
    // Each flag starts at the opposite of what is expected, so the test fails if the action never
    // runs.
    bool fieldMatching = true, pasteMatching = true, fieldAny = false, pasteAny = false;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        fieldMatching = Enabled(m, ED::kClipFields + 1);
        pasteMatching = Enabled(m, ED::kPaste);
        FindCtrlAs<QAbstractButton>(m, ED::kOnlyMatching)->click();
        fieldAny = Enabled(m, ED::kClipFields + 1);
        pasteAny = Enabled(m, ED::kPaste);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    OpenExtraDataDialog(page.view);
    EXPECT_FALSE(fieldMatching);
    EXPECT_FALSE(pasteMatching);
    EXPECT_TRUE(fieldAny);
    EXPECT_TRUE(pasteAny);
}

// Each row opens a fresh page and a request for slot 3. An empty slot, or an array of the wrong
// length, raises a question on OK: IDNO keeps the dialog open and IDYES closes it. A fitting array
// closes it without a question.
TEST(ExtraDataDialog, RequestOffersItsSlotAndAsksOnOk)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const struct {
        bool exchanged;
        bool filled;
        bool fits;
        int answer;   // to the question; 0: none asked
        bool closes;
    } cases[] = {{false, false, true, IDNO, false},
                 {false, false, true, IDYES, true},
                 {false, true, false, IDNO, false},
                 {false, true, true, 0, true},
                 {true, true, true, 0, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.exchanged << k.filled << k.fits << k.answer);
        Page page(1);
        Diagram& d = page.Current();
        Curve& c = *d.GetCurve(0);
        c.form.exchanged = k.exchanged ? 1 : 0;
        // The array goes to the slot given by ExtraSlotForAxes, so the row with exchanged axes
        // also finds its data and expects no question. The unfitting array has two values for
        // three points.
        if (k.filled)
            c.PutExtraArray(c.ExtraSlotForAxes(3), k.fits ? ValuesArry({1, 2, 3}) : ValuesArry({1, 2}), true);
        // The prompts object serves all rows; without clearing, the box of an earlier row would
        // break the count of one below.
        prompts.Clear();
        if (k.answer)
            prompts.QueueAnswer(k.answer);
        ExtraDataRequest r;
        r.slot = 3;
        r.curve = 0;
        r.flags = 1 | 2;
        std::vector<bool> enabled;
        std::string okText;
        bool open = false, chooser = true;
        ModalDriver driver;
        driver.Then([&](QWidget* m) {
            for (int i = 0; i < 6; ++i)
                enabled.push_back(Enabled(m, ED::kSlots + 1 + i));
            okText = TextOfButton(m, IDOK);
            chooser = Enabled(m, ED::kCurves);
            ModalDriver::ClickCtrl(m, IDOK);
            // Visibility right after the click tells whether OK was accepted. If it was not, the
            // dialog has to be cancelled here, or Execute would not return to the test.
            open = m->isVisible();
            if (open)
                ModalDriver::ClickCtrl(m, IDCANCEL);
        });
        ExtraDataDialog dialog(&page.view, &d, "Vektor- und Fehler-Datenfelder verwalten", &r);
        const int result = dialog.Execute();
        EXPECT_FALSE(driver.TimedOut());
        // Position of the only enabled slot button. With exchanged axes the request for slot 3 is
        // offered at index 1, yet r.slot still reads 3 afterwards.
        const int shown = k.exchanged ? 1 : 3;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(enabled[i], i == shown) << i;
        EXPECT_EQ(okText, "Als &Quelle auswählen");
        EXPECT_FALSE(chooser);
        EXPECT_EQ(open, !k.closes);
        EXPECT_EQ(result == IDOK, k.closes);
        EXPECT_EQ(r.slot, 3);   // the stored slot, whatever the display order
        if (k.answer) {
            ASSERT_EQ(prompts.Boxes().size(), 1u);
            EXPECT_EQ(prompts.Boxes()[0].caption, "Datenauswahl");
            // An array that is present but does not fit gets the mismatch text; an empty slot gets
            // kExtraEmptyQuestion.
            const std::string expected = k.filled ? "Die gewählten Daten passen nicht zu den Kurvendaten!\n"
                                                    "(Achtung: Ggf. Achsenrichtung beachten.)\n"
                                                    "Auswahl trotzdem abschließen?"
                                                  : kExtraEmptyQuestion;
            EXPECT_EQ(prompts.Boxes()[0].text, expected);
        } else {
            EXPECT_TRUE(prompts.Boxes().empty());
        }
    }
}

// No slot button is clicked, so copy and delete act on the slot selected at opening, here slot 0.
// Cancel does not bring the deleted array back, and the deletion counts as one undo step.
TEST(ExtraDataDialog, DeleteAndCopyActAtOnce)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    c.PutExtraArray(0, ValuesArry({7, 8, 9}), true);
    // Two values do not fit the three-point curve, so a mask of 1 after the copy can only come
    // from the copied slot.
    PutOnClipboard({1, 2});
    uint32_t clipAfterCopy = 0;
    bool deleteAfter = true;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        ModalDriver::ClickCtrl(m, ED::kCopy);
        clipAfterCopy = dynamic_cast<ExtraDataDialog*>(m)->ClipMask();
        ModalDriver::ClickCtrl(m, ED::kDelete);
        deleteAfter = Enabled(m, ED::kDelete);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    OpenExtraDataDialog(page.view);
    EXPECT_EQ(clipAfterCopy, 1u);   // the copied slot's array fits its curve
    EXPECT_FALSE(deleteAfter);
    EXPECT_EQ(c.GetExtraData(0), nullptr);
    EXPECT_EQ(page.view.History().Count(), 1);
}

// The dialog must open on whatever bytes stand under the array format, report an empty field mask
// and leave the curve without extra data.
TEST(ExtraDataDialog, ClipboardBytesThatAreNoArrayStreamOfferNothing)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    // The fixed seed makes every run repeat the same bytes. The lengths run from 0 in the first
    // pass up to 296 when run is 8, then wrap: run 9 gives 333 % 300 = 33.
    std::mt19937 random(98);
    for (int run = 0; run < 20; ++run) {
        std::vector<uint8_t> bytes(static_cast<size_t>(run * 37 % 300));
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        // A truncated stream of a real array too.
        if (run == 19) {
            QtClipboardPort port;
            ASSERT_TRUE(CopyExtraArray(nullptr, port, *ValuesArry({1, 2, 3})));
            ASSERT_TRUE(port.Open());
            ASSERT_TRUE(port.GetData(ClipFormatRegName(ClipArray), bytes));
            port.Close();
            // Keeps only the first half, so the stream begins like a real one and breaks off
            // early.
            bytes.resize(bytes.size() / 2);
        }
        QtClipboardPort port;
        ASSERT_TRUE(port.Open());
        port.Empty();
        port.SetData(ClipFormatRegName(ClipArray), bytes.data(), bytes.size());
        port.Close();
        // Neither 0 nor a plausible mask, so an action that never ran is not mistaken for an empty
        // clipboard.
        uint32_t mask = 99;
        ModalDriver driver;
        driver.Then([&](QWidget* m) {
            mask = dynamic_cast<ExtraDataDialog*>(m)->ClipMask();
            ModalDriver::ClickCtrl(m, IDCANCEL);
        });
        OpenExtraDataDialog(page.view);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(mask, 0u) << run;
    }
    EXPECT_EQ(page.Current().GetCurve(0)->ExtraSlotMask(), 0u);
}

// Three actions for three stages: the extra-data dialog, the field chooser it opens, and the
// extra-data dialog again after the chooser has closed.
TEST(ExtraDataDialog, MovingOutWithoutAClientTellsTheTransferFailed)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    c.PutExtraArray(2, ValuesArry({1, 2, 3}), true);
    std::string fieldCaption;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        FindCtrlAs<QAbstractButton>(m, ED::kSlots + 3)->click();
        // The click opens a nested modal dialog and would block until that closes. Posting it lets
        // this action return first, so that the driver can serve the chooser with its next action.
        QTimer::singleShot(0, m, [m] { ModalDriver::ClickCtrl(m, ED::kMoveOut); });
    });
    driver.Then([&](QWidget* m) {
        fieldCaption = m->windowTitle().toStdString();
        ModalDriver::ClickCtrl(m, IDC_FIELD_OK);
    });
    driver.Then([&](QWidget* m) { ModalDriver::ClickCtrl(m, IDOK); });
    OpenExtraDataDialog(page.view);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(fieldCaption, "Datenfeld auswählen:");
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // Only part of the box text is compared, since the message may hold more than this sentence.
    EXPECT_NE(prompts.Boxes()[0].text.find(kExtraTransferFailed), std::string::npos);
    EXPECT_EQ(prompts.Boxes()[0].caption, kExtraSourceErrorCaption);
    EXPECT_NE(c.GetExtraData(2), nullptr);   // the slot keeps its array
}

TEST(ExtraDataDialog, MovingOutStoresTheFieldInANewSetAndRefersToIt)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // Supplies the client whose sets receive the array; the preceding test has none and sees the
    // transfer fail.
    WindowSetsFrame main;
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    // The legend text ends up in the title of the new set, "Extra-/Fehlerdaten Eins".
    c.legend.text = "Eins";
    c.PutExtraArray(2, ValuesArry({1, 2, 3}), true);
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        FindCtrlAs<QAbstractButton>(m, ED::kSlots + 3)->click();
        QTimer::singleShot(0, m, [m] { ModalDriver::ClickCtrl(m, ED::kMoveOut); });
    });
    driver.Then([&](QWidget* m) {
        FindCtrlAs<QAbstractButton>(m, IDC_FIELD_X + 1)->click();
        // The box keeps its last state in the process: ticked, not toggled.
        auto* reference = FindCtrlAs<QAbstractButton>(m, IDC_FIELD_REFERENCE);
        if (!reference->isChecked())
            reference->click();
        ModalDriver::ClickCtrl(m, IDC_FIELD_OK);
    });
    driver.Then([&](QWidget* m) { ModalDriver::ClickCtrl(m, IDOK); });
    OpenExtraDataDialog(page.view);
    EXPECT_FALSE(driver.TimedOut());
    // Into a new set after the client's eight, as Y.
    RecordingWindowSets& sets = main.client->sets;
    EXPECT_EQ(sets.calls, (std::vector<std::string>{"StoreArrays 8 Extra-/Fehlerdaten Eins"}));
    ASSERT_NE(sets.stored, nullptr);
    EXPECT_EQ(sets.stored->GetDouble1D(2), 3);
    ASSERT_NE(c.GetExtraData(2), nullptr);
    EXPECT_EQ(c.GetExtraData(2)->Data(), sets.stored->Data());   // shared with the set
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_TRUE(main.client->messages.empty());
}

}  // namespace ORV_UNITY_ID
