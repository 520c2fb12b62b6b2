// Constructors, defaults and the special steps of the numeric edit classes
// (see NumEditClasses.h).
#include "ui/NumEditClasses.h"

#include <cmath>
#include <limits>

namespace {
// Sets up the concrete edits: each constructor hands limits to NumEdit and adds a scroll bar or
// sign box where the class has one. The special classes override Step, which StepBy calls after
// reading a pending text, so an override just computes the next value from m_.Value and leaves
// showing and storing to StepBy.
constexpr double kDblMax = 1.797693e308;
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Both limits count: 0 to 1000 gives 3, -600 to 600 gives 4. Should the sum of huge limits
// overflow to infinity, the result is still 4.
int16_t DigitsFor(double min, double max) { return std::fabs(min) + std::fabs(max) > 1000 ? 4 : 3; }
} // namespace

DblEdit::DblEdit(QWidget* parent, int id) : NumEdit(parent, id, nullptr, -kDblMax, kDblMax) {}

DblEdit::DblEdit(QWidget* parent, int id, double* var) : NumEdit(parent, id, nullptr, -kDblMax, kDblMax)
{
    if (var)
        SetVar(var);
}

DblEdit::DblEdit(QWidget* parent, int id, double* var, double min, double max)
    : NumEdit(parent, id, nullptr, min, max)
{
    // Digits must be set before SetVar formats the value. Passing var to the base constructor
    // would show it at once with the default digits.
    m_.Digits = DigitsFor(min, max);
    if (var)
        SetVar(var);
}

void DblEdit::SetDigits(int n)
{
    if (n == m_.Digits)
        return;
    m_.Digits = static_cast<int16_t>(n);
    // A pending entry is validated and stored first. If it is refused, the typed text stays and
    // the new digits apply from the next display.
    if (!isModified() || Apply())
        Display(m_.Value);
}

void DblEdit::SetNaNAllowed(bool on)
{
    m_.Flags = static_cast<uint16_t>(on ? (m_.Flags | NaNAllowed) : (m_.Flags & ~NaNAllowed));
}

DblEditPwr::DblEditPwr(QWidget* parent, int id, double* var, double min, double max)
    : DblEdit(parent, id, var, min, max)
{
}

// StepSize acts as a share of the value: the default 1 doubles or halves it, 0.1 multiplies or
// divides by 1.1.
double DblEditPwr::Step(int n, double F) { return StepMultiplied(m_.Value, m_.StepSize, m_.Min, m_.Max, n, F); }

DblEditScrl::DblEditScrl(QWidget* parent, int id, int scrollId) : DblEdit(parent, id) { MakeScrollBar(scrollId); }

DblEditScrl::DblEditScrl(QWidget* parent, int id, int scrollId, double* var, double min, double max)
    : DblEdit(parent, id, var, min, max)
{
    MakeScrollBar(scrollId);
}

// The factor edit is not owned; it may be null, else it has to outlive this edit.
DblEditSFac::DblEditSFac(QWidget* parent, int id, int scrollId, DblEdit* factorEdit)
    : DblEditScrl(parent, id, scrollId), factorEdit_(factorEdit)
{
}

double DblEditSFac::Step(int n, double F)
{
    // Without a factor the base of 1 leaves the value unchanged, whatever F is.
    double base = 1;
    if (factorEdit_) {
        // A pending entry of the factor is taken over (or refused) first.
        if (factorEdit_->IsModified())
            (void)factorEdit_->Apply();
        // A refused entry does not stop the step. After a range error Value is back at the
        // factor's variable, so the old factor is used.
        base = factorEdit_->M().Value;
    } else if (factorVar_) {
        base = *factorVar_;
    }
    return StepByFactor(m_.Value, base, n, F);
}

DblEditSPwr::DblEditSPwr(QWidget* parent, int id, int scrollId) : DblEditScrl(parent, id, scrollId) {}

double DblEditSPwr::Step(int n, double F) { return StepPowered(m_.Value, m_.Min, m_.Max, n, F); }

DblChkEdit::DblChkEdit(QWidget* parent, int id) : DblEdit(parent, id)
{
    // Value, check mark and initial state have to agree. MakeSignBox creates a checked box, so
    // both marks are turned to match -1.
    m_.Value = -1.0;
    MakeSignBox();
    SetSignPositive(false);
    signBox_->SetInitial(false);
}

// These limits are symmetric and leave out -2147483648, which S32Edit accepts by default.
IntEdit::IntEdit(QWidget* parent, int id) : NumEdit(parent, id, nullptr, -kIntMax, kIntMax) {}

IntEdit::IntEdit(QWidget* parent, int id, int32_t* var, int32_t min, int32_t max)
    : NumEdit(parent, id, var, min, max)
{
}

IntEditScrl::IntEditScrl(QWidget* parent, int id, int scrollId, int32_t* var, int32_t min, int32_t max)
    : IntEdit(parent, id, var, min, max)
{
    MakeScrollBar(scrollId);
}

S32Edit::S32Edit(QWidget* parent, int id, int32_t* var) : NumEdit(parent, id, var, kIntMin, kIntMax) {}

S32Edit::S32Edit(QWidget* parent, int id, int32_t* var, int32_t min, int32_t max)
    : NumEdit(parent, id, var, min, max)
{
}

S32ChkEdit::S32ChkEdit(QWidget* parent, int id) : S32Edit(parent, id, nullptr)
{
    m_.Value = -1;
    MakeSignBox();
    SetSignPositive(false);
    signBox_->SetInitial(false);
}

U32Edit::U32Edit(QWidget* parent, int id) : NumEdit(parent, id, nullptr, 0u, 4294967295u) {}

ASTEdit::ASTEdit(QWidget* parent, int id) : NumEdit(parent, id, nullptr, 0u, 4294967295u) {}

S16Edit::S16Edit(QWidget* parent, int id, int16_t* var) : NumEdit(parent, id, var, -32768, 32767) {}

S16Edit::S16Edit(QWidget* parent, int id, int16_t* var, int16_t min, int16_t max)
    : NumEdit(parent, id, var, min, max)
{
}

S16ChkEdit::S16ChkEdit(QWidget* parent, int id) : S16Edit(parent, id)
{
    m_.Value = -1;
    MakeSignBox();
    SetSignPositive(false);
    signBox_->SetInitial(false);
}

U16Edit::U16Edit(QWidget* parent, int id, uint16_t* var) : NumEdit(parent, id, var, 0, 65535) {}

U16Edit::U16Edit(QWidget* parent, int id, uint16_t* var, uint16_t min, uint16_t max)
    : NumEdit(parent, id, var, min, max)
{
}
