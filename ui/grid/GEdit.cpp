// The grid's text and double editors: keys, clicks and pastes passed to the
// owner grid, Escape restoring the loaded text, the painting of cells, and
// the double editor's reading, range check and stepping.
#include "ui/grid/GEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/NanInf.h"
#include "base/NewStr.h"
#include "data/XtdClipbdFile.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/NumEdit.h"
#include "ui/grid/TGrid.h"

namespace {

// Provides the edit controls that sit over a grid's current cell and also paint its other cells.
// TGEdit handles text, colours and input: it offers pastes, navigation keys and mouse events to
// the owner grid first and remembers the loaded text for Escape. TGDoubleEdit adds a number, which
// ValidateValue reads from the text through the grid's ParseCell and checks against the range.
// Stepping by key, spin or scroller changes that number and has the model store it at once.
// Without an owner grid, the controls behave largely like plain edits.
QColor Rgb(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

uint32_t Ref(const QColor& c)
{
    // The inverse of Rgb: red goes to the lowest byte, so pure red is 0x0000FF and pure blue
    // 0xFF0000.
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

// The keys the editor hands to its grid first.
bool IsGridKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete: return true;
    default: return false;
    }
}

// printf of one double with no limit on the length of the text.
std::string PrintDouble(const std::string& format, double x)
{
    // The first call has no buffer and only measures the length; the second prints into a buffer
    // with room for the closing zero.
    const int n = SprintfNan(nullptr, 0, format.c_str(), x);
    if (n <= 0)
        return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    SprintfNan(buf.data(), buf.size(), format.c_str(), x);
    return std::string(buf.data());
}

}  // namespace

// ---- TGEdit ----

TGEdit::TGEdit(QWidget* parent, int id, int textLimit) : HEdit(parent, id, textLimit)
{
    InitColors();
}

void TGEdit::InitColors()
{
    const QPalette pal = QApplication::palette();
    // With the saved text gone, Escape has nothing to bring back until SetText loads a new one.
    savedText_.reset();
    SetColors(Ref(pal.color(QPalette::Text)), Ref(pal.color(QPalette::Base)));
}

void TGEdit::SetColors(uint32_t text, uint32_t back)
{
    // These are the edit's normal colours. ShowColors changes only the palette, so a selected row
    // can be shown in other colours and the normal ones used again later.
    textColor_ = text;
    backColor_ = back;
    ShowColors(text, back);
}

void TGEdit::ShowColors(uint32_t text, uint32_t back)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Rgb(text));
    pal.setColor(QPalette::Base, Rgb(back));
    pal.setColor(QPalette::Disabled, QPalette::Base, Rgb(kDisabledEditColor));
    setPalette(pal);
}

void TGEdit::SetText(const std::string& text)
{
    std::string t = text;
    // Trailing blanks go before the text is saved, so that the saved and the shown text agree;
    // ValidateValue relies on comparing them.
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    savedText_ = t;
    // A text set by the program is kept whole, even beyond what may be typed.
    const int limit = TextLimit() > 0 ? TextLimit() - 1 : 32767;
    // The limit must be raised before the text is set, because QLineEdit cuts a text to its
    // maximum length. TextLimit counts one place for the closing zero, so 201 allows 200 typed
    // characters.
    setMaxLength(std::max(limit, static_cast<int>(QString::fromStdString(t).size())));
    HEdit::SetText(t.c_str());
}

void TGEdit::Set(const GridCell& cell)
{
    SetText(CellText(cell));
}

std::string TGEdit::CellText(const GridCell& data) const
{
    // Only strings have a text here; numbers get theirs in TGDoubleEdit::CellText.
    if (auto* s = std::get_if<std::string>(&data))
        return *s;
    return std::string();
}

bool TGEdit::Usable() const
{
    return isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TGEdit::Place(int x, int y, int w, int h)
{
    setGeometry(x, y, w, h);
    // The editor may now be over another cell, so its colours are determined afresh.
    ApplyCellColors();
}

void TGEdit::Show()
{
    ApplyCellColors();
    show();
}

void TGEdit::SelectAllClean()
{
    selectAll();
    HEdit::SetModified(false);
}

void TGEdit::ClearText()
{
    clear();
    // The emptied text counts as an entry: Escape can bring the old text back, and ValidateValue
    // reads the empty text instead of keeping the loaded value.
    HEdit::SetModified(true);
}

void TGEdit::CellColors(int row, int column, uint32_t& text, uint32_t& back) const
{
    const TGrid* g = ownerGrid_;
    // A selected row takes the selection colours outright. Otherwise the edit's own colours, with
    // the disabled background where needed, are the starting point that the grid may adjust.
    if (g && g->Model().IsRowSelected(row)) {
        text = g->Model().selTextColor;
        back = g->Model().selBackColor;
        return;
    }
    text = textColor_;
    back = isEnabled() ? backColor_ : kDisabledEditColor;
    if (g)
        const_cast<TGrid*>(g)->AdjustCellColors(row, column, back, text);
}

void TGEdit::ApplyCellColors()
{
    if (!ownerGrid_)
        return;
    const GridModel& m = ownerGrid_->Model();
    const int row = m.CurrentRow();
    uint32_t text = textColor_, back = backColor_;
    if (m.IsRowSelected(row)) {
        text = m.selTextColor;
        back = m.selBackColor;
    } else if (!ownerGrid_->GetCellCtlColors(row, m.editorSlot.column, back, text)) {
        // The grid may have written to both colours even though it declined, so they are set back.
        text = textColor_;
        back = backColor_;
    }
    ShowColors(text, back);
}

void TGEdit::DrawCell(QPainter& p, const QRect& r, int column, const GridCell& data, unsigned format)
{
    // The caller passes no row, so it is found from the top of the rectangle.
    const int row = ownerGrid_ ? ownerGrid_->Model().RowFromY(r.top()) : 0;
    const bool selected = ownerGrid_ && ownerGrid_->Model().IsRowSelected(row);
    uint32_t text = 0, back = 0;
    CellColors(row, column, text, back);
    p.fillRect(r, Rgb(back));
    const std::string s = CellText(data);
    if (s.empty())
        return;
    // The margins of the edit's own text; 2 pixels before it exists.
    const int margin = 2;
    const int formatBottom = (CreationHeight() > 0 ? CreationHeight() : r.height()) - margin;
    // The text box keeps the height the edit was created with, moved down one pixel if there is
    // room. With creation height and cell height 20, formatBottom is 18 and d is 1, so the text
    // runs from 3 to 18 pixels below the top.
    const int d = r.height() >= formatBottom + 1 ? 1 : 0;
    QRect tr(QPoint(r.left() + margin, r.top() + margin + d),
             QPoint(r.right() - margin - (selected ? 0 : 2), r.top() + d + formatBottom - 1));
    int align = Qt::AlignVCenter | Qt::TextSingleLine;
    if (format & GRID_DT_RIGHT)
        align |= Qt::AlignRight;
    else if (format & GRID_DT_CENTER)
        align |= Qt::AlignHCenter;
    else
        align |= Qt::AlignLeft;
    p.setPen(Rgb(text));
    p.drawText(tr, align, QString::fromStdString(s));
}

void TGEdit::PasteText()
{
    // The grid may take the clipboard as a block of cells. Only if it does not is the text
    // inserted at the cursor, and an empty text leaves the selection alone.
    if (ownerGrid_ && ownerGrid_->PasteBlock())
        return;
    NewStr text;
    if (!PasteClipboardText(GridClipboard(), text) && text.Text() && *text.Text())
        insert(QString::fromUtf8(text.Text()));
}

QMenu* TGEdit::CreateContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    // Qt names the paste entry by its (translated) text.
    const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* a : menu->actions())
        if (a->objectName() == "edit-paste" || a->text().section('\t', 0, 0) == pasteText) {
            a->setObjectName("edit-paste");
            // Qt's own slot is cut off first; otherwise the entry would paste twice. Now the menu
            // and the paste key both run PasteText.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this] { PasteText(); });
        }
    return menu;
}

void TGEdit::contextMenuEvent(QContextMenuEvent* e)
{
    if (!ownerGrid_) {
        HEdit::contextMenuEvent(e);
        return;
    }
    QMenu* menu = CreateContextMenu();
    // popup returns at once while the menu is still open, so the menu has to delete itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

bool TGEdit::event(QEvent* e)
{
    // Tab reaches the key handler instead of moving the focus.
    if (ownerGrid_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return HEdit::event(e);
}

void TGEdit::keyPressEvent(QKeyEvent* e)
{
    if (!ownerGrid_) {
        HEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        PasteText();
        e->accept();
        return;
    }
    const int key = e->key();
    // The grid gets these keys first. Those it does not want, such as Home or Delete, go on to
    // edit the text, except for Tab and Enter.
    if (IsGridKey(key)) {
        if (ownerGrid_->EditorKey(*e)) {
            e->accept();
            return;
        }
        // Tab and Enter never reach the text.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            e->accept();
            return;
        }
        HEdit::keyPressEvent(e);
        return;
    }
    if (key == Qt::Key_Escape) {
        if (IsModified()) {
            // Escape takes back what was typed.
            if (savedText_) {
                // The base class's SetText is used, which leaves savedText_ and the length limit
                // as they are. A second Escape finds the text unmodified and is offered to the
                // grid.
                HEdit::SetText(savedText_->c_str());
                selectAll();
            }
            HEdit::SetModified(false);
            e->accept();
            return;
        }
        if (ownerGrid_->EditorKey(*e)) {
            e->accept();
            return;
        }
    }
    HEdit::keyPressEvent(e);
}

void TGEdit::keyReleaseEvent(QKeyEvent* e)
{
    // The matching press was offered to the grid, so the release is kept from the edit as well.
    if (ownerGrid_ && IsGridKey(e->key())) {
        e->accept();
        return;
    }
    HEdit::keyReleaseEvent(e);
}

void TGEdit::mousePressEvent(QMouseEvent* e)
{
    if (ownerGrid_)
        ownerGrid_->EditorMouse(*e, e->button() == Qt::RightButton ? GridMouse::RButtonDown : GridMouse::LButtonDown);
    HEdit::mousePressEvent(e);
}

void TGEdit::mouseReleaseEvent(QMouseEvent* e)
{
    if (ownerGrid_)
        ownerGrid_->EditorMouse(*e, e->button() == Qt::RightButton ? GridMouse::RButtonUp : GridMouse::LButtonUp);
    HEdit::mouseReleaseEvent(e);
}

void TGEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (ownerGrid_)
        ownerGrid_->EditorMouse(*e,
                                e->button() == Qt::RightButton ? GridMouse::RButtonDblClk : GridMouse::LButtonDblClk);
    HEdit::mouseDoubleClickEvent(e);
}

void TGEdit::focusInEvent(QFocusEvent* e)
{
    if (ownerGrid_)
        ownerGrid_->Model().EditorGotFocus();
    HEdit::focusInEvent(e);
}

void TGEdit::ShowInputError(const std::string& text)
{
    // The message box takes the focus away. The flag keeps focusOutEvent from telling the model
    // that the editor was left while the message is open.
    showingError_ = true;
    AppPrompts().MessageBox(OwnerWindow(), text, "Eingabefehler!", MB_OK | MB_ICONWARNING);
    showingError_ = false;
}

void TGEdit::focusOutEvent(QFocusEvent* e)
{
    if (ownerGrid_ && !showingError_)
        ownerGrid_->Model().EditorLostFocus();
    HEdit::focusOutEvent(e);
}

// ---- TGDoubleEdit ----

bool TGDoubleEdit::hideZero_ = false;

TGDoubleEdit::TGDoubleEdit(QWidget* parent, int id, int textLimit, int digits, double minValue, double maxValue,
                           double value)
    : TGEdit(parent, id, textLimit + 1), minValue_(minValue), maxValue_(maxValue)
{
    // The digits come first because SetValue prints with format_, which SetDigits builds. The
    // extra place in the text limit is the one SetText takes off again.
    SetDigits(digits);
    SetValue(value);
}

std::string TGDoubleEdit::ValueText(double x) const
{
    if (hideZero_ && x == 0)
        return std::string();
    return PrintDouble(format_, x);
}

std::string TGDoubleEdit::CellText(const GridCell& data) const
{
    // A double goes through the same ValueText as the editor's own text, so painted cells and the
    // editor show a number alike.
    if (auto* d = std::get_if<double>(&data))
        return ValueText(*d);
    return TGEdit::CellText(data);
}

void TGDoubleEdit::SetValue(double x)
{
    value_ = x;
    SetText(ValueText(x));
}

void TGDoubleEdit::Set(const GridCell& cell)
{
    if (auto* d = std::get_if<double>(&cell))
        SetValue(*d);
    else
        TGEdit::Set(cell);
}

GridCell TGDoubleEdit::Get() const
{
    // The get transfer: the value only when the text passes.
    auto* self = const_cast<TGDoubleEdit*>(this);
    // Reading can show an error message and update value_, hence the cast in a const method. Input
    // that fails gives an empty cell, not an old value.
    if (!self->ValidateValue(true))
        return std::monostate{};
    return value_;
}


bool TGDoubleEdit::ValidateValue(bool show)
{
    const std::string text = WindowText();
    double v = value_;
    // The text the value was shown with stands for the value itself, not
    // for its rounded digits.
    const bool shown = !IsModified() && SavedText() && *SavedText() == text;
    if (shown) {
    } else if (TGrid* g = OwnerGrid()) {
        std::optional<std::string> err = g->ParseCell(text, v);
        // A second try for text the parser rejects, made only if it has no point. With a comma,
        // "3,5" is parsed again as "3.5"; without one, a text that passes as a plain number is
        // converted directly. If the second parse fails too, its message is the one shown.
        if (err && text.find('.') == std::string::npos) {
            if (text.find(',') != std::string::npos) {
                std::string dotted = text;
                for (char& c : dotted)
                    if (c == ',')
                        c = '.';
                err = g->ParseCell(dotted, v);
            } else if (CheckNumberText(text.c_str(), true) == 1) {
                v = AtofNan(text.c_str());
                err.reset();
            }
        }
        if (err) {
            if (show)
                ShowInputError(*err);
            return false;
        }
    } else {
        v = AtofNan(text.c_str());
    }
    bool ok;
    // NaN fails every comparison, so it is tested first. Values beyond a bound pass only if
    // special values are allowed and that bound is still the default; a bound set by the caller
    // holds for infinity too.
    if (std::isnan(v))
        ok = allowSpecial_;
    else if (v >= minValue_ && v <= maxValue_)
        ok = true;
    else if (v < minValue_)
        ok = allowSpecial_ && minValue_ == kDefaultMin;
    else
        ok = allowSpecial_ && maxValue_ == kDefaultMax;
    if (!ok) {
        if (show)
            ShowInputError("Die Eingabe liegt außerhalb des zulässigen Wertebereichs von " + PrintDouble(format_, minValue_) +
                      " bis " + PrintDouble(format_, maxValue_) + "!");
        return false;
    }
    // The value changes only after all checks, so rejected input leaves the last good one.
    value_ = v;
    return true;
}

namespace {

// The sign rule of stepping: up enlarges a value >= 0 and shrinks the
// magnitude of a negative one.
double Stepped(double value, int direction, double factor)
{
    const bool positive = value >= 0;
    // With factor 1.01, a step up takes 2 to 2.02 and -2 to about -1.98; a step down takes -2 to
    // -2.02. Zero stays zero.
    return (direction > 0) == positive ? value * factor : value / factor;
}

}  // namespace

bool TGDoubleEdit::Spin(int direction, int steps)
{
    if (direction == 0)
        return true;
    // Ten steps make one percent; 100 steps give 1.01 to the power of 10, about 10.5 percent.
    SetValue(Stepped(value_, direction, std::pow(1.01, steps / 10.0)));
    if (TGrid* g = OwnerGrid())
        g->Model().StoreEditorCell(false);
    return true;
}

void TGDoubleEdit::StepValue(int direction, double power)
{
    if (direction == 0 || power == 0)
        return;
    if (IsModified())
        ValidateValue(false);
    SetValue(Stepped(value_, direction, std::pow(1.01, power)));
    if (TGrid* g = OwnerGrid())
        g->Model().StoreEditorCell(false);
}

void TGDoubleEdit::LineScroll(int code, Qt::KeyboardModifiers mods)
{
    const double power = NumEditBase::ModifierFactor(mods);
    if (code == SB_LINEUP)
        StepValue(1, power);
    else if (code == SB_LINEDOWN)
        StepValue(-1, power);
}

void TGDoubleEdit::SetScroller(bool on, bool left)
{
    // Nothing to do if the state is the same; the side counts only while the scroller is on. Any
    // other change deletes the bar and builds it anew where needed.
    if (on == HasScroller() && (!on || left == scrollerLeft_))
        return;
    delete scroller_;
    scroller_ = nullptr;
    scrollerLeft_ = left;
    if (on) {
        // A bar of three positions resting in the middle: each arrow always
        // has a step to take, and the bar returns to the middle after it.
        scroller_ = new QScrollBar(Qt::Vertical, this);
        scroller_->setRange(0, 2);
        scroller_->setValue(1);
        // Taking the focus would make the editor lose it, and the model would be told that the
        // cell was left.
        scroller_->setFocusPolicy(Qt::NoFocus);
        scroller_->setCursor(Qt::ArrowCursor);
        QObject::connect(scroller_, &QAbstractSlider::actionTriggered, this, [this](int action) {
            if (action == QAbstractSlider::SliderSingleStepSub)
                LineScroll(SB_LINEUP, QApplication::keyboardModifiers());
            else if (action == QAbstractSlider::SliderSingleStepAdd)
                LineScroll(SB_LINEDOWN, QApplication::keyboardModifiers());
            scroller_->setSliderPosition(1);
        });
        scroller_->show();
    }
    PlaceScroller();
}

void TGDoubleEdit::PlaceScroller()
{
    if (!scroller_) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    // The bar takes at most a third of the edit but at least one pixel: an edit 60 pixels wide
    // gives it no more than 20. The text margin on that side keeps the number from running under
    // it.
    const int w = std::min(scroller_->sizeHint().width(), std::max(width() / 3, 1));
    scroller_->setGeometry(scrollerLeft_ ? 0 : width() - w, 0, w, height());
    setTextMargins(scrollerLeft_ ? w : 0, 0, scrollerLeft_ ? 0 : w, 0);
}

void TGDoubleEdit::resizeEvent(QResizeEvent* e)
{
    TGEdit::resizeEvent(e);
    // The bar's place depends on the new width and height, so it is set again after each resize.
    PlaceScroller();
}

void TGDoubleEdit::SetDigits(int n)
{
    digits_ = n;
    // Zero or more means fixed decimals, below zero significant digits: 3 gives "%.3lf" and -5
    // gives "%.5lg". DblGrid::SetDigits takes the opposite sign and negates it. The wider type
    // lets even the smallest int be negated.
    format_ = "%." + std::to_string(n < 0 ? -static_cast<long long>(n) : n) + (n >= 0 ? "lf" : "lg");
    if (TGrid* g = OwnerGrid())
        g->Model().InvalidateCells();
    update();
}

void TGDoubleEdit::SetHideZero(bool on)
{
    if (hideZero_ == on)
        return;
    // hideZero_ is static, so the setting is shared by all double editors; only this editor and
    // its grid are repainted here.
    hideZero_ = on;
    if (TGrid* g = OwnerGrid())
        g->Model().InvalidateCells();
    update();
}

int TGDoubleEdit::CtrlStep(const QKeyEvent& e)
{
    if (!(e.modifiers() & Qt::ControlModifier))
        return 0;
    if (e.key() == Qt::Key_Plus)
        return 1;
    if (e.key() == Qt::Key_Minus)
        return -1;
    return 0;
}

void TGDoubleEdit::keyPressEvent(QKeyEvent* e)
{
    if (OwnerGrid()) {
        if (const int dir = CtrlStep(*e)) {
            // Ctrl with plus or minus changes the value by one percent; with Shift as well it is
            // ten such steps, about 10.5 percent.
            StepValue(dir, (e->modifiers() & Qt::ShiftModifier) ? 10 : 1);
            e->accept();
            return;
        }
    }
    TGEdit::keyPressEvent(e);
}

void TGDoubleEdit::keyReleaseEvent(QKeyEvent* e)
{
    // The release of a stepping key is taken too, so that the edit does not see half of the
    // keystroke.
    if (OwnerGrid() && CtrlStep(*e)) {
        e->accept();
        return;
    }
    TGEdit::keyReleaseEvent(e);
}
