// The tracker of a diagram window on Qt: the page is painted into a cached
// image and the tracker's XOR frames (the overlay's toggle set) over it, so
// a mouse move repaints only the frames; mouse events become the window's
// press, move and release with the keys of the message; the handle and
// rubber-band cursors.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>

#include "plot/DiagWindow.h"

class QMouseEvent;
class QPainter;
class QWidget;

class TrackerView {
public:
    TrackerView(QWidget& widget, DiagWindow& window);

    // Draws the page (render paints it onto a painter of the area's size),
    // from the cache when only the frames changed, then the frames.
    void Paint(QPainter& painter, const QRect& area, const std::function<void(QPainter&, const QRect&)>& render);
    // The page itself changed: the next paint renders it again.
    void Invalidate() { pageDirty_ = true; }

    // The window's press, move (with the coordinates of diagramIndex) and
    // release; false for buttons other than the left one.
    bool Press(QMouseEvent* event);
    void Move(QMouseEvent* event, int diagramIndex);
    bool Release(QMouseEvent* event);
    // Repaints when the tracker changed its frames.
    void Sync();

    void SetCursor(int32_t index);
    bool CursorPosition(DevPoint& p) const;
    static uint32_t Keys(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    static DevPoint Point(QMouseEvent* event);
    // How often the page was rendered (tests: moves never render it).
    int Renders() const { return renders_; }

private:
    QWidget& widget_;
    DiagWindow& window_;
    QImage cache_;
    bool pageDirty_ = true;
    bool overlayOnly_ = false;
    uint64_t seen_ = 0;
    int renders_ = 0;
};
