// A list box whose rows the user reorders by dragging: an insertion bar shows
// where the row will go, each move and removal is recorded in the model
// (DragListData), and rows are removed singly, unchecked or all, or with
// the file behind them as the model decides.
#pragma once

#include <QListWidget>
#include <cstdint>

#include "platform/PWindow.h"

class DragListData;

// Flags of a drag list.
enum : uint32_t {
    DLF_ONE_SPECIAL = 0x2,       // one special row only
    DLF_SPECIAL_FIXED = 0x4,     // the special row cannot be unset or removed
    DLF_SPECIAL_CHECKED = 0x8,   // only a checked row may become special
    DLF_CHECKBOXES = 0x10,
    DLF_ONE_CHECKED = 0x20,      // one checked row only
    DLF_CHECK_FIXED = 0x40,      // a checked row cannot be unchecked
    DLF_CONTEXT_ROW = 0x80,      // commands act on the row under the context click
    DLF_DRAG = 0x400,
    DLF_DELETE = 0x800,          // deleting a row allowed
    DLF_DELETE_FILE = 0x1000,    // deleting a row with its file allowed
    DLF_NO_PREVIEW = 0x2000,
    DLF_CURSOR_SET = 0x4000,     // the drag cursor shows (internal)
};

// Row data bits.
enum : int {
    DLR_CHECKED = 1,
    DLR_SPECIAL = 2,
};

// The cursor answers of Dragging.
constexpr int kDragStopCursor = 1;
constexpr int kDragKeepCursor = 1234;
constexpr int kDragListCursor = 1268;

class HDragList : public QListWidget, public PWindow {
public:
    HDragList(QWidget* parent, int ctrlId, DragListData* model);

    // The drag steps, rows and points in the list's viewport coordinates
    // (row -1: between rows or below the last).
    virtual bool BeginDrag(int row, QPoint point);
    virtual int Dragging(int row, QPoint point, bool overList);
    virtual void Dropped(int row, QPoint point, bool overList);
    virtual void CancelDrag();
    virtual bool IsOnCheckArea(QPoint point) const { return false; }

    // The insertion bar at the top of the row (-1 none; -2 a release is
    // pending: the next change only clears it).
    void SetMark(int row);
    int Mark() const { return mark_; }
    bool RemoveItem(int n);
    bool CanRemove(int n) const;
    // mode 0 the row; 1 with its file to the recycle bin; 2, 3 with its
    // file deleted.
    void DeleteItem(int mode, int row);
    void ShowContextMenu(QPoint global);
    void PreviewSelection(bool afterDelete);
    void NotifyIfImmediate();
    void Refill();

    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    DragListData* Model() const { return model_; }
    bool Changed() const { return changed_; }
    void SetChanged() { changed_ = true; }
    int ContextRow() const { return contextRow_; }
    int Source() const { return source_; }
    // The cursor the drag shows: kDragListCursor, kDragStopCursor, or 0.
    int DragCursor() const { return cursor_; }
    bool InDrag() const { return dragging_; }
    // The row commands act on: the context row with DLF_CONTEXT_ROW, else
    // the selection.
    int CurrentRow() const;
    int RowData(int row) const;
    void SetRowData(int row, int data);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The row at the point, -1 between or below the rows.
    int RowAt(QPoint point) const;
    int FirstRowHeight() const;
    void ShowDragCursor(int cursor);

    uint32_t flags_;
    int source_ = -1;
    bool changed_ = false;
    int mark_ = -1;
    int contextRow_ = -1;
    DragListData* model_;

    bool dragging_ = false;

private:
    int cursor_ = 0;
};
