// What the image windows' dialogs remember is one value for the program run:
// the answers given in one window are what the next window's dialog offers,
// and a cancelled dialog leaves them alone. Every test of the image windows
// starts with that memory as a fresh process has it.
#include "imagewin/DialogMemory.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <string>

#include "ImageWindowOpen.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "stack/StackOptions.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// The image windows' tests run in one process in any order: each starts
// with the dialogs' memory of a fresh process, whatever the test before it
// answered.
const EachTestReset forgetImageDialogs([] { RememberedDialogs() = DialogMemory{}; });

constexpr int kFactorEdit = 1276;
constexpr int kSectionsBox = 1279;

class DialogMemoryTest : public ImageWindowTest {
protected:
    DialogMemoryTest()
    {
        client.resize(900, 700);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapView* Open()
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 400, 300)->ImageView();
        return view;
    }

    // Runs the resize correction in view: the dialog's factor text and
    // sections box as offered, then the answers given (cancelled when
    // factor is empty).
    void Run(BitmapView* view, std::string& shownFactor, bool& shownSections, const std::string& factor,
             bool sections)
    {
        driver.Then([&, factor, sections](QWidget* d) {
            shownFactor = CtrlText(FindCtrl(d, kFactorEdit));
            auto* box = FindCtrlAs<QAbstractButton>(d, kSectionsBox);
            ASSERT_NE(box, nullptr);
            shownSections = box->isChecked();
            if (factor.empty()) {
                ModalDriver::ClickCtrl(d, IDCANCEL);
                return;
            }
            SetCtrlText(FindCtrl(d, kFactorEdit), factor);
            box->setChecked(sections);
            ModalDriver::ClickCtrl(d, IDOK);
        });
        view->HandleCommand(CM_ALIGNRESIZE, 0, nullptr);
    }
};

double Number(std::string text)
{
    for (char& c : text)
        if (c == ',')
            c = '.';
    return std::stod(text);
}

} // namespace

TEST_F(DialogMemoryTest, AnswersGivenInOneWindowAreOfferedByTheNext)
{
    BitmapView* first = Open();
    BitmapView* second = Open();
    std::string factor;
    bool sections = false;

    Run(first, factor, sections, "0,5", false);
    EXPECT_DOUBLE_EQ(Number(factor), 1.0);
    EXPECT_TRUE(sections);
    EXPECT_DOUBLE_EQ(RememberedDialogs().resize.factor, 0.5);
    EXPECT_EQ(RememberedDialogs().resize.sections, 0);

    // The other window offers the first one's answers; cancelling keeps them.
    Run(second, factor, sections, "", true);
    EXPECT_DOUBLE_EQ(Number(factor), 0.5);
    EXPECT_FALSE(sections);
    EXPECT_DOUBLE_EQ(RememberedDialogs().resize.factor, 0.5);
    EXPECT_EQ(RememberedDialogs().resize.sections, 0);

    // Still there after the window that gave them has gone.
    first->Frame()->StateRequest(STATE_MARK_FORCED);
    first->Frame()->close();
    QApplication::processEvents();
    Run(second, factor, sections, "3", true);
    EXPECT_DOUBLE_EQ(Number(factor), 0.5);
    EXPECT_DOUBLE_EQ(RememberedDialogs().resize.factor, 3.0);
    EXPECT_EQ(RememberedDialogs().resize.sections, 1);
}

// Whichever case runs second finds what the first left in the stack and
// resize dialogs' memory forgotten.
class FreshDialogMemory : public testing::TestWithParam<int> {};

TEST_P(FreshDialogMemory, EachTestStartsWithTheDialogsForgotten)
{
    EXPECT_EQ(RememberedDialogs().stack.checked, 0u);
    EXPECT_DOUBLE_EQ(RememberedDialogs().resize.factor, 1.0);
    RememberedDialogs().stack.checked = StackOptAutoAlign;
    RememberedDialogs().resize.factor = 0.5;
}

INSTANTIATE_TEST_SUITE_P(OneAfterTheOther, FreshDialogMemory, testing::Values(1, 2));

}  // namespace ORV_UNITY_ID
