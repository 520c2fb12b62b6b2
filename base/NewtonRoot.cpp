// Newton root finder. A function that throws has no root to offer: the
// failure is reported, never a number that could pass for one.
#include "base/NewtonRoot.h"

#include <cmath>
#include <limits>

double NewtonRoot(double x0, void* context, NewtonFn f, NewtonFn derivative, double tolerance, int maxSteps,
                  bool* failed)
{
    if (failed)
        *failed = false;
    double x = x0;
    try {
        for (int step = 0; step < maxSteps; ++step) {
            const double v = f(x, context);
            if (std::fabs(v) <= tolerance)
                return x;
            x -= v / derivative(x, context);
        }
    } catch (...) {
        if (failed)
            *failed = true;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return x;
}
