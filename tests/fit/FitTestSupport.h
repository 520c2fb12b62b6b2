// Helpers of the fit tests: Double vectors from values and back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Arry.h"

inline Arry FitTestVector(const std::vector<double>& values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    if (!values.empty())
        std::memcpy(a.Data(), values.data(), values.size() * sizeof(double));
    return a;
}

inline std::vector<double> FitTestValues(const Arry& a)
{
    std::vector<double> v(a.GetSize1D());
    for (uint32_t i = 0; i < v.size(); ++i)
        v[i] = a.GetDouble1D(i);
    return v;
}

inline std::vector<double> FitTestRamp(double from, double to, int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = from + (to - from) * i / (n - 1);
    return v;
}
