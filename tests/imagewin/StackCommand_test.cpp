// The stack command in the image window, offscreen: the options dialog
// scripted through the modal driver stacks five generated frames of the
// window's list (and 60 frames of a drifting AVI video) into a result window
// whose image equals the same stack run headless bit for bit; invalid
// combinations reopen the dialog.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "image/FitsWriter.h"
#include "image/HandAvi.h"
#include "image/ImageFileTestUtil.h"
#include "imagedoc/StackCommand.h"
#include "imagedoc/StackPassDecisions.h"
#include "imagedoc/StackSetup.h"
#include "imagedoc/TotSizeJob.h"
#include "imagewin/BitmapFrame.h"
#include "shell/WindowFactory.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/StackOptionsDialog.h"
#include "imagewin/StackProgressDialog.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "ListWindow.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"
#include "imagedoc/DocTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 240, kH = 160;
// Frame shifts in 1/256 pixel: whole and quarter pixels.
constexpr float kShifts[5][2] = {{0, 0}, {256, -128}, {-192, 64}, {512, 256}, {-64, -320}};

// Five frames of a seeded texture seen through the shifts, and their list
// (frame 0 the master, all marked and aligned).
ImageList WriteFrames()
{
    ImageList list;
    for (int f = 0; f < 5; ++f) {
        const std::string path = TestTempPath("stackcmd_" + std::to_string(f) + ".fits");
        uint32_t seed = 900u + static_cast<uint32_t>(f);
        const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
            auto* s = static_cast<uint16_t*>(samples);
            const int dx = static_cast<int>(kShifts[f][0]) / 256, dy = static_cast<int>(kShifts[f][1]) / 256;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const int u = x - dx, v = y - dy;
                    s[y * kW + x] = static_cast<uint16_t>(12000 + 16000 * (((u / 12 + v / 10) % 3 + 3) % 3) + (seed >> 22));
                }
        }, nullptr);
        EXPECT_EQ(error, nullptr);
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        e.Mismatch = 300;
        e.X = kShifts[f][0];
        e.Y = kShifts[f][1];
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.Is_Active = true;
    return list;
}


// Collects the finished stack of a headless run.
class ResultHost : public StackResultHost {
public:
    Arry result;
    void ErrorBox(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
    void InfoBox(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void ShowIntermediate(const std::string&, Arry&&, const ImageList&) override {}
    bool AskSigmaExport(SigmaExportSettings&) override { return false; }
    int AskSpreadClipping(bool, SpreadClipValues&) override { return 0; }
    int AskMixLimits(MixDialogValues&) override { return 0; }
    void KeepMixValues(const ImageList&) override {}
    void ExportStack(const StackAccumulator&, int32_t, double, const std::string&) override {}
    void InstallResult(const std::string&, Arry&& image, const ImageList&) override { result = std::move(image); }
    void Discard() override {}
    void FileError(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
    bool AskConstantWeight(const std::string&, int32_t&) override { return false; }
    void FrameAligned(const ImageListEntry&, const std::string&) override {}
};

class StackCommandTest : public ImageWindowTest {
protected:
    StackCommandTest()
    {
        client.resize(900, 700);
        client.show();
        TheWindowFactory().Register(WK_IMAGE, [this](QWidget*, const WindowOpenRequest& request) -> DMDIChild* {
            const bool hidden = request.hidden;
            auto* view = new BitmapView(&client, -1, std::string());
            auto* frame = new BitmapFrame(&client, &counter, view);
            if (hidden)
                SendMessageTo(frame, UM_BACKGROUND, 1, 0);
            frame->SetupWindow();
            frame->CreateInLayer(400, 300, -1);
            made.push_back(frame);
            return frame;
        });
    }
    ~StackCommandTest() override { TheWindowFactory().Register(WK_IMAGE, nullptr); }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapView* OpenWithList(const ImageList& list) { return OpenListWindow(client, counter, list); }

    // The stack dialog runs the job modeless: until the result window has
    // finished (or dropped) it.
    void WaitForTheStack()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !made.empty() && made[0]->ImageView()->RunningJob() == nullptr; }, 30000));
        QApplication::processEvents();
    }

    // The same stack without windows: the stack use case on a document
    // with the source's state before the command, given the same answers,
    // run in a loop and finished as the result window finishes it.
    static Arry HeadlessStack(const ImageDocument& before, const std::vector<int>& ticked, int scale,
                              std::string* informed = nullptr)
    {
        ScriptedImageQuestions none;
        ImageDocument doc(none);
        EXPECT_TRUE(doc.CopyStateFrom(before));
        StackParams params;
        PrepareStackParams(doc, params);
        for (const int id : ticked)
            params.record.checked ^= 1u << (id - IDC_STACK_CHECK_FIRST);
        if (scale >= 0)
            params.record.scale = static_cast<int16_t>(scale);
        EXPECT_EQ(ApplyStackParams(doc, params, false), "");
        Arry image;
        EXPECT_TRUE(doc.CopyCurrentImage(image, false, false));
        HeadlessStackQuestions questions;
        std::unique_ptr<StackJob> job = StackSetup(doc, questions).MakeJob(image, params);
        if (!job) {
            ADD_FAILURE() << "no job";
            return {};
        }
        if (informed)
            *informed = questions.informed;
        ResultHost host;
        // The result window's texts are the source's: its description.
        StackPassDecisions decisions(host, doc);
        EXPECT_TRUE(StartStack(*job, image, decisions));
        EXPECT_EQ(RunJobLoop(*job), StepFinished);
        EXPECT_GE(job->accumulator.frameCount, 4u);
        decisions.Finish(*job, 1);
        return std::move(host.result);
    }

    std::vector<BitmapFrame*> made;
};

// The window's stack equals the headless one bit for bit.
void ExpectSameImage(const Arry& got, const Arry& expected)
{
    ASSERT_FALSE(got.IsEmpty());
    ASSERT_EQ(got.GetElemCount(), expected.GetElemCount());
    EXPECT_EQ(got.GetDimSize(0), expected.GetDimSize(0));
    EXPECT_EQ(std::memcmp(got.Data(), expected.Data(), 8 * expected.GetElemCount()), 0);
}

bool Checked(QWidget* dialog, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(dialog, id);
    return b && b->isChecked();
}

} // namespace

TEST_F(StackCommandTest, FiveFramesStackIntoAResultWindowEqualToTheHeadlessRun)
{
    const ImageList list = WriteFrames();
    BitmapView* source = OpenWithList(list);
    ASSERT_NE(source->Document().Display().viewDib, nullptr);
    ScriptedImageQuestions none;
    ImageDocument before(none);
    ASSERT_TRUE(before.CopyStateFrom(source->Document()));

    driver.Then([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Bilder überlagern:");
        // Unset options with marked frames: limited interpolation only.
        EXPECT_TRUE(Checked(w, 19119));
        EXPECT_FALSE(Checked(w, 19128));
        EXPECT_TRUE(FindCtrl(w, IDC_STACK_DEVIATIONS)->isEnabled());
        // An external start mean is chosen from the open image windows.
        EXPECT_TRUE(FindCtrl(w, 19130)->isEnabled());
        EXPECT_TRUE(FindCtrlAs<QAbstractButton>(w, 19135)->isChecked());
        const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/stack_options_dialog.png", "PNG"));
        ModalDriver::ClickCtrl(w, IDC_STACK_OK);
    });
    source->HandleCommand(CM_STACK, 0, nullptr);
    WaitForTheStack();
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;

    ASSERT_EQ(made.size(), 1u);
    BitmapFrame* resultFrame = made[0];
    BitmapView* result = resultFrame->ImageView();
    EXPECT_TRUE(resultFrame->isVisible());
    EXPECT_TRUE(resultFrame->State() & CHILD_MODIFIED);
    // The negative-sums box follows the view's flag 0x800 (set by default).
    EXPECT_EQ(source->OwnList()->StackOptions, kStackOptionsDefault | StackOptNegativeSums);
    ASSERT_NE(result->OwnList(), nullptr);
    EXPECT_EQ(result->OwnList()->Count(), 5);

    const Arry expected = HeadlessStack(before, {}, -1);
    const Arry& got = result->Document().LocalImage();
    ASSERT_NO_FATAL_FAILURE(ExpectSameImage(got, expected));
    EXPECT_NE(result->Document().CurrentDescription().find(" : Stack(5)"), std::string::npos);

    QApplication::processEvents();
    const QImage shot = result->viewport()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(resultFrame->grab().save(dir + "/stack_result_window.png", "PNG"));
}

namespace {

constexpr int kVideoW = 96, kVideoH = 64, kVideoFrames = 60;

// The drift of video frame n in whole pixels: right by one every 6 frames,
// up the array by one every 10.
int DriftX(int n)
{
    return n / 6;
}

int DriftY(int n)
{
    return n / 10;
}

// Frame n of the video: a texture moved by the drift plus a change of
// n % 5 in green; yTop counts from the picture's top row, the array's
// last.
void DriftingPixel(int n, int x, int yTop, uint8_t bgr[3])
{
    const int u = x - DriftX(n), v = kVideoH - 1 - yTop - DriftY(n);
    const int t = ((u / 8 + v / 6) % 3 + 3) % 3;
    bgr[0] = static_cast<uint8_t>(40 + 60 * t + ((u * 7 + v * 13) & 15));
    bgr[1] = static_cast<uint8_t>(30 + 70 * t + n % 5);
    bgr[2] = static_cast<uint8_t>(200 - 50 * t - (u & 7));
}

// The video's frames as one list entry each, all marked and aligned by the
// drift (frame 0 the master).
ImageList WriteDriftingVideo()
{
    videotest::HandAvi avi;
    avi.frames = kVideoFrames;
    avi.keys = {0};
    avi.width = kVideoW;
    avi.height = kVideoH;
    avi.pixel = DriftingPixel;
    const std::string path = TestTempPath("stackcmd_drift.avi");
    imagetest::WriteBytes(path, videotest::WriteHandAvi(avi));
    ImageList list;
    for (int n = 0; n < kVideoFrames; ++n) {
        list.SetEntry(n, path);
        ImageListEntry e = MarkedEntry(n);
        e.Mismatch = 300;
        e.Frameindex = static_cast<uint32_t>(n);
        e.X = static_cast<float>(DriftX(n) * 256);
        e.Y = static_cast<float>(DriftY(n) * 256);
        list.PutEntry(n, e);
    }
    list.Master_Index = 0;
    list.Is_Active = true;
    return list;
}

} // namespace

TEST_F(StackCommandTest, SixtyVideoFramesStackInTheWindowAsTheHeadlessRun)
{
    const ImageList list = WriteDriftingVideo();
    BitmapView* source = OpenWithList(list);
    ASSERT_NE(source->Document().Display().viewDib, nullptr);
    ScriptedImageQuestions none;
    ImageDocument before(none);
    ASSERT_TRUE(before.CopyStateFrom(source->Document()));
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDC_STACK_OK); });
    source->HandleCommand(CM_STACK, 0, nullptr);
    WaitForTheStack();
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;
    ASSERT_EQ(made.size(), 1u);
    BitmapView* result = made[0]->ImageView();
    EXPECT_NE(result->Document().CurrentDescription().find(" : Stack(60)"), std::string::npos);

    const Arry expected = HeadlessStack(before, {}, -1);
    const Arry& got = result->Document().LocalImage();
    ASSERT_NO_FATAL_FAILURE(ExpectSameImage(got, expected));
    // Where every frame lies, the drift is undone: blue and red are the
    // master's, green its mean change (2) above.
    ASSERT_EQ(got.GetDimSize(0), uint32_t(kVideoW));
    for (int y = DriftY(kVideoFrames - 1); y < kVideoH - DriftY(kVideoFrames - 1); ++y)
        for (int x = DriftX(kVideoFrames - 1); x < kVideoW - DriftX(kVideoFrames - 1); ++x) {
            uint8_t bgr[3];
            DriftingPixel(0, x, kVideoH - 1 - y, bgr);
            const dRGB16Pixel p = imagetest::PixelAt(got, x, y);
            ASSERT_EQ((std::vector<int>{p.Red(), p.Green(), p.Blue()}),
                      (std::vector<int>{bgr[2] << 8, (bgr[1] + 2) << 8, bgr[0] << 8}))
                << x << " " << y;
        }
}

// Dialog answers the window and the headless use case are given alike:
// boxes ticked (control ids) and the scale button (-1 as preset).
struct StackAnswers {
    const char* name;
    std::vector<int> ticked;
    int scale;
    bool totalSize;  // the total-size dialog runs
};

class StackAnswersTest : public StackCommandTest, public testing::WithParamInterface<StackAnswers> {};

TEST_P(StackAnswersTest, TheHeadlessUseCaseStacksWhatTheWindowStacks)
{
    const StackAnswers& a = GetParam();
    const ImageList list = WriteFrames();
    BitmapView* source = OpenWithList(list);
    ScriptedImageQuestions none;
    ImageDocument before(none);
    ASSERT_TRUE(before.CopyStateFrom(source->Document()));
    driver.Then([&](QWidget* w) {
        for (const int id : a.ticked) {
            auto* box = FindCtrlAs<QAbstractButton>(w, id);
            box->setChecked(!box->isChecked());
        }
        if (a.scale >= 0)
            FindCtrlAs<QAbstractButton>(w, 19135 + a.scale)->click();
        ModalDriver::ClickCtrl(w, IDC_STACK_OK);
    });
    if (a.totalSize)
        driver.Then([](QWidget* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "Gesamtbildgröße wird berechnet:");
        });
    source->HandleCommand(CM_STACK, 0, nullptr);
    WaitForTheStack();
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;
    ASSERT_EQ(made.size(), 1u);
    const Arry& got = made[0]->ImageView()->Document().LocalImage();

    const Arry expected = HeadlessStack(before, a.ticked, a.scale);
    ASSERT_NO_FATAL_FAILURE(ExpectSameImage(got, expected));
}

INSTANTIATE_TEST_SUITE_P(
    DialogAnswers, StackAnswersTest,
    testing::Values(StackAnswers{"Preset", {}, -1, false},
                    StackAnswers{"FullArea", {IDC_STACK_CHECK_FIRST + 3}, -1, true},
                    StackAnswers{"NoInterpolation", {IDC_STACK_CHECK_FIRST + 7, IDC_STACK_CHECK_FIRST + 15}, -1,
                                 false},
                    StackAnswers{"HalfScale", {}, 4, false},
                    StackAnswers{"DoubleScaleMasterAsTemplate", {IDC_STACK_CHECK_FIRST + 4}, 1, false}),
    [](const testing::TestParamInfo<StackAnswers>& info) { return std::string(info.param.name); });

TEST_F(StackCommandTest, InvalidCombinationReopensTheDialogWithBothMessages)
{
    const ImageList list = WriteFrames();
    BitmapView* source = OpenWithList(list);
    driver.Then([](QWidget* w) {
        FindCtrlAs<QAbstractButton>(w, 19125)->setChecked(true);
        FindCtrlAs<QAbstractButton>(w, 19126)->setChecked(true);
        FindCtrlAs<QAbstractButton>(w, 19117)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDC_STACK_OK);
    });
    driver.Then([](QWidget* w) {
        // Shown again with the values stored.
        EXPECT_TRUE(Checked(w, 19125));
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    // Ctrl+I is the command's key.
    source->setFocus();
    QTest::keyClick(source, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(driver.Acted(), 2);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, kStackOptionsCaption);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Sigma-Clipping und 'Abweichung vom Mittel begrenzen' sind für die gewichtete Addition und die "
              "Bildkombination nicht verfügbar!\n\n'Sigma-Clipping' und 'Abweichung vom Mittel begrenzen' sind "
              "nicht kombinierbar!\n\n");
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(source->OwnList()->StackOptions, 0x80 | 0x40 | 0x20 | 0x2000 | 0x4000);
}

TEST_F(StackCommandTest, CombinationWithTheMasterEstimatesTheRatioAndKeepsTheMixValues)
{
    const ImageList list = WriteFrames();
    BitmapView* source = OpenWithList(list);
    driver.Then([](QWidget* w) {
        FindCtrlAs<QAbstractButton>(w, 19117)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDC_STACK_OK);
    });
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Bilder kombinieren:");
        EXPECT_EQ(CtrlText(FindCtrl(w, 18754)), "5");
        const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
        EXPECT_TRUE(w->grab().save(dir + "/stack_mix_dialog.png", "PNG"));
        ModalDriver::ClickCtrl(w, 18760);  // "<     &Automatisch bestimmen"
    });
    driver.Then([](QWidget* w) {
        // The frames and the master have the same level (the shifted edges
        // and the noise keep the estimate a little off 1).
        EXPECT_NEAR(std::stod(CtrlText(FindCtrl(w, 18754))), 1.0, 0.05);
        ModalDriver::ClickCtrl(w, 18759);
    });
    source->HandleCommand(CM_STACK, 0, nullptr);
    WaitForTheStack();
    EXPECT_TRUE(prompts.Boxes().empty());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->isVisible());
    EXPECT_NEAR(source->OwnList()->MixWeight, 1.0, 0.05);
    EXPECT_NE(source->OwnList()->MixWeight, 5.0);
    EXPECT_NE(made[0]->ImageView()->Document().CurrentDescription().find(" : Mix("), std::string::npos);
}

TEST_F(StackCommandTest, SigmaClippingAsksBetweenItsTwoPassesAndFinishes)
{
    const ImageList list = WriteFrames();
    BitmapView* source = OpenWithList(list);
    driver.Then([](QWidget* w) {
        FindCtrlAs<QAbstractButton>(w, 19125)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDC_STACK_OK);
    });
    int sigmaAsked = 0;
    driver.Then([&](QWidget* w) {
        ++sigmaAsked;
        EXPECT_EQ(w->windowTitle().toStdString(), "Sigma-Export und Interpolation - Abschließen durch <Abbrechen>");
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    source->HandleCommand(CM_STACK, 0, nullptr);
    WaitForTheStack();
    EXPECT_EQ(sigmaAsked, 1);
    EXPECT_TRUE(prompts.Boxes().empty());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->isVisible());
    EXPECT_FALSE(made[0]->ImageView()->Document().LocalImage().IsEmpty());
}

TEST_F(StackCommandTest, SkippedSpreadPassThenOkShowsTheLastCompleteMean)
{
    ImageList list = WriteFrames();
    // An unreadable frame pauses each pass at the same place.
    std::remove(list.Name(3).c_str());
    BitmapView* source = OpenWithList(list);
    driver.Then([](QWidget* w) {
        FindCtrlAs<QAbstractButton>(w, 19126)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDC_STACK_OK);
    });
    source->HandleCommand(CM_STACK, 0, nullptr);
    const auto runningDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<StackProgressDialog*>(w); d && d->isVisible())
                return d;
        return static_cast<StackProgressDialog*>(nullptr);
    };
    // Pass 0 pauses at the unreadable frame and goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.Boxes().size() == 1 && runningDialog() &&
                                             runningDialog()->RunState() == 0; }, 30000));
    ModalDriver::ClickCtrl(runningDialog(), IDOK);
    // Pass 1 pauses there too: the user skips the rest of it, and then
    // answers OK without another iteration.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.Boxes().size() == 2 && runningDialog() &&
                                             runningDialog()->RunState() == 0; }, 30000));
    ASSERT_EQ(made.size(), 1u);
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Streuungs-Clipping:");
        EXPECT_FALSE(FindCtrl(w, 18770)->isEnabled());
        FindCtrlAs<QAbstractButton>(w, 18765)->setChecked(false);
        FindCtrlAs<QAbstractButton>(w, 18766)->setChecked(false);
        ModalDriver::ClickCtrl(w, 18769);
    });
    ModalDriver::ClickCtrl(runningDialog(), IDC_PROGRESS_END);
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.size() == 2 && !made[0]->isVisible(); }, 30000));
    // The mean of the complete pass 0 (four frames) in a window of its own.
    BitmapView* mean = made[1]->ImageView();
    EXPECT_TRUE(made[1]->isVisible());
    ASSERT_FALSE(mean->Document().LocalImage().IsEmpty());
    EXPECT_NE(mean->Document().CurrentDescription().find(" : Stack(4)"), std::string::npos)
        << mean->Document().CurrentDescription();
}

// "Abw. an&zeigen" opens the deviation histogram: "&Zurück" shows the
// options again with the values as they were left, "A&bbrechen" ends the
// stack command without a result.
TEST_F(StackCommandTest, DeviationHistogramLeadsBackToTheOptionsOrEndsTheCommand)
{
    for (const int close : {IDOK, IDCANCEL}) {
        made.clear();
        BitmapView* source = OpenWithList(WriteFrames());
        bool reopened = false;
        driver.Then([](QWidget* w) {
            FindCtrlAs<QAbstractButton>(w, 19128)->setChecked(true);
            ModalDriver::ClickCtrl(w, IDC_STACK_DEVIATIONS);
        });
        driver.Then([close](QWidget* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "Histogramm der Ausrichtungsabweichungen");
            ModalDriver::ClickCtrl(w, close);
        });
        if (close == IDOK)
            driver.Then([&](QWidget* w) {
                reopened = true;
                EXPECT_EQ(w->windowTitle().toStdString(), "Bilder überlagern:");
                EXPECT_TRUE(Checked(w, 19128));
                ModalDriver::ClickCtrl(w, IDCANCEL);
            });
        source->HandleCommand(CM_STACK, 0, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(reopened, close == IDOK);
        EXPECT_TRUE(made.empty());
        EXPECT_TRUE(prompts.Boxes().empty());
    }
    EXPECT_EQ(driver.Acted(), 5);
}

}  // namespace ORV_UNITY_ID
