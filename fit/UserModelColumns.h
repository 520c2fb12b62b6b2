// The values and difference-quotient derivatives of a user-defined fit model
// at every data point at once: the compiled function runs over the whole x
// array once per parameter step instead of once per point and step, in the
// order the point-by-point evaluation takes, so every number is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UserFunctionCode;

class UserModelColumns {
public:
    // Evaluates the function at the x values with the parameter block params
    // (count parameters; each is stepped and put back), with forward or
    // symmetric differences, each step that of UserModelStep for the
    // parameter's floor (floors null: none). False, with nothing kept, when
    // the function does not work element by element, the columns would be
    // too large, or an evaluation fails: the caller then evaluates point by
    // point.
    bool Fill(UserFunctionCode& code, const std::vector<double>& x, double* params, int count, bool symmetric,
              const double* floors = nullptr);
    void Clear();
    bool Ready() const { return ready_; }
    double Value(uint32_t point) const { return values_[point]; }
    double Derivative(int param, uint32_t point) const
    {
        return derivatives_[static_cast<size_t>(param) * points_ + point];
    }

private:
    std::vector<double> values_;
    std::vector<double> derivatives_;  // parameter by parameter, each over all points
    size_t points_ = 0;
    bool ready_ = false;
};
