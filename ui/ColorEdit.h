// Colour numbers in an edit: ColorEdit is a 16-bit numeric edit for 0 (no
// palette colour) or 1 to 16 (palette entry v - 1) whose text is drawn in the
// colour it names, with a "..." button (id + 1) that picks the number in the
// colour dialog over the palette. ColChkEdit adds a check box (ColorCheck,
// id + 2) that switches the edit off; its state travels as the value's sign
// (checked: -v). Changes reach the dialog as (id, UM_PREVIEWCHANGED).
#pragma once

#include "ui/Check16.h"
#include "ui/NumEditClasses.h"

class AssociatedButton;
class ColorPalette;
class ColorEdit;

class ColorCheck : public Check16 {
public:
    ColorCheck(QWidget* parent, int id, ColorEdit* edit);
};

class ColorEdit : public S16Edit {
public:
    // The palette may be null: the button is then disabled.
    ColorEdit(QWidget* parent, int id, ColorPalette* palette, int helpTopic);

    void SetPalette(ColorPalette* palette);
    ColorPalette* Palette() const { return palette_; }
    AssociatedButton* ColorButton() const { return colorButton_; }
    ColorCheck* CheckBox() const { return checkBox_; }

    // Validates the text without a box: 0 refused, 1 valid and unchanged,
    // 2 changed (the dialog has been told).
    int Commit();
    // The check box off, the text in its new colour, (id, UM_PREVIEWCHANGED)
    // to the dialog.
    void NotifyChange();
    // The button follows when there is a palette or the edit goes off.
    virtual void EnableWindow(bool enable);
    // The range 0 .. 16, the button and the text colour; runs once, before
    // the edit first shows.
    virtual void SetupWindow();
    // The text colour by the value: palette entry v - 1 for v > 0.
    void UpdateTextColor();
    void ShowValue(int16_t v) override;

    void HandleCommand(int id, int code, QObject* sender) override;
    void Scroll(int code) override;

protected:
    void OnKillFocus();
    void OnColorButton();
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

    ColorCheck* checkBox_ = nullptr;

private:
    AssociatedButton* colorButton_;
    ColorPalette* palette_;
    int dialogHelpTopic_;
    bool busy_ = false;
    bool setUp_ = false;
};

class ColChkEdit : public ColorEdit {
public:
    ColChkEdit(QWidget* parent, int id, ColorPalette* palette, int helpTopic);

    // Checked for a negative value, which shows as its magnitude.
    void ShowValue(int16_t v) override;
    // The magnitude typed (the stored one when the text is unreadable),
    // negative while the box is checked.
    int16_t Parse(double* out = nullptr) override;
    // Edit and button on while the box is unchecked (enableMode -1), always
    // (0) or while it is checked (positive).
    void UpdateEnable();
    void EnableWindow(bool enable) override;
    void Scroll(int code) override;
    int EnableMode() const { return enableMode_; }

private:
    int enableMode_ = -1;
};
