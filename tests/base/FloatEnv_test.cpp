/*
 * Checks the floating-point setup, the clamping conversions and a few numeric helpers. The setup
 * tests change the trap mask and the SIGFPE action, which outlive a test, so they run in a fixture
 * that puts them back. They enable traps first, call the setup or the hook, and then read the
 * state or compute with exceptional values. The clamps share one table type and one checking
 * template.
 */
#include "base/FloatEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>

#include <fenv.h>
#include <signal.h>

namespace ORV_UNITY_ID {

namespace {

constexpr int kTrapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Restores the floating-point signal action and leaves the traps masked, so
// a failing test cannot make later ones trap.
class FloatEnvTest : public testing::Test {
protected:
    // A null new action makes sigaction only report the current one.
    void SetUp() override { sigaction(SIGFPE, nullptr, &oldAction_); }
    void TearDown() override
    {
        // The traps are masked before the old action returns, so no enabled trap can meet a
        // default action that would end the process.
        fedisableexcept(kTrapped);
        sigaction(SIGFPE, &oldAction_, nullptr);
    }

    static bool SignalIgnored()
    {
        // The keyword struct is needed because a function of the same name hides the type.
        struct sigaction now {};
        sigaction(SIGFPE, nullptr, &now);
        return now.sa_handler == SIG_IGN;
    }

private:
    struct sigaction oldAction_ {};
};

}  // namespace

TEST_F(FloatEnvTest, SetupMasksTheThreeTrapsAndIgnoresTheSignal)
{
    // Enabling two traps beforehand makes the zero mask below a result of the call and not of the
    // initial state.
    feenableexcept(FE_DIVBYZERO | FE_OVERFLOW);
    SetupFloatExceptions();
    EXPECT_EQ(fegetexcept() & kTrapped, 0);
    EXPECT_TRUE(SignalIgnored());

    // volatile keeps the compiler from folding the operations, so they really run with the mask
    // that was just set.
    volatile double zero = 0.0, big = 1e308;
    EXPECT_EQ(1.0 / zero, kInf);
    EXPECT_EQ(big * 10.0, kInf);
    EXPECT_TRUE(std::isnan(zero / zero));
}

TEST_F(FloatEnvTest, MathErrHookMasksAgainAndReportsHandled)
{
    // The hook has to clear a trap that is enabled at the time of the call.
    feenableexcept(FE_INVALID);
    EXPECT_EQ(MathErrHook(), 1);
    EXPECT_EQ(fegetexcept() & kTrapped, 0);
}

TEST_F(FloatEnvTest, MathFunctionsReturnNaNAndInfinity)
{
    SetupFloatExceptions();
    // The operands are volatile so that the library functions are called at run time. The results
    // cover invalid arguments (NaN), poles (log of 0, 0 to the power -1) and overflow (exp of
    // 1000).
    volatile double minusOne = -1.0, zero = 0.0, two = 2.0, huge = 1000.0;
    EXPECT_TRUE(std::isnan(std::sqrt(minusOne)));
    EXPECT_TRUE(std::isnan(std::acos(two)));
    EXPECT_TRUE(std::isnan(std::log(minusOne)));
    EXPECT_EQ(std::log(zero), -kInf);
    EXPECT_EQ(std::exp(huge), kInf);
    EXPECT_EQ(std::pow(zero, minusOne), kInf);
}

namespace {

// stored is 64 bits wide so that one table type holds the limits of all four integer types, from
// -2147483648 to 4294967295.
struct ClampCase {
    double x;
    int64_t stored;
    bool inRange;
};

// T must be named by the caller since it cannot be deduced from the arguments. out starts at 123,
// a value no table expects, so a clamp that stores nothing is noticed.
template <class T, class F>
void CheckClamps(F clamp, std::initializer_list<ClampCase> cases)
{
    for (const ClampCase& c : cases) {
        T out = 123;
        EXPECT_EQ(clamp(c.x, out), c.inRange) << c.x;
        EXPECT_EQ(static_cast<int64_t>(out), c.stored) << c.x;
    }
}

}  // namespace

TEST(Clamp, Int16)
{
    // Values in range are cut towards zero, -3.9 to -3. The range is judged before the cut:
    // 32767.5 stores 32767 but reports false. NaN stores 0 and reports true.
    CheckClamps<int16_t>(ClampToInt16, {
        {65535.0, 32767, false}, {-3.9, -3, true}, {3.9, 3, true},
        {32767.0, 32767, true}, {32767.5, 32767, false},
        {-32768.0, -32768, true}, {-32768.5, -32768, false},
        {kInf, 32767, false}, {-kInf, -32768, false}, {-1e300, -32768, false},
        {kNaN, 0, true}, {-0.0, 0, true},
    });
}

TEST(Clamp, UInt16)
{
    // -0.5 would be cut to 0 as well, yet it counts as out of range, while -0.0 does not.
    CheckClamps<uint16_t>(ClampToUInt16, {
        {-0.5, 0, false}, {-0.0, 0, true}, {65535.0, 65535, true},
        {65535.9, 65535, false}, {70000.0, 65535, false}, {1.9, 1, true},
        {kInf, 65535, false}, {-kInf, 0, false}, {kNaN, 0, true},
    });
}

TEST(Clamp, Int32)
{
    CheckClamps<int32_t>(ClampToInt32, {
        {2147483647.0, 2147483647, true}, {2147483647.5, 2147483647, false},
        {-2147483648.0, -2147483648LL, true}, {-2147483648.5, -2147483648LL, false},
        {-2147483647.9, -2147483647, true}, {1e10, 2147483647, false},
        {kInf, 2147483647, false}, {-kInf, -2147483648LL, false}, {kNaN, 0, true},
    });
}

TEST(Clamp, UInt32)
{
    // Even -1e-300 lies below the range and reports false, although the stored 0 is hardly
    // different.
    CheckClamps<uint32_t>(ClampToUInt32, {
        {4294967295.0, 4294967295LL, true}, {4294967295.5, 4294967295LL, false},
        {-1.0, 0, false}, {-1e-300, 0, false}, {123456789.99, 123456789, true},
        {kInf, 4294967295LL, false}, {-kInf, 0, false}, {kNaN, 0, true},
    });
}

TEST(Clamp, StoreDoubleKeepsEveryValue)
{
    for (double x : {0.0, -1.5, 1e300, kInf, -kInf}) {
        double out = 7.0;
        EXPECT_TRUE(StoreDouble(x, out));
        EXPECT_EQ(out, x);
    }
    // NaN differs from itself, so it cannot go through the EXPECT_EQ of the loop.
    double out = 0.0;
    EXPECT_TRUE(StoreDouble(kNaN, out));
    EXPECT_TRUE(std::isnan(out));
}

TEST(NumericHelpers, RoundDecimalsRoundsHalvesUp)
{
    struct Case { double x; int n; double expected; };
    // The expected values follow floor(x * 10^n + 0.5) / 10^n: -2.5 gives floor(-2.0) = -2 and
    // -2.51 gives floor(-2.01) = -3. A negative n rounds before the decimal point.
    const Case cases[] = {
        {1.25, 1, 1.3}, {-2.5, 0, -2.0}, {2.5, 0, 3.0}, {-2.51, 0, -3.0},
        {1234.5678, -2, 1200.0}, {0.004, 2, 0.0}, {7.0, 3, 7.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundDecimals(c.x, c.n), c.expected) << c.x << " " << c.n;
    EXPECT_TRUE(std::isnan(RoundDecimals(kNaN, 2)));
}

TEST(NumericHelpers, NearlyEqualIsRelativeAndNeverTrueForTwoZeros)
{
    struct Case { double a, b, tol; bool expected; };
    // The tolerance scales with the operands: a difference of 0.1 at 1e6 is 1e-7 relative and
    // passes 1e-6. Two zeros are unequal even with an infinite tolerance, so callers must handle
    // that case themselves.
    const Case cases[] = {
        {1.0, 1.0000001, 1e-6, true}, {1.0, 1.00001, 1e-6, false},
        {1e6, 1e6 + 0.1, 1e-6, true}, {-5.0, -5.0, 1e-12, true},
        {1.0, -1.0, 10.0, false},
        {0.0, 0.0, 0.0, false}, {0.0, 0.0, 1e-6, false}, {0.0, 0.0, 1.0, false},
        {0.0, 0.0, kInf, false}, {kNaN, kNaN, 1.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearlyEqual(c.a, c.b, c.tol), c.expected) << c.a << " " << c.b << " " << c.tol;
}

TEST(NumericHelpers, CountBits)
{
    EXPECT_EQ(CountBits(0u), 0);
    EXPECT_EQ(CountBits(1u), 1);
    EXPECT_EQ(CountBits(0x80000001u), 2);
    EXPECT_EQ(CountBits(0xFFFFFFFFu), 32);
    // The conversion wraps modulo 2^32 to 0xFFFFFFFE, in which only the lowest bit is clear.
    EXPECT_EQ(CountBits(static_cast<uint32_t>(-2)), 31);
}

}  // namespace ORV_UNITY_ID
