// Geometry rules of dialogs, free of any window: where a dialog is placed by
// its placement flags, how a resize table moves and grows controls, and how a
// control anchored to the dialog's edges follows a new size.
#pragma once

#include <QRect>
#include <cstdint>

// One row of a resize table; the table ends with control id 0. When the first
// row has flags 0 its id holds a minimum size (width high 16 bits, height low).
struct LayoutEntry {
    uint32_t ctrlId;
    uint32_t flags;
};

enum : uint32_t {
    LAYOUT_MOVE_X = 1,
    LAYOUT_GROW_W = 2,
    LAYOUT_MOVE_Y = 4,
    LAYOUT_GROW_H = 8,
};

// Placement flags: bits 2-3 / 4-5 the anchor on the reference in x / y (0 own
// position, 1 centre, 2 left or top, 3 right or bottom), bits 6-7 / 8-9 the
// alignment to it (1 centred, 3 right or bottom edge at the anchor), bits
// 10-11 the reference (0 screen, 1 parent, 2 parent's parent, 3 main window),
// bits 12 / 13 flip to the other side of the reference to stay on screen.
// dialog: the dialog's frame; hasRef: ref is a window (not the screen).
QPoint PlacedPosition(int flags, const QRect& dialog, const QRect& ref, bool hasRef,
                      const QSize& screen);

// A row of a resize table applied to a control's rectangle.
QRect ApplyLayoutFlags(const QRect& r, uint32_t flags, int dx, int dy);

// A control anchored to its dialog, fixed at the size the anchor was set.
// Modes per coordinate: 0 unchanged, 1 keep the distance to the right or bottom
// edge, 2 proportional (a percentage computed once, in integers).
struct ChildAnchor {
    ChildAnchor() = default;
    ChildAnchor(const QRect& rect, int clientW, int clientH, int xMode, int yMode, int wMode,
                int hMode);
    QRect Apply(int clientW, int clientH) const;

    int xMode = 0, yMode = 0, wMode = 0, hMode = 0;
    QRect rect0;            // the rectangle when anchored
    int distRight = 0;      // W - right
    int distBottom = 0;     // H - bottom
    int pctLeft = 0, pctTop = 0, pctRight = 0, pctBottom = 0;
};
