// The floating fit dialog and the model commands of the fit window: rows,
// scrolling and keyboard stepping, invalid values, the settings, restoring a
// fit, automatic hiding, the stored state, the model list with the count
// prompt and the function editor, and the point density dialog.
#include "fit/win/FitDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>
#include <string>

#include "data/XtdMemFile.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitFrameCommands.h"
#include "fit/win/FitFrameDialogs.h"
#include "fit/win/FitModelDialogs.h"
#include "fit/win/FitWindow.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/InputDescr.h"
#include "ui/NumEditClasses.h"
#include "../FitTestSupport.h"
#include "FitDialogShots.h"

namespace ORV_UNITY_ID {

namespace {

// Each test gets a fit window inside an MDI area, with y = 2·exp(-x²) + 0.1 as its data and
// scripted prompts in place of message boxes. Open hands a model to the document and shows the
// floating dialog. A test then types into the fields, sends commands to the dialog or the frame,
// and compares the document's model, curve flags and grid with what the fields show. Modal dialogs
// are answered by steps queued in the driver before the command that opens them.
struct FitDialogFixture : testing::Test {
    FitDialogFixture()
    {
        // Qt reports a widget as visible only when its ancestors are shown too, so both the area
        // and the frame are shown here. The tests read isVisible() of single rows and expect the
        // dialog to follow its window's visibility.
        area.resize(1000, 700);
        frame = new FitFrame(&area, &counter);
        frame->resize(500, 400);
        area.addSubWindow(frame);
        area.show();
        frame->show();
        Arry x = FitTestVector(FitTestRamp(-3, 3, 41));
        std::vector<double> ys;
        // Runs over the same ramp as x, so both vectors have equal length. At v = 0 the value is
        // 2.1, at v = ±3 about 0.1002: a peak on a small constant offset.
        for (double v : FitTestRamp(-3, 3, 41))
            ys.push_back(2.0 * std::exp(-v * v) + 0.1);
        Arry y = FitTestVector(ys);
        Doc().TakeData(x, y, 4);
    }
    // Runs after every test body, so a queued dialog step that timed out fails the test even where
    // the body checks nothing about it. It has to be EXPECT: gtest's ASSERT macros return from the
    // function and can't be used in a destructor.
    ~FitDialogFixture() override { EXPECT_FALSE(driver.TimedOut()); }
    FitDocument& Doc() { return frame->Document(); }
    FitFrameDialogs& Dialogs() { return frame->Dialogs(); }
    // The model must be in the document before the dialog is shown, because the rows are built
    // from it. The document takes ownership. The reference returned belongs to Dialogs(), and
    // TheStateRoundTripsThroughAFitRecord still uses it after CloseFitDialog, so closing must not
    // destroy the dialog object.
    FitDialog& Open(std::unique_ptr<FitModel> model)
    {
        Doc().SetModel(std::move(model));
        Dialogs().ShowFitDialog(true, false);
        EXPECT_TRUE(Dialogs().IsFitDialogOpen());
        return *Dialogs().Dialog();
    }
    // Imitates typing. QLineEdit::setText resets the modified flag, so setModified(true) has to
    // come second; the other way round the field would look untouched.
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(QString::fromUtf8(text));
        edit->setModified(true);
    }

    // Declared before promptsScope, which holds on to it. Members are destroyed in reverse order,
    // so the area and its windows go first, then the scope ends, and the prompts go last.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    QMdiArea area;
    // Handed to the frames by address, so a second frame in the same test shares it.
    int32_t counter = 10302;
    // Not deleted here: the frame is a child in the area, and the area's destructor deletes it.
    FitFrame* frame = nullptr;
};

}  // namespace

TEST_F(FitDialogFixture, ThreeParametersShowThreeRowsWithoutScrollBar)
{
    FitDialog& d = Open(FitTestModel(FitModelGauss));
    // The Gauss model has three parameters, so rows 0 to 2 are visible and the remaining rows stay
    // hidden, both the value field and the box beside it.
    for (int i = 0; i < FitDialog::kRows; ++i) {
        EXPECT_EQ(d.ValueEdit(i)->isVisible(), i < 3) << i;
        EXPECT_EQ(d.FreeBox(i)->isVisible(), i < 3) << i;
    }
    EXPECT_FALSE(d.RowScroll()->isEnabled());
    EXPECT_EQ(FromQ(d.FreeBox(1)->text()), Doc().Model()->ParamName(1));
    SaveFitDialogShot(&d, "fit_dialog_3_parameters");
}

TEST_F(FitDialogFixture, TenParametersScrollAndTheHiddenEditsStepTheRows)
{
    FitDialog& d = Open(FitTestModel(FitModelPolynomial, 9));
    ASSERT_EQ(Doc().Model()->Count(), 10);
    EXPECT_TRUE(d.RowScroll()->isEnabled());
    EXPECT_EQ(d.RowScroll()->minimum(), 0);
    // The highest scroll position is the parameter count less the seven visible rows: 10 - 7 = 3.
    EXPECT_EQ(d.RowScroll()->maximum(), 3);
    SaveFitDialogShot(&d, "fit_dialog_10_parameters");

    struct Step {
        int hidden;
        int firstAfter;
        int focusId;
    };
    // Each step starts from the row the step before it left, so the order matters. From row 0 the
    // two "after" steps scroll to 1 and 2 and keep the focus in the last visible row (offset 6).
    // The two "before" steps scroll back to 1 and 0 with the focus in the first row. The last four
    // start at row 0, where nothing is left to scroll, so the focus moves to another group of
    // controls instead.
    const Step steps[] = {
        {FitDialog::kAfterValues, 1, FitDialog::kFirstValue + 6},
        {FitDialog::kAfterBoxes, 2, FitDialog::kFirstBox + 6},
        {FitDialog::kBeforeValues, 1, FitDialog::kFirstValue},
        {FitDialog::kBeforeBoxes, 0, FitDialog::kFirstBox},
        {FitDialog::kBeforeBoxes, 0, FitDialog::kFormulaList},
        {FitDialog::kBeforeValues, 0, FitDialog::kBeforeBoxes + 7},
        {FitDialog::kBackToValues, 0, FitDialog::kBeforeValues + 7},
        {FitDialog::kBackToBoxes, 0, FitDialog::kFirstBox},
    };
    for (const Step& s : steps) {
        d.StepFocus(s.hidden);
        EXPECT_EQ(d.FirstRow(), s.firstAfter) << s.hidden;
        // The scroll bar and FirstRow() must agree after every step, otherwise the next drag of
        // the bar would start from a wrong row.
        EXPECT_EQ(d.RowScroll()->value(), s.firstAfter) << s.hidden;
        EXPECT_EQ(d.Item(s.focusId), d.focusWidget()) << s.hidden << " to " << s.focusId;
    }
    // At the last rows the step wraps instead.
    d.RowScroll()->setValue(3);
    // Scrolled to the end, visible row 6 shows parameter 3 + 6 = 9, the last of ten. Stepping past
    // it can't scroll any further, so the first row stays 3 and the focus goes on to kFactor.
    EXPECT_EQ(d.FirstRow(), 3);
    EXPECT_EQ(FromQ(d.FreeBox(6)->text()), Doc().Model()->ParamName(9));
    d.StepFocus(FitDialog::kAfterValues);
    EXPECT_EQ(d.FirstRow(), 3);
    EXPECT_EQ(d.focusWidget(), d.Item(FitDialog::kFactor));
}

TEST_F(FitDialogFixture, AnInvalidValueKeepsTheDialogOpenAndStopsTheIteration)
{
    FitDialog& d = Open(FitTestModel(FitModelGauss));
    const double before = Doc().Model()->Values()[0];
    Type(d.ValueEdit(0), "abc");
    // OK on unreadable text must not close the dialog. TakeValues reports the same failure as -1.
    d.HandleCommand(IDOK, 0, nullptr);
    EXPECT_TRUE(d.IsOpen());
    EXPECT_EQ(d.TakeValues(), -1);
    // Cleared first, so that a stale flag found afterwards could only come from the recompute
    // command.
    Doc().Curves().updateFlags = 0;
    d.HandleCommand(FitDialog::kRecompute, 0, nullptr);
    EXPECT_EQ(Doc().Curves().updateFlags & FitCurveState::kModelStale, 0u);
    EXPECT_EQ(Doc().Model()->Values()[0], before);
    // "x  &Iterieren" refuses to run on a value that cannot be read (the
    // field has shown its message); mended, it runs from what the fields show.
    d.HandleCommand(FitDialog::kIterate, 0, nullptr);
    EXPECT_EQ(Doc().Model()->Values()[0], before);
    // An empty chi-square field shows that no fit ran; an unchanged parameter alone would not tell
    // a refused iteration from one that had no effect.
    EXPECT_TRUE(FromQ(static_cast<QLineEdit*>(d.Item(FitDialog::kChiSquare))->text()).empty());
    Type(d.ValueEdit(0), "2.5");
    d.HandleCommand(FitDialog::kIterate, 0, nullptr);
    // Taking over the typed 2.5 would already make this differ from the old value. The filled
    // chi-square field in the next check is what proves that the iteration ran.
    EXPECT_NE(Doc().Model()->Values()[0], before);
    EXPECT_FALSE(FromQ(static_cast<QLineEdit*>(d.Item(FitDialog::kChiSquare))->text()).empty());
    // "Fitkurve berechnen" of readable values draws the curve anew, and the
    // axes follow it and the data.
    Doc().Curves().updateFlags = 0;
    Type(d.ValueEdit(0), "7");
    d.HandleCommand(FitDialog::kRecompute, 0, nullptr);
    // Compared as a whole, not masked: recomputing sets exactly these two flags and no other.
    EXPECT_EQ(Doc().Curves().updateFlags, FitCurveState::kModelStale | FitCurveState::kRefitAxes);
}

TEST_F(FitDialogFixture, TheDiodesSettingsShowDisabledBoxes)
{
    FitDialog& d = Open(FitTestModel(FitModelDiode));
    d.RowScroll()->setValue(2);
    // The expected states below are counted from this row, so the test stops here if the scrolling
    // did not take.
    ASSERT_EQ(d.FirstRow(), 2);
    // Visible row i shows parameter i + 2. Boxes 0 to 2 (parameters 2 to 4) are enabled; from box
    // 3 on (parameter 5 and up) they are disabled, as those entries are settings and not fitted.
    for (int i = 0; i < FitDialog::kRows; ++i)
        EXPECT_EQ(d.FreeBox(i)->isEnabled(), i + 2 < 5) << "parameter " << i + 2;
}

TEST_F(FitDialogFixture, DigitsShowFiveWhileTheValuesShowFourUntilChanged)
{
    FitDialog& d = Open(FitTestModel(FitModelGauss));
    auto* digits = FindCtrlAs<IntEdit>(&d, FitDialog::kDigits);
    ASSERT_NE(digits, nullptr);
    // A fitted amplitude as small as a flux in W/m².
    Doc().Model()->Values()[0] = 1.6505713123e-10;
    // The value was written straight into the model, past the dialog, so the fields have to be
    // refreshed before they are read.
    d.ShowParameters(-1);
    EXPECT_EQ(FromQ(digits->text()), "5");
    // Four significant digits turn 1.6505713123e-10 into 1.651e-10, although the digits field
    // already reads 5. Only a change of that field brings the two together.
    EXPECT_EQ(FromQ(d.ValueEdit(0)->text()), "1.651e-10");
    const struct {
        const char* typed;
        const char* shown;
    } counts[] = {{"1", "2e-10"}, {"2", "1.7e-10"}, {"8", "1.6505713e-10"}};
    // With one digit 1.65 rounds to 2, with two to 1.7, and with eight it is 1.6505713. The
    // notification is sent by hand with the field as its sender, and each count must reach both
    // the model and the displayed value.
    for (const auto& c : counts) {
        Type(digits, c.typed);
        d.HandleCommand(FitDialog::kDigits, EN_VALUECHANGED, digits);
        EXPECT_EQ(Doc().Model()->digits, std::atoi(c.typed));
        EXPECT_EQ(FromQ(d.ValueEdit(0)->text()), c.shown) << c.typed;
    }
    // The other settings reach the model as they are typed.
    auto* iterations = FindCtrlAs<IntEdit>(&d, FitDialog::kIterations);
    // The count starts at 3, so one key press makes it 4.
    QTest::keyClick(iterations, Qt::Key_Up);
    EXPECT_EQ(Doc().Model()->iterationCount, 4);
    // A model replaced behind the dialog (the old one freed) takes the
    // settings as the dialog shows them.
    Doc().SetModel(FitTestModel(FitModelBoltzmann));
    // The field still shows 4, so this press gives 5, and it must land in the new Boltzmann model.
    // A model pointer kept by the dialog from before the swap would point to freed memory here.
    QTest::keyClick(iterations, Qt::Key_Up);
    EXPECT_EQ(Doc().Model()->iterationCount, 5);
    d.ShowParameters(-1);
    EXPECT_EQ(FromQ(iterations->text()), "5");
    // Stepping a value with the keyboard takes it into the model at once.
    const double before = Doc().Model()->Values()[1];
    Doc().Curves().updateFlags = 0;
    // No command is sent by hand here: the key press alone must raise the value in the model and
    // mark the model curve as stale.
    QTest::keyClick(d.ValueEdit(1), Qt::Key_Up);
    EXPECT_GT(Doc().Model()->Values()[1], before);
    EXPECT_NE(Doc().Curves().updateFlags & FitCurveState::kModelStale, 0u);
}

TEST_F(FitDialogFixture, WiederherstellenTakesTheLastFitBack)
{
    FitDialog& d = Open(FitTestModel(FitModelGauss));
    // Nothing to take back yet: the button becomes available only after an iteration.
    EXPECT_FALSE(d.Item(FitDialog::kRestore)->isEnabled());
    const double before = Doc().Model()->Values()[1];
    d.HandleCommand(FitDialog::kIterate, 0, nullptr);
    EXPECT_TRUE(d.Item(FitDialog::kRestore)->isEnabled());
    EXPECT_NE(Doc().Model()->Values()[1], before);
    d.HandleCommand(FitDialog::kRestore, 0, nullptr);
    // Exact equality is intended, as the old values are put back and not computed again. The
    // chi-square belonged to the discarded fit, so its field is emptied too.
    EXPECT_EQ(Doc().Model()->Values()[1], before);
    EXPECT_EQ(FromQ(static_cast<QLineEdit*>(d.Item(FitDialog::kChiSquare))->text()), "");
}

TEST_F(FitDialogFixture, ANewDialogDocksAndTheStateRoundTrips)
{
    FitDialog& d = Open(FitTestModel(FitModelGauss));
    EXPECT_TRUE(d.Placement().options & FitDialogPlace::kFixed);
    EXPECT_EQ(d.Placement().x, 0);
    EXPECT_EQ(d.Placement().y, 0);
    d.HandleCommand(FitDialog::kStyleCrosses, 0, nullptr);
    uint8_t state[8];
    d.SaveState(state);
    // These bytes are stored with the fit, as the next test shows, so their bit positions are
    // checked raw. The low two bits of byte 2 hold 2 for crosses, the same number
    // SetDataCurveStyle reports.
    EXPECT_EQ(state[3] & 0x80, 0x80);
    EXPECT_EQ((state[2] & 3), 2);
    // Style and placement are changed before restoring. Without that the second SaveState would
    // match even if RestoreState did nothing.
    d.HandleCommand(FitDialog::kStyleLine, 0, nullptr);
    d.Placement().options = 0;
    d.RestoreState(state);
    uint8_t again[8];
    d.SaveState(again);
    EXPECT_TRUE(std::equal(state, state + 8, again));
}

// An open, docked dialog with the data drawn as crosses: its state goes
// into the fit record and comes back from it.
TEST_F(FitDialogFixture, TheStateRoundTripsThroughAFitRecord)
{
    FitDialog& d = Open(FitTestModel(FitModelGauss));
    d.HandleCommand(FitDialog::kStyleCrosses, 0, nullptr);
    XtdMemFile mem;
    mem.InitForWriting(0, "");
    ASSERT_EQ(Doc().WriteFit(mem, 0), nullptr);
    ASSERT_EQ(mem.Close(true), nullptr);
    // Copied after Close, when the record is completely written, so reading starts from the bytes
    // alone.
    const std::vector<uint8_t> bytes(mem.Bytes(), mem.Bytes() + mem.DataLength());
    uint8_t written[8];
    d.SaveState(written);

    // Closes the dialog and alters style and placement, so that the open state, the crosses and
    // the docking can only come back from the record.
    Dialogs().CloseFitDialog();
    d.HandleCommand(FitDialog::kStyleLine, 0, nullptr);
    d.Placement().options = 0;
    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    int result = 0;
    ASSERT_EQ(Doc().ReadFit(in, 0, 1, &result), nullptr);
    // The document holds the eight bytes as they were read, and the dialog has already been set
    // from them: it is open again although the test never reopens it.
    EXPECT_TRUE(std::equal(written, written + 8, Doc().Files().dialogState.begin()));
    EXPECT_TRUE(Dialogs().IsFitDialogOpen());
    // Called with -1, this only reports the current style; the comparison at the end confirms that
    // the state is unchanged by it.
    EXPECT_EQ(Dialogs().SetDataCurveStyle(-1), 2);
    EXPECT_TRUE(d.Placement().options & FitDialogPlace::kFixed);
    uint8_t again[8];
    d.SaveState(again);
    EXPECT_TRUE(std::equal(written, written + 8, again));
}

TEST_F(FitDialogFixture, AutomaticHidingFollowsTheActiveWindow)
{
    FitDialog& d = Open(FitTestModel(FitModelGauss));
    // A negative offset is used on purpose: it must survive hiding and showing unchanged, not be
    // pulled to zero.
    d.Placement().x = -40;
    d.Placement().y = 30;
    d.Placement().prevX = -40;
    d.Placement().prevY = 30;
    auto* other = new FitFrame(&area, &counter);
    area.addSubWindow(other);
    other->show();
    area.setActiveSubWindow(other);
    EXPECT_FALSE(Dialogs().IsFitDialogOpen());
    // kHidden tells a dialog put away because its window lost activation from one that was closed;
    // going back to the frame shows it again.
    EXPECT_TRUE(d.Placement().options & FitDialogPlace::kHidden);
    area.setActiveSubWindow(frame);
    EXPECT_TRUE(Dialogs().IsFitDialogOpen());
    EXPECT_EQ(d.Placement().x, -40);
    EXPECT_EQ(d.Placement().y, 30);
}

TEST_F(FitDialogFixture, WithoutAModelTheListOffersTheUserFunctionAndOpensTheEditor)
{
    // Both steps are queued before the command, because HandleCommand runs the dialogs modally and
    // returns only when they are closed. They are used in order: first the model list, then the
    // function editor that OK on row 0 opens.
    driver.Then([](QWidget* w) {
        auto* list = FindCtrlAs<QListWidget>(w, FitModlDialog::kList);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(FromQ(list->currentItem()->text()), "Benutzerdefinierte Funktion");
        EXPECT_EQ(FromQ(w->windowTitle()), "Fitmodell auswählen");
        SaveFitDialogShot(w, "fit_model_dialog");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    driver.Then([](QWidget* w) {
        auto* edit = FindCtrlAs<QPlainTextEdit>(w, 1341);
        ASSERT_NE(edit, nullptr);
        // The function declares two variables, q1 and q2, which become the model's two parameters,
        // hence Count() == 2 below.
        edit->setPlainText("Var q1=1, q2=0; y = q1*x + q2");
        ModalDriver::ClickCtrl(w, 1345);
    });
    frame->HandleCommand(FitFrameDialogs::kChooseModel, 0, nullptr);
    ASSERT_NE(Doc().Model(), nullptr);
    EXPECT_EQ(Doc().Model()->Id(), FitModelUser);
    EXPECT_EQ(Doc().Model()->Count(), 2);
    EXPECT_TRUE(Dialogs().IsFitDialogOpen());
}

TEST_F(FitDialogFixture, ThePolynomialAsksItsOrderInTheCountPrompt)
{
    driver.Then([](QWidget* w) {
        auto* list = FindCtrlAs<QListWidget>(w, FitModlDialog::kList);
        list->setCurrentRow(1);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    driver.Then([](QWidget* w) {
        EXPECT_EQ(FromQ(w->windowTitle()), "Polynom n-ter Ordnung in X");
        auto* e = FindCtrlAs<QLineEdit>(w, IDC_INPUT_EDIT2);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(FromQ(e->text()), "1");
        // As in Type, the modified flag is set after the text, since setText clears it.
        e->setText("2");
        e->setModified(true);
        SaveFitDialogShot(w, "fit_count_prompt");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    frame->HandleCommand(FitFrameDialogs::kChooseModel, 0, nullptr);
    ASSERT_NE(Doc().Model(), nullptr);
    // A polynomial of order n has n + 1 parameters, so order 2 gives three, and the coefficient of
    // the highest order starts at 0.01.
    EXPECT_EQ(Doc().Model()->Count(), 3);
    EXPECT_EQ(Doc().Model()->Values()[2], 0.01);
}

// A program's interactive model choice (SETMODEL 0) goes through the same
// list; it answers false on Cancel and leaves the fit dialog closed.
TEST_F(FitDialogFixture, AProgramsModelChoiceGoesThroughTheModelList)
{
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDCANCEL); });
    EXPECT_FALSE(frame->Commands().ChooseModel());
    EXPECT_EQ(Doc().Model(), nullptr);
    driver.Then([](QWidget* w) {
        FindCtrlAs<QListWidget>(w, FitModlDialog::kList)->setCurrentRow(1);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    // Accepts the order 1 the prompt proposes, which gives the two parameters expected below.
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    EXPECT_TRUE(frame->Commands().ChooseModel());
    ASSERT_NE(Doc().Model(), nullptr);
    EXPECT_EQ(Doc().Model()->Count(), 2);
    // This is the difference from the menu command, which opens the fit dialog after a choice.
    EXPECT_FALSE(Dialogs().IsFitDialogOpen());
}

TEST_F(FitDialogFixture, ThePointDensityShowsOptimisedAndStoresMinusOne)
{
    Doc().SetModel(FitTestModel(FitModelGauss));
    {
        // The grid is changed in a copy and handed back through CommitGrid. This must happen
        // before the dialog is created, because its buttons are set from the grid.
        FitGridState grid = Doc().Grid();
        grid.pointMode = -2;
        Doc().CommitGrid(grid);
    }
    FitRangeDialog d(frame, Doc());
    EXPECT_TRUE(d.Button(1)->isChecked());
    EXPECT_FALSE(d.Item(FitRangeDialog::kPoints)->isEnabled());
    SaveFitDialogShot(&d, "fit_range_dialog");
    EXPECT_TRUE(d.Accept());
    // A mode of -2 is shown as button 1, and accepting that button stores -1, so the old value
    // does not survive even an untouched dialog.
    EXPECT_EQ(Doc().Grid().pointMode, -1);
    d.Button(2)->setChecked(true);
    EXPECT_TRUE(d.Item(FitRangeDialog::kPoints)->isEnabled());
    Type(static_cast<QLineEdit*>(d.Item(FitRangeDialog::kPoints)), "0");
    // Zero points are refused, and a refused Accept leaves the grid as it was, still -1. With 200
    // points and a range from -2 to 2 all three values are stored together.
    EXPECT_FALSE(d.Accept());
    EXPECT_EQ(Doc().Grid().pointMode, -1);
    Type(static_cast<QLineEdit*>(d.Item(FitRangeDialog::kPoints)), "200");
    Type(static_cast<QLineEdit*>(d.Item(FitRangeDialog::kFrom)), "-2");
    Type(static_cast<QLineEdit*>(d.Item(FitRangeDialog::kTo)), "2");
    EXPECT_TRUE(d.Accept());
    EXPECT_EQ(Doc().Grid().pointMode, 200);
    EXPECT_EQ(Doc().Grid().simFrom, -2.0);
    EXPECT_EQ(Doc().Grid().simTo, 2.0);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

TEST_F(FitDialogFixture, TheWindowsCommandsToggleShowAndCountThroughTheDialog)
{
    Doc().SetModel(FitTestModel(FitModelGauss));
    auto checked = [&] {
        CommandEnabler ce(FitFrameDialogs::kFitDialog);
        frame->EnableCommand(ce);
        EXPECT_TRUE(ce.enabled);
        return ce.checked;
    };
    EXPECT_EQ(checked(), 0);
    // With the dialog closed the call returns 0 and changes nothing: the same call on the open
    // dialog below still returns 3, the count before it, and only then sets 7.
    EXPECT_EQ(Dialogs().SetIterationCount(7), 0);
    frame->HandleCommand(FitFrameDialogs::kFitDialog, 0, nullptr);
    EXPECT_EQ(checked(), 1);
    EXPECT_EQ(Dialogs().SetIterationCount(7), 3);
    EXPECT_EQ(Doc().Model()->iterationCount, 7);
    EXPECT_EQ(FromQ(FindCtrlAs<QLineEdit>(Dialogs().Dialog(), FitDialog::kIterations)->text()), "7");
    // Hidden and shown with its window.
    frame->hide();
    EXPECT_FALSE(Dialogs().IsFitDialogOpen());
    frame->show();
    EXPECT_TRUE(Dialogs().IsFitDialogOpen());
    // The command closes it again; its parameters go to the model curve.
    frame->HandleCommand(FitFrameDialogs::kFitDialog, 0, nullptr);
    EXPECT_EQ(checked(), 0);
    EXPECT_FALSE(Doc().View().ViewTitle().empty());

    prompts.Clear();
    frame->HandleCommand(FitFrameDialogs::kModelDescription, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    const std::string source = Doc().Model()->SourceText();
    // Only the first line of the source is searched for, up to the first carriage return; without
    // one, substr takes the whole text.
    EXPECT_NE(prompts.Boxes()[0].text.find(source.substr(0, source.find('\r'))), std::string::npos);
    EXPECT_EQ(prompts.Boxes()[0].caption, Doc().Model()->Name());

    Dialogs().ShowFitDialog(true, false);
    // Closing the model must take the open dialog with it, since its rows show that model's
    // parameters.
    Dialogs().CloseModel();
    EXPECT_EQ(Doc().Model(), nullptr);
    EXPECT_FALSE(Dialogs().IsFitDialogOpen());
}

TEST_F(FitDialogFixture, MinimisingHidesTheDialogAndRestoringBringsItBack)
{
    FitDialog& d = Open(FitTestModel(FitModelGauss));
    frame->showMinimized();
    EXPECT_FALSE(Dialogs().IsFitDialogOpen());
    EXPECT_TRUE(d.Placement().options & FitDialogPlace::kHidden);
    frame->showMaximized();
    EXPECT_TRUE(Dialogs().IsFitDialogOpen());
    EXPECT_FALSE(d.Placement().options & FitDialogPlace::kHidden);
    // The main window moved: the dialog goes back to its offset.
    d.move(5, 5);
    d.Placement().x = 0;
    d.Placement().y = 0;
    frame->HandleMessage(UM_FRAMEMOVED, 0, 0);
    const FitDialogRect fit = Dialogs().FitWindowRect();
    int32_t w = 0, h = 0;
    Dialogs().ScreenSize(w, h);
    // Offset 0 means the dialog starts at the fit window's right edge, but no further right than
    // fits on the screen. For example, with an edge at 900, a screen 1000 wide and a dialog 300
    // wide, it starts at 700.
    EXPECT_EQ(d.frameGeometry().left(), std::min(fit.right, w - d.frameGeometry().width()));
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// Needs no fit window, so it runs without the fixture and installs its own prompts. Result() is an
// index into FitModelTable and not the row: the user-defined function stands first in the list but
// has table index 12, and the rows after it are shifted by one.
TEST(FitModlDialog, TheListShowsEachModelsFormulaAndHelpAndTakesADoubleClick)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    FitModlDialog d(nullptr, FitModelNone);
    ASSERT_EQ(d.List()->count(), 13);
    EXPECT_EQ(d.List()->currentRow(), 0);
    const FitModelDesc* user = FindFitModel(FitModelUser);
    EXPECT_EQ(d.Result(), 12);
    EXPECT_EQ(d.ShownHelpTopic(), user->helpTopic);
    // The table's formula has CR LF line ends while QPlainTextEdit returns plain LF, so the
    // expected text is converted before comparing.
    EXPECT_EQ(FromQ(FindCtrlAs<QPlainTextEdit>(&d, FitModlDialog::kFormula)->toPlainText()),
              FromQ(QString::fromUtf8(user->formula).replace("\r\n", "\n")));
    // Row k is the table's entry k - 1.
    for (int row = 1; row < 13; ++row) {
        d.List()->setCurrentRow(row);
        EXPECT_EQ(d.Result(), row - 1);
        EXPECT_EQ(d.ShownHelpTopic(), FitModelTable[row - 1]->helpTopic);
        EXPECT_EQ(FromQ(d.List()->item(row)->text()), FitModelTable[row - 1]->name);
    }
    // Created with a model id, the list opens on that model instead of on row 0.
    FitModlDialog diode(nullptr, FitModelDiode);
    EXPECT_EQ(FitModelTable[diode.Result()]->id, FitModelDiode);
    // A double click (its first press selects the row) closes as OK.
    diode.List()->setCurrentRow(2);
    emit diode.List()->itemDoubleClicked(diode.List()->item(2));
    EXPECT_EQ(diode.Result(), 1);
    EXPECT_EQ(diode.result(), IDOK);
}

}  // namespace ORV_UNITY_ID
