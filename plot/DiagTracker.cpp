// The tracker's states and gestures, the edges and corners of a marking as
// handles, and the XOR frames of rubber band, marking and drag.
#include "plot/DiagTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plot/DiagWindow.h"

namespace {

// Halves go up for both signs: 2.5 becomes 3 and -2.5 becomes -2.
int32_t Round(double v)
{
    return static_cast<int32_t>(std::floor(v + 0.5));
}

TrackerRect Moved(TrackerRect r, DevPoint o)
{
    return {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

}  // namespace

TrackerRect RectFromPoints(DevPoint a, DevPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// ---- outline

void TrackerOutline::InitSquares(DevPoint c, int32_t a, uint32_t points)
{
    // The base is the square around the first point, so later offsets are relative to c and the
    // zero offset draws that first square.
    base = {c.x - a, c.y - a, c.x + a, c.y + a};
    offsets.assign(1, DevPoint{});
    // Compared with squared distances: a = 2 gives a side of 5 and a limit of 25, or 12 for more
    // than 20000 points.
    minDistance2 = (2 * a + 1) * (2 * a + 1);
    if (points > 20000)
        minDistance2 >>= 1;
    scanIndex = 0;
}

void TrackerOutline::InitRect(const TrackerRect& r)
{
    base = r;
    offsets.assign(1, DevPoint{});
    // No squared distance is below 0, so offsets added to a rectangle are not thinned out.
    minDistance2 = 0;
    scanIndex = 0;
}

void TrackerOutline::Clear()
{
    offsets.clear();
    offsets.shrink_to_fit();
    base = {};
    minDistance2 = 0;
    scanIndex = 0;
}

// Tests the offsets below end, beginning where the last search stopped, first forwards and then
// backwards. Consecutive curve points tend to lie together, so a close neighbour is usually found
// early. scanIndex only speeds up the search; the clamp keeps it valid when the list has shrunk,
// and end = 0 yields true.
bool TrackerOutline::IsFarEnough(DevPoint o, int32_t end)
{
    const auto close = [&](int32_t k) {
        const int64_t dx = o.x - offsets[k].x, dy = o.y - offsets[k].y;
        return dx * dx + dy * dy < minDistance2;
    };
    const int32_t from = std::clamp(scanIndex, 0, std::max(0, end - 1));
    for (int32_t k = from; k < end; ++k)
        if (close(k)) {
            scanIndex = k;
            return false;
        }
    for (int32_t k = std::min(from, end - 1); k >= 0; --k)
        if (close(k)) {
            scanIndex = k;
            return false;
        }
    // This is the slot the caller's push_back fills, so the next search starts at the newest
    // offset.
    scanIndex = end;
    return true;
}

void TrackerOutline::AddPoint(DevPoint o)
{
    // Bounds the cost of drawing the marking. The limit is a square, so doubling it widens the
    // spacing by a factor of about 1.41. The list is rebuilt from its first offset, and only then
    // is the new point tested, against the thinned list and the wider spacing.
    if (offsets.size() > 5000) {
        // Twice the distance, and the squares that now crowd each other go.
        minDistance2 *= 2;
        std::vector<DevPoint> all;
        all.swap(offsets);
        offsets.push_back(all[0]);
        scanIndex = 0;
        for (size_t k = 1; k < all.size(); ++k)
            if (IsFarEnough(all[k], static_cast<int32_t>(offsets.size())))
                offsets.push_back(all[k]);
    }
    if (IsFarEnough(o, static_cast<int32_t>(offsets.size())))
        offsets.push_back(o);
}

// ---- tracker

bool DiagTracker::Begin(DiagWindow* window)
{
    window_ = window;
    // State is cleared only together with a newly obtained surface; calling this during a marking
    // or drag leaves that gesture intact.
    if (!dc_ && window) {
        dc_ = window->CreateTrackerDC();
        flags = 0;
        handleMask = handleHit = 0;
        cursorIndex = TC_None;
    }
    return dc_ != nullptr;
}

// Draws nothing, so frames still on the surface are not removed here; End is the call that takes
// them off.
void DiagTracker::Reset()
{
    dc_ = nullptr;
    flags = 0;
}

void DiagTracker::StartDrag(DevPoint p, double slope)
{
    flags |= TF_Captured;
    recedingSlope = slope;
    start = current = p;
    depthStart = depthCurrent = 0;
}

void DiagTracker::SetCaptured(bool on)
{
    flags = on ? flags | TF_Captured : flags & ~TF_Captured;
}

// Busy means a rubber band in progress or a marked object held by the mouse; a marking that merely
// stands there is not busy.
bool DiagTracker::IsBusy() const
{
    return dc_ && (!(flags & TF_Marked) || (flags & TF_Captured));
}

int DiagTracker::GetState(int a, int b) const
{
    if (dc_ && (flags & TF_Marked)) {
        // 0x107 keeps the marked, moving, resizing and on-marked bits and drops the capture bit,
        // so the result is the same during and after the drag.
        const uint32_t mode = flags & 0x107;
        return mode == 0x101 ? 5 : mode == 0x102 ? 6 : 3;
    }
    if (flags & TF_OnMarked)
        return 4;
    if (!(flags & TF_BandDone))
        return 0;
    // Both sides must reach their minimum to count as a rectangle: with a = b = 5 a band of 40 x 3
    // is still a click, 40 x 5 is a rectangle.
    if (std::abs(current.x - start.x) < a)
        return 1;
    return std::abs(start.y - current.y) >= b ? 2 : 1;
}

void DiagTracker::SetCursor(int32_t index)
{
    if (window_)
        window_->SetTrackerCursor(index);
}

void DiagTracker::Move(uint32_t keys, DevPoint p)
{
    if (!dc_) {
        current = p;
        return;
    }
    if (flags & TF_Marked) {
        if (!(flags & TF_Captured)) {
            current = p;
            HitHandle(p);
            return;
        }
        const uint32_t mode = flags & 0x107;
        // The object is held but not yet dragged. Staying on the start point keeps it a click; the
        // first real movement takes the marking off and turns the gesture into a move (marked,
        // captured, moving).
        if (mode == 0x100 || mode == 0x104) {
            if (p == start)
                return;
            DrawMarking();
            flags = 0x181;
        } else {
            // Removes the previous frame, so it must run before any coordinate changes.
            DrawDrag();
        }
        if ((flags & 0x107) == 0x102) {
            // Mask bits 4 and 1 are the left and right edges, 2 and 8 top and bottom; an edge
            // handle therefore follows the mouse in one direction only.
            if (handleMask & 5)
                current.x = p.x;
            if (handleMask & 10)
                current.y = p.y;
            SetHandleCursor();
            DrawDrag();
        } else {
            const uint8_t h = ref.handles;
            // Depth movement is added up from the step since the last position, so this has to
            // come before current is updated.
            if (HasRecedingAxis() && (h & DOH_MoveDepth) && ((keys & TK_Control) || !(h & (DOH_MoveX | DOH_MoveY))))
                depthCurrent += (h & DOH_MoveX) ? p.x - current.x : p.y - current.y;
            if (h & DOH_MoveX)
                current.x = p.x;
            if (h & DOH_MoveY)
                current.y = p.y;
            DrawDrag();
        }
        return;
    }
    // The rubber band.
    const bool depth = (keys & TK_Control) && HasRecedingAxis();
    // Erases the band with the old start, current and depth values; changing any of them first
    // would leave a stray frame behind.
    DrawDrag();
    const DevPoint d{p.x - current.x, p.y - current.y};
    if (depth) {
        depthCurrent += d.x;
        if (keys & TK_Shift)
            depthStart += d.x;
    }
    // Moving start by the same step as current shifts the whole band and keeps its size;
    // depthStart above does the same for the depth.
    if (keys & TK_Shift)
        start.x += d.x, start.y += d.y;
    current = p;
    DrawDrag();
    SetCursor(depth ? (recedingSlope > 0 ? TC_SizeNESW : TC_SizeNWSE) : TC_Cross);
}

// The first edge within 3 units wins, and edges the object cannot be sized by are skipped. Only
// the base rectangle is tested. handleHit stays 0 on a miss.
void DiagTracker::HitHandle(DevPoint p)
{
    if (!dc_ || !(flags & TF_Marked))
        return;
    handleHit = 0;
    const int32_t a = 3;
    const TrackerRect& r = outline.base;
    const bool vertical = (ref.handles & DOH_SizeY) != 0, horizontal = (ref.handles & DOH_SizeX) != 0;
    // Edges in the order top, left, bottom, right: mask, the line, the ends.
    struct Edge {
        uint32_t mask;
        bool across;   // a horizontal line
        int32_t line, from, to;
        bool allowed;
    };
    const Edge edges[] = {{2, true, r.top, r.left, r.right, vertical},
                          {4, false, r.left, r.top, r.bottom, horizontal},
                          {8, true, r.bottom, r.left, r.right, vertical},
                          {1, false, r.right, r.top, r.bottom, horizontal}};
    for (const Edge& e : edges) {
        if (!e.allowed)
            continue;
        const int32_t off = e.across ? p.y : p.x, along = e.across ? p.x : p.y;
        if (std::abs(off - e.line) > a || along < e.from - a || along > e.to + a)
            continue;
        uint32_t m = e.mask;
        int32_t cursor = e.across ? TC_SizeNS : TC_SizeWE;
        const bool crossing = e.across ? horizontal : vertical;
        if (crossing) {
            // Within 9 units of an end the hit becomes a corner, if the other direction can be
            // sized too: 5 units from the left end of the top edge gives 2 | 4 and the NWSE
            // cursor.
            const bool nearFrom = std::abs(along - e.from) <= 3 * a, nearTo = std::abs(along - e.to) <= 3 * a;
            if (nearFrom || nearTo) {
                // The neighbouring edge at that end.
                const uint32_t other = e.across ? (nearFrom ? 4u : 1u) : (nearFrom ? 2u : 8u);
                m |= other;
                const bool nwse = (m == (2 | 4)) || (m == (8 | 1));
                cursor = nwse ? TC_SizeNWSE : TC_SizeNESW;
            }
        }
        handleHit = m;
        cursorIndex = cursor;
        SetCursor(cursor);
        return;
    }
}

void DiagTracker::SetHandleCursor()
{
    if ((flags & TF_Marked) && cursorIndex != TC_None)
        SetCursor(cursorIndex);
}

void DiagTracker::Release()
{
    if (!dc_) {
        flags = 0;
        return;
    }
    DrawDrag();
    if (flags & TF_Marked) {
        flags &= ~TF_Captured;
        // A click on the marked object without movement gives up marking and surface. With dc_
        // null, GetState passes its first test and reports 4 from the flags left here.
        if ((flags & 0x107) == 0x104) {
            DrawMarking();
            dc_ = nullptr;
            flags = 0x104;
        }
        return;
    }
    dc_ = nullptr;
    flags = TF_BandDone;
}

// Takes back one stage per call: a move or resize returns to the plain marking and keeps the
// surface, while a marking or rubber band is erased and the surface given up. Stopping a drag
// completely thus takes two calls, as in SetCurrentDiagram. The result tells whether the tracker
// was busy before.
bool DiagTracker::End()
{
    if (!dc_)
        return false;
    const bool busy = IsBusy();
    if (flags & TF_Marked) {
        const uint32_t mode = flags & 0x107;
        if (mode == 0x101 || mode == 0x102) {
            // Must precede the flag change, because the mode bits decide which frame is drawn and
            // so erased.
            DrawDrag();
            flags = TF_Marked;
            DrawMarking();
            return busy;
        }
        DrawMarking();
    } else {
        DrawDrag();
    }
    dc_ = nullptr;
    flags = 0;
    return busy;
}

void DiagTracker::DrawFrameRect(TrackerRect r, int32_t t)
{
    if (!dc_)
        return;
    t = std::max(1, t);
    // The frame grows outwards by t / 2 and then steps inwards: t = 3 draws at 1 outside, on the
    // edge and 1 inside. The loop ends once the rectangle has collapsed.
    const int32_t h = t / 2;
    r = {r.left - h, r.top - h, r.right + h, r.bottom + h};
    for (int32_t k = 0; k < t; ++k) {
        if (r.right < r.left || r.bottom < r.top)
            break;
        dc_->XorRect(r.left, r.top, r.right, r.bottom);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
}

void DiagTracker::DrawOutline(int32_t t, const DevPoint* v, uint32_t mode)
{
    for (const DevPoint& o : outline.offsets) {
        TrackerRect r = Moved(outline.base, o);
        if (v) {
            if (mode == 0) {
                r = Moved(r, *v);
            } else if (ref.handles & DOH_Receding) {
                if (mode & 4)
                    r.left += v->x;
                if (mode & 1)
                    r.right += v->x;
                if (mode & 2)
                    r.top += v->y;
                if (mode & 8)
                    r.bottom += v->y;
                // Here edges may cross: dragging the left edge of 10..30 by 25 gives 35..30, which
                // is put in order as 30..35.
                r = RectFromPoints({r.left, r.top}, {r.right, r.bottom});
            } else {
                // A minimum size of 2, each edge against the already moved
                // opposite one.
                if (mode & 4)
                    r.left = std::min(r.left + v->x, r.right - 2);
                if (mode & 1)
                    r.right = std::max(r.right + v->x, r.left + 2);
                if (mode & 2)
                    r.top = std::min(r.top + v->y, r.bottom - 2);
                if (mode & 8)
                    r.bottom = std::max(r.bottom + v->y, r.top + 2);
            }
        }
        DrawFrameRect(r, t);
    }
}

void DiagTracker::DrawMarking()
{
    const size_t n = outline.offsets.size();
    // The thickness depends on the number of offsets, so the outline must not change between
    // drawing a marking and erasing it.
    DrawOutline(n <= 3 ? 3 : n <= 100 ? 2 : 1, nullptr, 0);
}

bool DiagTracker::DrawDrag()
{
    if (!dc_)
        return false;
    if (flags & TF_Marked) {
        const uint32_t mode = flags & 0x107;
        if (mode == 0x100 || mode == 0x104)
            return true;
        DevPoint v{current.x - start.x, current.y - start.y};
        if (mode & TF_Resizing) {
            DrawOutline(1, &v, handleMask);
            return true;
        }
        const int32_t delta = depthCurrent - depthStart;
        if (delta != 0) {
            // The depth step runs along the receding axis: with slope 0.5, 20 units in x add -10
            // in y. An object without x movement measures the step in y and derives x by dividing
            // by the slope.
            if (ref.handles & DOH_MoveX)
                v.y = (current.y - start.y) - Round(recedingSlope * delta);
            else
                v.x = (current.x - start.x) - Round(delta / recedingSlope);
        }
        DrawOutline(1, &v, 0);
        return true;
    }
    if (current == start)
        return true;
    const int32_t delta = depthCurrent - depthStart;
    if (delta != 0) {
        const int32_t g = Round(delta * recedingSlope);
        // Front and back of a 3D range are equal rectangles. Start (100, 200), current (180, 120),
        // depth 20 and slope 0.5 give g = 10, one frame from (120, 190) to (180, 120) and one from
        // (100, 200) to (160, 130).
        DrawFrameRect(RectFromPoints({start.x + delta, start.y - g}, current), 1);
        const TrackerRect second = RectFromPoints(start, {current.x - delta, current.y + g});
        DrawFrameRect(second, 1);
        // When the range was shifted in depth, a third frame shows the rectangle moved back by
        // depthStart.
        if (depthStart != 0 && depthCurrent != 0)
            DrawFrameRect(Moved(second, {-depthStart, Round(depthStart * recedingSlope)}), 1);
    } else {
        DrawFrameRect(RectFromPoints(start, current), 1);
    }
    return true;
}
