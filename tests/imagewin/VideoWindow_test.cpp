// A real AVI file (written byte by byte, key frames 10 and 20 of 30) opened
// in an image window and added to its list through the window's own command:
// the video-frame question comes exactly once, and each answer gives its
// frames of the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "ListWindow.h"
#include "image/HandAvi.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/VideoFrameDialog.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using Ids = VideoFrameDialogIds;

std::string WriteAvi(const char* name)
{
    const std::string path = TestTempPath(name);
    videotest::HandAvi avi;  // key frames 10 and 20 of 30
    avi.width = 192;
    avi.height = 128;
    const std::vector<uint8_t> bytes = videotest::WriteHandAvi(avi);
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

struct WindowCase {
    const char* name;
    int click;  // radio button, or 0
    int close;
    std::vector<uint32_t> frames;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class VideoInWindow : public testing::TestWithParam<WindowCase> {
protected:
    VideoInWindow()
    {
        LastVideoFrameMode() = 0;
        client.resize(800, 600);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    RecordingHelpPort help;
    HelpScope helpScope{help};
    ModalDriver driver;
    QMdiArea client;
    int32_t counter = 20302;
};

} // namespace

TEST_P(VideoInWindow, AddedVideoAsksOnceAndTakesTheAnsweredFrames)
{
    const WindowCase& c = GetParam();
    const std::string path = WriteAvi((std::string("window_") + c.name + ".avi").c_str());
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
    Cases, VideoInWindow,
    testing::Values(WindowCase{"KeyFrames", Ids::kKeyFrames, Ids::kOk, {10, 20}},
                    WindowCase{"AllFramesFromTheFirstKeyFrame", Ids::kAllFrames, Ids::kOk, Range(10, 30)},
                    WindowCase{"KeyFramesWithoutFirst", Ids::kKeyFramesWithoutFirst, Ids::kOk, {20}},
                    WindowCase{"CancelTakesAllFrames", Ids::kKeyFrames, IDCANCEL, Range(10, 30)}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
