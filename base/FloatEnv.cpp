// Floating-point set-up and clamping conversions (see FloatEnv.h).
#include "base/FloatEnv.h"

#include <bit>
#include <cmath>
#include <csignal>

#include <fenv.h>

namespace {

constexpr int kMaskedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// A masked exception only sets its flag and lets the operation deliver NaN
// or infinity; glibc calls masking "disabling" the exception's trap.
void MaskExceptions()
{
    fedisableexcept(kMaskedExceptions);
}

// Shared body of the integer clamps. The comparisons are false for NaN, which
// therefore counts as in range; the cast is only reached for values whose
// truncation fits into T, so it is always defined.
template <class T>
bool ClampTo(double x, T& out, double lo, double hi)
{
    if (x > hi) {
        out = static_cast<T>(hi);
        return false;
    }
    if (x < lo) {
        out = static_cast<T>(lo);
        return false;
    }
    out = std::isnan(x) ? T(0) : static_cast<T>(x);
    return true;
}

}  // namespace

void SetupFloatExceptions()
{
    MaskExceptions();
    std::signal(SIGFPE, SIG_IGN);
    MaskExceptions();
}

int MathErrHook()
{
    MaskExceptions();
    return 1;
}

bool ClampToInt16(double x, int16_t& out)
{
    return ClampTo<int16_t>(x, out, -32768.0, 32767.0);
}

bool ClampToUInt16(double x, uint16_t& out)
{
    return ClampTo<uint16_t>(x, out, 0.0, 65535.0);
}

bool ClampToInt32(double x, int32_t& out)
{
    return ClampTo<int32_t>(x, out, -2147483648.0, 2147483647.0);
}

bool ClampToUInt32(double x, uint32_t& out)
{
    return ClampTo<uint32_t>(x, out, 0.0, 4294967295.0);
}

bool StoreDouble(double x, double& out)
{
    out = x;
    return true;
}

double RoundDecimals(double x, int n)
{
    const double scale = std::pow(10.0, n);
    return std::floor(x * scale + 0.5) / scale;
}

bool NearlyEqual(double a, double b, double tol)
{
    return std::fabs(a + b) * (tol * 0.5) > std::fabs(a - b);
}

int CountBits(uint32_t n)
{
    return std::popcount(n);
}
