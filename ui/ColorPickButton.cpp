// The colour buttons (see ColorPickButton.h).
#include "ui/ColorPickButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <qdrawutil.h>

#include "data/ColorPalette.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/CtrlSlot.h"
#include "ui/DialogMessages.h"
#include "ui/PickerWindow.h"

namespace {

// The grey of disabled frames.
const QColor kGrayText(0x80, 0x80, 0x80);

// The top button of a colour control's popup by its kind.
int TopTextOfKind(int kind)
{
    // Kinds outside 1 to 4 give 0, which the popup takes as the kind without a top button.
    switch (kind) {
    case 1: return IDS_STANDARDCOLOR;
    case 2: return IDS_NOCOLOR;
    case 3: return IDS_TRANSPARENT;
    case 4: return IDS_NOOWNCOLOR;
    default: return 0;
    }
}

// Fills r with the colour; a disabled button mixes it with the face colour
// in a halftone pattern.
void FillSwatch(QPainter& p, const QRect& r, const QColor& color, const QColor& face, bool enabled)
{
    // A disabled swatch needs two passes: the solid face colour first, then a pattern brush that
    // paints only its dots, so the face stays visible between them.
    p.fillRect(r, enabled ? color : face);
    if (!enabled)
        p.fillRect(r, QBrush(color, Qt::Dense4Pattern));
}

} // namespace

// The base gets no parent, because AdoptCtrlSlot sets a parent only on a control without one and
// may choose the parent of the control it replaces.
ColorPickButton::ColorPickButton(QWidget* parent, int id, uint32_t flags)
    : QPushButton(nullptr), PWindow(this), buttonFlags_(flags)
{
    AdoptCtrlSlot(parent, id, this);
    // Left presses are taken by mousePressEvent and never reach QPushButton, so clicked comes from
    // the keyboard or a click() call and the popup does not open twice.
    connect(this, &QPushButton::clicked, this, [this] { ShowPopup(); });
}

// Right edges are computed as left + width, since QRect::right() is one less. On a 60 by 20 face
// at (0, 0), a 30 by 12 text goes to (0, 4) and sets swatchLeft_ to 30; the 5 by 3 arrow goes to
// (54, 8) and sets swatchRight_ to 54. An empty rectangle leaves its bound alone, so the caller
// must preset both.
void ColorPickButton::LayoutTextGlyph(const QRect& face, QRect& text, QRect& glyph)
{
    if (!text.isEmpty()) {
        const int w = std::min(text.width(), face.width());
        if (text.height() <= face.height())
            text = QRect(face.left(), face.top() + (face.height() - text.height()) / 2, w, text.height());
        else
            text = QRect(face.left(), face.top(), w, face.height());
        swatchLeft_ = text.left() + text.width();
    }
    if (!glyph.isEmpty()) {
        const int faceRight = face.left() + face.width();
        int left = faceRight - 1 - glyph.width();
        if (glyph.width() > face.width())
            left = face.left();
        glyph = QRect(left, face.top() + (face.height() - glyph.height()) / 2, glyph.width(), glyph.height());
        swatchRight_ = glyph.left();
    }
}

bool ColorPickButton::WantsSmallFont(uint32_t flags, int height, int baseUnitHeight)
{
    // Integer arithmetic: a line height of 16 gives 144 / 10 = 14, so a button 14 high takes the
    // small font and one 15 high does not.
    return (flags & CPB_SMALLFONT) || height <= baseUnitHeight * 9 / 10;
}

int ColorPickButton::BaseUnitHeight() const
{
    const QWidget* dialog = Dialog();
    return QFontMetrics(dialog ? dialog->font() : QApplication::font()).height();
}

void ColorPickButton::SetupWindow()
{
    // WA_SetFont tells whether the button has a font of its own. A small button keeps such a font,
    // while a larger one drops it for the parent's.
    if (WantsSmallFont(buttonFlags_, height(), BaseUnitHeight())) {
        if (!testAttribute(Qt::WA_SetFont))
            setFont(SmallControlFont());
    } else if (testAttribute(Qt::WA_SetFont) && parentWidget()) {
        setFont(parentWidget()->font());
    }
}

QWidget* ColorPickButton::Dialog() const
{
    // The nearest ancestor that is a PWindow counts, so plain container widgets in between are
    // skipped. The result is null when there is none.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (AsPWindow(w))
            return w;
    return nullptr;
}

void ColorPickButton::NotifyDialog()
{
    // The message is sent at once, so callers must have stored the new value before, or the dialog
    // would read the old one.
    SendPayloadTo(Dialog(), WM_COMMAND, MakeCommandParam(CtrlId(this), UM_PREVIEWCHANGED), AsSender(*this));
}

void ColorPickButton::HandleCommand(int id, int code, QObject* sender)
{
    if (id == PopupNotifyId() && code == UM_COLORPICKED)
        OnPicked();
    else
        PWindow::HandleCommand(id, code, sender);
}

QPoint ColorPickButton::PopupAnchor() const { return mapToGlobal(QPoint(width(), height())); }

void ColorPickButton::showEvent(QShowEvent* e)
{
    // Run from here and not from the constructor, where a virtual call would not reach an override
    // in a derived class. The flag is set first, so a nested show cannot run the setup again.
    if (!setUp_) {
        setUp_ = true;
        SetupWindow();
    }
    QPushButton::showEvent(e);
}

void ColorPickButton::mousePressEvent(QMouseEvent* e)
{
    // The popup opens on the press, not on the release. As the base class does not see the left
    // press, the button does not go down and emits no clicked.
    if (e->button() == Qt::LeftButton)
        ShowPopup();
    else
        QPushButton::mousePressEvent(e);
}

void ColorPickButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Text and icon are removed from the option so that the style draws the bare button; both text
    // and arrow are placed by LayoutTextGlyph instead.
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    const QRect face = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    // The text's '&' marks its access letter, underlined as the style
    // shows access letters and never drawn itself.
    const int mnemonic =
        style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    QRect textRect;
    // Measured with the same mnemonic flag as it is drawn with, otherwise the '&' would count
    // towards the width.
    if (!text().isEmpty())
        textRect = QRect(QPoint(0, 0), fontMetrics().size(Qt::TextSingleLine | mnemonic, text()));
    QRect glyph;
    if (!(buttonFlags_ & CPB_NOARROW))
        glyph = QRect(0, 0, kArrowWidth, kArrowHeight);
    // Reset at each painting: without text the swatch may start at the left edge, and without an
    // arrow it may reach the right one.
    swatchLeft_ = 0;
    swatchRight_ = width();
    LayoutTextGlyph(face, textRect, glyph);
    const QColor ink = isEnabled() ? palette().color(QPalette::ButtonText) : kGrayText;
    if (!textRect.isEmpty()) {
        p.setPen(ink);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | mnemonic, text());
    }
    if (!glyph.isEmpty()) {
        // The arrow: rows of 5, 3 and 1 pixels.
        for (int row = 0; row < kArrowHeight; ++row)
            p.fillRect(glyph.left() + row, glyph.top() + row, kArrowWidth - 2 * row, 1, ink);
    }
    // Must follow LayoutTextGlyph, which sets the bounds the swatch is fitted into.
    PaintSwatch(p, SwatchColor());
}

void ColorPickButton::PaintSwatch(QPainter& p, uint32_t color)
{
    // Cleared first, so that SwatchRect is empty after either early return below.
    swatch_ = QRect();
    if (buttonFlags_ & CPB_NOSWATCH)
        return;
    const int dv = height() < BaseUnitHeight() ? 2 : 3;
    // Three pixels stay free on both sides. With bounds 30 and 54, a height of 20 and dv 3, the
    // swatch runs from (33, 3) and is 18 wide and 13 high.
    int left = swatchLeft_ + 3;
    const int right = swatchRight_ - 3;
    const int top = dv;
    const int bottom = height() - dv - 1;
    if (buttonFlags_ & CPB_SHORTSWATCH) {
        // The surplus is cut off at the left, so a short swatch stays next to the arrow. At 13
        // high it may be 52 wide; with room for 80, left moves by 28.
        const int extra = (right - left) - 4 * (bottom - top);
        if (extra > 0)
            left += extra;
    }
    if (right <= left || bottom <= top)
        return;
    const QRect s(left, top, right - left, bottom - top);
    swatch_ = s;
    const bool enabled = isEnabled();
    const QColor face = palette().color(QPalette::Button);
    QColor fill = Qt::white;
    if (buttonFlags_ & CPB_LINESAMPLE) {
        FillSwatch(p, s, Qt::white, face, enabled);
        if (!IsNoColor(color))
            p.fillRect(left + 3, top + (bottom - top) / 2, right - 2 - (left + 3), 1, ToQColor(color));
    } else {
        fill = IsNoColor(color) ? face : ToQColor(color);
        FillSwatch(p, s, fill, face, enabled);
    }
    // Both flags together match neither branch below, which leaves the swatch without a frame.
    const uint32_t frame = buttonFlags_ & (CPB_BLACKFRAME | CPB_SUNKEN);
    if (frame == 0 || frame == CPB_BLACKFRAME) {
        QColor pen = Qt::white;
        // The frame contrasts with the fill: a component sum of 192 or more gets black, a darker
        // one white. Dark blue (0, 0, 128) has 128 and is framed in white.
        if (!enabled)
            pen = kGrayText;
        else if ((buttonFlags_ & (CPB_BLACKFRAME | CPB_LINESAMPLE)) || fill.red() + fill.green() + fill.blue() >= 192)
            pen = Qt::black;
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // One less each way, because drawRect with a one pixel pen covers a pixel more than the
        // rectangle's width and height.
        p.drawRect(s.adjusted(0, 0, -1, -1));
    } else if (frame == CPB_SUNKEN) {
        qDrawShadeRect(&p, s, palette(), true, 1);
    }
    if (IsNoColor(color) && !(buttonFlags_ & CPB_NOCROSS)) {
        const QRect c = s.adjusted(4, 2, -4, -2);
        const int r = c.left() + c.width();
        const int b = c.top() + c.height();
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(c.left() + 1, b - 1, r, c.top());
        p.drawLine(r - 1, b - 1, c.left(), c.top());
    }
}

// The popup holds the address of shownColor_ and writes a picked colour straight into it, so the
// member must live as long as the popup can be used.
ColorPickControl::ColorPickControl(QWidget* parent, int id, uint32_t flags, int kind)
    : ColorPickButton(parent, id, flags),
      shownColor_(0xFFFFFF),
      colorPopup_(new ColorPicker(this, &shownColor_, kColorPickHelp, kColorPickNotify, TopTextOfKind(kind),
                                  IDS_OTHERCOLOR))
{
}

ColorPickControl::ColorPickControl(QWidget* parent, int id, uint32_t flags, int kind, uint32_t* variable)
    : ColorPickControl(parent, id, flags, kind)
{
    boundColor_ = variable;
    shownColor_ = *variable;
}

void ColorPickControl::Bind(uint32_t* variable)
{
    // The pointer is kept for Store and read here unchecked: it must not be null and must stay
    // valid until another Bind or the last Store.
    boundColor_ = variable;
    shownColor_ = *variable;
    update();
}

void ColorPickControl::Store()
{
    // A picked colour reaches the bound variable only here; until then it stays in shownColor_.
    if (boundColor_)
        *boundColor_ = shownColor_;
}

void ColorPickControl::ShowPopup()
{
    // Paints immediately, where update() would wait for the event loop and the popup might open
    // over an outdated button.
    repaint();
    colorPopup_->Popup(PopupAnchor());
}

void ColorPickControl::OnPicked()
{
    const int r = colorPopup_->GetPickedItem();
    if (r == kPickNoItem)
        return;
    // Only the top button needs handling, since for other choices shownColor_ already holds the
    // colour.
    if (r == kPickTopButton)
        shownColor_ = kNoColor;
    update();
    NotifyDialog();
}

ColorIndexPicker::ColorIndexPicker(QWidget* parent, int id, uint32_t flags, ColorPalette* palette)
    : ColorPickButton(parent, id, flags),
      palette_(palette),
      palettePopup_(new PalettePicker(this, palette, kColorIndexHelp, kColorIndexNotify, IDS_NOCOLOR, IDS_EDITCOLORS))
{
}

void ColorIndexPicker::SetIndex(int16_t index)
{
    colorIndex_ = index;
    update();
}

uint32_t ColorIndexPicker::SwatchColor() const { return palette_ ? palette_->GetColor(colorIndex_) : kNoColor; }

void ColorIndexPicker::ShowPopup()
{
    repaint();
    palettePopup_->Popup(PopupAnchor(), colorIndex_);
}

void ColorIndexPicker::OnPicked()
{
    const int r = palettePopup_->GetPickedItem();
    if (r == kPickNoItem)
        return;
    // Keeps the low 16 bits as a signed number: 0x10003 becomes 3, and -1 stays -1. The test for
    // no choice comes before, on the full value.
    colorIndex_ = static_cast<int16_t>(static_cast<uint32_t>(r) & 0xFFFF);
    NotifyDialog();
    update();
}
