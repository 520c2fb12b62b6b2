// The "Live Video" commands (see CaptureController.h).
#include "imagewin/CaptureController.h"

#include <QTimer>
#include <cstring>
#include <functional>
#include <vector>

#include "base/IndexList.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/ParallelPortDevice.h"
#include "platform/V4l2Camera.h"
#include "platform/WinDefs.h"
#include "ui/InputDialogs.h"
#include "ui/ListSelDialog.h"
#include "ui/MessageBoxes.h"

// Returns an index into rows, not a format. OK with nothing selected counts as a cancel and gives
// -1 too.
int ChooseVideoFormat(QWidget* owner, const std::vector<std::string>& rows, int current)
{
    IndexList chosen;
    StringListGenerator list(rows, current);
    ListSelDialog dialog(owner, chosen, list, "Videoformat wählen", "Format der Video-Quelle:", 0, LSF_SINGLE);
    if (dialog.Execute() != IDOK || chosen.Count() < 1)
        return -1;
    return chosen.At(0);
}

namespace {

using Cap = CaptureController;

// The system's capture devices through V4L2: frames are polled at the
// preview rate; the last one stays as the current frame.
class V4l2CaptureSource : public CaptureSource {
public:
    explicit V4l2CaptureSource(QWidget* owner) : owner_(owner)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        // The lambda holds a bare this. That works because timer_ is a member: it is destroyed
        // with the source, and its connection goes with it.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    }

    bool DriverDescription(int index, std::string& name) override { return V4l2Camera::Describe(index, name); }
    bool Connect(int index) override { return camera_.Open(index); }
    // The timer stops first so that no later tick polls a closed camera.
    void Disconnect() override
    {
        timer_.stop();
        camera_.Close();
        frame_.clear();
    }
    bool FrameSize(int32_t& w, int32_t& h) override
    {
        const V4l2Format f = camera_.Current();
        w = static_cast<int32_t>(f.width);
        h = static_cast<int32_t>(f.height);
        return f.width > 0;
    }
    // Zero and negative rates become 1 ms; a QTimer with interval 0 would fire on every pass of
    // the event loop.
    void SetPreviewRate(int ms) override { timer_.setInterval(std::max(1, ms)); }
    void SetPreviewScale(bool) override { owner_->update(); }
    // The result says whether the preview is running now, so switching it off returns false as
    // well as a failed start. The timer starts only after the camera does and uses the interval
    // set by SetPreviewRate.
    bool SetPreview(bool on) override
    {
        if (!on) {
            timer_.stop();
            camera_.Stop();
            return false;
        }
        if (!camera_.Start())
            return false;
        timer_.start();
        return true;
    }
    void SetFrameCallback(std::function<void(const CaptureFrame&)> callback) override { callback_ = std::move(callback); }
    bool SourceDialog() override
    {
        const std::vector<V4l2Format> formats = camera_.Formats();
        if (formats.empty())
            return false;
        std::vector<std::string> rows;
        int current = 0;
        const V4l2Format now = camera_.Current();
        // Looks for the row to preselect by pixel format, width and height together. If the
        // current format is not among them, the first row stays selected.
        for (size_t i = 0; i < formats.size(); ++i) {
            rows.push_back(formats[i].Text());
            if (formats[i].fourcc == now.fourcc && formats[i].width == now.width && formats[i].height == now.height)
                current = static_cast<int>(i);
        }
        const int k = ChooseVideoFormat(owner_, rows, current);
        if (k < 0 || static_cast<size_t>(k) >= formats.size())
            return false;
        // V4L2 refuses a new format while streaming buffers are in use, so the stream is paused
        // around the change. It is started again even when SetFormat fails, so that a refused
        // format does not end a running preview; the result is that of SetFormat alone.
        const bool streaming = camera_.Streaming();
        if (streaming)
            camera_.Stop();
        const bool ok = camera_.SetFormat(formats[static_cast<size_t>(k)]);
        if (streaming)
            camera_.Start();
        return ok;
    }
    // The data pointer refers to frame_ itself, not to a copy. It holds until the next Poll or
    // Disconnect changes the buffer, so a receiver that needs the picture longer has to copy it.
    CaptureFrame CurrentFrame() override
    {
        CaptureFrame f;
        f.data = frame_.data();
        f.bytes = frame_.size();
        f.width = static_cast<int32_t>(width_);
        f.height = static_cast<int32_t>(height_);
        f.fourcc = fourcc_;
        return f;
    }

private:
    void Poll()
    {
        bool got = false;
        // Drains everything the device has queued: if three frames wait, the first two are
        // overwritten and only the third stays. The preview therefore does not fall behind, and
        // the callback runs at most once per tick.
        while (camera_.ReadFrame(frame_, fourcc_, width_, height_))
            got = true;
        if (!got)
            return;
        owner_->update();
        if (callback_) {
            const auto callback = callback_;  // the callback may remove itself
            callback(CurrentFrame());
        }
    }

    QWidget* owner_;
    V4l2Camera camera_;
    QTimer timer_;
    std::vector<uint8_t> frame_;
    uint32_t fourcc_ = 0, width_ = 0, height_ = 0;
    std::function<void(const CaptureFrame&)> callback_;
};

class PpdevPort : public ParallelPort {
public:
    bool Open(const std::string& name) override { return device_.Open(name); }
    void Close() override { device_.Close(); }
    bool IsOpen() const override { return device_.IsOpen(); }
    bool ReadByte(uint8_t& value) override { return device_.ReadData(value); }
    bool WriteByte(uint8_t value) override { return device_.WriteData(value); }

private:
    ParallelPortDevice device_;
};

} // namespace

const CommandRow<CaptureController> CaptureController::kRows[] = {
    Command<Cap>(CM_CAPTURE_FIRST, &Cap::CmLiveVideo, &Cap::CeLiveVideo),
    Command<Cap>(CM_CAPTURE_FIRST + 1, &Cap::CmChooseSource),
    Command<Cap>(CM_CAPTURE_FIRST + 2, &Cap::CmDisconnect),
    Command<Cap>(CM_CAPTURE_FIRST + 3, &Cap::CmFrameRate),
    Command<Cap>(CM_CAPTURE_FIRST + 4, &Cap::CmSourceSettings),
    Command<Cap>(CM_CAPTURE_FIRST + 5, &Cap::CmExposure),
    Command<Cap>(CM_CAPTURE_FIRST + 6, &Cap::CmGrab),
    Command<Cap>(CM_CAPTURE_LAST, &Cap::CmSeries),
};

const CommandTable<CaptureController> CaptureController::kTable{CaptureController::kRows};

CaptureController::CaptureController(BitmapView& view) : view_(view) {}

// Members are destroyed in reverse order of declaration, so capture_ goes first, while the source
// and port it was given by reference still exist. Keep that order in the class.
CaptureController::~CaptureController() = default;

void CaptureController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

// capture_ is dropped first because it refers to the old source and port. The next Capture()
// builds a new one on the objects given here; a null argument makes it fall back to the system's
// device.
void CaptureController::Use(std::unique_ptr<CaptureSource> source, std::unique_ptr<ParallelPort> port)
{
    capture_.reset();
    source_ = std::move(source);
    port_ = std::move(port);
}

// Builds the capture on first use, so a window that never runs a video command opens no device
// objects. A source or port already set by Use is kept. The commands all come through here, while
// the timer, painting and enabling code only look at capture_ and never create it.
LiveCapture& CaptureController::Capture()
{
    if (!capture_) {
        if (!source_)
            source_ = std::make_unique<V4l2CaptureSource>(view_.viewport());
        if (!port_)
            port_ = std::make_unique<PpdevPort>();
        // CaptureHost is a private base, so the conversion has to happen inside this class;
        // make_unique could not do it from a plain *this.
        CaptureHost& host = *this;
        capture_ = std::make_unique<LiveCapture>(*source_, *port_, host);
    }
    return *capture_;
}

void CaptureController::OnTimer(int id)
{
    if (capture_)
        capture_->OnTimer(id);
}

bool CaptureController::PaintLive(QPainter& p, const QRect& client)
{
    if (!Live())
        return false;
    const CaptureFrame f = source_->CurrentFrame();
    // Only uncompressed frames of four bytes per pixel can be painted here. For other formats the
    // false return tells the caller that no live picture was drawn.
    if (!f.data || f.fourcc != 0 || f.BytesPerPixel() != 4)
        return false;
    // The spare byte of a pixel is no alpha: the picture is opaque.
    QImage frame(f.width, f.height, QImage::Format_RGB32);
    if (frame.isNull())
        return false;
    for (int32_t y = 0; y < f.height; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(frame.scanLine(y));
        // The source rows are packed without padding: at 640 pixels a row is 2560 bytes, so row 2
        // starts at byte 5120. The copy also keeps the later alpha change out of the capture's own
        // buffer.
        std::memcpy(dst, f.data + size_t(y) * f.width * 4, size_t(f.width) * 4);
        for (int32_t x = 0; x < f.width; ++x)
            dst[x] |= 0xFF000000u;
    }
    // The rows run bottom-up: drawn mirrored about the target's middle.
    const QRect target = ScaleToWindow() ? client : QRect(0, 0, f.width, f.height);
    // The two transforms map y to 2 * top + height - y. For a target with top 10 and height 100, y
    // = 10 lands on 110 and y = 110 on 10, so the picture is flipped but still fills the same
    // rectangle. The painter's state is restored for whatever is drawn next.
    p.save();
    p.translate(0, 2 * target.top() + target.height());
    p.scale(1, -1);
    p.drawImage(target, frame);
    p.restore();
    return true;
}

void CaptureController::UpdatePreviewScale()
{
    if (capture_)
        capture_->UpdatePreviewScale();
}

// The pointer refers to the member shown_, which each call fills anew while live video runs.
// Callers must not delete it, and should ask again rather than keep it, since sizes and driver can
// change.
const LiveVideoShown* CaptureController::Shown()
{
    if (!Live())
        return nullptr;
    shown_.driver = capture_->driverName;
    shown_.width = capture_->captureWidth;
    shown_.height = capture_->captureHeight;
    shown_.clientWidth = view_.viewport()->width();
    shown_.clientHeight = view_.viewport()->height();
    return &shown_;
}

// --- Commands. ---

void CaptureController::CmLiveVideo(int, int, QObject*)
{
    Capture().ToggleLive();
}

void CaptureController::CeLiveVideo(CommandEnabler& ce)
{
    // Asks Live() rather than Capture(), so updating the menu does not create the capture.
    ce.SetCheck(Live());
}

void CaptureController::CmChooseSource(int, int, QObject*)
{
    Capture().SourceSettings(true);
}

void CaptureController::CmDisconnect(int, int, QObject*)
{
    Capture().DisconnectSource();
}

void CaptureController::CmFrameRate(int, int, QObject*)
{
    Capture().AskFrameRate();
}

void CaptureController::CmSourceSettings(int, int, QObject*)
{
    Capture().SourceSettings(false);
}

void CaptureController::CmExposure(int, int, QObject*)
{
    Capture().AskExposure();
}

void CaptureController::CmGrab(int, int, QObject*)
{
    Capture().Grab();
}

void CaptureController::CmSeries(int, int, QObject*)
{
    // A series has no user interface.
}

// --- What the capture asks of the window. ---

void CaptureController::CaptureError(const std::string& text)
{
    ErrorBox(&view_, text.c_str());
}

bool CaptureController::AskCaptureInt(const char* caption, const char* prompt, int32_t& value, int32_t min,
                                      int32_t max)
{
    // The dialog edits a copy, so a cancel leaves the caller's value untouched.
    int32_t v = value;
    IntInputDialog dialog(caption, prompt, &v, min, max, 0, &view_);
    if (dialog.Execute() != IDOK)
        return false;
    value = v;
    return true;
}

void CaptureController::SetCaptureTimer(int id, int ms)
{
    view_.SetTimer(id, ms);
}

void CaptureController::KillCaptureTimer(int id)
{
    view_.KillTimer(id);
}

bool CaptureController::ScaleToWindow() const
{
    return (view_.ViewFlags() & VIEW_ZOOM_TO_WINDOW) != 0;
}

void CaptureController::LiveChanged(bool)
{
    view_.UpdateTitle();
    view_.viewport()->update();
}

void CaptureController::TakeGrab(Arry&& image)
{
    ImageDocument& doc = view_.Document();
    // The placeholder name is given only to an image without a description; an existing one
    // survives the grab.
    if (doc.CurrentDescription().empty())
        doc.SetDescription("(Bildeinzug)");
    doc.SetLocalImage(std::move(image), false);
    view_.Redraw(true);
}
