// The grid's in-place editors: TGEdit edits text, TGDoubleEdit one double
// with its digits, range and stepping by factors of 1.01. The grid moves the
// one editor from cell to cell and paints every other cell through its
// DrawCell, so that all cells look like the editor. Without an owner grid
// both are ordinary edits.
#pragma once

#include <QColor>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/HEdit.h"
#include "ui/grid/GridHost.h"

class QMenu;
class QPainter;
class QResizeEvent;
class QScrollBar;
class TGrid;

// Text formats of painted cells (the DrawText flags the grids pass).
enum : unsigned {
    GRID_DT_CENTER = 0x1,
    GRID_DT_RIGHT = 0x2,
};

// The background of a disabled editor and of the cells it paints.
constexpr uint32_t kDisabledEditColor = 0xE8E8E8;

class TGEdit : public HEdit, public GridEditor {
public:
    // textLimit counts the terminator, as HEdit's.
    TGEdit(QWidget* parent, int id, int textLimit);

    TGrid* OwnerGrid() const { return ownerGrid_; }
    // Set by the grid's SetEditor.
    void SetOwnerGrid(TGrid* grid) { ownerGrid_ = grid; }

    // Keeps the text without trailing blanks for Escape and shows it.
    void SetText(const std::string& text);
    const std::optional<std::string>& SavedText() const { return savedText_; }

    // Colours as 0x00BBGGRR.
    void SetColors(uint32_t text, uint32_t back);
    uint32_t GetTextColor() const { return textColor_; }
    uint32_t GetBackColor() const { return backColor_; }
    void InitColors();
    // The colours the editor shows in its cell now: those of a selected row,
    // those the grid gives the cell, or its own; becomes its palette.
    void ApplyCellColors();

    // Paints a cell not being edited as this editor would show it.
    virtual void DrawCell(QPainter& p, const QRect& r, int column, const GridCell& data, unsigned format);

    // GridEditor.
    int Kind() const override { return 0; }
    bool Usable() const override;
    bool IsVisible() const override { return !isHidden(); }
    void Place(int x, int y, int w, int h) override;
    void Show() override;
    void Hide() override { hide(); }
    GridCell Get() const override { return WindowText(); }
    void Set(const GridCell& cell) override;
    bool IsModified() const override { return HEdit::IsModified(); }
    void SetModified(bool on) override { HEdit::SetModified(on); }
    void SelectAllClean() override;
    bool Validate() override { return true; }
    void ClearText() override;
    bool Spin(int, int) override { return false; }
    int CreationHeight() const override { return creationHeight_; }
    int CreationWidth() const override { return creationWidth_; }

    // The paste of the user: the grid may spread a block over its cells.
    void PasteText();
    // The edit's context menu, its paste going through PasteText.
    QMenu* CreateContextMenu();

protected:
    // Shows an input error; the focus the box takes meanwhile is no leaving
    // of the cell.
    void ShowInputError(const std::string& text);
    // The text of a cell's data for painting.
    virtual std::string CellText(const GridCell& data) const;
    // The colours of a painted cell of the row and column.
    void CellColors(int row, int column, uint32_t& text, uint32_t& back) const;

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // The colours of the edit's own text and background (a disabled edit
    // keeps its grey).
    void ShowColors(uint32_t text, uint32_t back);

    TGrid* ownerGrid_ = nullptr;
    bool showingError_ = false;
    std::optional<std::string> savedText_;
    uint32_t textColor_ = 0;
    uint32_t backColor_ = 0xFFFFFF;
    int creationWidth_ = 69;
    int creationHeight_ = 19;
};

class TGDoubleEdit : public TGEdit {
public:
    // The default bounds: 1.797693e308, a little below the largest double.
    static constexpr double kDefaultMax = 1.797693e308;
    static constexpr double kDefaultMin = -1.797693e308;

    TGDoubleEdit(QWidget* parent, int id, int textLimit, int digits, double minValue = kDefaultMin,
                 double maxValue = kDefaultMax, double value = 0);

    int Kind() const override { return 7; }
    // The value when the text is valid (its message shown otherwise), else nothing.
    GridCell Get() const override;
    void Set(const GridCell& cell) override;
    bool Validate() override { return ValidateValue(true); }
    bool Spin(int direction, int steps) override;

    void SetValue(double x);
    double Value() const { return value_; }
    // Reads the text (with the grid's ParseCell and the comma retry) and
    // checks the range; the message is shown with show.
    bool ValidateValue(bool show);
    void StepValue(int direction, double power);
    // The arrows of a scroll bar beside the edit (SB_LINEUP, SB_LINEDOWN):
    // one step, ten with Shift, a tenth with Ctrl.
    void LineScroll(int code, Qt::KeyboardModifiers mods);
    // The value scroller: a pair of scroll arrows inside the edit (on its
    // left or right side) that step the value as LineScroll does.
    void SetScroller(bool on, bool left = false);
    bool HasScroller() const { return scroller_ != nullptr; }
    QScrollBar* Scroller() const { return scroller_; }
    void SetDigits(int n);
    int Digits() const { return digits_; }
    const std::string& Format() const { return format_; }
    void SetRange(double minValue, double maxValue) { minValue_ = minValue, maxValue_ = maxValue; }
    void SetAllowSpecial(bool on) { allowSpecial_ = on; }
    // One switch for every double editor: a value of exactly 0 shows empty.
    void SetHideZero(bool on);
    static bool HideZero() { return hideZero_; }
    // The text a value shows.
    std::string ValueText(double x) const;

protected:
    std::string CellText(const GridCell& data) const override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The Ctrl key with '+' or '-': +1, -1, else 0.
    static int CtrlStep(const QKeyEvent& e);
    void PlaceScroller();

    int digits_ = 0;
    bool allowSpecial_ = false;
    double value_ = 0;
    double minValue_ = kDefaultMin;
    double maxValue_ = kDefaultMax;
    std::string format_;
    QScrollBar* scroller_ = nullptr;
    bool scrollerLeft_ = false;
    static bool hideZero_;
};
