// The grid control: one composite control holding the cell area, its frame,
// scroll bars and title strips, over the window-free GridModel that takes
// every decision. Derived grids supply the cells (GetCell, SetCell and the
// other cell operations of GridHost); the in-place editor is given with
// SetEditor and passes its keys and clicks on.
#pragma once

#include <QFont>
#include <QWidget>

#include "platform/PWindow.h"
#include "ui/grid/GridModel.h"

class ClipboardPort;
class GFrame;
class GScroll;
class GTitle;
class GVerticalBar;
class QKeyEvent;
class QMouseEvent;
class QPainter;

class TGrid : public QWidget, public GridHost, public PWindow {
public:
    TGrid(QWidget* parent, int id, int enterMode, int tabMode, int markerMode, int rowLimit, uint32_t style);
    ~TGrid() override;

    GridModel& Model() { return model_; }
    const GridModel& Model() const { return model_; }

    // UM_GRIDFOCUS: the grid window takes the focus.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // The focus is on the cells or on the current editor.
    bool HasFocus() const;
    int GetGridX() const { return x(); }
    int GetGridY() const { return y(); }
    // Narrows the control to its columns when they do not fill the cells.
    void ShrinkToColumns();

    // The editor window (a child of the cell area from now on) and its grid
    // side, for `columns` columns.
    void SetEditor(QWidget* window, GridEditor* editor, int columns, unsigned format);
    QWidget* EditorWindow() const { return editorWindow_; }
    // The cell area (the grid window proper) and the parts; null when the
    // style has no such part.
    QWidget* Cells() const;
    GFrame* Frame() const { return frame_; }
    GTitle* TitleStrip() const { return title_; }
    GVerticalBar* RowBar() const { return rowBar_; }
    GScroll* VScroll() const { return vScroll_; }
    GScroll* HScroll() const { return hScroll_; }

    // A key the editor passes on; true when the grid took it.
    bool EditorKey(const QKeyEvent& e);
    // A button message of the editor, in editor coordinates.
    void EditorMouse(const QMouseEvent& e, GridMouse message);
    // A border drag of a strip ended: all is repainted, the editor shown again.
    void ResizeEnded();
    // A click of a strip, in the strip's coordinates.
    void StripMouse(QWidget* strip, const QMouseEvent& e, GridMouse message);

    // The grid font and the colours of the parts (roles 0 text, 1 face, 2
    // light edge, 3 dark edge, 4 lines).
    const QFont& GridFont();
    bool HasFont() const { return fontMade_; }
    void CreateGridFont();
    QColor GetPartColor(int role) const;
    void SetRowTitleWidth(int n);
    // Paints one cell (the editor's drawing of a cell not being edited).
    virtual void DrawCell(QPainter& p, const QRect& r, int column, const GridCell& data, bool selected);

    // GridHost: the view.
    void Repaint(GridPart part, const GridRect& r, bool erase) override;
    void RepaintAll(GridPart part, bool erase) override;
    void ScrollCells(int dx, int dy, const GridRect& clip) override;
    void SetScrollRange(GridPart bar, int max) override;
    void SetScrollPos(GridPart bar, int pos) override;
    void SetScrollPage(GridPart bar, int page) override;
    bool IsEnabled() const override { return isEnabled(); }
    void EnableScrollBar(GridPart bar, bool on) override;
    // Enables or disables the grid with its parts and editor; repaints only
    // on a change.
    void EnableWindow(bool enable);
    void Relayout() override;
    void SetFocusTo(GridFocus target) override;
    bool FocusNextControl(bool previous) override;
    void PostCancel() override;
    void BringToTop() override;
    void ClickEditor(unsigned keys, int x, int y) override;

    // The user pastes into the editor: true when the grid took the paste
    // (a block spread over the cells, or refused), false when the editor
    // pastes the text itself.
    bool PasteBlock();

    // The cell area's painting and its first paint.
    void PaintCells(QPainter& p, const QRect& update);
    bool FirstPaint();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    GridModel::PartSizes Sizes() const;
    void Place(const GridModel::Placement& p);
    QWidget* PartWidget(GridPart part) const;

    GridModel model_;
    QWidget* cells_ = nullptr;
    GFrame* frame_ = nullptr;
    GTitle* title_ = nullptr;
    GVerticalBar* rowBar_ = nullptr;
    GScroll* vScroll_ = nullptr;
    GScroll* hScroll_ = nullptr;
    QWidget* editorWindow_ = nullptr;
    QFont font_;
    bool fontMade_ = false;
};

// The clipboard the grids paste from: the system's unless another was set.
ClipboardPort& GridClipboard();
// Installs a clipboard (null restores the system's); returns the previous one.
ClipboardPort* SetGridClipboard(ClipboardPort* port);

// The Qt modifier state as the grid's key flags (MK_SHIFT 0x4, MK_CONTROL 0x8).
unsigned GridKeyFlags(Qt::KeyboardModifiers mods);
