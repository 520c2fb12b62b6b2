// The diagram window base as a widget: paints its current diagram through a
// QPainter surface, keeps its frame at the paper's proportions in aspect
// mode 0, reports changes to its frame, reads and asks the capture
// settings ("PlotWin"), and answers the printer's margins. The plot, data
// and control windows derive from it.
#pragma once

#include <QWidget>
#include <functional>

#include "plot/DiagWindow.h"
#include "plotwin/TrackerView.h"

class QtDrawSurface;

// Paints a diagram window's page onto the painter's area: the background,
// the page fitted to the paper in its paper colour, then draw; the device
// is released afterwards.
void PaintDiagPage(DiagWindow& window, QPainter& painter, const QRect& area, const std::function<void()>& draw);

// The capture range and hit tolerance of every diagram window ("PlotWin").
bool ReadDiagCaptureSettings(int32_t& range, int32_t& tolerance);
void WriteDiagCaptureSettings(int32_t range, int32_t tolerance);
// The integer input dialogs of the capture range and the hit tolerance
// over owner; OK stores both settings through the window.
bool AskDiagCaptureRange(QWidget* owner, DiagWindow& window);
bool AskDiagHitTolerance(QWidget* owner, DiagWindow& window);
// The application printer's margins (fractions of its sheet) and whether it
// prints landscape; false without printer.
bool AppPrinterMargins(double& mx, double& my, bool& landscape);
// The mouse event record of a diagram window to the client (request 18
// with the 17 values as a parameter block).
void SendDiagEventRecord(QWidget* window, const double* record);
// The id the window's parent answers to UM_GETWINDOWID (0 without one).
int32_t DiagParentWindowId(const QWidget* window);

class DiagWindowWidget : public QWidget, public DiagWindow {
public:
    explicit DiagWindowWidget(QWidget* parent = nullptr, const char* name = nullptr);
    ~DiagWindowWidget() override;

    void Invalidate(bool erase) override;
    void SetTrackerCursor(int32_t index) override { view_.SetCursor(index); }
    void PostStatusText(int field, const std::string& text) override;
    void PostEventRecord(const double* record) override { SendDiagEventRecord(this, record); }
    int32_t EventRecordWindowId() const override { return DiagParentWindowId(this); }
    bool CursorPosition(DevPoint& p) const override { return view_.CursorPosition(p); }
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void ShowPasteError(const std::string& text, const std::string& caption) override;
    // Copies the marked object to the clipboard and shows a failure.
    void CopyMarkedWithMessage();
    TrackerView& View() { return view_; }
    std::string ParentCaption() const override;
    void SendFrameState(int wParam, int lParam) override;
    bool ReadCaptureSettings(int32_t& range, int32_t& tolerance) override;
    void WriteCaptureSettings(int32_t range, int32_t tolerance) override;
    bool PrinterMargins(double& mx, double& my, bool& landscape) const override;
    int32_t ScreenLogPixelsY() const override { return logicalDpiY(); }
    bool FrameSize(int32_t& width, int32_t& height) const override;
    void ResizeFrame(int32_t width, int32_t height) override;

    // The integer input dialogs of the capture range and the hit tolerance;
    // OK stores both settings.
    bool AskCaptureRange();
    bool AskHitTolerance();

    // Draws the page onto an image of that size as the screen shows it.
    void RenderTo(QImage& image);
    bool IgnoresNextPress() const { return ignoreNextPress_; }

protected:
    // Draws what the window shows; the base draws its current diagram.
    virtual void DrawPage();
    // After the tracker had the press or release of the left button.
    virtual void MousePress(QMouseEvent* event) {}
    // The release with the tracker's state: a click keeps the marking of an
    // axis, curve or polynomial, a drag moves or resizes the marked object.
    virtual void EndMouseAction(uint32_t keys, int state);
    // The status hint of a rubber band, null for none (no drag hints).
    virtual const char* BandHint() const { return nullptr; }
    // The diagram index the coordinate display passes (-1 a control).
    virtual int CoordinateIndex() const { return 0; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A paint on the painter of the widget or an image.
    void Paint(QPainter& painter, const QRect& area);

    bool ignoreNextPress_ = false;
    TrackerView view_;
};

// The window's key code of a Qt key (Escape 27, arrows 37 to 40, Delete
// 46), 0 for the others.
int DiagWindowKey(int qtKey);
