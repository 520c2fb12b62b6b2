// Array helpers of the fit document.
#include "fit/FitArrays.h"

#include <cmath>
#include <cstring>

namespace {

double Same(double v)
{
    return v;
}

}  // namespace

Arry FitCompactCopy(const Arry& source)
{
    Arry out;
    if (!source.IsEmpty())
        out.InitMapped(ArryElemType::Double, source, &Same);
    return out;
}

std::vector<double> FitValues(const Arry& source)
{
    if (source.IsEmpty())
        return {};
    Arry compact = FitCompactCopy(source);
    std::vector<double> v(static_cast<size_t>(compact.GetElemCount()));
    if (!v.empty())
        std::memcpy(v.data(), compact.Data(), v.size() * sizeof(double));
    return v;
}

Arry FitArrayOf(const std::vector<double>& values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    if (!values.empty())
        std::memcpy(a.Data(), values.data(), values.size() * sizeof(double));
    return a;
}

bool FitFiniteRange(const Arry& source, double& lo, double& hi)
{
    bool any = false;
    for (double v : FitValues(source)) {
        if (!std::isfinite(v))
            continue;
        if (!any || v < lo)
            lo = v;
        if (!any || v > hi)
            hi = v;
        any = true;
    }
    return any;
}

bool FitHasNonFinite(const Arry& source)
{
    for (double v : FitValues(source))
        if (!std::isfinite(v))
            return true;
    return false;
}
