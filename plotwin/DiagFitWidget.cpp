/*
 * Shows the fit diagram by way of a QImage that is kept between paints and copied onto the widget.
 * A paint event goes through the view to Render, which lends its painter and surface to the image
 * cache for the length of PaintDiagram, so that Blit can copy onto them. Keys and commands act on
 * the marked object and then sync the view; ids that are not the diagram's own go on to the base
 * class. Errors that DiagFitWin reports come up as message boxes over this widget.
 */
#include "plotwin/DiagFitWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/QtDrawSurface.h"
#include "plotwin/TrackerView.h"
#include "shell/CommandTable.h"
#include "ui/MessageBoxes.h"

// Constructor and destructor are defined here because the header only declares QPainter and
// QtDrawSurface, and the unique_ptr members need the complete types.
DiagImageCache::DiagImageCache() = default;

DiagImageCache::~DiagImageCache()
{
    ReleaseImage();
}

bool DiagImageCache::ImageSize(int32_t& w, int32_t& h) const
{
    w = image.width(), h = image.height();
    return !image.isNull();
}

// An image that exists is drawn on as it is, whatever w and h say: with one of 400 x 300, a call
// with 800 x 600 still draws on 400 x 300. A new size needs ReleaseImage first. Null comes back
// for an empty size or when the image can't be allocated.
DrawSurface* DiagImageCache::BeginImage(int32_t w, int32_t h)
{
    if (image.isNull()) {
        if (w <= 0 || h <= 0)
            return nullptr;
        image = QImage(w, h, QImage::Format_RGB32);
        if (image.isNull())
            return nullptr;
    }
    painter_ = std::make_unique<QPainter>(&image);
    surface_ = std::make_unique<QtDrawSurface>(*painter_, SurfaceKind::Screen);
    return surface_.get();
}

// The order matters: the surface draws through the painter, so it is flushed and destroyed first,
// and the painter must end before the image may go. With nothing open this does nothing, which
// ReleaseImage relies on.
void DiagImageCache::EndImage()
{
    if (surface_)
        surface_->Flush();
    surface_.reset();
    painter_.reset();
}

void DiagImageCache::ReleaseImage()
{
    EndImage();
    image = QImage();
}

void DiagImageCache::Blit(DrawSurface& /*target*/, const DevRect& u)
{
    if (!paintPainter || image.isNull())
        return;
    // Drawing still held by the surface must reach the painter first, or it would land on top of
    // the picture copied below.
    if (paintSurface)
        paintSurface->Flush();
    // DevRect ends before right and bottom, while QRect's corner points are inclusive: left 10 and
    // right 50 become pixels 10 to 49, 40 wide. The same rectangle is source and target, so image
    // and widget share coordinates.
    const QRect r(QPoint(u.left, u.top), QPoint(u.right - 1, u.bottom - 1));
    paintPainter->drawImage(r, image, r);
}

DiagFitWidget::DiagFitWidget(QWidget* parent, const char* name)
    : DiagPrnWidget(parent, name), DiagFitWin(static_cast<DiagPrnWin&>(*this), static_cast<DiagImageCache&>(*this))
{
}

DiagFitWidget::~DiagFitWidget() = default;

void DiagFitWidget::Render(QPainter& painter, const QRect& area)
{
    QtDrawSurface surface(painter, SurfaceKind::Screen);
    // The erase of the window's background.
    painter.fillRect(area, Qt::white);
    // Set only for this paint and cleared at the end, as both point to objects that live no longer
    // than the call; Blit does nothing without a painter.
    paintPainter = &painter;
    paintSurface = &surface;
    // QRect's right is the last pixel, so an area 400 wide from 0 has right 399 and gives 400
    // here.
    const DevRect r{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    PaintDiagram(surface, r, r);
    surface.Flush();
    paintPainter = nullptr;
    paintSurface = nullptr;
}

void DiagFitWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    View().Paint(painter, rect(), [this](QPainter& p, const QRect& r) { Render(p, r); });
}

void DiagFitWidget::mousePressEvent(QMouseEvent* event)
{
    if (TakesMouse())
        DiagPrnWidget::mousePressEvent(event);
}

void DiagFitWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (TakesMouse())
        DiagPrnWidget::mouseDoubleClickEvent(event);
}

void DiagFitWidget::keyPressEvent(QKeyEvent* event)
{
    // Delete with a modifier, such as Shift+Delete, is left to the base class.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        DeleteMarked();
        View().Sync();
        return;
    }
    DiagPrnWidget::keyPressEvent(event);
}

bool DiagFitWidget::HandleFitDiagramCommand(int id)
{
    switch (id) {
    case kEditCommand: EditMarked(); break;
    case kCopyCommand: CopyMarkedWithMessage(); break;
    case kCutCommand: {
        QtClipboardPort port(this);
        // CutMarked answers null on success and otherwise the text to show; the view is synced
        // below in both cases.
        if (const char* error = CutMarked(port))
            ErrorBox(this, error);
        break;
    }
    case kDeleteCommand: DeleteMarked(); break;
    case kPasteCommand: {
        QtClipboardPort port(this);
        Paste(port, true);
        break;
    }
    default: return false;
    }
    View().Sync();
    return true;
}

// True means the id was dealt with, even if the command ends up disabled, so that the base class
// does not decide on it again.
bool DiagFitWidget::EnableFitDiagramCommand(CommandEnabler& ce)
{
    switch (ce.id) {
    case kCopyCommand:
    case kCutCommand:
    case kEditCommand:
    case kDeleteCommand: ce.Enable(GetMarkedObject() != nullptr); return true;
    case kPasteCommand: {
        QtClipboardPort port(this);
        ce.Enable(DiagFitWin::EnablePaste(port));
        return true;
    }
    default: return false;
    }
}

void DiagFitWidget::HandleCommand(int id, int code, QObject* sender)
{
    if (!HandleFitDiagramCommand(id))
        DiagPrnWidget::HandleCommand(id, code, sender);
}

void DiagFitWidget::EnableCommand(CommandEnabler& ce)
{
    if (!EnableFitDiagramCommand(ce))
        DiagPrnWidget::EnableCommand(ce);
}

void DiagFitWidget::DiagramChanged(DiagChange* change)
{
    DiagFitWin::DiagramChanged(change);
}

void DiagFitWidget::ShowPaintError(const std::string& text, const char* caption)
{
    MessageBoxPadded(this, text.c_str(), caption, MB_ICONERROR);
}

void DiagFitWidget::ShowErrorBox(const std::string& text)
{
    ErrorBox(this, text.c_str());
}

void DiagFitWidget::ReloadLayoutDialog()
{
    ShowLayoutDialog(false);
}
