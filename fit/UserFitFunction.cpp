// The user-defined fit function and its parameter history.
#include "fit/UserFitFunction.h"

#include <algorithm>

#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"

namespace {

const char* const kFitVariableNames[] = {"x", "y"};
const UserFuncVarList kFitVariables = {2, 1, kFitVariableNames};

}  // namespace

// --- ParamHistory ---

void ParamHistory::Push(UserFunction& function)
{
    // Vectors of different lengths must not mix, because restoring reads as many values as the
    // function has now. A changed count therefore drops all stored entries, though the write
    // position simply carries on.
    const int32_t count = function.Params().count;
    if (count != lastCount_)
        stored_ = 0;
    if (stored_ < kSlots)
        ++stored_;
    std::vector<double>& slot = slots_[static_cast<size_t>(next_)];
    slot.resize(static_cast<size_t>(std::max(count, 0)));
    function.Params().StoreValues(slot.data());
    // After slot 19 comes slot 0, so a 21st vector overwrites the oldest while the stored number
    // stays at 20.
    next_ = (next_ + 1) % kSlots;
    lastCount_ = count;
}

int32_t ParamHistory::Pop(UserFunction& function)
{
    if (function.Params().count != lastCount_)
        stored_ = 0;
    if (stored_ == 0)
        return 0;
    const int32_t before = stored_--;
    // Steps back to the slot written last; adding 19 instead of subtracting 1 keeps the operand
    // from going negative, so 0 leads to 19.
    next_ = (next_ + kSlots - 1) % kSlots;
    function.Params().LoadValues(slots_[static_cast<size_t>(next_)].data());
    return before;
}

// --- UserFitFunction ---

UserFitFunction::UserFitFunction(FitModel* owner) : UserFunction(&kFitVariables, kCapacity), owner_(owner) {}

bool UserFitFunction::Compile(const char* text, bool keepParameters)
{
    // Read before the new text is set, which may change the count; the comparison below needs the
    // old one.
    const int32_t old = Params().count;
    // Checking first means that a text which fails here leaves the present function and the owner
    // untouched.
    const int32_t n = Check(text, nullptr, false);
    if (n <= 0)
        return false;
    if (!SetText(text, keepParameters ? n : 0))
        return false;
    if (owner_) {
        bool changed = false;
        if (owner_->Id() != FitModelUser) {
            owner_->SetId(FitModelUser);
            owner_->SetName(FindFitModel(FitModelUser)->name);
            changed = true;
        }
        owner_->Rebuild(changed);
    }
    // With an unchanged count the free flags survive the new text; otherwise every parameter
    // becomes free.
    if (n != old) {
        for (int32_t i = 0; i < n; ++i)
            SetFree(i, true);
        if (owner_)
            owner_->MarkFreeFlagsChanged();
    }
    return true;
}

int32_t UserFitFunction::TakeParameters(int32_t firstRow, int32_t n, bool countOnly)
{
    const int32_t r = UserFunction::TakeParameters(firstRow, n, countOnly);
    // The limit is exclusive: 29 parameters pass and 30 are refused. A negative result from the
    // base class is passed on unchanged.
    if (r >= kCapacity) {
        Code().SetError("Zu viele Parameter");
        return -1;
    }
    if (r == 0) {
        Code().SetError("Mindestens 1 Parameter muss angegeben werden!");
        return -1;
    }
    return r;
}
