// The numeric edits (see NumEdit.h): messages, keys and focus in NumEditBase,
// the typed value operations in NumEdit<T>.
#include "ui/NumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/CtrlSlot.h"

// Binds a value model to its edit window and keeps text, Value and the variable behind Var in
// step. ShowValue leads from value to text and Parse back again; the modified mark tells whether
// the text still has to be read. Steps by key, scroll bar and message 318 meet in StepBy, while
// focus loss and Enter go through ValidateOnLeave, and both report through NotifyChange. The
// untyped base reaches the model's flags through flags_.
edCheck::edCheck(QWidget* parent, int id, bool checked) : Check16(parent, id), initial_(checked)
{
    SetCheck(checked ? 1 : 0);
}

edScrollBar::edScrollBar(QWidget* parent, int id, NumEditBase* edit) : QScrollBar(Qt::Vertical, nullptr), edit_(edit)
{
    AdoptCtrlSlot(parent, id, this);
    // The bar stays in the middle of a range, so both arrows always act.
    setRange(-1, 1);
    setValue(0);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        int code = -1;
        switch (action) {
        case SliderSingleStepSub: code = SB_LINEUP; break;
        case SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case SliderPageStepSub: code = SB_PAGEUP; break;
        case SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case SliderMove: code = SB_THUMBTRACK; break;
        default: break;
        }
        // SB_LINEUP is 0, so -1 has to mark the actions without a scroll code, such as
        // SliderToMinimum.
        if (code >= 0 && edit_)
            edit_->Scroll(code);
        // Qt has moved the slider position by now but not yet taken it over as the value, so
        // resetting it here keeps the bar centred.
        setSliderPosition(0);
    });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        if (edit_)
            edit_->Scroll(SB_ENDSCROLL);
        setValue(0);
    });
}

// flags_ is still null here. The NumEdit constructor points it at the model's Flags, so
// NotifyChange and EditFlags must not run before that.
NumEditBase::NumEditBase(QWidget* parent, int id, int textLimit) : HEdit(parent, id, textLimit), PWindow(this) {}

double NumEditBase::ModifierFactor(Qt::KeyboardModifiers mods)
{
    double m = (mods & Qt::ShiftModifier) ? 10 : 1;
    if (mods & Qt::ControlModifier)
        m *= 0.1;
    return m;
}

void NumEditBase::NotifyChange(int origin)
{
    *flags_ = static_cast<uint16_t>((*flags_ & ~LastChangeMask) | ((origin << LastChangeShift) & LastChangeMask));
    // Origins 1 and 2 equal the bits NotifyOnStep and NotifyOnEdit, so one AND decides. The origin
    // is recorded even when nobody is told: typed, 2 << 9 gives 0x0400, inside the mask 0x0600.
    if (!(origin & *flags_))
        return;
    QWidget* owner = OwnerWindow();
    int id = Id();
    // NotifyPrevControl wins when NotifySwapped is set as well.
    if (*flags_ & NotifyPrevControl) {
        SendPayloadTo(FindCtrl(owner, id - 1), UM_EDITCHANGED, static_cast<uintptr_t>(id), AsSender(*this));
    } else if (*flags_ & NotifySwapped) {
        // The id goes into the high word and the code into the low one. The cast to 16 bits keeps
        // the sign bits of a negative id out of the upper part.
        uintptr_t w = (static_cast<uintptr_t>(static_cast<uint16_t>(id)) << 16) | EN_VALUECHANGED;
        SendPayloadTo(owner, WM_COMMAND, w, AsSender(*this));
    } else {
        SendPayloadTo(owner, WM_COMMAND, MakeCommandParam(id, EN_VALUECHANGED), AsSender(*this));
    }
}

void NumEditBase::Scroll(int code)
{
    // Box and Value turn together so that they agree when StepBy reads Value: -5, shown as 5 with
    // a negative box, becomes 5 and steps up to 6 with step size 1.
    if (signBox_ && (signMode_ & AutoCheck) && !SignPositive())
        AutoPositive(true);
    Unblank();
    double m = ModifierFactor(QGuiApplication::keyboardModifiers());
    // The other scroll codes make no step, though they have unblanked the edit by now.
    if (code == SB_LINEUP)
        StepBy(+1, m);
    else if (code == SB_LINEDOWN)
        StepBy(-1, m);
}

namespace {

bool IsPlusKey(const QKeyEvent* e) { return e->key() == Qt::Key_Plus; }
bool IsMinusKey(const QKeyEvent* e) { return e->key() == Qt::Key_Minus; }
bool IsNavigationKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The Qt key of a virtual key that message 318 carries.
int QtKeyOf(int vk)
{
    switch (vk) {
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    default: return vk;  // digits and capital letters share their codes
    }
}

} // namespace

void NumEditBase::keyPressEvent(QKeyEvent* e)
{
    bool ctrl = e->modifiers() & Qt::ControlModifier;
    double m = ModifierFactor(e->modifiers());
    int key = e->key();
    // ModifierFactor has already counted Ctrl as 0.1, and the times 10 takes that out again:
    // Ctrl+Plus steps with factor 1, Ctrl+Shift+Plus with 10.
    if (ctrl && IsPlusKey(e))
        StepBy(+1, m * 10);
    else if (ctrl && IsMinusKey(e))
        StepBy(-1, m * 10);
    else if (key == Qt::Key_PageUp)
        StepBy(+10, ctrl ? 0 : m);
    else if (key == Qt::Key_PageDown)
        StepBy(-10, ctrl ? 0 : m);
    else if (key == Qt::Key_Up)
        StepBy(+1, m);
    else if (key == Qt::Key_Down)
        StepBy(-1, m);
    else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && LeaveFails())
        return;  // the box has been shown; the dialog does not see this Enter
    else
        HEdit::keyPressEvent(e);
}

bool NumEditBase::LeaveFails()
{
    // ValidateOnLeave sets this mark but does not clear it, and may return early. An old refusal,
    // for instance from a focus loss, would otherwise swallow the next Enter.
    leaveFailed_ = false;
    ValidateOnLeave();
    return leaveFailed_;
}

// Keys that keyPressEvent used up as steps are dropped here too, so HEdit does not see a release
// without its press.
void NumEditBase::keyReleaseEvent(QKeyEvent* e)
{
    bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (IsNavigationKey(e->key()) || (ctrl && (IsPlusKey(e) || IsMinusKey(e))))
        return;
    HEdit::keyReleaseEvent(e);
}

intptr_t NumEditBase::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != UM_EDITKEY)
        return PWindow::HandleMessage(msg, wParam, lParam);
    if (lParam != 0)
        return 1;
    int vk = static_cast<int>(wParam);
    // QtKeyOf has no case for Return: 0x0D passed on would not equal Qt::Key_Return, and
    // keyPressEvent would not validate.
    if (vk == VK_RETURN) {
        ValidateOnLeave();
        return 1;
    }
    Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    QKeyEvent press(QEvent::KeyPress, QtKeyOf(vk), mods);
    keyPressEvent(&press);
    QKeyEvent release(QEvent::KeyRelease, QtKeyOf(vk), mods);
    keyReleaseEvent(&release);
    return 1;
}

void NumEditBase::focusInEvent(QFocusEvent* e)
{
    // ShowValue moves the cursor and drops a selection, so it has to run before the base class
    // reacts to the focus.
    Unblank();
    HEdit::focusInEvent(e);
}

void NumEditBase::focusOutEvent(QFocusEvent* e)
{
    HEdit::focusOutEvent(e);
    // Only the user moving on validates: the focus leaving for a box, a popup
    // or another window (the error box itself among them) does not, so the
    // error box cannot start a loop of boxes.
    Qt::FocusReason r = e->reason();
    if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || leaving_ || ReportingError())
        return;
    // Value is not negated here because the text is modified: the validation below reads it again
    // with the new sign. The box must therefore be turned first.
    if (signBox_ && (signMode_ & AutoCheck) && isModified())
        AutoPositive(false);
    ValidateOnLeave();
}

void NumEditBase::changeEvent(QEvent* e)
{
    HEdit::changeEvent(e);
    // Reacting to the event also covers an edit that is enabled or disabled through its parent.
    if (e->type() != QEvent::EnabledChange)
        return;
    if (signBox_)
        signBox_->setEnabled(isEnabled());
    if (scrollBar_)
        scrollBar_->setEnabled(isEnabled());
}

void NumEditBase::StartUndoHere()
{
    // setText clears the modified mark and moves the cursor. Without the mark, ValidateOnLeave
    // would pass over a pending entry.
    const bool modified = isModified();
    const int cursor = cursorPosition();
    setText(text());  // a text set whole keeps no history
    setModified(modified);
    setCursorPosition(cursor);
}

void NumEditBase::Show(bool on)
{
    setEnabled(on);
    if (scrollBar_)
        scrollBar_->setVisible(on);
    setVisible(on);
}

// The box takes the id after the edit's own, so a dialog has to keep Id() + 1 free.
void NumEditBase::MakeSignBox() { signBox_ = new edCheck(OwnerWindow() ? OwnerWindow() : parentWidget(), Id() + 1, true); }

void NumEditBase::MakeScrollBar(int scrollId)
{
    if (scrollId != 0)
        scrollBar_ = new edScrollBar(OwnerWindow() ? OwnerWindow() : parentWidget(), scrollId, this);
}

// The != works as an exclusive or: a checked box means positive, but negative under InvertedSense.
// SetSignPositive applies the same rule in reverse, and the two must stay matched.
bool NumEditBase::SignPositive() const
{
    bool checked = signBox_ && signBox_->GetCheck();
    return checked != ((signMode_ & InvertedSense) != 0);
}

void NumEditBase::SetSignPositive(bool positive)
{
    if (signBox_)
        signBox_->SetCheck(positive != ((signMode_ & InvertedSense) != 0) ? 1 : 0);
}

// Mode and check mark turn together, so the sign stays the same: checked and positive becomes
// unchecked and positive. A second call would turn the box alone and flip the sign.
void NumEditBase::InvertSense()
{
    signMode_ |= InvertedSense;
    if (signBox_) {
        signBox_->SetInitial(!signBox_->Initial());
        signBox_->SetCheck(signBox_->GetCheck() ? 0 : 1);
    }
}

template <class T>
NumEdit<T>::NumEdit(QWidget* parent, int id, T* var, T lo, T hi)
    : NumEditBase(parent, id, Model::kTextLimit), m_(lo, hi)
{
    flags_ = &m_.Flags;
    // With a null var, Var stays on the model's own Value, so storing and reading *Var work
    // unbound too. Refresh runs NumEdit's own ShowValue here, since overrides of derived classes
    // are not active during construction.
    if (var) {
        m_.Var = var;
        Refresh();
    }
}

template <class T>
void NumEdit<T>::ShowValue(T v)
{
    m_.Value = v;
    std::string text;
    if (signBox_) {
        bool positive = v >= 0;  // NaN counts as negative
        SetSignPositive(positive);
        // Widening to long long gives the lowest int32_t, -2147483648, a magnitude that fits.
        if constexpr (Model::kDouble)
            text = m_.Format(std::fabs(v));
        else
            text = std::to_string(std::llabs(static_cast<long long>(v)));
    } else {
        text = m_.Format(v);
    }
    const QString shown = (m_.Flags & Blank) ? QString() : ToQ(text);
    if (!isVisible()) {
        // Before its dialog opens the edit keeps no history: the value it
        // opens with is where Strg+Z stops, not the blank or a value set
        // while the dialog was being set up.
        setText(shown);
    } else {
        // The value replaces the whole text as one undo step, kept apart from
        // what is typed after it (the cursor moving ends an undo step):
        // Strg+Z after typing at the end gives the value back at once.
        selectAll();
        if (shown.isEmpty())
            del();
        else
            insert(shown);
        home(false);
        end(false);
    }
    // Callers showing a bound or set value clear this mark again. StepBy without WriteThrough
    // leaves it, so a step counts as an entry still to be stored.
    setModified(true);
}

template <class T>
T NumEdit<T>::Parse(double* out)
{
    std::string text = WindowText();
    if (signBox_)
        return m_.ParseMagnitude(text, !SignPositive(), out);
    return m_.Parse(text, out);
}

// The pointer is kept and written through later, so var must not be null and must live as long as
// it is bound.
template <class T>
void NumEdit<T>::SetVar(T* var)
{
    m_.Var = var;
    ShowValue(*var);
    setModified(false);
}

template <class T>
void NumEdit<T>::SetVarRange(T* var, T lo, T hi)
{
    m_.Min = lo;
    m_.Max = hi;
    SetVar(var);
}

template <class T>
void NumEdit<T>::SetValue(T v)
{
    // This unbinds an earlier variable: later stores stay within the model.
    m_.Var = &m_.Value;
    ShowValue(v);
    setModified(false);
}

template <class T>
void NumEdit<T>::SetValueRange(T v, T lo, T hi)
{
    m_.Min = lo;
    m_.Max = hi;
    SetValue(v);
}

template <class T>
void NumEdit<T>::SetRange(T lo, T hi)
{
    m_.Min = lo;
    m_.Max = hi;
}

template <class T>
void NumEdit<T>::Refresh()
{
    ShowValue(*m_.Var);
    setModified(false);
}

template <class T>
void NumEdit<T>::SetVarValue(T v)
{
    *m_.Var = v;
    Refresh();
}

// *Var keeps its old value until a store, and with the mark cleared, leaving the edit does not
// trigger one.
template <class T>
void NumEdit<T>::Display(T v)
{
    ShowValue(v);
    setModified(false);
}

// The text is not read here, so a typed entry has to go through Validate or Parse first.
template <class T>
T NumEdit<T>::GetValue()
{
    setModified(false);
    return m_.Value;
}

template <class T>
void NumEdit<T>::Store()
{
    setModified(false);
    *m_.Var = m_.Value;
}

// Stores without validation: no range check and no box. Without a sign box, a text that cannot be
// evaluated is stored as 0.
template <class T>
void NumEdit<T>::ParseAndStore()
{
    Parse();
    setModified(false);
    *m_.Var = m_.Value;
}

template <class T>
bool NumEdit<T>::Validate(bool quiet)
{
    std::string text = WindowText();
    EditCheck e = m_.CheckText(text);
    if (e.Valid()) {
        double x = 0;
        // The edit's virtual Parse is used instead of the model's Validate, so that the sign box
        // and overrides take part.
        Parse(&x);
        bool nanOk = Model::kDouble && (m_.Flags & NaNAllowed) && !signBox_;
        if (std::isnan(x) && !nanOk) {
            e = {-1, kNoNaN};
        } else if (!std::isnan(x)) {
            // The check takes the unconverted x: 70000 in an int16_t edit saturates to 32767 in
            // Value, yet still fails against a Max of 32767. Parse has overwritten Value by then,
            // hence the reset to *Var.
            e = m_.CheckRange(x);
            if (!e.Valid())
                m_.Value = *m_.Var;
        }
    }
    if (!e.Valid() && !quiet)
        ReportError(e.kind, e.text.c_str());
    return e.Valid();
}

template <class T>
bool NumEdit<T>::Apply()
{
    if (!Validate(false))
        return false;
    setModified(false);
    *m_.Var = m_.Value;
    return true;
}

template <class T>
void NumEdit<T>::SetBlank(bool on)
{
    // Without a change nothing may be shown again, as ShowValue would overwrite a typed text.
    if (((m_.Flags & Blank) != 0) == on)
        return;
    m_.Flags = static_cast<uint16_t>(on ? (m_.Flags | Blank) : (m_.Flags & ~Blank));
    ShowValue(m_.Value);
}

template <class T>
void NumEdit<T>::Unblank()
{
    if (!(m_.Flags & Blank))
        return;
    m_.Flags = static_cast<uint16_t>(m_.Flags & ~Blank);
    ShowValue(m_.Value);
}

template <class T>
void NumEdit<T>::AutoPositive(bool negateValue)
{
    SetSignPositive(true);
    // Negating as a double lets FromDouble saturate: -32768 in an int16_t edit becomes 32767
    // instead of overflowing.
    if (negateValue)
        m_.Value = Model::FromDouble(-static_cast<double>(m_.Value));
}

template <class T>
void NumEdit<T>::StepBy(int n, double F)
{
    if (n == 0)
        return;
    // Stepping shows the value of a blank edit.
    m_.Flags = static_cast<uint16_t>(m_.Flags & ~Blank);
    T v;
    if (F == 0) {
        v = n > 0 ? m_.Max : m_.Min;
    } else {
        // An unmodified text is not read again, because Value can hold more digits than the text
        // shows.
        if (isModified())
            Parse();
        v = Step(n, F);
    }
    m_.Value = v;
    if (m_.Flags & WriteThrough) {
        *m_.Var = v;
        ShowValue(*m_.Var);
        setModified(false);
    } else {
        ShowValue(v);
    }
    // The dialog is told last, so it finds the new value in the edit and, with WriteThrough, in
    // the variable.
    NotifyChange(1);
}

template <class T>
void NumEdit<T>::ValidateOnLeave()
{
    if (!(m_.Flags & (NotifyOnEdit | CheckOnLeave | WriteThrough)) || !isModified() || leaving_)
        return;
    // Validate may show a box, whose focus change can lead back here; the mark stops that second
    // round.
    leaving_ = true;
    bool ok = Validate(false);
    leaving_ = false;
    if (!ok) {
        leaveFailed_ = true;
        return;
    }
    // Without WriteThrough the text stays marked as modified, so each further leave validates and
    // notifies again until something stores it.
    if (m_.Flags & WriteThrough)
        Store();
    NotifyChange(2);
}

// The member bodies are defined here and not in the header, so a further value type needs its own
// line, and a branch in FromDouble as well.
template class NumEdit<double>;
template class NumEdit<int32_t>;
template class NumEdit<uint32_t>;
template class NumEdit<int16_t>;
template class NumEdit<uint16_t>;
