// Copies of an array's elements as plain doubles.
#include "base/ArryDoubles.h"

#include "base/Arry.h"

#include <cstring>

namespace {

// Converts into a temporary Double array whose values lie compactly, so one memcpy can move them
// out whatever steps or fixed dimensions the source view has. A non-empty Complex array throws in
// InitCopy, because flags 0 select no part.
std::vector<double> CopyDoubles(const Arry& a, bool firstDimensionOnly)
{
    Arry copy;
    copy.InitCopy(a, ArryElemType::Double, 0);
    const size_t n = firstDimensionOnly ? a.GetSize1D() : static_cast<size_t>(copy.GetElemCount());
    std::vector<double> v(n);
    if (n)
        std::memcpy(v.data(), copy.Data(), sizeof(double) * n);
    return v;
}

}

std::vector<double> ArryDoubles1D(const Arry& a) { return CopyDoubles(a, true); }

std::vector<double> ArryDoubles(const Arry& a) { return CopyDoubles(a, false); }

void AssignDoubles(Arry& a, const std::vector<double>& v)
{
    // Must precede Data(), since this sets up the block written to.
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    if (!v.empty())
        std::memcpy(a.Data(), v.data(), sizeof(double) * v.size());
}
