// Helpers of the export tests: arrays filled with given values, and the
// visible values of an array as bytes, so that exports are compared bit for
// bit (NaN included).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"

inline void FillValues(Arry& a, const std::vector<double>& values)
{
    a.Init1D(ArryElemType::Double, uint32_t(values.size()));
    std::memcpy(a.FirstElemAddress(), values.data(), values.size() * sizeof(double));
}

// The visible counts and values ("-" for an empty array).
inline std::string ValueBytes(const Arry& a)
{
    if (a.IsEmpty())
        return "-";
    int32_t counts[Arry::kMaxRank] = {};
    const int n = a.GetCounts(counts);
    Arry compact;
    compact.InitCopy(a, ArryElemType::Double, 0);
    std::string s(reinterpret_cast<const char*>(counts), size_t(n) * sizeof(int32_t));
    return s + std::string(reinterpret_cast<const char*>(compact.FirstElemAddress()),
                           compact.GetElemCount() * sizeof(double));
}
