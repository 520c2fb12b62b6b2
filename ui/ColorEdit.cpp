// The colour-number edits (see ColorEdit.h).
#include "ui/ColorEdit.h"

#include <QFocusEvent>

#include "data/ColorPalette.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/DialogMessages.h"
#include "ui/FileComboBox.h"
#include "ui/HColorDialog.h"

namespace {

// Number edits that choose a palette colour and show their text in it. Typed text is checked by
// Commit or on loss of focus, and both restore the old value when it is refused; accepted changes,
// scrolling and the colour button all end in NotifyChange, which tells the owner window.
// ColChkEdit adds a check box that stands for the sign of the value, so box and number must be
// kept in step.
constexpr int16_t kColorNumberMax = 16;

} // namespace

ColorCheck::ColorCheck(QWidget* parent, int id, ColorEdit* edit) : Check16(parent, id)
{
    // The cast is made at click time because the box is created inside ColChkEdit's constructor,
    // before that object is complete.
    connect(this, &QAbstractButton::clicked, this, [edit] {
        if (auto* chk = dynamic_cast<ColChkEdit*>(edit))
            chk->UpdateEnable();
    });
}

ColorEdit::ColorEdit(QWidget* parent, int id, ColorPalette* palette, int helpTopic)
    : S16Edit(parent, id), colorButton_(new AssociatedButton(id + 1, this)), palette_(palette),
      dialogHelpTopic_(helpTopic)
{
    colorButton_->setEnabled(palette_ != nullptr);
}

void ColorEdit::SetupWindow()
{
    busy_ = false;
    colorButton_->setEnabled(palette_ != nullptr);
    SetRange(0, kColorNumberMax);
    UpdateTextColor();
}

void ColorEdit::showEvent(QShowEvent* e)
{
    // Set up on the first show only; hiding and showing again does not repeat it.
    if (!setUp_) {
        setUp_ = true;
        SetupWindow();
    }
    S16Edit::showEvent(e);
}

void ColorEdit::SetPalette(ColorPalette* palette)
{
    palette_ = palette;
    colorButton_->setEnabled(palette_ != nullptr);
    SetRange(0, kColorNumberMax);
    UpdateTextColor();
}

void ColorEdit::UpdateTextColor()
{
    // The text takes the colour through the edit's own palette.
    QPalette pal = palette();
    const int v = M().Value;
    QColor text = QPalette().color(QPalette::Text);
    // Numbers count from 1 and palette entries from 0, so 3 takes entry 2. Zero and negative
    // values keep the default text colour.
    if (palette_ && v > 0) {
        text = ToQColor(palette_->GetColor(v - 1));
    }
    pal.setColor(QPalette::Active, QPalette::Text, text);
    pal.setColor(QPalette::Inactive, QPalette::Text, text);
    setPalette(pal);
    update();
}

void ColorEdit::ShowValue(int16_t v)
{
    S16Edit::ShowValue(v);
    UpdateTextColor();
}

// Returns 0 for refused text, 1 for a valid unchanged value and 2 for a change. While busy_ is
// set, OnKillFocus returns at once, so focus lost during validation does not start a second one.
int ColorEdit::Commit()
{
    busy_ = true;
    const int16_t old = M().Value;
    int result = 0;
    if (Validate(true)) {
        result = 1;
        if (M().Value != old) {
            NotifyChange();
            result = 2;
        }
    } else {
        // The edit holds its own value: a refused text must not leave its
        // number behind.
        M().Value = old;
    }
    busy_ = false;
    return result;
}

void ColorEdit::NotifyChange()
{
    CheckBoxUncheck(checkBox_);
    if (palette_)
        UpdateTextColor();
    SendPayloadTo(OwnerWindow(), WM_COMMAND, MakeCommandParam(Id(), UM_PREVIEWCHANGED), AsSender(*this));
}

void ColorEdit::EnableWindow(bool enable)
{
    // Without a palette the button can be disabled but not enabled, as it would have nothing to
    // pick from.
    if (palette_ || !enable)
        colorButton_->setEnabled(enable);
    setEnabled(enable);
}

void ColorEdit::HandleCommand(int id, int code, QObject* sender)
{
    if (id == CM_ASSOCIATED)
        OnColorButton();
    else
        S16Edit::HandleCommand(id, code, sender);
}

void ColorEdit::Scroll(int code)
{
    S16Edit::Scroll(code);
    NotifyChange();
}

void ColorEdit::focusOutEvent(QFocusEvent* e)
{
    S16Edit::focusOutEvent(e);
    OnKillFocus();
}

void ColorEdit::OnKillFocus()
{
    if (busy_)
        return;
    busy_ = true;
    const int16_t old = M().Value;
    if (!Validate(true))
        M().Value = old;
    else if (M().Value != old)
        NotifyChange();
    busy_ = false;
}

void ColorEdit::OnColorButton()
{
    if (!palette_)
        return;
    const int32_t r = PickPaletteColor(OwnerWindow(), *palette_, dialogHelpTopic_);
    if (r < 0)
        return;
    // The picked index counts from 0, the edit's number from 1: index 4 is shown as 5.
    Display(static_cast<int16_t>(r + 1));
    NotifyChange();
}

ColChkEdit::ColChkEdit(QWidget* parent, int id, ColorPalette* palette, int helpTopic)
    : ColorEdit(parent, id, palette, helpTopic)
{
    checkBox_ = new ColorCheck(OwnerWindow() ? OwnerWindow() : parentWidget(), id + 2, this);
}

void ColChkEdit::ShowValue(int16_t v)
{
    checkBox_->SetCheck(v < 0 ? 1 : 0);
    M().Value = v;
    clear();
    // Shows the magnitude, the sign being in the box: -3 gives a checked box and "3". Widening to
    // int first keeps -32768 from overflowing when negated.
    if (!(M().Flags & Blank))
        insert(QString::number(v < 0 ? -int(v) : int(v)));
    setModified(true);
    UpdateTextColor();
    UpdateEnable();
}

int16_t ColChkEdit::Parse(double* out)
{
    return M().ParseMagnitude(WindowText(), checkBox_->GetCheck() != 0, out);
}

void ColChkEdit::UpdateEnable()
{
    bool enable = true;
    // Mode 0 leaves the edit enabled; a positive mode enables it while the box is checked, a
    // negative one while it is unchecked.
    if (enableMode_ != 0)
        enable = (checkBox_->GetCheck() != 0) != (enableMode_ < 0);
    ColorEdit::EnableWindow(enable);
}

void ColChkEdit::EnableWindow(bool enable)
{
    // The box follows enable alone, so it can still be unchecked while it keeps the edit disabled.
    checkBox_->setEnabled(enable);
    ColorEdit::EnableWindow(enable && !checkBox_->GetCheck());
}

void ColChkEdit::Scroll(int code)
{
    // Steps from the magnitude, as the range starts at 0: -5 becomes 5 before the base class
    // scrolls.
    if (M().Value < 0)
        M().Value = static_cast<int16_t>(-M().Value);
    ColorEdit::Scroll(code);
}
