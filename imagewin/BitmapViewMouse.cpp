// The image window's mouse messages, the geometry of its last paint and its
// timers; the handling is the MouseController's and the CaptureController's.
#include "imagewin/BitmapView.h"

#include <QMouseEvent>


namespace {

// Qt's buttons() gives the state after the event, so button is true on a left press or a drag, but
// false on the release of the left button itself.
MouseController::Keys KeysOf(const QMouseEvent* event)
{
    MouseController::Keys keys;
    keys.button = (event->buttons() & Qt::LeftButton) != 0;
    keys.shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    keys.ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    return keys;
}

} // namespace

PaintGeometry BitmapView::Geometry() const
{
    PaintGeometry g;
    DisplayScale(g.scale);
    // When the picture fills the window, or there is none, the target is the whole viewport and
    // the scroll values keep their defaults. The scale is set in either case.
    if ((viewFlags_ & VIEW_ZOOM_TO_WINDOW) || shown_.isNull()) {
        g.dest[0] = viewport()->width();
        g.dest[1] = viewport()->height();
        return g;
    }
    const QPoint origin = ScrollOrigin();
    const QSize zoomed = ZoomedSize();
    g.scroll[0] = origin.x();
    g.scroll[1] = origin.y();
    g.dest[0] = zoomed.width();
    g.dest[1] = zoomed.height();
    return g;
}

void BitmapView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to the base class, so the controller sees only left presses; the release
    // handler has to keep the same rule.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    controllers_.mouse.EvLButtonDown(p.x(), p.y(), KeysOf(event));
}

void BitmapView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are passed on without a held button too; the controller can tell from the keys.
    const QPoint p = event->position().toPoint();
    controllers_.mouse.EvMouseMove(p.x(), p.y(), KeysOf(event));
}

void BitmapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    controllers_.mouse.EvLButtonUp(p.x(), p.y(), KeysOf(event));
}

void BitmapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        controllers_.mouse.EvLButtonDblClk();
}

void BitmapView::CmEscape(int id, int code, QObject* sender)
{
    // The mouse controller gets the key first, and the normal size is restored only if it had no
    // use for it.
    if (!controllers_.mouse.Escape())
        CmNormalSize(id, code, sender);
}

void BitmapView::HandleTimer(int id)
{
    controllers_.capture.OnTimer(id);
}
