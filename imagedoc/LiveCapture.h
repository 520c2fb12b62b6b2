// Live video in an image window without the window: choosing and connecting
// a capture source, the preview, grabbing one frame as the local image, the
// grab and series timers (1, 2) that save the current frame to a temporary
// bitmap file, and the long exposure of a webcam through a data bit of the
// parallel port (timer 3). The source, the port and the window's services
// come in through small interfaces, so tests drive everything with fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "image/CaptureFrame.h"

// What the window title and the image information show of a live picture.
struct LiveVideoShown {
    std::string driver;
    int32_t width = 0, height = 0;              // the capture frame size
    int32_t clientWidth = 0, clientHeight = 0;  // the window's client area
};

// A video capture device driver.
class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // The description of driver index (0..9); false when none is there.
    virtual bool DriverDescription(int index, std::string& name) = 0;
    virtual bool Connect(int index) = 0;
    virtual void Disconnect() = 0;
    // The connected driver's frame size; false when unknown.
    virtual bool FrameSize(int32_t& width, int32_t& height) = 0;
    // Preview rate in milliseconds per frame and scale to the window.
    virtual void SetPreviewRate(int ms) = 0;
    virtual void SetPreviewScale(bool scale) = 0;
    // Switches the preview; the result says whether live frames show.
    virtual bool SetPreview(bool on) = 0;
    // Every frame goes to callback; null removes it.
    virtual void SetFrameCallback(std::function<void(const CaptureFrame&)> callback) = 0;
    // The driver's format choice; false when cancelled.
    virtual bool SourceDialog() = 0;
    // The frame shown last; empty data when none came yet.
    virtual CaptureFrame CurrentFrame() = 0;
};

// The parallel port a long-exposure webcam is wired to.
class ParallelPort {
public:
    virtual ~ParallelPort() = default;
    virtual bool Open(const std::string& name) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool ReadByte(uint8_t& value) = 0;
    virtual bool WriteByte(uint8_t value) = 0;
};

// What the capture needs of its window.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    virtual void CaptureError(const std::string& text) = 0;
    // An integer dialog; false when cancelled.
    virtual bool AskCaptureInt(const char* caption, const char* prompt, int32_t& value, int32_t min,
                               int32_t max) = 0;
    virtual void SetCaptureTimer(int id, int ms) = 0;
    virtual void KillCaptureTimer(int id) = 0;
    // Bit 0 of the window's zoom mode: the preview scales to the window.
    virtual bool ScaleToWindow() const = 0;
    // The live state or the driver changed: title, scroller, repaint.
    virtual void LiveChanged(bool freshConnection) = 0;
    // A grabbed frame becomes the local image.
    virtual void TakeGrab(Arry&& image) = 0;
};

// Capture timers of the image window.
enum : int { kGrabTimer = 1, kSeriesTimer = 2, kExposureTimer = 3 };

class LiveCapture {
public:
    LiveCapture(CaptureSource& source, ParallelPort& port, CaptureHost& host);
    ~LiveCapture();

    // --- State (the defaults of a new window). ---
    bool liveOn = false;
    bool paintUnderPreview = false;
    uint8_t lptBitMask = 1;
    int driverIndex = -2;
    int driverCount = 0;
    std::string driverName;
    int32_t frameRate = 15;
    int32_t exposureSeconds = 1;
    int32_t captureWidth = 0, captureHeight = 0;
    int grabDelay = 1000;
    bool grabTimer = false, seriesTimer = false, exposureTimer = false;
    int seriesInterval = -1;
    int seriesLimit = -1;
    int grabCount = 0;
    // The folder of the temporary frame files ("" the system's).
    std::string tempFolder;

    // Finds the drivers, asks for one when there are several, connects it.
    bool ChooseSource();
    // Starts the preview (choosing a source first when none is connected).
    bool StartPreview();
    void StopPreview();
    // "&Live Video": starts or stops the preview.
    void ToggleLive();
    void DisconnectSource();
    void AskFrameRate();
    // Preview rate of the frame rate in milliseconds.
    int PreviewRateMs() const { return 1000 / (frameRate > 0 ? frameRate : 1); }
    // "&Video-Quelle wählen" (always choosing) or "&Weitere Einstellungen".
    void SourceSettings(bool choose);
    void AskExposure();
    void EndExposure();
    // "Bild &einziehen": the next frame becomes the local image.
    void Grab();
    void OnTimer(int id);
    // One frame from the source while a grab waits for it.
    void OnVideoFrame(const CaptureFrame& frame);
    // The preview scale follows the window's zoom mode.
    void UpdatePreviewScale();

    // The temporary files written for the grab timers (removed with the window).
    const std::vector<std::string>& TempFiles() const { return tempFiles_; }

private:
    void SaveCurrentFrame();

    CaptureSource& source_;
    ParallelPort& port_;
    CaptureHost& host_;
    bool connected_ = false;  // the driver of driverIndex is connected
    std::vector<std::string> tempFiles_;
};
