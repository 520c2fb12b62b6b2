// The left button of a diagram window: press, move and release through the
// tracker, the outline of a marking, its rebuilding after a paint, the
// rubber band as axis ranges, and the coordinates under the mouse with the
// event record the window publishes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/CurvePoints.h"
#include "diagram/DiagramHitTest.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"

namespace {

// A segment whose ends both lie outside the unit square but which passes
// through it (it crosses the border twice): the middle between the two
// crossings (Liang-Barsky clipping).
bool MiddleOfPassage(double x0, double y0, double x1, double y1, double& mx, double& my)
{
    const auto inside = [](double x, double y) { return x >= 0 && x <= 1 && y >= 0 && y <= 1; };
    // A segment with an end inside is left to the caller, which has already counted that end as a
    // point. The border belongs to the inside. NaN ends are refused first, because the clipping
    // could make nothing of them.
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1) || inside(x0, y0) || inside(x1, y1))
        return false;
    double t0 = 0, t1 = 1;
    // The clipping narrows t0 and t1 to the part within the square. Asking for t0 < t1 also drops
    // a line that merely touches a corner, where both crossings coincide.
    if (!ClipToUnitSquare(x0, y0, x1, y1, t0, t1) || !(t0 < t1))
        return false;
    // From (-1, 0.5) to (2, 0.5) the crossings lie at t = 1/3 and t = 2/3, so t is 0.5 and the
    // middle is (0.5, 0.5).
    const double t = (t0 + t1) / 2;
    mx = x0 + t * (x1 - x0);
    my = y0 + t * (y1 - y0);
    return true;
}

// Halves go up towards positive infinity on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
// Rounding away from zero would treat the two sides of the origin differently.
int32_t MouseRound(double v)
{
    return static_cast<int32_t>(std::floor(v + 0.5));
}

}  // namespace

// Page y grows upwards and device y downwards, so the y difference is taken the other way round.
// With the origin at (100, 500) and both scales 50, the point (150, 400) becomes (1, 2). The
// scales are divisors, so the mapping must be valid before this is called.
void DiagWindow::TrackerToPage(DevPoint p, double& x, double& y) const
{
    const DeviceMapping& map = Page().Mapping();
    x = (p.x - map.OriginX()) / map.ScaleX();
    y = (map.OriginY() - p.y) / map.ScaleY();
}

bool DiagWindow::StartTracker()
{
    return Page().Mapping().MappingValid() && tracker_.Begin(this);
}

// Bit 1 ends a running drag and gives the mouse back, bit 2 removes a marking. The first that
// applies ends the call, so with flags 3 a busy tracker is dealt with as a drag. The result tells
// whether anything was ended.
bool DiagWindow::CancelTracking(int flags)
{
    if ((flags & 1) && tracker_.IsBusy()) {
        tracker_.End();
        CaptureMouse(false);
        return true;
    }
    if ((flags & 2) && tracker_.IsMarked()) {
        tracker_.End();
        return true;
    }
    return false;
}

// A press either grabs a handle of the marked object, starts moving the object under the mouse, or
// opens a rubber band. The choice is left in the tracker's flags, which the hints, the repaint and
// the coordinates read later.
void DiagWindow::OnLButtonDown(uint32_t keys, DevPoint p)
{
    const DeviceMapping& map = Page().Mapping();
    statusShown_ = false;
    // Swallows a single press. OnMouseMove clears the same flag, so a press that follows a move is
    // handled normally.
    if (ignoreNextPress_) {
        ignoreNextPress_ = false;
        return;
    }
    DiagTracker& t = tracker_;
    if (!t.HasDC()) {
        if (map.MappingValid())
            t.Begin(this);
    } else {
        // The mask keeps the marking bit and the three mode bits and drops the rest, so the 0x184
        // of a repeated press compares as 0x104.
        const uint32_t m = t.flags & 0x107;
        if (m == 0x100 || m == 0x104)
            t.DrawMarking();
        t.flags = TF_Marked;
    }
    // The mapping may have been invalid or the start may have failed; without a DC there is
    // nothing to drag on.
    if (!t.HasDC())
        return;
    Diagram* d = diagram_;
    double slope = DiagTracker::kNoSlope;
    // The slope of the receding axis is converted from page to device proportions: tanA 0.5 with
    // scales 40 and 80 gives 1. While the layout is dirty the projection is not read and 0 stands
    // in.
    if (d && d->Type() == DT_3D)
        slope = d->LayoutDirty() ? 0 : d->Projection().tanA / map.ScaleX() * map.ScaleY();
    t.StartDrag(p, slope);
    if (d) {
        // Taken before the hit test overwrites t.ref. It stays empty when nothing was marked, so a
        // leftover reference is not mistaken for a marking.
        DiagObjRef previous;
        if (t.flags & TF_Marked)
            previous = t.ref;
        // A handle wins over whatever object lies below it, so no hit test is made. The mask is
        // kept for ApplyResize, and 0x182 is the mode that RedrawTracker recognises as a running
        // resize.
        if ((t.flags & TF_Marked) && t.handleHit != 0) {
            t.handleMask = t.handleHit;
            t.flags = 0x182;
            t.DrawDrag();
            t.SetHandleCursor();
        } else {
            double x = 0, y = 0;
            TrackerToPage(p, x, y);
            // The hit test writes its result into t.ref and also wants the earlier object, so the
            // latter must be a separate copy.
            const DiagObjRef copy = t.ref;
            const int mask = DiagramHitTest(*d, this).HitTest(x, y, &t.ref, &copy, 0);
            bool equal = false;
            // Flags of 0 turn the drag into a rubber band, here because the press hit nothing.
            if (t.ref.kind == 0) {
                t.flags = 0;
            } else if (t.ref.Compare(previous)) {
                equal = true;
            } else if (t.ref.kind == DOK_Box) {
                // A marked frame stays marked when its box is hit, and the press counts as one on
                // the same object. Without this the frame could not be dragged by its inner area.
                // Any other hit on the box opens a rubber band.
                if (previous.kind == DOK_Frame) {
                    t.ref = previous;
                    equal = true;
                } else {
                    t.flags = 0;
                }
            } else if ((t.ref.kind & (DOK_Axis | DOK_Curve | DOK_Polynomial)) && (mask & DOK_Box)) {
                t.flags = 0;
            } else {
                t.flags = TF_Marked;
            }
            if (equal)
                t.flags = TF_Marked;
            if (t.flags & TF_Marked) {
                // BuildMarking sets the flags to TF_Marked itself, so the mode of a repeated press
                // can only be put in after it.
                BuildMarking(true);
                if (equal)
                    t.flags = 0x184;
            }
        }
    }
    // Done for a press without a diagram too, so that the release finds the same state in each
    // case.
    t.SetCaptured(true);
    CaptureMouse(true);
}

void DiagWindow::OnMouseMove(uint32_t keys, DevPoint p)
{
    ignoreNextPress_ = false;
    tracker_.Move(keys, p);
    if (!(keys & TK_LButton))
        SetStatusHint(nullptr);
}

void DiagWindow::OnLButtonUp(uint32_t /*keys*/, DevPoint /*p*/)
{
    SetStatusHint(nullptr);
    CaptureMouse(false);
    tracker_.Release();
}

void DiagWindow::SetStatusHint(const char* text)
{
    if (!text && statusShown_) {
        PostStatusText(1, "");
        statusShown_ = false;
    } else if (tracker_.HasDC()) {
        PostStatusText(1, text ? text : "");
        statusShown_ = true;
    }
}

// Posts the hint once per drag: OnLButtonDown clears statusShown_ and SetStatusHint sets it, which
// stops the following moves from posting again.
void DiagWindow::ShowDragHint(uint32_t keys, const char* bandHint)
{
    if (!(keys & TK_LButton) || statusShown_)
        return;
    const DiagTracker& t = tracker_;
    // An unmarked tracker is drawing a rubber band, whose meaning the caller knows and therefore
    // supplies. Mode 0x102 is the resize begun at a handle.
    if (t.HasDC() && !(t.flags & TF_Marked))
        SetStatusHint(bandHint);
    else if (diagram_ && diagram_->Type() == DT_3D && (t.flags & 0x107) == 0x102)
        SetStatusHint("Größe ändern (Strg: Raumachse)");
    else
        SetStatusHint("Ausrichten unterdrücken mit Strg-Taste");
}

// Rebuilds the outline from the current layout and leaves the tracker in the plain marked state.
// On failure the outline is empty but the flags are unchanged, so the caller has to decide what
// becomes of the marking.
bool DiagWindow::BuildMarking(bool draw)
{
    const DeviceMapping& map = Page().Mapping();
    DiagTracker& t = tracker_;
    t.outline.Clear();
    Diagram* d = diagram_;
    DiagRect r;
    if (!d || !DiagramHitTest(*d, this).GetObjectRect(t.ref, r))
        return false;
    if (t.ref.kind == DOK_Curve || t.ref.kind == DOK_Polynomial) {
        Curve* c = d->GetCurve(t.ref.index);
        if (!c)
            return false;
        // The squares follow the zoom within limits: scale 100 gives 0 and is raised to 1, scale
        // 600 gives 3, scale 2000 gives 10 and is cut to 5.
        const int32_t a = std::clamp(static_cast<int32_t>(std::floor(map.ScaleX() * 0.005)), 1, 5);
        const double height = d->Projection().height;
        std::vector<double>* xy = d->PointBuffer();
        bool first = true;
        DevPoint origin;
        // The first point is stored in device coordinates, the later ones as offsets from it:
        // after (120, 80) the point (130, 75) goes in as (10, -5). The count n is used only with
        // that first point.
        const auto addPage = [&](double x, double y, int n) {
            const DevPoint D{map.DevX(x), map.DevY(y)};
            if (first) {
                t.outline.InitSquares(D, a, static_cast<uint32_t>(n));
                origin = D;
                first = false;
            } else {
                t.outline.AddPoint({D.x - origin.x, D.y - origin.y});
            }
        };
        // Here u and v are fractions of the box. The height comes from the projection, not from
        // the box fields that supply the other three values.
        const auto add = [&](double u, double v, int n) {
            addPage(d->s.boxX + u * d->s.boxWidth, d->s.boxY + v * height, n);
        };
        const bool polynomial = t.ref.kind == DOK_Polynomial;
        if (d->Type() == DT_2D) {
            std::vector<double> poly[3];
            // Every section shows the same polynomial: its points once.
            c->ResetSections(polynomial ? 0 : 2);
            do {
                // A polynomial is sampled at 4 * order + 4 points, so order 3 asks for 16. A count
                // of zero or less skips both loops below.
                const int n = polynomial ? d->PreparePolynomialPoints(d->error, *c, poly, 4 * c->poly.order + 4)
                                         : d->PrepareCurvePoints(d->error, *c, xy, nullptr);
                const std::vector<double>* pts = polynomial ? poly : xy;
                bool counted = false;
                for (int k = 0; k < n; ++k) {
                    const double u = pts[0][k], v = pts[1][k];
                    // Points outside the box, or without a value, get no square.
                    if (std::isnan(v) || u < 0 || u > 1 || v < 0 || v > 1)
                        continue;
                    add(u, v, n);
                    counted = true;
                }
                // A line that only passes through the box: the middle of
                // each piece of it inside.
                if (!counted && n > 1 && (polynomial || c->line.density > 0)) {
                    for (int k = 1; k < n; ++k) {
                        double mu = 0, mv = 0;
                        if (MiddleOfPassage(pts[0][k - 1], pts[1][k - 1], pts[0][k], pts[1][k], mu, mv))
                            add(mu, mv, n);
                    }
                }
            } while (c->NextSection());
        } else {
            // 3D and contour: the nodes of a grid (of the curve or of its
            // polynomial) or the points, where their height lies in the box.
            std::vector<double> rel[3];
            bool ok = true;
            if (polynomial) {
                ok = d->PreparePolynomialPoints(d->error, *c, rel, 0) > 0;
            } else {
                const uint32_t mask = LogAxisMask(*d, c);
                // The first direction that fails ends the loop. Then n becomes 0 and the box is
                // outlined instead.
                for (int dir = 0; dir < 3 && ok; ++dir) {
                    Arry values;
                    ok = c->GetShownValuesAt(values, dir, 3);
                    if (ok) {
                        rel[dir] = ArryToVector(values);
                        ArrayToRelative(*d, dir, c, rel[dir], mask);
                    }
                }
            }
            const size_t nx = rel[0].size(), ny = rel[1].size(), nz = rel[2].size();
            // Scattered points are read as triples, even if their counts happened to fit a grid.
            const bool scattered = c->form.dimension == 3 && !c->HasGridZ();
            const bool grid = !scattered && nz == nx * ny;
            // Taking the shortest list keeps the indices valid when the three lengths differ. In a
            // grid nx = 0 means nz = 0, so the modulo below is never reached with a zero divisor.
            const size_t n = !ok ? 0 : grid ? nz : std::min({nx, ny, nz});
            const bool anyDepth = c->HasGridZ();
            for (size_t k = 0; k < n; ++k) {
                // In a grid x runs fastest: with nx = 4, node 6 is column 2 of row 1.
                const double u = rel[0][grid ? k % nx : k], v = rel[1][grid ? k / nx : k], w = rel[2][k];
                // Written as a negated range so that NaN fails it too. With grid heights only w
                // has to lie in the box; otherwise all three values must.
                if (!(w >= 0 && w <= 1) || (!anyDepth && !(u >= 0 && u <= 1 && v >= 0 && v <= 1)))
                    continue;
                double x = 0, y = 0;
                RelativeToPage(*d, u, v, w, x, y);
                addPage(x, y, static_cast<int>(n));
            }
        }
        if (first) {
            // No point inside the box: the box itself stands for the curve.
            t.outline.InitRect(RectFromPoints({map.DevX(d->s.boxX), map.DevY(d->s.boxY + height)},
                                              {map.DevX(d->s.boxX + d->s.boxWidth), map.DevY(d->s.boxY)}));
        }
    } else {
        // The offset just below 0.5 sends an exact half down: 10.5 gives 10, where 0.5 would give
        // 11.
        const auto dev = [&](double x, double y) {
            return DevPoint{map.OriginX() + static_cast<int32_t>(std::floor(map.ScaleX() * x + 0.4999997)),
                            map.OriginY() - static_cast<int32_t>(std::floor(map.ScaleY() * y + 0.4999997))};
        };
        // The larger page y is the smaller device y, so r.y1 belongs to the upper corner.
        t.outline.InitRect(RectFromPoints(dev(r.x0, r.y1), dev(r.x1, r.y0)));
    }
    t.flags = TF_Marked;
    if (draw)
        t.DrawMarking();
    return true;
}

// Draws the tracker again during or after a paint. The given surface is only borrowed: each way
// out must put the tracker's own back, or it would later draw on a surface whose paint has ended.
void DiagWindow::RedrawTracker(DrawSurface* paint)
{
    DiagTracker& t = tracker_;
    if (!t.HasDC())
        return;
    DrawSurface* own = t.Surface();
    if (paint)
        t.UseSurface(paint);
    const uint32_t mode = t.flags & 0x107;
    // A rubber band or running drag is drawn from the tracker's own points. Rebuilding the marking
    // here would reset the flags and so break off the drag.
    if (!(t.flags & TF_Marked) || mode == 0x101 || mode == 0x102) {
        t.DrawDrag();
        t.UseSurface(own);
        return;
    }
    if (BuildMarking(true)) {
        // The outline may have moved under a resting mouse, so the handle below the cursor is
        // looked up again, now with the tracker's own surface.
        t.UseSurface(own);
        DevPoint p;
        if (CursorPosition(p))
            t.HitHandle(p);
        return;
    }
    t.UseSurface(own);
    // The marked object no longer has a rectangle, for example because it was deleted, so the
    // marking goes.
    t.Reset();
}

// Turns the extent of the rubber band into a sorted range of axis values. Null means no usable
// range, but range may already have been written by then.
Axis* DiagWindow::SelectionToAxisRange(int axisIndex, double range[2])
{
    const DeviceMapping& map = Page().Mapping();
    Diagram* d = diagram_;
    if (!d)
        return nullptr;
    Axis* a = d->GetAxis(axisIndex);
    if (!a)
        return nullptr;
    const DiagTracker& t = tracker_;
    // Axis indices repeat in threes, so axis 4 runs in direction 1. In 3D the vertical direction
    // is 2, otherwise 1.
    const int dir = axisIndex % 3;
    const int vertical = d->Type() == DT_3D ? 2 : 1;
    const double slope = t.HasRecedingAxis() ? t.recedingSlope : 0;
    double b = 0, c = 0;
    if (dir == 0) {
        // The part of the drag along the receding axis is taken out first: start 300, depth 40,
        // origin 100 and scale 80 give 2.
        b = (t.start.x - t.depthStart - map.OriginX()) / map.ScaleX();
        c = (t.current.x - t.depthCurrent - map.OriginX()) / map.ScaleX();
    } else if (dir == vertical) {
        // Depth also shifts the point vertically, by depth times slope in pixels, and that share
        // is removed here.
        b = (map.OriginY() - t.start.y - MouseRound(t.depthStart * slope)) / map.ScaleY();
        c = (map.OriginY() - t.current.y - MouseRound(t.depthCurrent * slope)) / map.ScaleY();
    } else {
        if (d->Type() != DT_3D)
            return nullptr;
        const double cosA = d->Projection().cosA;
        // The depth is kept as its horizontal share in pixels, so dividing by cosA restores the
        // length: 60 pixels at scale 100 with cosA 0.6 give 1.
        b = t.depthStart / map.ScaleX() / cosA;
        c = t.depthCurrent / map.ScaleX() / cosA;
    }
    range[0] = a->ValueAtPage(b);
    range[1] = a->ValueAtPage(c);
    // Dragging backwards, or an axis that runs the other way, yields the values in descending
    // order.
    if (range[0] > range[1])
        std::swap(range[0], range[1]);
    return range[0] == range[1] ? nullptr : a;
}

bool DiagWindow::SelectionInBox(Diagram* d) const
{
    if (!d)
        return false;
    const DiagTracker& t = tracker_;
    double x0, y0, x1, y1, u0, v0, u1, v1;
    TrackerToPage({t.start.x - t.depthStart, t.start.y}, x0, y0);
    TrackerToPage({t.current.x - t.depthCurrent, t.current.y}, x1, y1);
    PageToRelative(*d, x0, y0, u0, v0);
    PageToRelative(*d, x1, y1, u1, v1);
    // Partial overlap is enough: u from 0.8 to 1.5 counts, while 1 to 1.5 only touches the border
    // and does not.
    return std::max(u0, u1) > 0 && std::min(u0, u1) < 1 && std::max(v0, v1) > 0 && std::min(v0, v1) < 1;
}

// Works out two sets of values from the mouse position: V for the status line, which follows Shift
// and Ctrl, and W for the published record, which mostly does not.
void DiagWindow::ShowCoordinates(uint32_t keys, int diagramIndex)
{
    const DeviceMapping& map = Page().Mapping();
    Diagram* d = diagram_;
    if (!map.MappingValid() || !d || d->LayoutDirty())
        return;
    const DiagTracker& t = tracker_;
    uint32_t recordFlags = 0x02;
    // During a rubber band the modifier keys are ignored, in the values as well as in the key bits
    // of the record.
    if (t.HasDC() && !(t.flags & TF_Marked)) {
        keys = 0;
        recordFlags |= 0x04;
    }
    const bool shift = (keys & TK_Shift) != 0, ctrl = (keys & TK_Control) != 0;
    double px = 0, py = 0;
    TrackerToPage(t.current, px, py);
    const bool inBox = DiagramHitTest(*d, this).IsInBox(px, py);
    double ru = 0, rv = 0;
    PageToRelative(*d, px, py, ru, rv);
    const bool is3D = d->Type() == DT_3D;
    int digits[3] = {3, 3, 3};
    double V[3] = {0, 0, 0}, W[3] = {px, py, 0};
    int shown = 0;
    const auto dataValues = [&](double* p3) { DiagramObjEdit(*d, this).RelativeToAxisValues(0, p3, false, nullptr); };
    // A 3D tracker knows the depth of the mouse, so three real coordinates can be given. V is
    // converted once and copied, so here Ctrl affects the record as well.
    if (t.HasDC() && is3D && !(shift && ctrl)) {
        const double cosA = d->Projection().cosA;
        const double slope = t.HasRecedingAxis() ? t.recedingSlope : 0;
        V[0] = (t.current.x - t.depthCurrent - map.OriginX()) / map.ScaleX();
        // With cosA 0 the depth cannot be recovered; it is given as 0 and bit 0x20 stays off.
        V[1] = cosA != 0 ? t.depthCurrent / map.ScaleX() / cosA : 0;
        V[2] = (map.OriginY() - t.current.y - MouseRound(t.depthCurrent * slope)) / map.ScaleY();
        if (cosA != 0)
            recordFlags |= 0x20;
        DiagramObjEdit(*d, this).RelativeToAxisValues(0, V, ctrl, digits);
        std::copy(V, V + 3, W);
        shown = 3;
    } else if (shift) {
        // Shift alone shows fractions of the box, with Ctrl page coordinates. These are shown
        // outside the box too, but the record gets axis values only inside it.
        if (ctrl)
            V[0] = px, V[1] = py;
        else
            V[0] = ru, V[1] = rv;
        shown = 2;
        if (inBox) {
            W[0] = px, W[1] = py, W[2] = 0;
            dataValues(W);
        }
    } else if (inBox) {
        if (is3D) {
            // Without a tracked depth the point is taken at depth 0, with page y as the height.
            V[0] = px, V[1] = 0, V[2] = py;
            shown = 3;
        } else {
            V[0] = px, V[1] = py;
            shown = 2;
        }
        std::copy(V, V + 3, W);
        DiagramObjEdit(*d, this).RelativeToAxisValues(0, V, ctrl, digits);
        dataValues(W);
    }
    char text[128] = "";
    if (shown >= 2)
        std::snprintf(text, sizeof text, "%.*lg : %.*lg", digits[0], V[0], digits[1], V[1]);
    if (shown == 3) {
        const size_t n = std::strlen(text);
        std::snprintf(text + n, sizeof text - n, " : %.*lg", digits[2], V[2]);
    }
    // Outside the box without Shift nothing was formatted, and the empty text clears the field.
    PostStatusText(4, text);

    if (is3D)
        recordFlags |= 0x01;
    if (keys & TK_Control)
        recordFlags |= 0x08;
    if (keys & TK_Shift)
        recordFlags |= 0x10;
    if (!inBox)
        recordFlags |= 0x40;
    if (t.IsBusy())
        recordFlags |= 0x80;
    // Elements not listed stay 0, among them the three for the marked object. A negative diagram
    // index changes the third element and is itself entered as 0.
    double rec[17] = {5, static_cast<double>(EventRecordWindowId()), diagramIndex < 0 ? 33.0 : 17.0, 0, 12,
                      static_cast<double>(recordFlags), ru, rv, 0, W[0], W[1], W[2],
                      diagramIndex > 0 ? static_cast<double>(diagramIndex) : 0.0};
    if (const DiagObjRef* m = GetMarkedObject()) {
        rec[13] = m->kind;
        rec[14] = m->index;
        rec[15] = m->sub;
    }
    // Mouse moves that change nothing post no record. Comparing bytes also treats a repeated NaN
    // as unchanged, which == would not. recordSent_ makes the first record go out whatever
    // lastRecord_ holds.
    if (!recordSent_ || std::memcmp(rec, lastRecord_, sizeof rec) != 0) {
        std::memcpy(lastRecord_, rec, sizeof rec);
        recordSent_ = true;
        PostEventRecord(rec);
    }
}
