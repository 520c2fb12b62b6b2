// The user function that serves as the model of a curve fit: x is its
// argument and y its result, it takes 1 to 29 parameters, it knows the fit
// model that contains it (compiling a new text makes that model the
// user-defined one) and it keeps the last parameter vectors so that a fit
// step can be taken back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "script/UserFunction.h"

class FitModel;

// A ring of the last 20 parameter-value vectors.
class ParamHistory {
public:
    static constexpr int kSlots = 20;

    // Stores the function's current values; a changed parameter count
    // empties the history first.
    void Push(UserFunction& function);
    // Writes the last stored vector back; the number stored before (0 =
    // nothing taken back).
    int32_t Pop(UserFunction& function);
    void Clear() { stored_ = 0; }
    int32_t Stored() const { return stored_; }
    int32_t LastCount() const { return lastCount_; }

private:
    int32_t stored_ = 0;
    int32_t next_ = 0;
    std::array<std::vector<double>, kSlots> slots_;
    int32_t lastCount_ = 0;
};

class UserFitFunction : public UserFunction {
public:
    static constexpr int32_t kCapacity = 30;

    explicit UserFitFunction(FitModel* owner);

    bool Compile(const char* text, bool keepParameters) override;
    int32_t TakeParameters(int32_t firstRow, int32_t n, bool countOnly) override;

    ParamHistory& History() { return history_; }
    FitModel* Owner() const { return owner_; }

private:
    FitModel* owner_;
    ParamHistory history_;
};
