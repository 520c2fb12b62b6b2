// The value slider (see dHSlider.h).
#include "ui/dHSlider.h"

#include <QMargins>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/HEdit.h"
#include "ui/NumEdit.h"
#include "ui/NumEditClasses.h"

namespace {

// The companions tell the slider (the control before them) of every step
// and every validated entry, after storing the value.
constexpr uint16_t kCompanionFlags = NotifyOnStep | NotifyOnEdit | WriteThrough | NotifyPrevControl;

// Clamps first and then drops the fraction: 40000 gives 32767 and -2.7 gives -2. NaN has no
// integer value and passes through std::clamp unchanged, so it is caught first.
int16_t ClampShort(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

} // namespace

dHSlider::dHSlider(QWidget* parent, int id, double* bound, int scale, int offset, uint16_t flags)
    : QSlider(Qt::Horizontal, parent), PWindow(this),
      SliderScaler(scale, offset, static_cast<uint16_t>(flags | SLF_DOUBLE)), boundDouble_(bound)
{
    SetCtrlId(this, id);
    MakeCompanion(parent, id);
}

dHSlider::dHSlider(QWidget* parent, int id, int16_t* bound, int scale, int offset, uint16_t flags)
    : QSlider(Qt::Horizontal, parent), PWindow(this),
      SliderScaler(scale, offset, static_cast<uint16_t>(flags | SLF_SHORT)), boundShort_(bound)
{
    SetCtrlId(this, id);
    MakeCompanion(parent, id);
}

// The edits work on the slider's own editDouble_ or editShort_; the bound variable changes only
// through the slider. A short bound with SLF_256 gets the double edit too, because its value is
// shown in 256ths: 384 appears as 1.5.
void dHSlider::MakeCompanion(QWidget* parent, int id)
{
    setTickPosition(QSlider::TicksBelow);
    if (flags_ & SLF_EDIT) {
        if (boundDouble_ || (flags_ & SLF_256)) {
            dblEdit_ = new DblEdit(parent, id + 1, &editDouble_);
            dblEdit_->SetEditFlags(kCompanionFlags);
            flags_ |= SLF_DBLEDIT;
        } else {
            intEdit_ = new S16Edit(parent, id + 1, &editShort_);
            intEdit_->SetEditFlags(kCompanionFlags);
            flags_ |= SLF_INTEDIT;
        }
    }
    // The owner hears of every move as of a trackbar's.
    connect(this, &QSlider::valueChanged, this, [this] {
        // Bit 2 of state_ is set while SetPosFromValue moves the slider. Without this test the
        // owner would take the program's own move for one by the user and call UpdateValue.
        if (!(state_ & 2))
            if (QWidget* p = parentWidget())
                SendPayloadTo(p, WM_HSCROLL, SB_THUMBTRACK, AsSender(*this));
    });
}

double dHSlider::BoundValue() const
{
    if (boundDouble_)
        return *boundDouble_;
    return boundShort_ ? *boundShort_ : 0.0;
}

bool dHSlider::StoreBound(double v)
{
    if (boundDouble_) {
        // A NaN in v never compares equal, so storing it counts as a change every time.
        if (*boundDouble_ == v)
            return false;
        *boundDouble_ = v;
        return true;
    }
    if (!boundShort_)
        return false;
    // Compared after the conversion, so 3.7 against a stored 3 is no change.
    const int16_t s = ClampShort(v);
    if (*boundShort_ == s)
        return false;
    *boundShort_ = s;
    return true;
}

void dHSlider::SetRange(double low, double high, int n)
{
    const int lo = ValueToPos(low), hi = ValueToPos(high);
    // Qt pulls a position outside the new range back into it. Bit 2 is not set here, so the owner
    // hears of that move too.
    QSlider::setRange(lo, hi);
    // Integer division: positions 0 to 100 with n 5 give a tick every 20. An interval of 0 leaves
    // the spacing to Qt.
    setTickInterval(n > 0 ? (hi - lo) / n : 0);
    SetEditRange(low, high);
}

void dHSlider::SetEditRange(double low, double high)
{
    // The companion shows 256ths, so its limits are divided like its value: 0 to 512 becomes 0 to
    // 2.
    const double d = (flags_ & SLF_256) ? 256.0 : 1.0;
    if (dblEdit_)
        dblEdit_->SetRange(low / d, high / d);
    if (intEdit_)
        intEdit_->SetRange(ClampShort(low), ClampShort(high));
}

void dHSlider::Refresh()
{
    SetPosFromValue();
    ShowValue();
}

// Called by the owner when it handles WM_HSCROLL. A pending entry in the companion comes before
// the slider's position, and only one of the two is stored per call.
bool dHSlider::UpdateValue()
{
    if (state_ & 2)
        return false;
    const int sync = SyncFromEdit();
    if (sync >= 0)
        return sync == 1;
    const int p = value();
    // SetPosFromValue records the position as well, so a bound value lying between two positions
    // is not replaced by the rounded value of its position.
    if (p == lastPos_)
        return false;
    lastPos_ = p;
    const double v = PosToValue(p);
    // A NaN in the bound double always takes the slider's value.
    bool changed = boundDouble_ && std::isnan(*boundDouble_) ? (*boundDouble_ = v, true) : StoreBound(v);
    if (changed)
        ShowValue();
    return changed;
}

// Takes over an entry that EditChanged has marked with bit 1 of state_. The bit is cleared at
// once, so each entry is used a single time, whether the owner or EditChanged gets here first.
int dHSlider::SyncFromEdit()
{
    if (!(state_ & 1))
        return -1;
    state_ &= ~1;
    double v;
    if (dblEdit_)
        v = dblEdit_->M().Value * ((flags_ & SLF_256) ? 256.0 : 1.0);
    else if (intEdit_)
        v = intEdit_->M().Value;
    else
        return 0;
    if (!StoreBound(v))
        return 0;
    UpdateStep();
    // Only the slider has to follow, as the edit already holds the entered value.
    SetPosFromValue();
    return 1;
}

void dHSlider::SetPosFromValue()
{
    const double v = boundShort_ ? static_cast<double>(*boundShort_) : BoundValue();
    const int p = ValueToPos(v);
    const int previous = value();
    // Recorded even when the slider stays put, so that the next UpdateValue sees no move.
    lastPos_ = p;
    if (p != previous) {
        state_ |= 2;
        setValue(p);
        state_ &= ~2;
    }
}

void dHSlider::ShowValue()
{
    const bool in256 = flags_ & SLF_256;
    if (dblEdit_) {
        dblEdit_->SetVarValue(BoundValue() / (in256 ? 256.0 : 1.0));
    } else if (intEdit_) {
        intEdit_->SetVarValue(boundShort_ ? *boundShort_ : 0);
    } else if (flags_ & SLF_TEXT) {
        char text[64];
        if (in256)
            std::snprintf(text, sizeof text, "%.2f", BoundValue() / 256.0);
        else
            std::snprintf(text, sizeof text, "%0.3g", BoundValue());
        if (QWidget* w = FindCtrl(parentWidget(), CtrlId(this) + 1))
            SetCtrlText(w, text);
        // A plain text has no step to adapt.
        return;
    }
    UpdateStep();
}

void dHSlider::UpdateStep()
{
    if (dblEdit_) {
        double x = std::fabs(dblEdit_->M().Value);
        // Written as a negation so that NaN is caught along with values near zero. The width of
        // the slider's range then stands in, since a tenth of almost nothing would be a useless
        // step.
        if (!(x >= 1e-5)) {
            x = std::fabs(PosToValue(minimum()) - PosToValue(maximum()));
            if (flags_ & SLF_256)
                x /= 256.0;
        }
        // A value of 50 steps by 5, or by 0.5 with SLF_SQUARE.
        dblEdit_->SetStep((flags_ & SLF_SQUARE) ? x / 100 : x / 10);
    } else if (intEdit_) {
        // An eighth of the value, at least 1: 80 steps by 10, while 5 gives 0 and so steps by 1.
        const int s = std::abs(static_cast<int>(intEdit_->M().Value)) / 8;
        intEdit_->SetStep(static_cast<int16_t>(s > 1 ? s : 1));
    }
}

// The mark is set before the owner is told, so that an UpdateValue in its handler finds the entry
// and reports the change. The last call stores the entry if the owner did not; otherwise it finds
// the mark cleared and does nothing.
void dHSlider::EditChanged()
{
    state_ |= 1;
    if (QWidget* p = parentWidget())
        SendPayloadTo(p, WM_HSCROLL, SB_ENDSCROLL, AsSender(*this));
    SyncFromEdit();
}

intptr_t dHSlider::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_EDITCHANGED) {
        EditChanged();
        return 0;
    }
    return PWindow::HandleMessage(msg, wParam, lParam);
}

void dHSlider::ShiftEditText(int a)
{
    // Null when there is no companion; the cast then fails and nothing is moved.
    QWidget* edit = dblEdit_ ? static_cast<QWidget*>(dblEdit_) : static_cast<QWidget*>(intEdit_);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        QMargins m = line->textMargins();
        // An edit 80 pixels wide with a = 50 gets a left margin of 20.
        m.setLeft(line->width() * a / 200);
        line->setTextMargins(m);
    }
}

void dHSlider::Enable(bool on)
{
    setEnabled(on);
    if (dblEdit_)
        dblEdit_->setEnabled(on);
    if (intEdit_)
        intEdit_->setEnabled(on);
}

// The companion edit follows the slider, but the separate text control of SLF_TEXT is left as it
// is, here and in Enable.
void dHSlider::Show(bool on)
{
    setVisible(on);
    if (dblEdit_)
        dblEdit_->setVisible(on);
    if (intEdit_)
        intEdit_->setVisible(on);
}
