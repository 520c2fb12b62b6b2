// The colour popups (see PickerWindow.h).
#include "ui/PickerWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusTipEvent>
#include <QToolTip>
#include <qdrawutil.h>

#include "data/ColorPalette.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "ui/DialogMessages.h"
#include "ui/HColorDialog.h"

namespace {

// A one-pixel window border (the system's border width) plus five.
constexpr int kBorderWidth = 1;
// Height reserved in the layout, not the button's own: ItemRect makes the top button 22 pixels
// high, leaving 4 above the cells, and the bottom one 20, leaving 8 for the separator that
// DrawItem draws. Change these together with ItemRect.
constexpr int kTopButtonHeight = 26;
constexpr int kBottomButtonHeight = 28;

} // namespace

std::string PickerString(int id)
{
    switch (id) {
    case IDS_STANDARDCOLOR: return "Standardfarbe";
    case IDS_NOCOLOR: return "Keine Farbe (unsichtbar)";
    case IDS_OTHERCOLOR: return "   Andere Farbe";
    case IDS_EDITCOLORS: return "Farben bearbeiten";
    case IDS_NOOWNCOLOR: return "Keine eigene Farbe";
    case IDS_TRANSPARENT: return "Transparent";
    case IDS_NOBORDERLINES: return "Keine Randlinien";
    // The hint ids (text id + 1, such as 1251) end here too, so ShowHint then sends an empty text.
    default: return "";
    }
}

QFont SmallControlFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    return f;
}

PickerWindow::PickerWindow(QWidget* owner, int helpTopic, int notifyId, int topTextId, int bottomTextId)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint),
      helpTopic_(helpTopic),
      owner_(owner),
      notifyId_(notifyId),
      topTextId_(topTextId),
      bottomTextId_(bottomTextId),
      margin_(kBorderWidth + 5)
{
    setMouseTracking(true);
    // A click outside only closes: on the owner button it must not reopen.
    setAttribute(Qt::WA_NoMouseReplay);
    setFont(SmallControlFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    topText_ = topTextId_ > 0 ? PickerString(topTextId_) : "";
    bottomText_ = bottomTextId_ > 0 ? PickerString(bottomTextId_) : "";
    // Gives the popup a valid size at once; the derived constructors set their real count
    // afterwards. It reads the text ids through HasTop and HasBottom, so these must be set before.
    SetCellCount(1);
    // The events that tell of the application going inactive are sent to the application object,
    // so they are seen only through a filter on it. Qt drops the filter when this object is
    // destroyed.
    qApp->installEventFilter(this);
}

PickerWindow::~PickerWindow() = default;

void PickerWindow::SetCellCount(int n)
{
    cellCount_ = n;
    // Rounds up to full rows: 16 cells give 2 rows, 40 give 5. With 40 cells and both buttons the
    // popup measures 2 * 6 + 8 * 18 = 156 wide and 90 + 12 + 28 + 26 = 156 high.
    cellRows_ = (cellCount_ - 1) / kColumns + 1;
    popupWidth_ = 2 * margin_ + kColumns * kCellSize;
    popupHeight_ = cellRows_ * kCellSize + 2 * margin_ + (HasBottom() ? kBottomButtonHeight : 0) +
                   (HasTop() ? kTopButtonHeight : 0);
    setFixedSize(popupWidth_, popupHeight_);
}

// The one source of the layout: hit testing, repainting and drawing all ask here. A missing button
// yields an empty rectangle, which contains no point and is not drawn, so callers need no test of
// their own. The two-point QRect includes its second corner, hence the - 1.
QRect PickerWindow::ItemRect(int item) const
{
    const int m = margin_;
    if (item == kPickTopButton)
        return HasTop() ? QRect(QPoint(m, m), QPoint(popupWidth_ - m - 1, m + 22 - 1)) : QRect();
    if (item == kPickBottomButton)
        return HasBottom() ? QRect(QPoint(m, popupHeight_ - m - 20), QPoint(popupWidth_ - m - 1, popupHeight_ - m - 1))
                           : QRect();
    if (item < 0 || item >= cellCount_)
        return QRect();
    // Cell 10 below a top button is row 1, column 2: x = 6 + 36 = 42, y = 6 + 18 + 26 = 50.
    const int top = m + (item / kColumns) * kCellSize + (HasTop() ? kTopButtonHeight : 0);
    return QRect(m + (item % kColumns) * kCellSize, top, kCellSize, kCellSize);
}

int PickerWindow::HitTest(const QPoint& point) const
{
    if (ItemRect(kPickTopButton).contains(point))
        return kPickTopButton;
    if (ItemRect(kPickBottomButton).contains(point))
        return kPickBottomButton;
    for (int i = 0; i < cellCount_; ++i)
        if (ItemRect(i).contains(point))
            return i;
    // Reached for the margin and for the gaps between buttons and cells.
    return kPickNoItem;
}

// Left and Right walk a ring: top button, cells 0 to n - 1, bottom button, skipping a button that
// is missing. Up and Down keep the column among the cells and pass to a button or the far end at
// the edges. With 40 cells and both buttons, Down goes from 3 to 11, and from 35 to the bottom
// button.
int PickerWindow::NextHotItem(int key, int h, int n, bool top, bool bottom)
{
    const int home = top ? kPickTopButton : 0;
    const int end = bottom ? kPickBottomButton : n - 1;
    switch (key) {
    case Qt::Key_Home: return home;
    case Qt::Key_End: return end;
    case Qt::Key_Left:
        if (h == kPickBottomButton)
            return n - 1;
        if (h > 0)
            return h - 1;
        if (h == 0 && top)
            return kPickTopButton;
        // Left here for cell 0 without a top button, for the top button itself and for no hot
        // item.
        return end;
    case Qt::Key_Right:
        if (h == kPickBottomButton || h == kPickNoItem)
            return home;
        if (h == kPickTopButton)
            return 0;
        if (h == n - 1)
            return bottom ? kPickBottomButton : home;
        return h + 1;
    case Qt::Key_Up:
        if (h == kPickBottomButton)
            return n - 1;
        if (h >= kColumns)
            return h - kColumns;
        if (h >= 0)
            return top ? kPickTopButton : end;
        return end;
    case Qt::Key_Down:
        if (h == kPickBottomButton || h == kPickNoItem)
            return home;
        // Must come before the addition below: the top button is -1, and -1 + 8 would land on cell
        // 7.
        if (h == kPickTopButton)
            return 0;
        if (h + kColumns <= n - 1)
            return h + kColumns;
        return bottom ? kPickBottomButton : home;
    default: return h;
    }
}

void PickerWindow::SetHotItem(int item)
{
    // Moving over a gap keeps the last hot item, so the arrow keys go on from there; PopupAt is
    // what resets it.
    if (item == hotItem_ || item == kPickNoItem)
        return;
    const int old = hotItem_;
    hotItem_ = item;
    update(ItemRect(old));
    update(ItemRect(item));
    if (item == kPickTopButton && topTextId_ > 0)
        ShowHint(topTextId_ + 1);
    else if (item == kPickBottomButton && bottomTextId_ > 0)
        ShowHint(bottomTextId_ + 1);
    else
        ShowHint(0);
}

void PickerWindow::ShowHint(int textId)
{
    // The status bar of the window around the owner shows the hint as it
    // shows a menu item's; an empty text clears it.
    if (!owner_)
        return;
    QStatusTipEvent tip(textId > 0 ? ToQ(PickerString(textId)) : QString());
    QCoreApplication::sendEvent(owner_.data(), &tip);
}

std::string PickerWindow::ToolTipAt(const QPoint& point) const
{
    // The tooltip strings are empty, so each button shows its text.
    const int item = HitTest(point);
    if (item == kPickTopButton)
        return topText_;
    if (item == kPickBottomButton)
        return bottomText_;
    return "";
}

void PickerWindow::PopupAt(const QPoint& anchor)
{
    hotItem_ = kPickNoItem;
    dialogRunning_ = false;
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    int x = anchor.x() - popupWidth_;
    int y = anchor.y();
    // One past the last pixel, unlike QRect::right(), which explains the >= tests and the extra -
    // 1 below.
    const int right = avail.left() + avail.width();
    const int bottom = avail.top() + avail.height();
    if (y < avail.top())
        y = avail.top();
    // Tested after the top edge, so for a popup higher than the screen the bottom edge wins.
    if (y + popupHeight_ >= bottom)
        y = bottom - popupHeight_ - 1;
    if (x < avail.left())
        x = avail.left();
    // Only an anchor beyond the right edge needs this, as the popup lies to the left of its
    // anchor. On a screen from 0 to 1920, anchor 1920 and width 156 give x = 1763.
    if (anchor.x() >= right)
        x = right - popupWidth_ - 1;
    move(x, y);
    show();
    raise();
    update();
}

void PickerWindow::Select(int item)
{
    if (item == kPickBottomButton) {
        // Qt's popups and modal dialogs do not mix: the popup steps aside
        // while the dialog runs and comes back when it gives nothing.
        dialogRunning_ = true;
        hide();
        const int32_t r = RunColorDialog();
        dialogRunning_ = false;
        // Tested before r becomes the item, because -1 as an item would mean the top button.
        if (r == -1) {
            show();
            raise();
            return;
        }
        item = r;
    }
    if (item == kPickNoItem)
        return;
    // Stored before the owner is told: the message names the notify id and the sender but not the
    // choice, which the owner can read with GetPickedItem.
    pickedItem_ = item;
    // The owner's handler may destroy this popup, and then no member may be touched after the
    // call.
    QPointer<PickerWindow> self(this);
    SendPayloadTo(owner_.data(), WM_COMMAND, MakeCommandParam(notifyId_, UM_COLORPICKED), AsSender(*this));
    if (self)
        Hide();
}

void PickerWindow::Close() { Hide(); }

void PickerWindow::Hide()
{
    // Every way of closing clears the hint, so none stays in the owner's status bar.
    ShowHint(0);
    hide();
}

bool PickerWindow::eventFilter(QObject* watched, QEvent* e)
{
    const bool inactive =
        e->type() == QEvent::ApplicationDeactivate ||
        (e->type() == QEvent::ApplicationStateChange &&
         static_cast<QApplicationStateChangeEvent*>(e)->applicationState() != Qt::ApplicationActive);
    // The filter sees the events of all objects, hence the test for qApp. The event is only
    // watched and still reaches its receiver.
    if (inactive && watched == qApp && isVisible() && !dialogRunning_)
        Close();
    return QWidget::eventFilter(watched, e);
}

bool PickerWindow::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const std::string tip = ToolTipAt(he->pos());
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), ToQ(tip), this, ItemRect(HitTest(he->pos())));
        return true;
    }
    return QWidget::event(e);
}

void PickerWindow::mouseMoveEvent(QMouseEvent* e) { SetHotItem(HitTest(e->position().toPoint())); }

void PickerWindow::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // An open popup also receives presses outside itself, with positions beyond its rectangle. Any
    // mouse button closes it there, while inside only the left one chooses, and a press on the
    // margin does nothing.
    if (!rect().contains(at))
        Close();
    else if (e->button() == Qt::LeftButton)
        Select(HitTest(at));
}

void PickerWindow::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1: ShowHelp(this, HELP_CONTEXT, helpTopic_); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Without a hot item this passes kPickNoItem, and the popup stays open.
    case Qt::Key_Space: Select(hotItem_); break;
    case Qt::Key_Escape: Close(); break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: SetHotItem(NextHotItem(e->key(), hotItem_, cellCount_, HasTop(), HasBottom())); break;
    // Returns before accept(), so the base class decides what happens to other keys.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void PickerWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    qDrawWinPanel(&p, rect(), palette(), false);
    DrawItem(p, kPickTopButton);
    DrawItem(p, kPickBottomButton);
    for (int i = 0; i < cellCount_; ++i)
        DrawItem(p, i);
}

// Works from the outside in, shrinking r at each step: an 18-pixel cell has its edge, then a
// 14-pixel face, a 12-pixel frame, and 10 pixels left for DrawCell. The picked look takes
// precedence over the hot one, but a picked item under the pointer loses its dither pattern.
void PickerWindow::DrawItem(QPainter& p, int item)
{
    QRect r = ItemRect(item);
    if (r.isEmpty())
        return;
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    if (item == pickedItem_)
        qDrawWinPanel(&p, r, pal, true);
    else if (item == hotItem_)
        qDrawShadeRect(&p, r, pal, false, 1);
    r.adjust(2, 2, -2, -2);
    p.fillRect(r, face);
    if (item == pickedItem_ && item != hotItem_)
        p.fillRect(r, QBrush(pal.color(QPalette::Light), Qt::Dense4Pattern));
    r.adjust(1, 1, -1, -1);
    if (item != kPickBottomButton) {
        p.setPen(pal.color(QPalette::Dark));
        p.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size, so
        // it is made smaller by one.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    r.adjust(1, 1, -1, -1);
    DrawCell(p, item, r);
    // Cells have indices from 0, buttons negative ones; only buttons carry text.
    if (item >= 0)
        return;
    p.setFont(SmallControlFont());
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ToQ(item == kPickTopButton ? topText_ : bottomText_));
    if (item == kPickBottomButton) {
        p.setPen(pal.color(QPalette::Dark));
        // r now starts 4 pixels inside the button, so the dark and light lines fall 4 and 3 pixels
        // above it, within the gap kept free by kBottomButtonHeight.
        p.drawLine(r.left(), r.top() - 8, r.right(), r.top() - 8);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.left(), r.top() - 7, r.right(), r.top() - 7);
    }
}

// The index in this table is the cell number, eight to a row, and red is the lowest byte: entry
// 16, 0x0000FF, is pure red.
const uint32_t ColorPicker::kCellColors[ColorPicker::kColorCount] = {
    0x000080, 0x006080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, 0x000000,
    0x0000C0, 0x0080C0, 0x00C0C0, 0x00C000, 0xC0C000, 0xC00000, 0xC000C0, 0x808080,
    0x0000FF, 0x00C0FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xC0C0C0,
    0xC0C0FF, 0xC0F0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF, 0xE0E0E0,
    0xE0E0FF, 0xE0F4FF, 0xE0FFFF, 0xE0FFE0, 0xFFFFE0, 0xFFE0E0, 0xFFE0FF, 0xFFFFFF,
};

ColorPicker::ColorPicker(QWidget* owner, uint32_t* colorVariable, int helpTopic, int notifyId, int topTextId,
                         int bottomTextId)
    : PickerWindow(owner, helpTopic, notifyId, topTextId, bottomTextId), pickTarget_(colorVariable)
{
    SetCellCount(kColorCount);
}

ColorPalette& ColorPicker::SharedPalette()
{
    // Made on first use and kept until the program ends, so colours mixed in one picker are there
    // in the next.
    static ColorPalette palette;
    return palette;
}

void ColorPicker::Popup(const QPoint& anchor)
{
    const uint32_t current = *pickTarget_;
    // Stands unless a better match is found, so a colour outside the table marks the bottom
    // button; where that is missing, nothing is drawn sunken.
    int picked = kPickBottomButton;
    if (HasTop() && IsNoColor(current)) {
        picked = kPickTopButton;
    } else {
        for (int i = 0; i < kColorCount; ++i)
            if (kCellColors[i] == current) {
                picked = i;
                break;
            }
    }
    // Set before PopupAt, which shows the window and leaves the picked item alone.
    SetPickedItem(picked);
    PopupAt(anchor);
}

void ColorPicker::Select(int item)
{
    // The variable is written before the base class tells the owner, so the handler already finds
    // the new colour. The top button leaves the variable unchanged and is merely reported.
    if (item >= 0 && item < kColorCount)
        *pickTarget_ = kCellColors[item];
    PickerWindow::Select(item);
}

int32_t ColorPicker::RunColorDialog()
{
    ColorPalette& palette = SharedPalette();
    // A value that is no colour cannot stand among the custom colours.
    if (!IsNoColor(*pickTarget_))
        palette.SetColor(0, *pickTarget_);
    const int32_t r = PickPaletteColor(Owner(), palette, helpTopic_);
    // r counts palette entries, not cells, so the colour is read from the palette. On -1 the
    // variable keeps its value.
    if (r != -1)
        *pickTarget_ = palette.GetColor(r);
    return r;
}

void ColorPicker::DrawCell(QPainter& p, int item, const QRect& r)
{
    if (item >= 0) {
        // No pen is restored after this, since DrawItem sets its own before drawing the text.
        p.fillRect(r, ToQColor(kCellColors[item]));
    } else if (item == kPickBottomButton && item == GetPickedItem()) {
        // A swatch of the current colour at the button's left end, as high as the space left
        // inside: 20 - 8 = 12 pixels square.
        const QRect square(r.left(), r.top(), r.height(), r.height());
        p.fillRect(square, ToQColor(*pickTarget_));
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(Qt::NoBrush);
        p.drawRect(square.adjusted(0, 0, -1, -1));
    }
}

PalettePicker::PalettePicker(QWidget* owner, ColorPalette* palette, int helpTopic, int notifyId, int topTextId,
                             int bottomTextId)
    : PickerWindow(owner, helpTopic, notifyId, topTextId, bottomTextId), pickTarget_(palette)
{
    SetCellCount(ColorPalette::kSize);
}

void PalettePicker::Popup(const QPoint& anchor, int currentIndex)
{
    // An index outside the cells sinks no cell, but -1 and -3 are the top and bottom buttons.
    SetPickedItem(currentIndex);
    PopupAt(anchor);
}

void PalettePicker::DrawCell(QPainter& p, int item, const QRect& r)
{
    // Without a palette the cells keep the plain button face.
    if (item >= 0 && pickTarget_)
        p.fillRect(r, ToQColor(pickTarget_->GetColor(item)));
}

int32_t PalettePicker::RunColorDialog()
{
    // For a missing palette the -1 makes Select bring the popup back as if the dialog had given
    // nothing.
    return pickTarget_ ? EditPaletteColors(Owner(), *pickTarget_, helpTopic_) : -1;
}
