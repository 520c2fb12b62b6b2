// Newton's method for a root of a function of one variable, with the
// function and its derivative given as callbacks on a caller's context.
#pragma once

using NewtonFn = double (*)(double x, void* context);

// At most maxSteps steps x <- x - f(x)/f'(x), returning x as soon as
// |f(x)| <= tolerance, else the x of the last step. When f or f' throws the
// result is NaN and *failed (when given) is set; otherwise *failed is cleared.
double NewtonRoot(double x0, void* context, NewtonFn f, NewtonFn derivative, double tolerance, int maxSteps,
                  bool* failed = nullptr);
