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
#include "calib/MasterImages.h"
#include "image/dRGB16Pixel.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/VideoFrameDialog.h"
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

namespace {

bool Checked(QWidget* d, int id)
{
    auto* box = FindCtrlAs<QAbstractButton>(d, id);
    EXPECT_NE(box, nullptr) << id;
    return box && box->isChecked();
}

// A dialog of the image window opened by its command: what it shows (as
// one text), the answers that differ from a fresh program's, and the
// boxes that follow those answers.
struct ForgetCase {
    const char* name;
    int command;                       // 0: the video-frame question
    std::string (*shown)(QWidget*);
    void (*answer)(QWidget*);
    int followingBoxes;                // answered "Nein"
    int okId = IDOK;
};

std::string AntiBloomingShown(QWidget* d)
{
    return CtrlText(FindCtrl(d, 1222)) + (Checked(d, 1234) ? " flat" : " no flat");
}

void AntiBloomingAnswer(QWidget* d)
{
    SetCtrlText(FindCtrl(d, 1222), "0");
    FindCtrlAs<QAbstractButton>(d, 1234)->setChecked(false);
}

std::string SectionShown(QWidget* d)
{
    return Checked(d, 1235) ? "limited" : "free";
}

void SectionAnswer(QWidget* d)
{
    FindCtrlAs<QAbstractButton>(d, 1235)->setChecked(false);
}

std::string VideoShown(QWidget* d)
{
    for (int i = 0; i < 3; ++i)
        if (Checked(d, VideoFrameDialogIds::kAllFrames + i))
            return std::to_string(i);
    return "none";
}

void VideoAnswer(QWidget* d)
{
    ModalDriver::ClickCtrl(d, VideoFrameDialogIds::kKeyFrames);
}

class ForgottenByTheReset : public DialogMemoryTest, public testing::WithParamInterface<ForgetCase> {
protected:
    // Opens the dialog in view; what it shows, then the answer given (or
    // cancelled without one).
    std::string Ask(BitmapView* view, bool answer)
    {
        const ForgetCase& c = GetParam();
        std::string shown;
        driver.Then([&](QWidget* d) {
            shown = c.shown(d);
            if (!answer) {
                ModalDriver::ClickCtrl(d, IDCANCEL);
                return;
            }
            c.answer(d);
            ModalDriver::ClickCtrl(d, c.okId);
        });
        if (answer)
            for (int k = 0; k < c.followingBoxes; ++k)
                prompts.QueueAnswer(IDNO);
        if (c.command)
            view->HandleCommand(c.command, 0, nullptr);
        else
            AskVideoFrameMode(view, -1, true);
        EXPECT_EQ(driver.Acted(), ++acted_);
        return shown;
    }

    // A window on a streaked star: a saturated pixel over a sky column.
    BitmapView* OpenStreakedStar()
    {
        BitmapView* view = Open();
        ShowColourImage(view, MasterImage(40, 60, [](int x, int y) {
                            const uint16_t v = (x == 20 && y == 50) ? 65535 : uint16_t(1000 + x);
                            return dRGB16Pixel(v, v, v);
                        }));
        return view;
    }

private:
    int acted_ = 0;
};

}  // namespace

// An answer is offered again for the rest of the program run, in any
// window; the reset between two tests forgets it like a new start does.
TEST_P(ForgottenByTheReset, TheAnswerIsOfferedUntilTheReset)
{
    BitmapView* view = OpenStreakedStar();
    const std::string fresh = Ask(view, false);
    Ask(view, true);
    const std::string given = Ask(view, false);
    EXPECT_NE(given, fresh) << "the answer is remembered";
    EXPECT_EQ(Ask(OpenStreakedStar(), false), given) << "in another window too";

    RunEachTestResets();
    EXPECT_EQ(Ask(view, false), fresh);
}

INSTANTIATE_TEST_SUITE_P(
    ImageWindowDialogs, ForgottenByTheReset,
    testing::Values(ForgetCase{"AntiBlooming", CM_ANTIBLOOMING, AntiBloomingShown, AntiBloomingAnswer, 1},
                    ForgetCase{"SectionByNumbers", CM_SECTIONMANUAL, SectionShown, SectionAnswer, 0},
                    ForgetCase{"VideoFrames", 0, VideoShown, VideoAnswer, 0, VideoFrameDialogIds::kOk}),
    [](const testing::TestParamInfo<ForgetCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
