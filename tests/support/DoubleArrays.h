// Arrays of doubles from and to vectors.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Arry.h"

namespace double_arrays {

// The values as an array of those extents (one dimension by default).
inline Arry Doubles(const std::vector<double>& v, std::vector<int32_t> ext = {})
{
    if (ext.empty())
        ext = {static_cast<int32_t>(v.size())};
    Arry a;
    a.InitN(ArryElemType::Double, static_cast<int>(ext.size()), ext.data());
    std::memcpy(a.Data(), v.data(), 8 * v.size());
    return a;
}

// The array's elements as doubles, in storage order.
inline std::vector<double> Values(const Arry& a)
{
    Arry c;
    c.InitCopy(a, ArryElemType::Double, 0);
    std::vector<double> v(c.GetElemCount());
    if (!v.empty())
        std::memcpy(v.data(), c.Data(), 8 * v.size());
    return v;
}

}  // namespace double_arrays
