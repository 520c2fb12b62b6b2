// Live video capture and long exposure (see LiveCapture.h).
#include "imagedoc/LiveCapture.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <unistd.h>

#include "image/BmpFile.h"
#include "image/Dib.h"

namespace {

// Connects a video source, runs its preview and takes frames from it in two ways. Grab installs a
// callback whose first usable frame goes to the host as the local image, and it starts kGrabTimer,
// which saves one frame to a file and may hand over to kSeriesTimer for more. The long exposure
// runs beside this on its own timer and pulses a bit of the parallel port. The host passes timer
// events to OnTimer; liveOn and connected_ tell the methods what has to be set up first.
constexpr int kMaxDrivers = 10;

// The given folder wins, then TMPDIR, then /tmp; a TMPDIR that is set but empty counts as not set.
std::string TempFolder(const std::string& folder)
{
    if (!folder.empty())
        return folder;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

} // namespace

LiveCapture::LiveCapture(CaptureSource& source, ParallelPort& port, CaptureHost& host)
    : source_(source), port_(port), host_(host)
{
}

LiveCapture::~LiveCapture()
{
    // Nothing reads the frame files again: they go with the window.
    for (const std::string& file : tempFiles_)
        ::unlink(file.c_str());
}

bool LiveCapture::ChooseSource()
{
    std::vector<int> present;
    std::vector<std::string> names;
    for (int i = 0; i < kMaxDrivers; ++i) {
        std::string name;
        if (source_.DriverDescription(i, name)) {
            present.push_back(i);
            names.push_back(name);
        }
    }
    driverCount = static_cast<int>(present.size());
    if (present.empty()) {
        host_.CaptureError("Kann keine Video-Quelle finden!");
        return false;
    }
    // A single driver is taken without asking, with k left at 1.
    int32_t k = 1;
    if (present.size() > 1 && !host_.AskCaptureInt("Video-Treiber auswählen", "Video-Treiber:", k, 1, driverCount))
        return false;
    if (k < 1 || k > driverCount)
        return false;
    // The user picks a place among the drivers found, not a driver index. With drivers 0 and 3
    // present, choice 2 gives present[1], which is driver 3.
    const int index = present[static_cast<size_t>(k - 1)];
    if (!source_.Connect(index)) {
        host_.CaptureError("Kann nicht mit der Video-Quelle verbinden!");
        return false;
    }
    connected_ = true;
    driverIndex = index;
    driverName = names[static_cast<size_t>(k - 1)];
    if (!source_.FrameSize(captureWidth, captureHeight))
        captureWidth = captureHeight = 0;
    return true;
}

bool LiveCapture::StartPreview()
{
    bool fresh = false;
    // DisconnectSource keeps driverIndex and clears connected_, so both are tested; after a
    // disconnect the user chooses again.
    if (driverIndex < 0 || !connected_) {
        if (!ChooseSource())
            return false;
        fresh = true;
    }
    source_.SetPreviewRate(PreviewRateMs());
    source_.SetPreviewScale(host_.ScaleToWindow());
    liveOn = source_.SetPreview(true);
    if (liveOn && !fresh)
        paintUnderPreview = true;
    host_.LiveChanged(fresh);
    if (!liveOn)
        host_.CaptureError("Kann die ausgewählte Video-Quelle nicht darstellen!");
    return liveOn;
}

// Ends the long exposure as well: its timer is killed and the port closed, while exposureSeconds
// keeps its value.
void LiveCapture::StopPreview()
{
    source_.SetPreview(false);
    liveOn = false;
    EndExposure();
    host_.LiveChanged(false);
}

void LiveCapture::ToggleLive()
{
    if (liveOn)
        StopPreview();
    else
        StartPreview();
}

void LiveCapture::DisconnectSource()
{
    if (liveOn)
        StopPreview();
    // The callback goes before the source is disconnected, so a waiting grab is dropped together
    // with the connection.
    source_.SetFrameCallback(nullptr);
    source_.Disconnect();
    connected_ = false;
}

void LiveCapture::AskFrameRate()
{
    int32_t rate = frameRate;
    if (!host_.AskCaptureInt("Bildwiederholrate einstellen", "Bilder pro Sekunde:", rate, 1, 1000))
        return;
    if (rate == frameRate)
        return;
    frameRate = rate;
    // Rates from 1 to 1000 give 1000 to 1 ms, so the cast loses nothing; the default of 15 gives
    // 66 ms.
    source_.SetPreviewRate(static_cast<uint16_t>(PreviewRateMs()));
}

void LiveCapture::SourceSettings(bool choose)
{
    if (choose || driverIndex < 0 || !connected_) {
        if (!ChooseSource())
            return;
    }
    // An accepted format choice can change the frame size, so it is read again.
    if (source_.SourceDialog())
        source_.FrameSize(captureWidth, captureHeight);
}

// May be called when no exposure is running: the timer is killed only if it was set.
void LiveCapture::EndExposure()
{
    if (exposureTimer)
        host_.KillCaptureTimer(kExposureTimer);
    exposureTimer = false;
    port_.Close();
}

void LiveCapture::AskExposure()
{
    int32_t seconds = exposureSeconds;
    if (!host_.AskCaptureInt("Langzeit-Belichtung via LPT:",
                             "Belichtungszeit in Sekunden:\n (0, um Langzeit-Belichtung abzuschalten)", seconds, 0,
                             2147483))
        return;
    exposureSeconds = seconds;
    if (seconds == 0) {
        EndExposure();
        return;
    }
    if (!port_.IsOpen() && !port_.Open("LPT1")) {
        host_.CaptureError("Zugriff auf den Parallelport nicht möglich!\n (Ist Porttalk installiert?)");
        return;
    }
    uint8_t value = 0;
    // A trial read and write that also puts the line low before the first pulse. The other bits
    // stay as read: with mask 1, 0x35 becomes 0x34.
    if (!port_.ReadByte(value) || !port_.WriteByte(static_cast<uint8_t>(value & ~lptBitMask))) {
        EndExposure();
        host_.CaptureError(
            "Lesen und Schreiben des Parallelport ist fehlgeschlagen!\n (Sind Busy und nAck beschaltet? Druckertreiber?)");
        return;
    }
    if (!exposureTimer) {
        // The dialog's upper limit keeps this product in 32 bits: 2147483 * 1000 is 2147483000,
        // just below 2147483647.
        host_.SetCaptureTimer(kExposureTimer, seconds * 1000);
        exposureTimer = true;
    }
}

void LiveCapture::Grab()
{
    if (!liveOn)
        StartPreview();
    if (liveOn)
        source_.SetFrameCallback([this](const CaptureFrame& frame) { OnVideoFrame(frame); });
    host_.SetCaptureTimer(kGrabTimer, grabDelay);
    grabTimer = true;
}

void LiveCapture::OnVideoFrame(const CaptureFrame& frame)
{
    // An empty frame is passed over with the callback still in place, so the next frame gets its
    // turn.
    if (frame.width <= 0 || frame.height <= 0)
        return;
    if (frame.fourcc != 0) {
        // Removing the callback first keeps the message from coming back with each further frame.
        source_.SetFrameCallback(nullptr);
        char text[120];
        std::snprintf(text, sizeof text, "Kann keinen %s Dekoder für den Bildeinzug finden!",
                      FourccText(frame.fourcc).c_str());
        host_.CaptureError(text);
        return;
    }
    try {
        Arry image;
        if (!CaptureFrameToImage(frame, image))
            return;
        // One frame is enough, so callback and preview end before the image is handed over.
        // StopPreview is not used here; it would end a running long exposure too.
        source_.SetFrameCallback(nullptr);
        source_.SetPreview(false);
        liveOn = false;
        host_.TakeGrab(std::move(image));
    } catch (const std::bad_alloc&) {
        host_.CaptureError("Nicht ausreichend Speicher verfügbar!");
    }
}

void LiveCapture::OnTimer(int id)
{
    switch (id) {
    case kExposureTimer:
        if (port_.IsOpen()) {
            uint8_t value = 0;
            port_.ReadByte(value);
            // One pulse per tick: the bit goes up and down again, the other bits keep the value
            // just read. With mask 1, 0x34 is followed by 0x35 and 0x34.
            port_.WriteByte(static_cast<uint8_t>(value | lptBitMask));
            port_.WriteByte(static_cast<uint8_t>(value & ~lptBitMask));
        }
        break;
    case kGrabTimer:
        // The grab timer is for a single frame, so it is killed on its first tick; a
        // seriesInterval of -1 means that no series follows.
        host_.KillCaptureTimer(kGrabTimer);
        grabTimer = false;
        SaveCurrentFrame();
        ++grabCount;
        if (seriesInterval != -1) {
            host_.SetCaptureTimer(kSeriesTimer, seriesInterval);
            seriesTimer = true;
        }
        break;
    case kSeriesTimer:
        SaveCurrentFrame();
        ++grabCount;
        // The grab timer's frame is counted too. Starting from a grabCount of 0, a limit of 5 lets
        // this timer save four frames.
        if (seriesLimit != -1 && grabCount >= seriesLimit) {
            host_.KillCaptureTimer(kSeriesTimer);
            seriesTimer = false;
        }
        break;
    default: break;
    }
}

void LiveCapture::SaveCurrentFrame()
{
    // A new name that no other file has: the file is made with O_EXCL.
    std::string name = TempFolder(tempFolder) + "/VWGXXXXXX.tmp";
    // The 4 is the length of ".tmp", which mkstemps leaves alone while it replaces the X
    // characters inside name itself.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) {
        host_.CaptureError("Failed to generate temp filename");
        return;
    }
    ::close(fd);
    // Noted before the frame is written, so the destructor removes the file even if an exception
    // ends this method early. After a failed write the name is still the last one and pop_back
    // takes it out.
    tempFiles_.push_back(name);
    const std::unique_ptr<Dib> dib = CaptureFrameToDib(source_.CurrentFrame());
    if (!dib || WriteBmpFile(*dib, name.c_str()) != nullptr) {
        ::unlink(name.c_str());
        tempFiles_.pop_back();
    }
}

void LiveCapture::UpdatePreviewScale()
{
    // Without a preview there is nothing to adjust, as StartPreview sets the scale itself.
    if (!liveOn)
        return;
    const bool scale = host_.ScaleToWindow();
    source_.SetPreviewScale(scale);
    if (!scale)
        paintUnderPreview = true;
}
