// Helpers of the array engine tests: arrays built from value lists, the
// visible elements read back in traversal order, and the code and value of a
// raised ArryError.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/Arry.h"
#include "base/ArryBroadcastIter.h"
#include "base/ArryElemTraits.h"
#include "base/Errors.h"

namespace arry_test {

// An array of the type and extents holding vals (converted from double; for
// Complex, vals holds real and imaginary parts in turn).
inline Arry Make(ArryElemType t, std::vector<int32_t> ext, const std::vector<double>& vals)
{
    Arry a;
    a.InitN(t, static_cast<int>(ext.size()), ext.data());
    const uint64_t n = a.GetElemCount();
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t* p = a.Data() + i * a.ElemSize();
        if (t == ArryElemType::Complex) {
            const ArryCplx z = {vals[2 * i], vals[2 * i + 1]};
            std::memcpy(p, &z, sizeof z);
        } else {
            const double v = vals[i];
            ArryElem::Convert(&v, ArryElemType::Double, p, t);
        }
    }
    return a;
}

// Elements 0, 1, 2, ... in storage order.
inline Arry Ramp(ArryElemType t, std::vector<int32_t> ext)
{
    uint64_t n = 1;
    for (int32_t e : ext)
        n *= static_cast<uint64_t>(e);
    std::vector<double> v(t == ArryElemType::Complex ? 2 * n : n);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<double>(t == ArryElemType::Complex ? i / 2 : i);
    return Make(t, std::move(ext), v);
}

inline Arry Make1(ArryElemType t, const std::vector<double>& vals)
{
    const int32_t n = static_cast<int32_t>(t == ArryElemType::Complex ? vals.size() / 2 : vals.size());
    return Make(t, {n}, vals);
}

inline Arry Dbl(const std::vector<double>& vals) { return Make1(ArryElemType::Double, vals); }
inline Arry Int(const std::vector<double>& vals) { return Make1(ArryElemType::Int, vals); }

// The visible elements in traversal order read as double (Complex: real and
// imaginary parts in turn).
inline std::vector<double> Values(const Arry& a)
{
    std::vector<double> out;
    ArryBroadcastIter w;
    w.Init(a);
    while (w.Next()) {
        for (uint32_t i = 0; i < w.RunCount(); ++i) {
            const uint8_t* p = w.Run() + static_cast<int64_t>(i) * w.RunStep();
            if (a.ElemType() == ArryElemType::Complex) {
                ArryCplx z;
                std::memcpy(&z, p, sizeof z);
                out.push_back(z.re);
                out.push_back(z.im);
            } else {
                out.push_back(ArryElem::ToDouble(p, a.ElemType()));
            }
        }
    }
    return out;
}

// Equality of value lists where NaN equals NaN.
inline bool SameValues(const std::vector<double>& x, const std::vector<double>& y)
{
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!(x[i] == y[i] || (x[i] != x[i] && y[i] != y[i])))
            return false;
    }
    return true;
}

// {code, value} of the ArryError fn raises; {-1, 0} when none.
template <class Fn>
std::pair<int, int32_t> ErrorOf(Fn&& fn)
{
    try {
        fn();
    } catch (const ArryError& e) {
        return {static_cast<int>(e.ErrorCode()), e.Value()};
    }
    return {-1, 0};
}

inline std::vector<int32_t> Counts(const Arry& a)
{
    std::vector<int32_t> c(static_cast<size_t>(a.Rank()));
    a.GetCounts(c.data());
    return c;
}

}  // namespace arry_test
