// Live video in the image window: without a camera the command says so; a
// synthetic source shows its test pattern scaled into the window, names its
// driver in the title and the information, and a grab makes the next frame
// the local image; the format dialog that stands in for the driver's.
// Screenshots of the live pattern and the format dialog go to the artefacts.
#include "imagewin/CaptureController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <filesystem>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "base/Arr2DIter.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/WinDefs.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// One driver showing a 160 x 120 test pattern: four colour bars, the bottom
// rows (stored first) darker.
class PatternSource : public CaptureSource {
public:
    PatternSource()
    {
        const uint8_t bars[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                const uint8_t* c = bars[x / 40];
                const int dim = y < 20 ? 2 : 1;
                pixels.insert(pixels.end(), {uint8_t(c[0] / dim), uint8_t(c[1] / dim), uint8_t(c[2] / dim), 0});
            }
    }
    bool DriverDescription(int index, std::string& name) override
    {
        name = "Testbild";
        return index == 0;
    }
    bool Connect(int) override { return true; }
    void Disconnect() override {}
    bool FrameSize(int32_t& w, int32_t& h) override
    {
        w = 160;
        h = 120;
        return true;
    }
    void SetPreviewRate(int) override {}
    void SetPreviewScale(bool) override {}
    bool SetPreview(bool on) override { return preview = on; }
    void SetFrameCallback(std::function<void(const CaptureFrame&)> cb) override { callback = std::move(cb); }
    bool SourceDialog() override { return false; }
    CaptureFrame CurrentFrame() override
    {
        CaptureFrame f;
        f.data = pixels.data();
        f.bytes = pixels.size();
        f.width = 160;
        f.height = 120;
        return f;
    }

    bool preview = false;
    std::vector<uint8_t> pixels;
    std::function<void(const CaptureFrame&)> callback;
};

class NoPort : public ParallelPort {
public:
    bool Open(const std::string&) override { return false; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool ReadByte(uint8_t&) override { return false; }
    bool WriteByte(uint8_t) override { return false; }
};

class LiveVideoWindow : public ImageWindowTest {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    void SetUp() override
    {
        client.resize(800, 600);
        client.show();
    }

    BitmapView* Open()
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 400, 300)->ImageView();
        return view;
    }
};

} // namespace

TEST_F(LiveVideoWindow, WithoutACameraTheCommandSaysSo)
{
    if (std::filesystem::exists("/dev/video0"))
        GTEST_SKIP() << "a capture device is present";
    BitmapView* view = Open();
    view->HandleCommand(CM_CAPTURE_FIRST, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Kann keine Video-Quelle finden!"), std::string::npos);
    EXPECT_FALSE(view->Capture().Live());
}

TEST_F(LiveVideoWindow, PatternShowsNamesItsDriverAndIsGrabbed)
{
    BitmapView* view = Open();
    auto source = std::make_unique<PatternSource>();
    PatternSource* pattern = source.get();
    view->Capture().Use(std::move(source), std::make_unique<NoPort>());
    view->HandleCommand(CM_ZOOMTOWINDOW, 0, nullptr);
    view->HandleCommand(CM_CAPTURE_FIRST, 0, nullptr);
    ASSERT_TRUE(view->Capture().Live());
    const std::string title = view->Frame()->windowTitle().toStdString();
    EXPECT_EQ(title.rfind("Bild ", 0), 0u);
    const QSize area = view->viewport()->size();
    const bool sameAspect = area.width() * 120 == area.height() * 160;
    EXPECT_EQ(title.substr(title.find(':')), sameAspect ? ": Testbild" : ": Testbild (Zoom)");

    view->viewport()->repaint();
    const QImage shot = view->viewport()->grab().toImage();
    SaveArtefactShot(view->viewport(), "live_video_pattern");
    // Scaled to the window: the first bar is red, the last white, the top
    // of the picture the brighter rows.
    auto rgb = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(area.width() / 8, area.height() / 4), 0xFF0000u);
    EXPECT_EQ(rgb(area.width() * 7 / 8, area.height() / 4), 0xFFFFFFu);
    EXPECT_EQ(rgb(area.width() * 7 / 8, area.height() - 2), 0x7F7F7Fu);

    view->HandleCommand(CM_IMAGEINFO, 0, nullptr);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(prompts.Boxes().back().text.rfind("Live-Capture:\tTestbild\r\nMaster-Frame:\t", 0), 0u);

    // A grab takes the next frame; the preview stops.
    view->HandleCommand(CM_CAPTURE_FIRST + 6, 0, nullptr);
    ASSERT_TRUE(pattern->callback);
    pattern->callback(pattern->CurrentFrame());
    EXPECT_FALSE(view->Capture().Live());
    EXPECT_FALSE(pattern->preview);
    ImageDocument& doc = view->Document();
    EXPECT_EQ(doc.CurrentDescription(), "(Bildeinzug)");
    const Arry* image = doc.GetImageArray();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetDimSize(0), 160u);
    Arr2DIter it;
    it.Init(image);
    EXPECT_EQ(dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(130, 100))).Red(), 0xFF00);
    EXPECT_EQ(view->Frame()->windowTitle().toStdString().find("Testbild"), std::string::npos);

    // The grab timer writes the frame file, which goes with the window.
    const std::filesystem::path dir = std::filesystem::path(TestTempPath("orv_live_window"));
    std::filesystem::create_directories(dir);
    view->Capture().Capture().tempFolder = dir.string();
    view->HandleTimer(kGrabTimer);
    ASSERT_EQ(view->Capture().Capture().TempFiles().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(view->Capture().Capture().TempFiles()[0]));
    view->Capture().Use(nullptr, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

TEST_F(LiveVideoWindow, FormatDialogListsTheDeviceFormats)
{
    const std::vector<std::string> rows = {"640 x 480, YUYV, 30 fps", "1280 x 720, MJPG, 30 fps", "320 x 240, YUYV, 30 fps"};
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Videoformat wählen");
        SaveArtefactShot(d, "live_video_formats");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    EXPECT_EQ(ChooseVideoFormat(nullptr, rows, 1), 1);
    EXPECT_EQ(driver.Acted(), 1);
}

}  // namespace ORV_UNITY_ID
