// The colour buttons of the dialogs: a button showing the current colour as a
// swatch between its text and a small drop-down arrow, which opens a colour
// popup when pressed. ColorPickControl edits a colour (0x00BBGGRR, or -5 for
// the popup's top button), ColorIndexPicker an index into a palette; both
// tell their dialog of a change with (control id, UM_PREVIEWCHANGED).
#pragma once

#include <QPushButton>
#include <cstdint>

#include "platform/PWindow.h"

class ColorPalette;
class ColorPicker;
class PalettePicker;

// Flags of the colour buttons.
enum : uint32_t {
    CPB_NOSWATCH = 0x01,      // a plain button
    CPB_SHORTSWATCH = 0x02,   // the swatch at most four times as wide as high
    CPB_LINESAMPLE = 0x04,    // white with a line in the colour
    CPB_BLACKFRAME = 0x08,    // the frame always black
    CPB_SUNKEN = 0x10,        // a sunken border (with 0x08: no frame)
    CPB_NOCROSS = 0x20,       // no cross for "no colour"
    CPB_NOARROW = 0x40,       // no arrow
    CPB_SMALLFONT = 0x80,     // always the small font
};

// Help topics and notify ids of the colour buttons' popups.
constexpr int kColorPickHelp = 5011;
constexpr int kColorIndexHelp = 5012;
constexpr int kColorPickNotify = 24712;
constexpr int kColorIndexNotify = 24713;

class ColorPickButton : public QPushButton, public PWindow {
public:
    static constexpr int kArrowWidth = 5;
    static constexpr int kArrowHeight = 3;

    ColorPickButton(QWidget* parent, int id, uint32_t flags);

    uint32_t Flags() const { return buttonFlags_; }
    // The swatch of the last painting (empty with CPB_NOSWATCH).
    QRect SwatchRect() const { return swatch_; }
    // Where the text and the arrow go on the face; sets the room left
    // between them for the swatch.
    void LayoutTextGlyph(const QRect& face, QRect& text, QRect& glyph);
    // Whether a button of that height takes the small font: with
    // CPB_SMALLFONT, or when it is no higher than 9/10 of the dialog font's
    // line height.
    static bool WantsSmallFont(uint32_t flags, int height, int baseUnitHeight);
    // Fonts by the rule above; runs once, before the button first shows.
    virtual void SetupWindow();

    // UM_COLORPICKED from the button's popup goes to OnPicked.
    void HandleCommand(int id, int code, QObject* sender) override;

protected:
    // The popup's notify id and what the button does with its choice.
    virtual int PopupNotifyId() const = 0;
    virtual void OnPicked() = 0;
    // The colour the swatch shows (negative: none).
    virtual uint32_t SwatchColor() const = 0;
    virtual void ShowPopup() = 0;
    // The dialog of the button, which hears of its changes.
    QWidget* Dialog() const;
    void NotifyDialog();

    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // The anchor of the popup: the lower right corner on the screen.
    QPoint PopupAnchor() const;

private:
    void PaintSwatch(QPainter& p, uint32_t color);
    int BaseUnitHeight() const;

    uint32_t buttonFlags_;
    int swatchLeft_ = 0;
    int swatchRight_ = 0;
    QRect swatch_;
    bool setUp_ = false;
};

class ColorPickControl : public ColorPickButton {
public:
    // kind: the popup's top button, 0 none, 1 "Standardfarbe", 2 "Keine Farbe
    // (unsichtbar)", 3 "Transparent", 4 "Keine eigene Farbe".
    ColorPickControl(QWidget* parent, int id, uint32_t flags, int kind);
    ColorPickControl(QWidget* parent, int id, uint32_t flags, int kind, uint32_t* variable);

    // The button shows the variable's colour and Store writes into it.
    void Bind(uint32_t* variable);
    void Store();
    uint32_t ShownColor() const { return shownColor_; }
    ColorPicker* Popup() const { return colorPopup_; }

protected:
    uint32_t SwatchColor() const override { return shownColor_; }
    void ShowPopup() override;
    int PopupNotifyId() const override { return kColorPickNotify; }
    // The top button means no colour; a cell or the colour dialog has
    // written its colour already.
    void OnPicked() override;

private:

    uint32_t* boundColor_ = nullptr;
    uint32_t shownColor_;
    ColorPicker* colorPopup_;
};

class ColorIndexPicker : public ColorPickButton {
public:
    ColorIndexPicker(QWidget* parent, int id, uint32_t flags, ColorPalette* palette);

    void SetIndex(int16_t index);
    int16_t ColorIndex() const { return colorIndex_; }
    PalettePicker* Popup() const { return palettePopup_; }

protected:
    uint32_t SwatchColor() const override;
    void ShowPopup() override;
    int PopupNotifyId() const override { return kColorIndexNotify; }
    // The low 16 bits of the choice: -1 for no colour; an entry from the
    // colour dialog loses its palette-changed bit.
    void OnPicked() override;

private:

    int16_t colorIndex_ = 0;
    ColorPalette* palette_;
    PalettePicker* palettePopup_;
};
