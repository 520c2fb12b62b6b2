// The Newton root finder: convergence, the step limit and failure of a
// throwing function.
#include "base/NewtonRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "base/Errors.h"

namespace ORV_UNITY_ID {

namespace {

// The context pointer carries the number whose root is sought, so the zero of this function lies
// at its square root.
double Square(double x, void* c) { return x * x - *static_cast<double*>(c); }
double SquareSlope(double x, void*) { return 2 * x; }
double Throws(double, void*) { throw MathError("Division durch Null"); }
double ThrowsStd(double, void*) { throw std::runtime_error("x"); }

TEST(NewtonRoot, FindsSquareRootOfTwo)
{
    double two = 2;
    bool failed = true;
    EXPECT_NEAR(NewtonRoot(1, &two, Square, SquareSlope, 1e-12, 50, &failed), std::sqrt(2.0), 1e-12);
    EXPECT_FALSE(failed);
    // With a limit of 0 the start value comes back unchanged. One step from 1 gives 1 - (1 - 2) /
    // 2 = 1.5, which a double holds exactly.
    EXPECT_EQ(NewtonRoot(1, &two, Square, SquareSlope, 1e-12, 0, &failed), 1.0);
    EXPECT_EQ(NewtonRoot(1, &two, Square, SquareSlope, 1e-12, 1), 1.5);
}

TEST(NewtonRoot, ThrowingFunctionIsAFailureNotARoot)
{
    double two = 2;
    for (NewtonFn f : {Throws, ThrowsStd}) {
        bool failed = false;
        EXPECT_TRUE(std::isnan(NewtonRoot(1, &two, f, SquareSlope, 1e-12, 5, &failed)));
        EXPECT_TRUE(failed);
        // Cleared again so that the flag left by the first call cannot satisfy the check on a
        // throwing slope.
        failed = false;
        EXPECT_TRUE(std::isnan(NewtonRoot(1, &two, Square, f, 1e-12, 5, &failed)));
        EXPECT_TRUE(failed);
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
