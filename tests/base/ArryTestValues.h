// Test helpers for the array engines: arrays built from lists of doubles
// (Complex: pairs), operands of any element type, and a comparison in which
// NaN equals NaN and the sign of zero counts.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/Arry.h"

namespace arry_values {
// Internal to each test file: ArryTestUtil.h defines other Values and
// SameValues of the same signatures in this namespace.
namespace {

using T = ArryElemType;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kIntMin = INT32_MIN;
const double kIntMax = INT32_MAX;

inline int Width(ArryElemType t) { return t == T::Complex ? 2 : 1; }

// A one-dimensional array of the type holding the values (Complex: pairs).
inline Arry MakeArry(ArryElemType type, const std::vector<double>& values)
{
    Arry a;
    const int w = Width(type);
    a.Init1D(type, static_cast<uint32_t>(values.size() / w));
    for (size_t i = 0; i < values.size() / w; ++i) {
        if (type == T::Complex)
            ArryElem::Convert(&values[2 * i], T::Complex, a.Elem1D(i), T::Complex);
        else if (type == T::Char || type == T::Int || type == T::Long) {
            int32_t v = static_cast<int32_t>(values[i]);
            ArryElem::Convert(&v, T::Int, a.Elem1D(i), type);
        } else
            ArryElem::Convert(&values[i], T::Double, a.Elem1D(i), type);
    }
    return a;
}

// One value of the type in 16 bytes (Complex: both parts).
struct Operand {
    alignas(8) uint8_t bytes[16] = {};
};

inline Operand MakeOperand(ArryElemType type, const std::vector<double>& s)
{
    Arry a = MakeArry(type, s);
    Operand op;
    std::memcpy(op.bytes, a.Data(), ArryElemSize(type));
    return op;
}

inline std::vector<double> Values(const Arry& a)
{
    std::vector<double> out;
    for (uint32_t i = 0; i < a.GetDimSize(0); ++i) {
        const uint8_t* p = a.Elem1D(i);
        out.push_back(ArryElem::ToDouble(p, a.ElemType()));
        if (a.ElemType() == T::Complex)
            out.push_back(reinterpret_cast<const double*>(p)[1]);
    }
    return out;
}

inline std::vector<double> OperandValues(ArryElemType type, const Operand& op)
{
    std::vector<double> out{ArryElem::ToDouble(op.bytes, type)};
    if (type == T::Complex)
        out.push_back(reinterpret_cast<const double*>(op.bytes)[1]);
    return out;
}

// Equal values, NaN equal to NaN, and the sign of zero counts.
inline ::testing::AssertionResult SameValues(const std::vector<double>& got, const std::vector<double>& want)
{
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i) {
        const bool bothNaN = std::isnan(got[i]) && std::isnan(want[i]);
        same = bothNaN || (got[i] == want[i] && std::signbit(got[i]) == std::signbit(want[i]));
    }
    if (same)
        return ::testing::AssertionSuccess();
    std::string text = "got {";
    for (double v : got)
        text += std::to_string(v) + " ";
    text += "} want {";
    for (double v : want)
        text += std::to_string(v) + " ";
    return ::testing::AssertionFailure() << text << "}";
}

}  // namespace
}  // namespace arry_values
