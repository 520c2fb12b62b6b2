// The value model of the numeric edits, free of any window: a bound variable
// of one numeric type with its own copy of the value, limits (Min > Max means
// the interval between them is excluded), step size, flags and digits; the
// reading of a typed text (number or formula, decimal comma), its validation
// with the error kinds of the input-error box, and the linear step, which
// never overflows the value type.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

#include "base/FloatEnv.h"
#include "base/NanInf.h"
#include "base/TextFuncs.h"
#include "ui/NumberText.h"

// Flags of the numeric edits.
enum : uint16_t {
    NotifyOnStep = 0x0001,
    NotifyOnEdit = 0x0002,
    CheckOnLeave = 0x0004,
    WriteThrough = 0x0008,
    Blank = 0x0020,
    NaNAllowed = 0x0040,
    NotifySwapped = 0x0080,
    NotifyPrevControl = 0x0100,
    LastChangeShift = 9,
    LastChangeMask = 0x0600,
};

// The outcome of a validation: kind 0 valid, -1 a text error (text holds the
// message), 1 above Max, 2 below Min, 3 in the excluded interval (text holds
// the limit text).
struct EditCheck {
    int kind = 0;
    std::string text;
    bool Valid() const { return kind == 0; }
};

// The error texts of the numeric edits.
extern const char* const kInputTooLong;
extern const char* const kIntegerOnly;
extern const char* const kNoNegatives;
extern const char* const kNoNaN;

template <class T>
class NumEditModel {
public:
    static constexpr bool kDouble = std::is_floating_point_v<T>;
    static constexpr bool kSigned = std::is_signed_v<T>;
    // Buffer size of the text, terminator included.
    static constexpr int kTextLimit = kDouble ? 80 : 40;
    using StepType = std::conditional_t<kDouble, double, T>;

    NumEditModel(T lo, T hi) : Var(&Value), Min(lo), Max(hi) {}
    NumEditModel(const NumEditModel&) = delete;
    NumEditModel& operator=(const NumEditModel&) = delete;

    T* Var;
    T Value = 0;
    T Min;
    T Max;
    StepType StepSize = 1;
    uint16_t Flags = NotifyOnStep;
    int16_t Digits = 4;

    bool OwnValue() const { return Var == &Value; }

    // The text of a value as the edit shows it.
    std::string Format(T v) const
    {
        if constexpr (kDouble) {
            return FormatLimit(v, Digits);
        } else {
            return std::to_string(v);
        }
    }

    // Reads a text into Value and returns it; out receives the unconverted
    // result. Blank text takes *Var (NaN for a double edit with NaNAllowed);
    // a text that cannot be evaluated gives 0.
    T Parse(const std::string& typed, double* out = nullptr)
    {
        std::string text = CutUtf8(typed, kTextLimit - 1);
        int cls = kDouble ? CheckNumberText(text.c_str(), true) : CheckIntegerText(text.c_str(), kSigned);
        double x = 0;
        if (cls == 0) {
            if (kDouble && (Flags & NaNAllowed))
                x = std::numeric_limits<double>::quiet_NaN();
            else
                x = static_cast<double>(*Var);
            Value = kDouble ? static_cast<T>(x) : *Var;
        } else {
            if (cls == 1)
                x = AtofNan(text.c_str());
            else if (EvalFormulaCommaRetry(text.c_str(), x))
                x = 0;
            Value = FromDouble(x);
        }
        if (out)
            *out = x;
        return Value;
    }

    // Checks a text; after a range error Value is reset to *Var.
    EditCheck Validate(const std::string& text)
    {
        if (EditCheck e = CheckText(text); !e.Valid())
            return e;
        double x = 0;
        Parse(text, &x);
        if (std::isnan(x) && !(kDouble && (Flags & NaNAllowed)))
            return {-1, kNoNaN};
        EditCheck r = CheckRange(x);
        if (!r.Valid())
            Value = *Var;
        return r;
    }

    // The text classes before the range check: too long, not an integer,
    // a formula the evaluator refuses, a negative result of an unsigned edit.
    EditCheck CheckText(const std::string& text) const
    {
        if (text.size() > static_cast<size_t>(kTextLimit - 1))
            return {-1, kInputTooLong};
        const char* t = text.c_str();
        double r = 0;
        if constexpr (kDouble) {
            if (CheckNumberText(t, true) == -1)
                if (const char* err = EvalFormulaCommaRetry(t, r))
                    return {-1, err};
        } else {
            if (CheckIntegerText(t, kSigned) != -1)
                return {};
            if (CheckNumberText(t, true) == 1) {
                // A plain number: refused unless it is a whole number that
                // the type can carry (so 1e10 reaches the range check, while
                // 2.5 and an unsigned -5 do not).
                double v = AtofNan(t);
                if (!std::isfinite(v) || v != std::trunc(v) || (!kSigned && std::signbit(v) && v != 0))
                    return {-1, kIntegerOnly};
                return {};
            }
            if (const char* err = EvalFormula(t, r))
                return {-1, err};
            if (!kSigned && r < 0)
                return {-1, kNoNegatives};
        }
        return {};
    }

    // Reads the magnitude of a signed value whose sign a check box carries:
    // the magnitude of *Var stands in for a blank, too long or unreadable
    // text (and, in an integer edit, a plain number that is no integer);
    // Value gets the sign (a double's sign bit is flipped, so 0 gives -0.0).
    // out receives the magnitude.
    T ParseMagnitude(const std::string& text, bool negative, double* out = nullptr)
    {
        double m = std::fabs(static_cast<double>(*Var));
        const char* t = text.c_str();
        if (text.size() <= static_cast<size_t>(kTextLimit - 1)) {
            int cls = kDouble ? CheckNumberText(t, true) : CheckIntegerText(t, kSigned);
            double x = 0;
            if (cls == 1) {
                m = AtofNan(t);
            } else if (cls == -1 && !(!kDouble && CheckNumberText(t, true) == 1)) {
                if (!(kDouble ? EvalFormulaCommaRetry(t, x) : EvalFormula(t, x)))
                    m = x;
            }
        }
        if (out)
            *out = m;
        Value = FromDouble(negative ? -m : m);
        return Value;
    }

    // The range check of an unconverted value.
    EditCheck CheckRange(double x) const
    {
        double lo = static_cast<double>(Min), hi = static_cast<double>(Max);
        if (lo <= hi) {
            if (x > hi)
                return {1, LimitText(Max)};
            if (x < lo)
                return {2, LimitText(Min)};
        } else if (x > hi && x < lo) {
            return {3, LimitText(Max) + " bis " + LimitText(Min)};
        }
        return {};
    }

    // The value n steps (of F times StepSize) away from Value, kept within
    // the limits or jumping over the excluded interval; integer sums are
    // formed wide and saturate at the type's bounds.
    T StepLinear(int n, double F) const
    {
        if constexpr (kDouble) {
            if (std::isnan(Value))
                return Value;
            double delta = n * F * StepSize;
            if (delta == 0)
                delta = StepSize > 0 ? n : -n;
            return Limited(Value, Value + delta, delta, n);
        } else {
            double d = n * F * static_cast<double>(StepSize);
            // Truncated toward zero; far beyond any 32-bit range is enough.
            double bound = 1099511627776.0;
            int64_t delta = std::isnan(d) ? 0 : static_cast<int64_t>(std::fmax(-bound, std::fmin(bound, d)));
            if (delta == 0)
                delta = (kSigned ? StepSize > 0 : StepSize != 0) ? n : -n;
            int64_t v = static_cast<int64_t>(Value) + delta;
            v = std::max<int64_t>(v, std::numeric_limits<T>::min());
            v = std::min<int64_t>(v, std::numeric_limits<T>::max());
            return Limited(Value, static_cast<T>(v), delta, n);
        }
    }

    // A double result in the value type: truncated, saturated at its bounds.
    static T FromDouble(double x)
    {
        if constexpr (kDouble) {
            return x;
        } else {
            T out{};
            if constexpr (std::is_same_v<T, int32_t>)
                (void)ClampToInt32(x, out);
            else if constexpr (std::is_same_v<T, uint32_t>)
                (void)ClampToUInt32(x, out);
            else if constexpr (std::is_same_v<T, int16_t>)
                (void)ClampToInt16(x, out);
            else
                (void)ClampToUInt16(x, out);
            return out;
        }
    }

private:
    std::string LimitText(T v) const { return Format(v); }

    // The sum v = from + delta held to the limits.
    T Limited(T from, T v, double delta, int n) const
    {
        if (Min <= Max) {
            if (n < 0 && static_cast<double>(from) < static_cast<double>(Min) - delta)
                return Min;
            if (n > 0 && static_cast<double>(from) > static_cast<double>(Max) - delta)
                return Max;
            if (v < Min)
                return Min;
            if (v > Max)
                return Max;
            return v;
        }
        if (v > Max && v < Min)
            return n > 0 ? Min : Max;
        return v;
    }
};

// The multiplicative step: by 1 + step (its fourth power for F > 1, fourth
// root for F < 1), up to Max or down to Min.
double StepMultiplied(double value, double step, double lo, double hi, int n, double F);
// The power step: value to the power 2 (4 for F > 1, 1.414 for F < 1) up to
// Max, or to its inverse down to Min.
double StepPowered(double value, double lo, double hi, int n, double F);
// The factor step: value times base to the power F (divided for n < 0).
double StepByFactor(double value, double base, int n, double F);
