// Small array helpers of the fit document: compact Double copies of what an
// array shows, vectors in and out, and the finite range of the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Arry.h"

// The up to three arrays a data-set reader hands out, deleted with the
// owner.
struct FitReadArrays {
    Arry* a[3] = {};
    FitReadArrays() = default;
    FitReadArrays(const FitReadArrays&) = delete;
    FitReadArrays& operator=(const FitReadArrays&) = delete;
    ~FitReadArrays()
    {
        for (Arry* p : a)
            delete p;
    }
};

// A compact Double array holding the visible elements of source (empty for
// an empty source).
Arry FitCompactCopy(const Arry& source);
// The visible elements of source in storage order.
std::vector<double> FitValues(const Arry& source);
// A one-dimensional Double array of the values.
Arry FitArrayOf(const std::vector<double>& values);
// Minimum and maximum of the finite visible values; false when there is none.
bool FitFiniteRange(const Arry& source, double& lo, double& hi);
// Whether the array holds any non-finite visible value.
bool FitHasNonFinite(const Arry& source);

// out[i] = y[i] minus the curve (gx, gy) read at x[i]: linear between the
// grid points, clamped to the end values outside the grid, NaN for a NaN x.
// Grid points of a non-finite x are left out; a grid that is then not
// monotonic (either direction) gives NaN at every point.
void FitDifferenceAt(const std::vector<double>& gx, const std::vector<double>& gy, const double* x, const double* y,
                     double* out, size_t n);

// The visible elements of a one-dimensional Double array when they lie one
// after the other in memory; null otherwise.
const double* FitContiguous(const Arry& a);

// The weights of the two rules: 1/|y| (100 where y is 0), and exp(-|y|).
double FitInverseWeight(double y);
double FitExpWeight(double y);
