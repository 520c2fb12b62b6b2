// The data-set list box: one row per data set of the store describing its
// shape ("2:{2D,3D} Titel"), selections by key, mark or flags, and the drag
// of the selected sets onto other windows (UM_DROPSETS: each window under the
// pointer and then its parents are asked whether the sets may drop there).
#pragma once

#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "base/IndexList.h"
#include "ui/DialogMessages.h"
#include "ui/HListBox.h"

class DataSetStore;
class PlotSelection;

// The drag record, one for the program (one drag runs at a time): the screen
// point, the dragged keys and the mouse-key flags, or the target's answer.
struct SetDragRecord {
    QPoint point;
    IndexList keys;
    int code = 0;
};
SetDragRecord& TheSetDragRecord();

// The text of the row of set i (from 0): "%d:{" for the current set or
// "%d (", the shape, " *" for a marked set when marks are shown, "} " or ") "
// and the title; width > 0 limits it to width - 3 characters, a cut text
// ending in "...".
std::string DSetRowText(int i, bool current, uint32_t shape, bool marked, const char* title,
                        int width);
// Whether Fill's kind lists a set of that shape.
bool DSetListed(int kind, uint32_t shape);

// Drag states.
enum : int {
    DRAG_OFF = -1,
    DRAG_IDLE = 0,
    DRAG_PRESSED = 1,
    DRAG_PRESSED_SEL = 2,  // pressed on one of several selected rows
    DRAG_OVER = 3,         // over a window that takes the sets
    DRAG_REFUSED = 4,
};

class DListBox : public HListBox {
public:
    DListBox(QWidget* parent, int ctrlId, DataSetStore* store);
    ~DListBox() override;

    // kind 1 every set, 2 sets with any shape bit, 3 pairs, grids, points or
    // X with Y, 4 two-dimensional Z, other: pairs, grids and points.
    // current -1 = the store's active set. Returns the number of rows.
    int Fill(int kind, int current, bool clearFirst, bool showMarks, int width);
    int32_t GetSelKey() const;
    int64_t GetSelKeys(IndexList& out) const;
    int32_t KeyAt(int row) const;
    // n >= 0 adds row n; -1 none; -2 all; -3 the marked sets; -4 the
    // active set only.
    void SelectSpecial(int n);
    void SelectByFlags(PlotSelection& selection, uint32_t mask);
    void SelectRows(const IndexList& rows, bool on);

    void EnableDrag(bool on);
    void CancelDrag();
    int DragState() const { return state_; }
    // The cursor of the drag: 17000 + answer - 1, 0 for the "no" cursor,
    // -1 when no drag cursor shows.
    int DragCursor() const { return cursor_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void EndDrag();
    void ShowCursor(int cursor);
    // The window under the point that takes the sets, and its answer.
    QWidget* FindTarget(const QPoint& global, int keys, intptr_t& answer);
    void SelectOnly(int row, bool on);
    bool IsMultiSelect() const;

    DataSetStore* store_;
    std::vector<int32_t> keys_;
    int state_ = DRAG_OFF;
    int pressedRow_ = -1;
    int cursor_ = -1;
};
