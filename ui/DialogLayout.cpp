// Dialog geometry rules (see DialogLayout.h). Rectangles use exclusive right
// and bottom edges (left + width), as the dialog templates did.
#include "ui/DialogLayout.h"

namespace {

// Computes where a dialog goes and how its controls follow a new size, on rectangles alone.
// PlacedPosition unpacks the placement flags and runs PlaceAxis once for x and once for y, so both
// directions share one rule. ChildAnchor records distances and percentages when it is built, and
// Apply turns them into a rectangle through AnchorAxis. Apply starts from the recorded values and
// not from its last result, so repeated resizing adds up no rounding errors.
struct Axis {
    int pos;        // the dialog's own left or top
    int size;       // its width or height
    int refLo, refHi;
    int screen;
};

// One coordinate of the placement: anchor, alignment, then staying on screen.
int PlaceAxis(const Axis& a, int anchorMode, int alignMode, bool hasRef, bool flip)
{
    int x;
    switch (anchorMode) {
    case 1: x = (a.refLo + a.refHi) / 2; break;
    case 2: x = a.refLo; break;
    case 3: x = a.refHi; break;
    default: x = a.pos; break;
    }
    if (alignMode == 1)
        x -= a.size / 2;
    else if (alignMode == 3)
        x -= a.size;
    // Flip example: screen 1000, reference 700 to 900, size 200, anchor 3, alignment 2. x starts
    // at 900 and would end at 1100, so the dialog goes to 700 - 200 = 500; without flip it is
    // pushed back to 800.
    if (x + a.size > a.screen) {
        if (hasRef && flip && anchorMode == 3 && alignMode == 2 && a.refLo - a.size >= 0)
            x = a.refLo - a.size;
        else
            x = a.screen - a.size;
    }
    // Tested after the far edge, so a dialog larger than the screen, just pushed below 0, shows
    // its left or top part.
    if (x < 0) {
        if (hasRef && flip && anchorMode == 2 && alignMode == 3)
            x = a.refHi + a.size <= a.screen ? a.refHi : 0;
        else
            x = 0;
    }
    return x;
}

// QRect::right() and bottom() give the last pixel inside, one less than the exclusive edge needed
// here.
int Right(const QRect& r) { return r.left() + r.width(); }
int Bottom(const QRect& r) { return r.top() + r.height(); }

} // namespace

QPoint PlacedPosition(int flags, const QRect& dialog, const QRect& ref, bool hasRef,
                      const QSize& screen)
{
    // With no anchor and no alignment the dialog stays where it is, even partly off the screen, as
    // PlaceAxis is not run.
    if (((flags >> 2) & 0xFF) == 0)
        return dialog.topLeft();
    Axis ax{dialog.left(), dialog.width(), ref.left(), Right(ref), screen.width()};
    Axis ay{dialog.top(), dialog.height(), ref.top(), Bottom(ref), screen.height()};
    int x = PlaceAxis(ax, (flags >> 2) & 3, (flags >> 6) & 3, hasRef, (flags >> 12) & 1);
    int y = PlaceAxis(ay, (flags >> 4) & 3, (flags >> 8) & 3, hasRef, (flags >> 13) & 1);
    return QPoint(x, y);
}

QRect ApplyLayoutFlags(const QRect& r, uint32_t flags, int dx, int dy)
{
    QRect out = r;
    if (flags & LAYOUT_MOVE_X)
        out.moveLeft(r.left() + dx);
    if (flags & LAYOUT_MOVE_Y)
        out.moveTop(r.top() + dy);
    if (flags & LAYOUT_GROW_W)
        out.setWidth(r.width() + dx);
    if (flags & LAYOUT_GROW_H)
        out.setHeight(r.height() + dy);
    return out;
}

ChildAnchor::ChildAnchor(const QRect& rect, int clientW, int clientH, int xm, int ym, int wm, int hm)
    : xMode(xm), yMode(ym), wMode(wm), hMode(hm), rect0(rect)
{
    distRight = clientW - Right(rect);
    distBottom = clientH - Bottom(rect);
    if (clientW > 0) {
        // The division truncates: a left of 50 in a width of 300 gives 16, which Apply turns into
        // 96 at width 600. A width of 0 leaves the percentages at 0.
        pctLeft = rect.left() * 100 / clientW;
        pctRight = Right(rect) * 100 / clientW;
    }
    if (clientH > 0) {
        pctTop = rect.top() * 100 / clientH;
        pctBottom = Bottom(rect) * 100 / clientH;
    }
}

namespace {

// One coordinate: the low edge from the position mode, the high edge from the
// size mode (an unchanged size keeps the extent).
void AnchorAxis(int lo0, int extent0, int dist, int pctLo, int pctHi, int posMode, int sizeMode,
                int client, int& lo, int& hi)
{
    if (posMode == 1)
        lo = client - dist - extent0;
    else if (posMode == 2)
        lo = pctLo * client / 100;
    else
        lo = lo0;
    if (sizeMode == 1)
        hi = client - dist;
    else if (sizeMode == 2)
        hi = pctHi * client / 100;
    else
        hi = lo + extent0;
    // A client area smaller than the kept distances gives an empty extent, not a negative one.
    if (hi < lo)
        hi = lo;
}

} // namespace

QRect ChildAnchor::Apply(int clientW, int clientH) const
{
    int l, r, t, b;
    AnchorAxis(rect0.left(), rect0.width(), distRight, pctLeft, pctRight, xMode, wMode, clientW, l, r);
    AnchorAxis(rect0.top(), rect0.height(), distBottom, pctTop, pctBottom, yMode, hMode, clientH, t, b);
    return QRect(l, t, r - l, b - t);
}
