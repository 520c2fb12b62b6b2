// The colour popups: PickerWindow, a small popup of colour cells in rows of
// eight with an optional wide button above and below them, driven by mouse
// and keys, that reports the chosen item to its owner (WM_COMMAND with its
// notify id and UM_COLORPICKED); ColorPicker offers 40 fixed colours and the
// colour dialog for any other, PalettePicker the 16 entries of a palette,
// which the user may edit. A choice, Escape, a click outside or the
// application going inactive closes the popup; the window stays for the next
// opening.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

class ColorPalette;

// Items of a popup besides the cells 0 .. n - 1.
enum : int {
    kPickTopButton = -1,
    kPickNoItem = -2,
    kPickBottomButton = -3,
};

// Button texts of the colour controls; the hint (id + 1) and tooltip (id + 2)
// of each are empty.
enum : int {
    IDS_STANDARDCOLOR = 1250,
    IDS_NOCOLOR = 1253,
    IDS_OTHERCOLOR = 1256,
    IDS_EDITCOLORS = 1259,
    IDS_NOOWNCOLOR = 1262,
    IDS_TRANSPARENT = 1265,
    IDS_NOBORDERLINES = 6794,
};

// A colour variable's value that is no colour of its own (-5 and the like).
inline bool IsNoColor(uint32_t color) { return static_cast<int32_t>(color) < 0; }

// The text of a popup string id ("" for an unknown id).
std::string PickerString(int id);
// The small proportional font of small buttons and the popups.
QFont SmallControlFont();

class PickerWindow : public QWidget {
public:
    static constexpr int kCellSize = 18;
    static constexpr int kColumns = 8;

    // No button for a text id of 0 or less.
    PickerWindow(QWidget* owner, int helpTopic, int notifyId, int topTextId, int bottomTextId);
    ~PickerWindow() override;

    void SetCellCount(int n);
    int CellCount() const { return cellCount_; }
    int Margin() const { return margin_; }
    QSize PopupSize() const { return {popupWidth_, popupHeight_}; }
    bool HasTop() const { return topTextId_ > 0; }
    bool HasBottom() const { return bottomTextId_ > 0; }
    const std::string& TopText() const { return topText_; }
    const std::string& BottomText() const { return bottomText_; }

    // The item's rectangle (empty for a missing button or no item).
    QRect ItemRect(int item) const;
    // The item at a point: left and top edges belong to a rectangle, right
    // and bottom ones do not; kPickNoItem elsewhere.
    int HitTest(const QPoint& point) const;
    // The hot item that a key makes of hot (Home, End and the arrows).
    static int NextHotItem(int key, int hot, int count, bool top, bool bottom);

    int HotItem() const { return hotItem_; }
    void SetHotItem(int item);
    int GetPickedItem() const { return pickedItem_; }
    bool DialogRunning() const { return dialogRunning_; }
    // The tooltip at a point: the button's text over a button, else "".
    std::string ToolTipAt(const QPoint& point) const;

    // Takes the item: the bottom button first runs the colour dialog and
    // stays open when that gives -1; then the owner is told and the popup
    // closes. kPickNoItem does nothing.
    virtual void Select(int item);
    // Hides the popup without a choice.
    void Close();

protected:
    // Shows the popup with its right edge at the anchor (a screen point),
    // kept inside the screen that holds the anchor.
    void PopupAt(const QPoint& anchor);
    // Fills a cell (and, for a button, what it adds to the face).
    virtual void DrawCell(QPainter& p, int item, const QRect& r) = 0;
    // The colour dialog behind the bottom button: an index or -1.
    virtual int32_t RunColorDialog() = 0;
    void SetPickedItem(int item) { pickedItem_ = item; }
    // The owner, over which the colour dialog opens.
    QWidget* Owner() const { return owner_.data(); }

    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    int helpTopic_;

private:
    void DrawItem(QPainter& p, int item);
    void ShowHint(int textId);
    void Hide();

    QPointer<QWidget> owner_;
    int notifyId_;
    int topTextId_;
    int bottomTextId_;
    bool dialogRunning_ = false;
    int hotItem_ = kPickNoItem;
    int pickedItem_ = kPickNoItem;
    int cellRows_ = 1;
    int cellCount_ = 1;
    int margin_;
    int popupWidth_ = 0;
    int popupHeight_ = 0;
    std::string topText_;
    std::string bottomText_;
};

class ColorPicker : public PickerWindow {
public:
    static constexpr int kColorCount = 40;
    // The 40 colours (0x00BBGGRR), row by row.
    static const uint32_t kCellColors[kColorCount];

    // The owner's colour variable is read on opening and receives the choice
    // (a negative value: no colour of its own).
    ColorPicker(QWidget* owner, uint32_t* colorVariable, int helpTopic, int notifyId, int topTextId,
                int bottomTextId);

    // Opens with the current colour's cell sunken: the top button for a
    // negative colour, "Andere Farbe" for a colour not in the table.
    void Popup(const QPoint& anchor);
    void Select(int item) override;

    // The palette of the colour dialog that every colour picker shares; the
    // current colour is its entry 0 while the dialog runs.
    static ColorPalette& SharedPalette();

protected:
    void DrawCell(QPainter& p, int item, const QRect& r) override;
    int32_t RunColorDialog() override;

private:
    uint32_t* pickTarget_;
};

class PalettePicker : public PickerWindow {
public:
    PalettePicker(QWidget* owner, ColorPalette* palette, int helpTopic, int notifyId, int topTextId,
                  int bottomTextId);

    void Popup(const QPoint& anchor, int currentIndex);

protected:
    void DrawCell(QPainter& p, int item, const QRect& r) override;
    // The palette edited in the colour dialog: the entry equal to the chosen
    // colour, with bit 31 when the palette changed, or -1.
    int32_t RunColorDialog() override;

private:
    ColorPalette* pickTarget_;
};
