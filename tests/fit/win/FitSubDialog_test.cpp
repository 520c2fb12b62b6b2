// The fit window's range dialog: the limits it starts from, the section it
// takes over the fit's X and Y, the view and grid rebuilt after it, its reuse
// and the inputs it refuses.
#include "fit/win/FitSubDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>

#include "base/Arry.h"
#include "platform/Controls.h"
#include "fit/win/FitFrameDialogs.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagPrnWidget.h"
#include "support/ModalDriver.h"
#include "ui/NumEditClasses.h"
#include "FitDialogShots.h"
#include "FitFrameFixture.h"

namespace ORV_UNITY_ID {

namespace {

using fitwin_fixture::Fixture;

// QLineEdit::setText clears the modified flag, so it is set again by hand to make the text count
// as typed by the user.
void Type(QWidget* d, int id, const char* text)
{
    auto* e = FindCtrlAs<QLineEdit>(d, id);
    e->setText(text);
    e->setModified(true);
}

// Reads the number the edit holds, not its text, so the display format does not matter to the
// comparison.
double Shown(QWidget* d, int id)
{
    return FindCtrlAs<DblEdit>(d, id)->M().Value;
}

// Fetches the section of dimension 0 as first element and length. After a cut the length is that
// of the section, for example 3 out of 5 elements.
void Section(const Arry& a, uint32_t& start, uint32_t& count)
{
    a.GetDimRange(0, &start, &count);
}

// Each test starts with set 2 loaded, whose X values are 1 to 5. A value is therefore its
// zero-based index plus one, which is how the expected indexes below follow from the limits.
struct FitSubDialogTest : testing::Test {
    FitSubDialogTest()
    {
        f.Doc().Data().dataSource = 1;
        f.Doc().Data().setNumber = 2;
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(f.pairs->TransferDataSet(2, true), nullptr);  // x 1..5
    }
    // Passes the limits on and hands back the frame's own dialog, which the tests must not delete.
    // Null limits stand for the range visible at the moment.
    FitSubDialog* Open(const double* limits)
    {
        f.frame->OpenRangeDialog(limits);
        return f.frame->RangeDialog();
    }
    Fixture f;
};

}  // namespace

TEST_F(FitSubDialogTest, OpensModelessWithTheGivenLimitsAndTheViewsTitle)
{
    // The limits 1.5 and 4.2 enclose 2, 3 and 4, so elements 1 to 3. The grid state keeps both
    // numbers in the order given, while the dialog sorts out the elements.
    const double limits[2] = {4.2, 1.5};  // either order
    FitSubDialog* d = Open(limits);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsCreated());
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(FromQ(d->windowTitle()), "Ausschnitt (" + f.Doc().View().ViewTitle() + ")");
    EXPECT_DOUBLE_EQ(f.Doc().Grid().rangeFrom, 4.2);
    EXPECT_DOUBLE_EQ(f.Doc().Grid().rangeTo, 1.5);
    // Elements 1 to 3 (values 2 to 4) lie inside.
    EXPECT_EQ(d->Start(), 1u);
    EXPECT_EQ(d->Last(), 3u);
    EXPECT_DOUBLE_EQ(Shown(d, IDC_RANGE_LOWER), 2);
    EXPECT_DOUBLE_EQ(Shown(d, IDC_RANGE_UPPER), 4);
    SaveFitDialogShot(d, "fit_range_dialog");
    // Nothing is applied before OK.
    uint32_t start, count;
    Section(f.Doc().Data().dataX, start, count);
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(f.Doc().Modified());
}

TEST_F(FitSubDialogTest, WithoutLimitsTheCommandShowsTheVisibleXRange)
{
    // Narrows X and Y alike to elements 1 to 3, so the visible range is 2 to 4 and not the full 1
    // to 5.
    f.Doc().Data().dataX.SetDimRangeArgs(1, 3, 1, 0);
    f.Doc().Data().dataY.SetDimRangeArgs(1, 3, 1, 0);
    // The two commands take different routes, one through the frame and one through its dialogs
    // object, and must end in the same dialog with the same limits.
    for (int command : {9361, 9612}) {
        if (command == 9361)
            f.frame->HandleCommand(command, 0, nullptr);
        else
            f.frame->Dialogs().DialogCommand(command);
        FitSubDialog* d = f.frame->RangeDialog();
        ASSERT_NE(d, nullptr) << command;
        EXPECT_TRUE(d->isVisible()) << command;
        EXPECT_DOUBLE_EQ(f.Doc().Grid().rangeFrom, 2) << command;
        EXPECT_DOUBLE_EQ(f.Doc().Grid().rangeTo, 4) << command;
        EXPECT_EQ(d->Start(), 1u) << command;
        EXPECT_EQ(d->Last(), 3u) << command;
        EXPECT_DOUBLE_EQ(Shown(d, IDC_RANGE_LOWER), 2) << command;
        EXPECT_DOUBLE_EQ(Shown(d, IDC_RANGE_UPPER), 4) << command;
        // Closed at the end of each pass, so that the visibility check of the second pass shows
        // that its command opened the dialog.
        ModalDriver::ClickCtrl(d, IDCANCEL);
        EXPECT_FALSE(d->isVisible()) << command;
    }
    bool checked = false;
    EXPECT_TRUE(f.frame->Dialogs().DialogCommandEnabled(9612, checked));
}

TEST_F(FitSubDialogTest, OkTakesTheSectionDropsTheModelCurvesAndRebuildsTheGrid)
{
    f.ShowModel();
    ASSERT_EQ(f.view->State(FitView::kModelCurve), DiagFitWin::Shown);
    const int32_t mode = f.Doc().Grid().pointMode;
    // Cleared after the model is set up, so that a modified document further down can be put down
    // to OK.
    f.Doc().SetModified(false);
    FitSubDialog* d = Open(nullptr);
    // The values 2 and 4 sit at indexes 1 and 3, which gives a section starting at 1 with 3
    // elements, for X and Y alike.
    Type(d, IDC_RANGE_LOWER, "2");
    Type(d, IDC_RANGE_UPPER, "4");
    ModalDriver::ClickCtrl(d, IDOK);
    EXPECT_FALSE(d->isVisible());
    uint32_t start, count;
    Section(f.Doc().Data().dataX, start, count);
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(count, 3u);
    Section(f.Doc().Data().dataY, start, count);
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(f.Doc().Modified());
    EXPECT_EQ(f.view->State(FitView::kModelCurve), DiagFitWin::Hidden);
    EXPECT_EQ(f.view->State(FitView::kDataCurve), DiagFitWin::Shown);
    EXPECT_EQ(f.Doc().Curves().curvesAttached, 0);
    // The grid follows the new section in the stored mode.
    EXPECT_EQ(f.Doc().Grid().pointMode, mode);
    EXPECT_DOUBLE_EQ(f.Doc().Grid().simFrom, 2);
    EXPECT_DOUBLE_EQ(f.Doc().Grid().simTo, 4);
    const std::vector<double> grid = FitTestValues(f.Doc().Curves().modelX);
    ASSERT_FALSE(grid.empty());
    EXPECT_DOUBLE_EQ(grid.front(), 2);
    EXPECT_DOUBLE_EQ(grid.back(), 4);
    // Both flags are still pending, since the test has not called RecomputeCurves after OK.
    EXPECT_EQ(f.Doc().Curves().updateFlags, FitCurveState::kModelStale | FitCurveState::kRefitAxes);
}

TEST_F(FitSubDialogTest, ASecondOpenReusesTheDialogAndAnOpenOneTakesNewLimits)
{
    FitSubDialog* d = Open(nullptr);
    // 3 to 5 covers indexes 2 to 4. The dialog is still open here, so it has to take the new
    // limits in place.
    const double limits[2] = {3, 5};
    EXPECT_EQ(Open(limits), d);
    EXPECT_EQ(d->Start(), 2u);
    EXPECT_EQ(d->Last(), 4u);
    ModalDriver::ClickCtrl(d, IDCANCEL);
    EXPECT_FALSE(d->isVisible());
    // Reopened after closing: the same dialog with the stored limits.
    const double others[2] = {1, 2};
    EXPECT_EQ(Open(others), d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Start(), 0u);
    EXPECT_EQ(d->Last(), 1u);
}

TEST_F(FitSubDialogTest, ItsPositionIsReportedAndRestoredRelativeToTheView)
{
    FitView& view = *f.view;
    EXPECT_EQ(view.RangeDialogPos(), static_cast<uint32_t>(kNoDialogPos));
    FitSubDialog* d = Open(nullptr);
    d->move(f.view->mapToGlobal(QPoint(30, 40)));
    const uint32_t pos = view.RangeDialogPos();
    // The position is packed into one number, x in the upper 16 bits and y in the lower: (30, 40)
    // becomes 1966120. It is measured from the view's corner, not the screen's.
    EXPECT_EQ(pos, (30u << 16) | 40u);
    ModalDriver::ClickCtrl(d, IDCANCEL);
    // Cancel only hides the dialog, which still exists and has a place, yet a hidden one reports
    // no position.
    EXPECT_EQ(view.RangeDialogPos(), static_cast<uint32_t>(kNoDialogPos));
    // Moved away first, so that finding it at (30, 40) afterwards proves the restore.
    d->move(f.view->mapToGlobal(QPoint(0, 0)));
    view.OpenRangeDialogAt(pos);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(f.view->mapFromGlobal(d->pos()), QPoint(30, 40));
}

TEST_F(FitSubDialogTest, ConflictingInputKeepsTheDialogOpenAndTheDataAsTheyWere)
{
    FitSubDialog* d = Open(nullptr);
    Type(d, IDC_RANGE_LOWER, "3.5");
    // A lower limit of 3.5 starts the section at value 4, index 3, which does not agree with a
    // first element of 2. Both fields count as typed, so neither gives way to the other.
    Type(d, IDC_RANGE_FIRST, "2");
    ModalDriver::ClickCtrl(d, IDOK);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->IsCreated());
    // Stops the test here if no box came up, since the next check reads the first one.
    ASSERT_EQ(f.prompts.Boxes().size(), 1u);
    EXPECT_EQ(f.prompts.Boxes()[0].caption, "Fehler - unverträgliche Eingaben:");
    uint32_t start, count;
    Section(f.Doc().Data().dataX, start, count);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(f.Doc().Modified());
}

}  // namespace ORV_UNITY_ID
