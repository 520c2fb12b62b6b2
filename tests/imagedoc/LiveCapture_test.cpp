// Live video and long exposure with a synthetic source, a fake parallel port
// and the test driving the timers: choosing a driver, the preview and its
// errors, the frame rate, a grab that takes the next frame and the grab timer
// that writes the frame file, an undecodable frame, and the exposure pulses.
#include "imagedoc/LiveCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/Arr2DIter.h"
#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

class FakeSource : public CaptureSource {
public:
    bool DriverDescription(int index, std::string& name) override
    {
        const auto it = drivers.find(index);
        // Indexes may have gaps: with only driver 3 present, 0 to 2 return false, and DriverChoice
        // still expects 3 to be found. A search that gave up at the first false would fail there.
        if (it == drivers.end())
            return false;
        name = it->second;
        return true;
    }
    bool Connect(int index) override
    {
        connects.push_back(index);
        return connectOk;
    }
    void Disconnect() override { ++disconnects; }
    bool FrameSize(int32_t& w, int32_t& h) override
    {
        // The size has to agree with CurrentFrame and with the pattern in pixels: 4 x 2 pixels of
        // 4 bytes are 32 bytes.
        w = 4;
        h = 2;
        return true;
    }
    void SetPreviewRate(int ms) override { rates.push_back(ms); }
    void SetPreviewScale(bool s) override { scale = s; }
    bool SetPreview(bool on) override
    {
        preview = on && live;
        return preview;
    }
    void SetFrameCallback(std::function<void(const CaptureFrame&)> cb) override { callback = std::move(cb); }
    bool SourceDialog() override { return ++dialogs > 0; }
    CaptureFrame CurrentFrame() override
    {
        CaptureFrame f;
        // The frame only points into pixels, so its data is valid no longer than this object.
        f.data = pixels.data();
        f.bytes = pixels.size();
        f.width = 4;
        f.height = 2;
        return f;
    }
    // A frame arrives while the preview runs.
    void Deliver(uint32_t fourcc = 0)
    {
        CaptureFrame f = CurrentFrame();
        f.fourcc = fourcc;
        if (preview && callback) {
            // A grab clears callback from inside this very call. Running a copy keeps the function
            // object alive until it returns; calling the member directly would destroy it while it
            // executes.
            auto copy = callback;
            copy(f);
        }
    }

    std::map<int, std::string> drivers;
    bool connectOk = true;
    // With live false the connection still succeeds but SetPreview reports failure, which reaches
    // a different error text than connectOk false.
    bool live = true;
    bool preview = false;
    bool scale = false;
    int disconnects = 0;
    int dialogs = 0;
    std::vector<int> connects;
    std::vector<int> rates;
    std::function<void(const CaptureFrame&)> callback;
    // 4 x 2 BGRx pixels: a test pattern.
    std::vector<uint8_t> pixels = [] {
        // Pixel i holds blue 10 * i, green 20 + i, red 250 - i and a filler byte, so swapped
        // channels or shifted pixels show up. Pixel 1, for example, is 10, 21, 249, 0.
        std::vector<uint8_t> p;
        for (int i = 0; i < 8; ++i)
            p.insert(p.end(), {uint8_t(10 * i), uint8_t(20 + i), uint8_t(250 - i), 0});
        return p;
    }();
};

// Keeps one byte as the port's state and logs opens, reads and writes in order, so a test can
// compare the exact sequence. Close is not logged; check open for that.
class FakePort : public ParallelPort {
public:
    bool Open(const std::string& name) override
    {
        log.push_back("open " + name);
        open = openOk;
        return open;
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    bool ReadByte(uint8_t& v) override
    {
        log.push_back("read");
        v = value;
        return readOk;
    }
    bool WriteByte(uint8_t v) override
    {
        log.push_back("write " + std::to_string(v));
        return true;
    }

    bool open = false, openOk = true, readOk = true;
    uint8_t value = 0xF0;
    std::vector<std::string> log;
};

// Plays the window's part. Timers are only noted as id and period and never fire by themselves: a
// test calls OnTimer, and an entry still in the map afterwards was not killed by the code.
class FakeHost : public CaptureHost {
public:
    void CaptureError(const std::string& text) override { errors.push_back(text); }
    bool AskCaptureInt(const char* caption, const char* prompt, int32_t& value, int32_t min, int32_t max) override
    {
        // The whole question is joined into one string, caption, prompt, preset value and range,
        // so that a single comparison covers it.
        asked.push_back(std::string(caption) + "|" + prompt + "|" + std::to_string(value) + "|" +
                        std::to_string(min) + ".." + std::to_string(max));
        // No scripted answer left means the user cancelled, and value stays as it was. Answers are
        // handed over without a check against min and max.
        if (answers.empty())
            return false;
        value = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    void SetCaptureTimer(int id, int ms) override { timers[id] = ms; }
    void KillCaptureTimer(int id) override { timers.erase(id); }
    bool ScaleToWindow() const override { return true; }
    void LiveChanged(bool) override { ++changes; }
    void TakeGrab(Arry&& image) override { grabs.push_back(std::move(image)); }

    std::vector<std::string> errors;
    std::vector<std::string> asked;
    std::vector<int32_t> answers;
    std::map<int, int> timers;
    std::vector<Arry> grabs;
    int changes = 0;
};

class Capture : public ::testing::Test {
protected:
    FakeSource source;
    FakePort port;
    FakeHost host;
    // Declared last because it works on the three fakes: members are destroyed in reverse order,
    // so they still exist while its destructor runs.
    LiveCapture capture{source, port, host};
};

} // namespace

TEST_F(Capture, DriverChoice)
{
    EXPECT_FALSE(capture.ChooseSource());
    EXPECT_EQ(host.errors, std::vector<std::string>{"Kann keine Video-Quelle finden!"});

    source.drivers = {{3, "Kamera drei"}};
    ASSERT_TRUE(capture.ChooseSource());
    EXPECT_EQ(source.connects, std::vector<int>{3});
    EXPECT_TRUE(host.asked.empty()) << "one driver needs no question";
    EXPECT_EQ(capture.driverIndex, 3);
    EXPECT_EQ(capture.driverName, "Kamera drei");
    EXPECT_EQ(capture.captureWidth, 4);

    source.drivers = {{1, "A"}, {7, "B"}};
    // The answer is the position in the offered list, counted from 1, not the driver index: 2
    // picks the second driver found, which has index 7.
    host.answers = {2};
    ASSERT_TRUE(capture.ChooseSource());
    EXPECT_EQ(host.asked.back(), "Video-Treiber auswählen|Video-Treiber:|1|1..2");
    EXPECT_EQ(source.connects.back(), 7);
    EXPECT_FALSE(capture.ChooseSource()) << "cancelled";

    source.connectOk = false;
    // Two drivers are still listed, so the question needs an answer before the refused connection
    // can be reached.
    host.answers = {1};
    EXPECT_FALSE(capture.ChooseSource());
    EXPECT_EQ(host.errors.back(), "Kann nicht mit der Video-Quelle verbinden!");
}

TEST_F(Capture, PreviewStartsStopsAndSaysWhenNothingShows)
{
    source.drivers = {{0, "Test"}};
    capture.ToggleLive();
    EXPECT_TRUE(capture.liveOn);
    // 1000 ms divided by the default 15 frames per second, cut to an integer: 66.
    EXPECT_EQ(source.rates.back(), 66);
    EXPECT_TRUE(source.scale);
    EXPECT_FALSE(capture.paintUnderPreview) << "a fresh connection";
    capture.ToggleLive();
    EXPECT_FALSE(capture.liveOn);
    EXPECT_FALSE(source.preview);
    capture.ToggleLive();
    EXPECT_TRUE(capture.paintUnderPreview);

    capture.DisconnectSource();
    EXPECT_FALSE(capture.liveOn);
    EXPECT_EQ(source.disconnects, 1);
    EXPECT_EQ(capture.driverIndex, 0) << "the index stays";
    source.live = false;
    capture.ToggleLive();
    // One connect came from the first start and one from the start after DisconnectSource; the
    // restart in between reused the existing connection.
    EXPECT_EQ(source.connects.size(), 2u) << "connected again after the disconnection";
    EXPECT_FALSE(capture.liveOn);
    EXPECT_EQ(host.errors.back(), "Kann die ausgewählte Video-Quelle nicht darstellen!");
}

TEST_F(Capture, FrameRateSevenGivesOneHundredFortyTwoMilliseconds)
{
    host.answers = {7};
    capture.AskFrameRate();
    EXPECT_EQ(host.asked.back(), "Bildwiederholrate einstellen|Bilder pro Sekunde:|15|1..1000");
    EXPECT_EQ(capture.frameRate, 7);
    // 1000 / 7 is 142.86, and the fraction is dropped.
    EXPECT_EQ(source.rates.back(), 142);
    host.answers = {7};
    capture.AskFrameRate();
    EXPECT_EQ(source.rates.size(), 1u) << "an unchanged rate is not sent";
}

TEST_F(Capture, GrabTakesTheNextFrameAndTheTimerWritesTheFrameFile)
{
    const std::filesystem::path dir = std::filesystem::path(TestTempPath("orv_capture_test"));
    std::filesystem::create_directories(dir);
    capture.tempFolder = dir.string();
    source.drivers = {{0, "Test"}};
    capture.Grab();
    EXPECT_TRUE(capture.liveOn) << "the grab started the preview";
    EXPECT_EQ(host.timers.at(kGrabTimer), 1000);
    // Grab itself only connects, starts the preview and waits. The image reaches the host when
    // this frame arrives, and that same call ends the preview.
    source.Deliver();
    ASSERT_EQ(host.grabs.size(), 1u);
    EXPECT_FALSE(capture.liveOn);
    EXPECT_FALSE(source.preview);
    EXPECT_FALSE(source.callback) << "the callback is removed";
    Arr2DIter it;
    it.Init(&host.grabs[0]);
    const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(1, 0)));
    // Pixel 1 of the pattern, with each 8-bit value moved to the upper byte of 16 bits: red 249
    // becomes 63744.
    EXPECT_EQ(p.Red(), 249 << 8);
    EXPECT_EQ(p.Green(), 21 << 8);
    EXPECT_EQ(p.Blue(), 10 << 8);

    capture.OnTimer(kGrabTimer);
    EXPECT_EQ(host.timers.count(kGrabTimer), 0u);
    EXPECT_EQ(capture.grabCount, 1);
    ASSERT_EQ(capture.TempFiles().size(), 1u);
    const std::string file = capture.TempFiles()[0];
    // rfind with start 0 can match only at the beginning, so this tests the prefix of the name.
    EXPECT_EQ(std::filesystem::path(file).filename().string().rfind("VWG", 0), 0u);
    std::unique_ptr<Dib> back;
    ASSERT_EQ(ReadBmpFile(file.c_str(), back), nullptr);
    ASSERT_EQ(back->Width(), 4);
    // Same row order and channel order on both sides, but 3 bytes per pixel in the file's image
    // against 4 in the source. For y 1, x 2, c 0, byte 6 of row 1 is compared with source byte 24,
    // value 60.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(back->Row(y)[3 * x + c], source.pixels[size_t(4 * (4 * y + x) + c)]);
    {
        // A second capture in its own scope: its destructor at the closing brace must delete its
        // own file and leave the first capture's file, which the directory count after it
        // confirms.
        LiveCapture closing(source, port, host);
        closing.tempFolder = dir.string();
        closing.OnTimer(kGrabTimer);
        ASSERT_EQ(closing.TempFiles().size(), 1u);
        EXPECT_NE(closing.TempFiles()[0], file) << "every file gets a new name";
        EXPECT_TRUE(std::filesystem::exists(closing.TempFiles()[0]));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "its window's files go with it";
    std::filesystem::remove_all(dir);
}

// The grab timer's tick counts as the first of the three and starts the series timer; two series
// ticks bring grabCount to 3, and the timer is killed. Ticks count even though each write fails
// for lack of the folder.
TEST_F(Capture, SeriesTimerStopsAtItsLimitAndAMissingFolderIsReported)
{
    capture.tempFolder = "/nonexistent/orv_capture";
    capture.seriesInterval = 500;
    capture.seriesLimit = 3;
    capture.Grab();  // no driver: the timer starts all the same
    EXPECT_EQ(host.timers.at(kGrabTimer), 1000);
    capture.OnTimer(kGrabTimer);
    EXPECT_EQ(host.errors.back(), "Failed to generate temp filename");
    EXPECT_EQ(host.timers.at(kSeriesTimer), 500);
    capture.OnTimer(kSeriesTimer);
    EXPECT_EQ(host.timers.count(kSeriesTimer), 1u);
    capture.OnTimer(kSeriesTimer);
    EXPECT_EQ(capture.grabCount, 3);
    EXPECT_EQ(host.timers.count(kSeriesTimer), 0u);
    EXPECT_TRUE(capture.TempFiles().empty());
}

TEST_F(Capture, UndecodableFrameGrabsNothing)
{
    source.drivers = {{0, "Test"}};
    capture.Grab();
    // The four characters are packed with the first in the lowest byte, the order in which the
    // error text spells them out. The failed frame also has to end the grab, so the callback is
    // gone although no image was delivered.
    source.Deliver('A' | ('B' << 8) | ('C' << 16) | ('D' << 24));
    EXPECT_EQ(host.errors.back(), "Kann keinen ABCD Dekoder für den Bildeinzug finden!");
    EXPECT_FALSE(source.callback);
    EXPECT_TRUE(host.grabs.empty());
}

TEST_F(Capture, ExposurePulsesThePortBitEveryPeriod)
{
    host.answers = {5};
    capture.AskExposure();
    // The upper limit is the largest 32-bit signed value divided by 1000, so the period in
    // milliseconds still fits: 2147483 s gives 2147483000.
    EXPECT_EQ(host.asked.back(), "Langzeit-Belichtung via LPT:|Belichtungszeit in Sekunden:\n (0, um "
                                 "Langzeit-Belichtung abzuschalten)|1|0..2147483");
    EXPECT_EQ(port.log, (std::vector<std::string>{"open LPT1", "read", "write 240"}));
    EXPECT_EQ(host.timers.at(kExposureTimer), 5000);
    port.log.clear();
    port.value = 0xF2;
    capture.OnTimer(kExposureTimer);
    // One tick reads the port anew, then writes the byte with bit 0 set and again with it clear:
    // 0xF2 is 242, so 243 and 242. The other bits keep what was read.
    EXPECT_EQ(port.log, (std::vector<std::string>{"read", "write 243", "write 242"}));

    host.answers = {10};
    capture.AskExposure();
    EXPECT_EQ(host.timers.at(kExposureTimer), 5000) << "a running exposure keeps its period";
    // Only 0 ends a running exposure, killing the timer and closing the port; after that a new
    // time is accepted, as the 10 s below show.
    host.answers = {0};
    capture.AskExposure();
    EXPECT_EQ(host.timers.count(kExposureTimer), 0u);
    EXPECT_FALSE(port.open);
    host.answers = {10};
    capture.AskExposure();
    EXPECT_EQ(host.timers.at(kExposureTimer), 10000);
}

// Two stages can fail: opening the port, and the first read after a successful open. In the second
// case the port is already open and has to be closed again, and neither failure may leave an
// exposure timer behind.
TEST_F(Capture, PortErrorsCloseThePort)
{
    port.openOk = false;
    host.answers = {5};
    capture.AskExposure();
    EXPECT_EQ(host.errors.back(), "Zugriff auf den Parallelport nicht möglich!\n (Ist Porttalk installiert?)");
    port.openOk = true;
    port.readOk = false;
    host.answers = {5};
    capture.AskExposure();
    EXPECT_EQ(host.errors.back(),
              "Lesen und Schreiben des Parallelport ist fehlgeschlagen!\n (Sind Busy und nAck beschaltet? Druckertreiber?)");
    EXPECT_FALSE(port.open);
    EXPECT_TRUE(host.timers.empty());
}

}  // namespace ORV_UNITY_ID
