// Painting a diagram window: the device of one paint, the page mapping with
// the paper's proportions, the background in the paper colour and the
// current diagram; the frame's size, the frame-state notice, the capture
// settings and their dialogs.
#include "plotwin/DiagWindowWidget.h"

#include <QImage>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <vector>

#include "data/ParamBlock.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "platform/PWindow.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/QtDrawSurface.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/AppPrinter.h"
#include "shell/PrivateMessages.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowServices.h"

namespace {

// Joins the window logic of DiagWindow to a Qt widget. A paint event goes through view_ to Paint
// and on to PaintDiagPage, which lends the page a drawing device for the length of one paint and
// has DrawPage fill it. Mouse events reach view_ first; on a release the tracker's state decides
// whether the marked object is kept, moved or resized. The capture range and hit tolerance are
// read through static calls of PageMapping, so they belong to no single window, and are stored in
// the profile.
constexpr const char* kPlotWinSection = "PlotWin";

}  // namespace

DiagWindowWidget::DiagWindowWidget(QWidget* parent, const char* name)
    : QWidget(parent), DiagWindow(name), view_(*this, *this)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::StrongFocus);
    // Called in this body and not in a base constructor, so virtual calls made from it reach this
    // class's overrides such as ReadCaptureSettings, but not those of a class derived from this
    // one.
    EnsureCaptureSettings();
}

DiagWindowWidget::~DiagWindowWidget() = default;

void DiagWindowWidget::Invalidate(bool /*erase*/)
{
    // The paint event goes through view_, so view_ must hear of the change before update() asks
    // for the next paint.
    view_.Invalidate();
    update();
}

void DiagWindowWidget::PostStatusText(int field, const std::string& text)
{
    if (QWidget* main = AppMainWindow())
        PostTextMessageTo(main, UM_STATUSTEXT, static_cast<uintptr_t>(field), text.c_str());
}

// record must point to at least 17 doubles; they are copied into the block before anything is
// sent.
void SendDiagEventRecord(QWidget* window, const double* record)
{
    // The window sends only changed records; the client keeps its copy.
    const ParamBlock block(std::vector<double>(record, record + 17));
    ParamBlock copy;
    SendParamBlockChange(window, &block, copy, true);
}

int32_t DiagParentWindowId(const QWidget* window)
{
    QWidget* parent = window ? window->parentWidget() : nullptr;
    return parent ? static_cast<int32_t>(SendMessageTo(parent, UM_GETWINDOWID, 0, 0)) : 0;
}

void DiagWindowWidget::ShowPasteError(const std::string& text, const std::string& caption)
{
    ErrorBoxCaption(this, text.c_str(), caption.c_str());
}

void DiagWindowWidget::CopyMarkedWithMessage()
{
    // CopyMarkedObject answers null on success, so a box appears just for a returned error text.
    QtClipboardPort port(this);
    if (const char* e = CopyMarkedObject(port))
        ErrorBox(this, e);
}

bool DiagWindowWidget::AskYesNo(const std::string& text, const std::string& caption)
{
    return AppPrompts().MessageBox(this, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::string DiagWindowWidget::ParentCaption() const
{
    const QWidget* p = parentWidget();
    return p ? p->windowTitle().toStdString() : std::string();
}

void DiagWindowWidget::SendFrameState(int wParam, int lParam)
{
    if (QWidget* p = parentWidget())
        SendMessageTo(p, UM_FRAMESTATE, static_cast<uintptr_t>(wParam), lParam);
}

// Missing entries count as 10. On an exception the result is false, but range may already be
// overwritten if the second read was the one that failed.
bool ReadDiagCaptureSettings(int32_t& range, int32_t& tolerance)
{
    try {
        ProfileSection section(GetProductKey(), kPlotWinSection);
        range = section.ReadInt("CaptureRange", 10);
        tolerance = section.ReadInt("HitTolerance", 10);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A failed write is dropped without a message; the values set in PageMapping stay in use for the
// running program.
void WriteDiagCaptureSettings(int32_t range, int32_t tolerance)
{
    try {
        ProfileSection section(GetProductKey(), kPlotWinSection);
        section.WriteInt("CaptureRange", range);
        section.WriteInt("HitTolerance", tolerance);
    } catch (const std::exception&) {
    }
}

bool DiagWindowWidget::ReadCaptureSettings(int32_t& range, int32_t& tolerance)
{
    return ReadDiagCaptureSettings(range, tolerance);
}

void DiagWindowWidget::WriteCaptureSettings(int32_t range, int32_t tolerance)
{
    WriteDiagCaptureSettings(range, tolerance);
}

bool DiagWindowWidget::PrinterMargins(double& mx, double& my, bool& landscape) const
{
    return AppPrinterMargins(mx, my, landscape);
}

// On false the three results are left untouched, so the caller needs values of its own for them.
bool AppPrinterMargins(double& mx, double& my, bool& landscape)
{
    AppPrinter* printer = GetAppPrinter();
    if (!printer)
        return false;
    mx = printer->HorizontalMetric();
    my = printer->VerticalMetric();
    landscape = printer->Printer().pageLayout().orientation() == QPageLayout::Landscape;
    return true;
}

bool DiagWindowWidget::FrameSize(int32_t& width, int32_t& height) const
{
    const QWidget* frame = parentWidget();
    // A minimised or maximised frame has a size that says nothing about the paper's proportions,
    // so it is reported as having none.
    if (!frame || frame->isMinimized() || frame->isMaximized())
        return false;
    width = frame->width();
    height = frame->height();
    return true;
}

void DiagWindowWidget::ResizeFrame(int32_t width, int32_t height)
{
    if (QWidget* frame = parentWidget()) {
        frame->resize(width, height);
        // An MDI subwindow or a layout resizes its child itself. With neither, the widget has to
        // be fitted to the frame here or it would keep its old size.
        if (!qobject_cast<QMdiSubWindow*>(frame) && !frame->layout())
            setGeometry(frame->rect());
    }
}

bool AskDiagCaptureRange(QWidget* owner, DiagWindow& window)
{
    // A negative stored value means not set and is replaced by 10. The dialog accepts 0 to 100.
    int32_t v = PageMapping::CaptureRange() >= 0 ? PageMapping::CaptureRange() : 10;
    IntInputDialog dlg("Fangbereich einstellen", "Breite des Fangbereichs in Pixeln:", &v, 0, 100, 0, owner);
    if (dlg.Execute() != IDOK)
        return false;
    // Both settings are set together, so the one not asked for is passed along. With a new range
    // of 25 and a tolerance of -1, the pair set is 25 and 10.
    PageMapping::SetCaptureSettings(v, PageMapping::HitTolerance() >= 0 ? PageMapping::HitTolerance() : 10);
    window.SaveCaptureSettings();
    return true;
}

bool AskDiagHitTolerance(QWidget* owner, DiagWindow& window)
{
    // Unlike the capture range, the tolerance starts at 1 in the dialog.
    int32_t v = PageMapping::HitTolerance() >= 0 ? PageMapping::HitTolerance() : 10;
    IntInputDialog dlg("Selektionstoleranz einstellen", "Abstandstoleranz für das Markieren mit der Maus in Pixeln:",
                       &v, 1, 100, 0, owner);
    if (dlg.Execute() != IDOK)
        return false;
    PageMapping::SetCaptureSettings(PageMapping::CaptureRange() >= 0 ? PageMapping::CaptureRange() : 10, v);
    window.SaveCaptureSettings();
    return true;
}

bool DiagWindowWidget::AskCaptureRange()
{
    return AskDiagCaptureRange(this, *this);
}

bool DiagWindowWidget::AskHitTolerance()
{
    return AskDiagHitTolerance(this, *this);
}

void DiagWindowWidget::DrawPage()
{
    if (Diagram* d = CurrentDiagram())
        DrawDiagram(*d, &Page(), 0, false);
}

// The surface is a local object, so the page may point to it just until the end of this function.
// The steps at the end run even when SetupPage refuses and draw is skipped.
void PaintDiagPage(DiagWindow& w, QPainter& painter, const QRect& area, const std::function<void()>& draw)
{
    QtDrawSurface surface(painter, SurfaceKind::Screen);
    w.Page().SetDevice(&surface);
    // Without a paper colour the background is erased; with one the page
    // (after fitting) is filled with it.
    painter.fillRect(area, Qt::white);
    // QRect::right() is the last pixel inside, while the page takes the edge behind it: an area
    // 800 pixels wide from 0 has right() 799 and passes 800.
    if (w.Page().SetupPage({area.left(), area.top(), area.right() + 1, area.bottom() + 1}, nullptr)) {
        w.Page().Mapping().FitAspect();
        if (w.Page().Settings().paperColor != PageMapping::kNone)
            painter.fillRect(QRect(0, 0, w.Page().Mapping().DevX(1), w.Page().Mapping().PageHeightPx()), QtDrawSurface::ToQColor(w.Page().Settings().paperColor));
        // In this mode nothing may be drawn outside the fitted sheet; the clip uses the same
        // rectangle as the paper fill.
        if (w.Page().Settings().aspectMode == AM_FitAndClip)
            surface.SetClip(0, 0, w.Page().Mapping().DevX(1), w.Page().Mapping().PageHeightPx());
        draw();
    }
    // Pending output is flushed and the canvas gives up its objects while the device is still set;
    // then the page forgets the device before surface is destroyed.
    surface.Flush();
    w.Page().Canvas().ReleaseDCObjects();
    w.Page().SetDevice(nullptr);
}

void DiagWindowWidget::Paint(QPainter& painter, const QRect& area)
{
    // DrawPage is virtual, so a derived window changes its content and keeps this setup of the
    // page.
    PaintDiagPage(*this, painter, area, [this] { DrawPage(); });
}

void DiagWindowWidget::RenderTo(QImage& image)
{
    // Paints straight onto the image, past view_, with the image's own size as the area.
    QPainter painter(&image);
    Paint(painter, image.rect());
}

void DiagWindowWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view_.Paint(painter, rect(), [this](QPainter& p, const QRect& r) { Paint(p, r); });
}

void DiagWindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AdjustFrameToPaper(event->size().width(), event->size().height());
    view_.Invalidate();
    update();
}

void DiagWindowWidget::focusInEvent(QFocusEvent* event)
{
    // The click that brings the focus arrives as a press right after this event and should not
    // mark or drag anything. A mouse move clears the flag again, so a later press counts.
    ignoreNextPress_ = true;
    QWidget::focusInEvent(event);
}

void DiagWindowWidget::mousePressEvent(QMouseEvent* event)
{
    if (ignoreNextPress_) {
        ignoreNextPress_ = false;
        return;
    }
    view_.Press(event);
    MousePress(event);
}

void DiagWindowWidget::mouseMoveEvent(QMouseEvent* event)
{
    ignoreNextPress_ = false;
    view_.Move(event, CoordinateIndex());
    if (const char* hint = BandHint())
        ShowDragHint(TrackerView::Keys(event->modifiers(), event->buttons()), hint);
}

void DiagWindowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!view_.Release(event))
        return;
    // The state is read after view_.Release has ended the drag; if that returns false, the release
    // was not the tracker's and nothing is applied.
    EndMouseAction(TrackerView::Keys(event->modifiers(), event->buttons()), Tracker().GetState(2, 2));
    view_.Sync();
}

void DiagWindowWidget::EndMouseAction(uint32_t keys, int state)
{
    // State 1 is a click, 5 a move and 6 a resize; other states change nothing.
    if (state == 1)
        KeepMarkingOnClick();
    else if (state == 5)
        ApplyMove(keys);
    else if (state == 6)
        ApplyResize(keys);
}

int DiagWindowKey(int qtKey)
{
    // The results are Windows virtual-key codes, which OnKeyDown expects. 0 marks a key the window
    // does not use.
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

void DiagWindowWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = DiagWindowKey(event->key());
    const uint32_t keys = TrackerView::Keys(event->modifiers(), Qt::NoButton);
    // Delete counts as handled even when the question is declined. Key 0 never reaches OnKeyDown;
    // it and refused keys go to QWidget, which lets the parent have them.
    if (key == 46) {
        if (AskDeleteMarked())
            DeleteMarkedObject();
    } else if (key == 0 || !OnKeyDown(key, keys)) {
        QWidget::keyPressEvent(event);
        return;
    }
    view_.Sync();
}
