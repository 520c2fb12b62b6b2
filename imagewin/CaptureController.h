// The "Live Video" commands of an image window: the preview of a capture
// device painted into the window, the driver's format choice, the frame rate,
// grabbing a frame as the local image and the long exposure through the
// parallel port. Capture devices are the system's V4L2 devices, the port
// its ppdev device; tests put a synthetic source and port in their place.
#pragma once

#include <QPainter>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "imagedoc/LiveCapture.h"
#include "shell/CommandTable.h"

class BitmapView;
class QObject;
class QWidget;

// The format of a capture device chosen from its rows ("640 x 480, YUYV,
// 30 fps"), current preselected; -1 when cancelled. Stands in for the
// driver's own source dialog.
int ChooseVideoFormat(QWidget* owner, const std::vector<std::string>& rows, int current);

class CaptureController : private CaptureHost {
public:
    explicit CaptureController(BitmapView& view);
    ~CaptureController() override;

    static const CommandTable<CaptureController> kTable;
    void ReportCommandFailure(int id, std::exception_ptr error);

    // Replaces the source and the port before the first command (tests).
    void Use(std::unique_ptr<CaptureSource> source, std::unique_ptr<ParallelPort> port);
    LiveCapture& Capture();
    bool Live() const { return capture_ && capture_->liveOn; }
    // Window timers 1 to 3.
    void OnTimer(int id);
    // Paints the live picture (scaled to the window with the zoom to the
    // window); false when no live picture shows.
    bool PaintLive(QPainter& p, const QRect& client);
    // The zoom mode or the window's size changed.
    void UpdatePreviewScale();
    // The driver's name, frame size and the window's client size for the
    // title and the information while live video shows; null otherwise.
    const LiveVideoShown* Shown();

private:
    void CmLiveVideo(int id, int code, QObject* sender);
    void CeLiveVideo(CommandEnabler& ce);
    void CmChooseSource(int id, int code, QObject* sender);
    void CmDisconnect(int id, int code, QObject* sender);
    void CmFrameRate(int id, int code, QObject* sender);
    void CmSourceSettings(int id, int code, QObject* sender);
    void CmExposure(int id, int code, QObject* sender);
    void CmGrab(int id, int code, QObject* sender);
    void CmSeries(int id, int code, QObject* sender);

    void CaptureError(const std::string& text) override;
    bool AskCaptureInt(const char* caption, const char* prompt, int32_t& value, int32_t min, int32_t max) override;
    void SetCaptureTimer(int id, int ms) override;
    void KillCaptureTimer(int id) override;
    bool ScaleToWindow() const override;
    void LiveChanged(bool freshConnection) override;
    void TakeGrab(Arry&& image) override;

    static const CommandRow<CaptureController> kRows[];

    BitmapView& view_;
    std::unique_ptr<CaptureSource> source_;
    std::unique_ptr<ParallelPort> port_;
    std::unique_ptr<LiveCapture> capture_;
    LiveVideoShown shown_;
};
