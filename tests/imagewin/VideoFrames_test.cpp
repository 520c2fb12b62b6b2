// The video-frame question and the image window as the frame source of its
// own image list: the dialog's preselection, remembered choice, disabled
// third choice and cancel; multi-frame files added to a window's list (a
// FITS file of three images, an xdf container) become one entry per frame;
// a video's frames follow the answer given in the dialog, also for a real
// AVI file (key frames 10 and 20 of 30) opened in a window and added to its
// list, which asks exactly once.
#include "imagewin/VideoFrameDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QMdiArea>
#include <QRadioButton>
#include <QTest>
#include <fitsio.h>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "ListWindow.h"
#include "data/XtdDataFile.h"
#include "image/HandAvi.h"
#include "image/dRGB16Pixel.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/WindowListFrames.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using Ids = VideoFrameDialogIds;

struct VideoFrameTest : testing::Test {
    VideoFrameTest() { LastVideoFrameMode() = 0; }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    RecordingHelpPort help;
    HelpScope helpScope{help};
    ModalDriver driver;
};

// The choice the dialog shows checked; -1 when none.
int CheckedChoice(QWidget* dialog)
{
    for (int i = 0; i < 3; ++i)
        if (auto* b = FindCtrlAs<QRadioButton>(dialog, Ids::kAllFrames + i); b && b->isChecked())
            return i;
    return -1;
}

bool Enabled(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && w->isEnabled();
}

// --- The dialog. ---

struct DialogCase {
    const char* name;
    int preset;
    int last;             // the remembered choice before
    bool allowSkipFirst;
    int shown;            // the choice preselected
    int click;            // a radio button's id, or 0
    int close;            // the button that closes the dialog
    int result;
    int lastAfter;
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class VideoFrameDialogCases : public VideoFrameTest, public testing::WithParamInterface<DialogCase> {};

} // namespace

TEST_P(VideoFrameDialogCases, PreselectsAsksAndRemembers)
{
    const DialogCase& c = GetParam();
    LastVideoFrameMode() = c.last;
    int shown = -2;
    bool thirdEnabled = false;
    driver.Then([&](QWidget* d) {
        shown = CheckedChoice(d);
        thirdEnabled = Enabled(d, Ids::kKeyFramesWithoutFirst);
        if (c.click)
            ModalDriver::ClickCtrl(d, c.click);
        ModalDriver::ClickCtrl(d, c.close);
    });
    EXPECT_EQ(AskVideoFrameMode(nullptr, c.preset, c.allowSkipFirst), c.result);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(thirdEnabled, c.allowSkipFirst);
    EXPECT_EQ(LastVideoFrameMode(), c.lastAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoFrameDialogCases,
    testing::Values(
        DialogCase{"PresetPreselects", 1, 0, true, 1, 0, Ids::kOk, 1, 1},
        DialogCase{"PresetThreeKeepsTheLastChoice", 3, 2, true, 2, 0, Ids::kOk, 2, 2},
        DialogCase{"NegativePresetKeepsTheLastChoice", -1, 1, false, 1, 0, Ids::kOk, 1, 1},
        DialogCase{"FirstUseShowsAllFrames", -1, 0, true, 0, 0, Ids::kOk, 0, 0},
        DialogCase{"ChoiceMadeIsRemembered", -1, 0, true, 0, Ids::kKeyFramesWithoutFirst, Ids::kOk, 2, 2},
        DialogCase{"WithoutSkipFirstTheThirdIsDisabled", -1, 0, false, 0, Ids::kKeyFrames, Ids::kOk, 1, 1},
        DialogCase{"RememberedSkipFirstFallsBackToKeyFrames", -1, 2, false, 1, 0, Ids::kOk, 1, 1},
        DialogCase{"PresetSkipFirstNotOfferedFallsBack", 2, 0, false, 1, 0, Ids::kOk, 1, 1},
        DialogCase{"CancelGivesMinusOneAndKeepsTheLastChoice", -1, 1, true, 1, Ids::kAllFrames, IDCANCEL, -1, 1}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST_F(VideoFrameTest, DialogShowsItsTextsAndHelpTopic)
{
    std::string caption, group;
    std::vector<std::string> radios;
    std::string ok;
    driver.Then([&](QWidget* d) {
        caption = d->windowTitle().toStdString();
        if (auto* g = FindCtrlAs<QGroupBox>(d, Ids::kGroup))
            group = g->title().toStdString();
        for (int id : {Ids::kAllFrames, Ids::kKeyFrames, Ids::kKeyFramesWithoutFirst})
            if (auto* b = FindCtrlAs<QAbstractButton>(d, id))
                radios.push_back(b->text().toStdString());
        if (auto* b = FindCtrlAs<QAbstractButton>(d, Ids::kOk))
            ok = b->text().toStdString();
        const QString shots = QCoreApplication::applicationDirPath() + "/artefacts";
        QDir().mkpath(shots);
        EXPECT_TRUE(d->grab().save(shots + "/video_frames_dialog.png", "PNG"));
        QTest::keyClick(d, Qt::Key_F1);
        ModalDriver::ClickCtrl(d, Ids::kOk);
    });
    EXPECT_EQ(AskVideoFrameMode(nullptr, 1, true), 1);
    EXPECT_EQ(caption, "Video-Stream öffnen:");
    EXPECT_EQ(group, "Frame-Auswahl");
    EXPECT_EQ(radios, (std::vector<std::string>{"&Alle Frames verwenden", "Nur &Key-Frames berücksichtigen",
                                                "Nur Key-Frames, &ersten Frame weglassen"}));
    EXPECT_EQ(ok, "OK");
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, Ids::kHelpTopic);
}

// --- The window's list. ---

namespace {

constexpr int kW = 6, kH = 4;

// A FITS file of n images in n HDUs; image i holds 100 * (i + 1) everywhere.
std::string WriteFitsFrames(const std::string& name, int n)
{
    const std::string path = TestTempPath(name);
    std::remove(path.c_str());
    fitsfile* f = nullptr;
    int status = 0;
    long axes[2] = {kW, kH};
    fits_create_diskfile(&f, path.c_str(), &status);
    for (int i = 0; i < n; ++i) {
        std::vector<int16_t> data(kW * kH, static_cast<int16_t>(100 * (i + 1)));
        fits_create_img(f, SHORT_IMG, 2, axes, &status);
        fits_write_img(f, TSHORT, 1, static_cast<LONGLONG>(data.size()), data.data(), &status);
    }
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return path;
}

// An xdf container of two images with a float array between them: the
// images are its records 0 and 2.
std::string WriteXdfFrames(const std::string& name)
{
    const std::string path = TestTempPath(name);
    std::remove(path.c_str());
    XtdDataFile f;
    EXPECT_EQ(f.Create(path.c_str(), 0, "Bilder"), nullptr);
    const int32_t ext[2] = {kW, kH};
    Arry image;
    image.InitN(ArryElemType::Double, 2, ext);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t idx[2] = {x, y};
            dRGB16Pixel(500, 500, 500).StoreTo(reinterpret_cast<double*>(image.ElemAddress(idx, 1)));
        }
    Arry other;
    other.InitN(ArryElemType::Float, 2, ext);
    other.FillZero();
    EXPECT_EQ(f.WriteArray(image, 0, kXdfImageKey), nullptr);
    EXPECT_EQ(f.WriteArray(other, 0, kXdfImageKey), nullptr);
    EXPECT_EQ(f.WriteArray(image, 0, kXdfImageKey), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    return path;
}

// "file:frame" of every entry.
std::vector<std::string> Entries(const ImageList& list)
{
    std::vector<std::string> out;
    for (int32_t p = 0; p < list.Count(); ++p)
        out.push_back(list.Name(p) + ":" + std::to_string(list.GetEntry(p).Frameindex));
    return out;
}

struct WindowListTest : VideoFrameTest {
    WindowListTest()
    {
        client.resize(800, 600);
        client.show();
    }
    BitmapView* Open() { return OpenImageFrame(client, counter, std::string())->ImageView(); }

    QMdiArea client;
    int32_t counter = 20302;
};

} // namespace

TEST_F(WindowListTest, FramesOfAddedFilesBecomeEntriesWithoutAQuestion)
{
    BitmapView* view = Open();
    const std::string cube = WriteFitsFrames("video_three.fits", 3);
    const std::string single = WriteFitsFrames("video_one.fits", 1);
    const std::string xdf = WriteXdfFrames("video_records.xdf");
    prompts.QueueFiles({cube, single, xdf});
    view->HandleCommand(CM_ADDIMAGES, 0, nullptr);

    EXPECT_EQ(Entries(*view->OwnList()), (std::vector<std::string>{cube + ":0", cube + ":1", cube + ":2",
                                                                    single + ":0", xdf + ":0", xdf + ":2"}));
    for (int32_t p = 0; p < view->OwnList()->Count(); ++p)
        EXPECT_EQ(view->OwnList()->GetEntry(p).Number, p);
    EXPECT_EQ(driver.Acted(), 0);  // no question for files whose frames are all usable
}

TEST_F(WindowListTest, CopiesOfTheWindowsListHaveNoWindow)
{
    BitmapView* view = Open();
    ImageList& own = *view->OwnList();
    ASSERT_NE(own.View, nullptr);
    const std::string cube = WriteFitsFrames("video_copy.fits", 3);

    // A job's copy takes every file as one entry.
    ImageList copy(own);
    EXPECT_EQ(copy.View, nullptr);
    copy.AddStrings(cube.c_str(), 1);
    EXPECT_EQ(copy.Count(), 1);
    ImageList assigned;
    assigned = own;
    EXPECT_EQ(assigned.View, nullptr);

    // A list taken over by the window keeps asking the window.
    ImageList other;
    other.AddStrings(cube.c_str(), 1);
    view->TakeImageList(other);
    ASSERT_EQ(view->OwnList(), &own);
    EXPECT_NE(own.View, nullptr);
    view->OwnList()->AddStrings(cube.c_str(), 1);
    EXPECT_EQ(view->OwnList()->Count(), 4);
}

// --- A video's frames by the answer in the dialog. ---

namespace {

// The window's frame source with the count of a video of 6 frames whose key
// frames are 0, 3 and 5 (no video reader is needed for the question).
class KeyFrameVideo : public WindowListFrames {
public:
    using WindowListFrames::WindowListFrames;
    int32_t FrameCount(const std::string&, std::vector<uint32_t>& usable) override
    {
        usable = {0, 3, 5};
        return 6;
    }
};

struct AnswerCase {
    const char* name;
    int click;   // radio button, or 0
    int close;
    std::vector<uint32_t> frames;
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class VideoAnswerCases : public VideoFrameTest, public testing::WithParamInterface<AnswerCase> {};

} // namespace

TEST_P(VideoAnswerCases, EachAnswerGivesItsFrames)
{
    const AnswerCase& c = GetParam();
    QWidget owner;
    KeyFrameVideo source(&owner);
    ImageList list(&source);
    bool thirdEnabled = false;
    driver.Then([&](QWidget* d) {
        thirdEnabled = Enabled(d, Ids::kKeyFramesWithoutFirst);
        if (c.click)
            ModalDriver::ClickCtrl(d, c.click);
        ModalDriver::ClickCtrl(d, c.close);
    });
    list.AddStrings("clip.avi", 1);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_TRUE(thirdEnabled);  // more than one key frame
    std::vector<uint32_t> frames;
    for (int32_t p = 0; p < list.Count(); ++p)
        frames.push_back(list.GetEntry(p).Frameindex);
    EXPECT_EQ(frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoAnswerCases,
    testing::Values(AnswerCase{"AllFrames", 0, Ids::kOk, {0, 1, 2, 3, 4, 5}},
                    AnswerCase{"KeyFrames", Ids::kKeyFrames, Ids::kOk, {0, 3, 5}},
                    AnswerCase{"KeyFramesWithoutFirst", Ids::kKeyFramesWithoutFirst, Ids::kOk, {3, 5}},
                    AnswerCase{"CancelTakesAllFrames", Ids::kKeyFrames, IDCANCEL, {0, 1, 2, 3, 4, 5}}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(VideoFrameTest, TheNextVideoPreselectsTheLastAnswer)
{
    QWidget owner;
    KeyFrameVideo source(&owner);
    ImageList list(&source);
    int shown = -2;
    driver.Then([](QWidget* d) {
        ModalDriver::ClickCtrl(d, Ids::kKeyFrames);
        ModalDriver::ClickCtrl(d, Ids::kOk);
    });
    driver.Then([&](QWidget* d) {
        shown = CheckedChoice(d);
        ModalDriver::ClickCtrl(d, Ids::kOk);
    });
    list.AddStrings("first.avi", 1);
    list.AddStrings("second.avi", 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.GetEntry(5).Frameindex, 5u);
}

// --- A real video opened in a window and added to its list. ---

namespace {

std::string WriteAvi(const std::string& name)
{
    videotest::HandAvi avi;  // key frames 10 and 20 of 30
    avi.width = 192;
    avi.height = 128;
    const std::vector<uint8_t> bytes = videotest::WriteHandAvi(avi);
    const std::string path = TestTempPath(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<uint32_t> Range(uint32_t from, uint32_t to)
{
    std::vector<uint32_t> v(to - from);
    std::iota(v.begin(), v.end(), from);
    return v;
}

class VideoFileCases : public WindowListTest, public testing::WithParamInterface<AnswerCase> {};

} // namespace

TEST_P(VideoFileCases, OpenedVideoAsksOnceAndTakesTheAnsweredFrames)
{
    const AnswerCase& c = GetParam();
    const std::string path = WriteAvi(std::string("window_") + c.name + ".avi");
    // The window shows the video's first frame; opening it asks nothing.
    BitmapView* view = OpenImageFrame(client, counter, path)->ImageView();
    EXPECT_EQ(driver.Acted(), 0);
    driver.Then([&](QWidget* d) {
        if (c.click)
            ModalDriver::ClickCtrl(d, c.click);
        // The window behind the question, as the user sees it.
        const QString shots = QCoreApplication::applicationDirPath() + "/artefacts";
        QDir().mkpath(shots);
        EXPECT_TRUE(client.grab().save(shots + "/video_window_" + c.name + ".png", "PNG"));
        ModalDriver::ClickCtrl(d, c.close);
    });
    // A second question would stay open until the watchdog closes it.
    prompts.QueueFiles({path});
    view->HandleCommand(CM_ADDIMAGES, 0, nullptr);
    QApplication::processEvents();

    EXPECT_EQ(driver.Acted(), 1);
    const ImageList& list = *view->OwnList();
    std::vector<uint32_t> frames;
    for (int32_t p = 0; p < list.Count(); ++p) {
        EXPECT_EQ(list.Name(p), path);
        EXPECT_EQ(list.GetEntry(p).Number, p);
        frames.push_back(list.GetEntry(p).Frameindex);
    }
    EXPECT_EQ(frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoFileCases,
    testing::Values(AnswerCase{"KeyFrames", Ids::kKeyFrames, Ids::kOk, {10, 20}},
                    AnswerCase{"AllFramesFromTheFirstKeyFrame", Ids::kAllFrames, Ids::kOk, Range(10, 30)},
                    AnswerCase{"KeyFramesWithoutFirst", Ids::kKeyFramesWithoutFirst, Ids::kOk, {20}},
                    AnswerCase{"CancelTakesAllFrames", Ids::kKeyFrames, IDCANCEL, Range(10, 30)}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
