// The cached page with the tracker's frames over it, and the mouse of the
// diagram windows on Qt.
#include "plotwin/TrackerView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

// Paints a diagram window from a cached page image with XOR frames on top, and passes left-button
// presses, moves and releases on to the window. After each of these, Sync compares the overlay's
// change counter with the last one seen and requests a repaint if it moved. Paint then reuses the
// cached page, unless it is dirty or has another size. Mouse tracking is switched on here so that
// moves arrive without a button held.
TrackerView::TrackerView(QWidget& widget, DiagWindow& window) : widget_(widget), window_(window)
{
    widget_.setMouseTracking(true);
}

void TrackerView::Paint(QPainter& painter, const QRect& area,
                        const std::function<void(QPainter&, const QRect&)>& render)
{
    TrackerOverlay& overlay = window_.Overlay();
    // A paint that Sync did not ask for also renders the page anew, since overlayOnly_ is then
    // false.
    if (pageDirty_ || !overlayOnly_ || cache_.size() != area.size()) {
        cache_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        {
            // The inner block ends this painter before the image is drawn to the widget.
            QPainter p(&cache_);
            render(p, QRect(QPoint(0, 0), area.size()));
        }
        ++renders_;
        pageDirty_ = false;
        // Rendering the page erased the frames: the tracker draws them anew.
        overlay.Clear();
        window_.RedrawTracker(nullptr);
    }
    painter.drawImage(area.topLeft(), cache_);
    // Focus rectangles: dotted, inverting what lies below.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setStyle(Qt::DotLine);
    pen.setWidth(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A QRect made from two corner points counts both in its width, hence the - 1: left 10 and
    // right 20 give a width of 10.
    for (const TrackerOverlay::Frame& f : overlay.Frames())
        painter.drawRect(QRect(QPoint(f.left, f.top), QPoint(f.right - 1, f.bottom - 1)).translated(area.topLeft()));
    painter.restore();
    // Read after the clearing and redrawing above, which may move the counter; otherwise the next
    // Sync could take Paint's own changes for new ones and request another repaint.
    seen_ = overlay.Changes();
    overlayOnly_ = false;
}

void TrackerView::Sync()
{
    if (window_.Overlay().Changes() != seen_) {
        seen_ = window_.Overlay().Changes();
        overlayOnly_ = true;
        widget_.update();
    }
}

uint32_t TrackerView::Keys(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    uint32_t k = 0;
    if (buttons & Qt::LeftButton)
        k |= TK_LButton;
    if (modifiers & Qt::ShiftModifier)
        k |= TK_Shift;
    if (modifiers & Qt::ControlModifier)
        k |= TK_Control;
    return k;
}

DevPoint TrackerView::Point(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

bool TrackerView::Press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    window_.OnLButtonDown(Keys(event->modifiers(), event->buttons()), Point(event));
    Sync();
    return true;
}

void TrackerView::Move(QMouseEvent* event, int diagramIndex)
{
    const uint32_t keys = Keys(event->modifiers(), event->buttons());
    window_.OnMouseMove(keys, Point(event));
    window_.ShowCoordinates(keys, diagramIndex);
    Sync();
}

bool TrackerView::Release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // Qt no longer lists the released button in buttons(), so the keys passed here lack
    // TK_LButton.
    window_.OnLButtonUp(Keys(event->modifiers(), event->buttons()), Point(event));
    Sync();
    return true;
}

void TrackerView::SetCursor(int32_t index)
{
    static const Qt::CursorShape kShapes[] = {Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor,
                                              Qt::SizeHorCursor,   Qt::ArrowCursor,   Qt::CrossCursor};
    // An index outside 0 to 5 leaves the cursor as it is.
    if (index >= 0 && index < 6)
        widget_.setCursor(kShapes[index]);
}

bool TrackerView::CursorPosition(DevPoint& p) const
{
    const QPoint q = widget_.mapFromGlobal(QCursor::pos());
    p = {q.x(), q.y()};
    // p is filled in even when the result is false; it then lies outside the widget.
    return widget_.rect().contains(q);
}
