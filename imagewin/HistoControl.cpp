// The histogram and gradation-curve control (see HistoControl.h).
#include "imagewin/HistoControl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "base/ArryDoubles.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "imagedoc/GradationCurveEdit.h"
#include "imagewin/HistogramDiagram.h"
#include "platform/Controls.h"

namespace {

// Smallest selection, in pixels, that counts as a range.
constexpr int kMinSelection = 3;

// Distance from p to the nearest point of the segment, not of the endless line: t is held within 0
// to 1. For a (0,0), b (10,0) and p (13,4), t is 130/100, cut to 1, and the distance from b is 5.
// If a and b coincide, t is 0 and the distance to a results.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

}  // namespace

// The host is kept by reference and must outlive the control. Focus comes by click so that Escape
// reaches keyPressEvent during a drag.
HistoControl::HistoControl(QWidget* parent, int controlId, HistoHost& host) : DiagControl(parent, controlId), host_(host)
{
    for (int i = 0; i < 6; ++i)
        Page().Settings().SetPaletteEntry(i, kHistoPalette[i]);
    setFocusPolicy(Qt::ClickFocus);
}

// At least 4 pixels, even where the page's own hit tolerance is smaller.
int HistoControl::Tolerance() const
{
    return std::max<int32_t>(PageMapping::HitTolerance(), 4);
}

uint32_t HistoControl::DragKeys(Qt::KeyboardModifiers mods)
{
    uint32_t keys = 0;
    if (mods & Qt::ShiftModifier)
        keys |= kCurveDragShift;
    if (mods & Qt::ControlModifier)
        keys |= kCurveDragCtrl;
    return keys;
}

// The free curve's points in device pixels, from the data through page coordinates. Empty without
// a chosen curve, a valid mapping or both arrays, so the hit tests then simply find nothing.
std::vector<QPoint> HistoControl::CurvePixels()
{
    const DeviceMapping& map = Page().Mapping();
    std::vector<QPoint> pixels;
    Diagram* d = diagrams.GetDiagram(0);
    const Curve* c = d && curveIndex >= 0 ? d->GetCurve(curveIndex) : nullptr;
    if (!c || !map.MappingValid())
        return pixels;
    const Arry* xs = c->GetArray(0);
    const Arry* ys = c->GetArray(1);
    if (!xs || !ys)
        return pixels;
    const std::vector<double> x = ArryDoubles1D(*xs);
    const std::vector<double> y = ArryDoubles1D(*ys);
    // Stops at the shorter array. Pixel i stays data point i, which HitPoint relies on when it
    // returns an index.
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        double px = 0, py = 0;
        HistogramDiagram::PagePoint(*d, curveIndex, x[i], y[i], px, py);
        pixels.emplace_back(map.DevX(px), map.DevY(py));
    }
    return pixels;
}

// Tests lastPoint, so the mouse and menu handlers must set that first. With a tolerance of 4,
// points within 4.5 pixels count. The nearest wins, and at equal distance the later one, because
// the comparison includes equality. Returns -1 for no hit.
int HistoControl::HitPoint()
{
    const std::vector<QPoint> pixels = CurvePixels();
    int best = -1;
    double bestDistance = Tolerance() + 0.5;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const double d = std::hypot(pixels[i].x() - lastPoint.x(), pixels[i].y() - lastPoint.y());
        if (d <= bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Starts at 1 because each step tests the segment between a point and its predecessor; a curve
// with a single point has no line to hit.
bool HistoControl::HitsCurveLine(const QPoint& p)
{
    const std::vector<QPoint> pixels = CurvePixels();
    for (size_t i = 1; i < pixels.size(); ++i)
        if (SegmentDistance(p, pixels[i - 1], pixels[i]) <= Tolerance())
            return true;
    return false;
}

// The result tells keyPressEvent whether Escape was used up. The state is cleared before the host
// is told, so further mouse moves no longer drag.
bool HistoControl::CancelDrag()
{
    if (!dragging_)
        return false;
    dragging_ = false;
    unsetCursor();
    host_.HistoDrag(kHistoDragCancel, 0, 0, 0);
    return true;
}

// Entries for a point depend on a hit at lastPoint, which contextMenuEvent sets to the click
// position beforehand.
std::vector<HistoPopupItem> HistoControl::PopupItems()
{
    const bool freeCurve = curveIndex >= 0;
    return HistoPopupItems(freeCurve, freeCurve && HitPoint() >= 0, host_.HistoTotalOnly());
}

// The menu is a child of the control, but the caller is expected to dispose of it after use, or
// menus would pile up until the control goes.
QMenu* HistoControl::MakePopup()
{
    auto* menu = new QMenu(this);
    for (const HistoPopupItem& item : PopupItems()) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        // The control's own copy entry names a marked object; this control
        // marks none.
        if (!item.text)
            continue;
        QAction* a = menu->addAction(ToQ(item.text));
        a->setData(item.id);
        a->setEnabled(!item.greyed);
        if (item.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // The id is copied into the handler because item refers to a temporary vector that is gone
        // when the entry is triggered.
        const int id = item.id;
        QObject::connect(a, &QAction::triggered, this, [this, id] { host_.HistoCommand(id); });
    }
    return menu;
}

// Without a free curve (curveIndex below 0) the left button starts a range selection; with one it
// starts dragging the curve, provided the press hits it.
void HistoControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        DiagControl::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    if (curveIndex < 0) {
        selecting_ = true;
        selectStart_ = lastPoint = p;
        return;
    }
    lastPoint = p;
    // A press on the line between points also starts a drag, with -1 as the point; the host
    // receives that -1 at the first move.
    int point = HitPoint();
    if (point < 0 && !HitsCurveLine(p))
        return;
    dragging_ = true;
    dragPoint_ = point;
    setCursor(Qt::CrossCursor);
    host_.HistoDrag(kHistoDragBegin, 0, 0, 0);
}

void HistoControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (selecting_) {
        lastPoint = p;
        update();
        return;
    }
    // Moves without a change of pixel are dropped, so the host isn't asked to redo the same step.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton) || p == lastPoint)
        return;
    double px = 0, py = 0;
    Page().Mapping().DeviceToPage(p.x(), p.y(), px, py);
    // The host gets page coordinates and answers with the index to go on with. That answer
    // replaces dragPoint_, so the next move follows the point the host chose.
    dragPoint_ = host_.HistoDrag(dragPoint_, px, py, DragKeys(event->modifiers()));
    lastPoint = p;
}

// Ending a curve drag sends the host nothing, since each move has already been passed on. Only a
// range selection acts on release.
void HistoControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (curveIndex >= 0 || dragging_) {
        dragging_ = false;
        unsetCursor();
        return;
    }
    if (!selecting_)
        return;
    selecting_ = false;
    update();
    const QPoint end = event->position().toPoint();
    Diagram* d = diagrams.GetDiagram(0);
    // Only the width counts, as the range covers the full height. A plain click or a movement of 2
    // pixels changes nothing; 3 pixels are enough.
    if (!d || std::abs(end.x() - selectStart_.x()) < kMinSelection)
        return;
    // Only the x values a and b are used; y merely takes the second output of both calls.
    double a = 0, b = 0, y = 0;
    Page().Mapping().DeviceToPage(selectStart_.x(), selectStart_.y(), a, y);
    Page().Mapping().DeviceToPage(end.x(), end.y(), b, y);
    double x0 = 0, x1 = 0;
    // The page positions become histogram values first; if that fails, no stretch is requested.
    // Ctrl is read at the release, not at the press.
    if (HistogramDiagram::HistogramRange(*d, a, b, x0, x1))
        host_.HistoStretch((event->modifiers() & Qt::ControlModifier) != 0, x0, x1);
}

// Qt sends another release after the double click. Clearing selecting_ makes that release end
// early, so the reset isn't followed by a stretch.
void HistoControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    selecting_ = false;
    if (event->button() == Qt::LeftButton && curveIndex < 0)
        host_.HistoReset();
}

// The position must be stored before MakePopup, whose entries depend on it. exec returns when the
// menu closes, and only then is its deletion scheduled.
void HistoControl::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    lastPoint = event->pos();
    QMenu* menu = MakePopup();
    menu->exec(event->globalPos());
    menu->deleteLater();
}

void HistoControl::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed only when it ended a drag; otherwise it goes to the base class like other
    // keys.
    if (event->key() == Qt::Key_Escape && CancelDrag()) {
        event->accept();
        return;
    }
    DiagControl::keyPressEvent(event);
}

void HistoControl::paintEvent(QPaintEvent* event)
{
    // While noRedraw is set, neither the diagram nor the selection is painted.
    if (noRedraw)
        return;
    DiagControl::paintEvent(event);
    if (!selecting_)
        return;
    // The range being chosen, across the whole height.
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(QColor(0, 0, 0, 40));
    // Ordered by minimum and maximum so that a selection dragged from right to left gives a
    // rectangle of positive width too.
    const int l = std::min(selectStart_.x(), lastPoint.x());
    const int r = std::max(selectStart_.x(), lastPoint.x());
    painter.drawRect(QRect(l, 0, r - l, height() - 1));
}
