// Small array helpers of the fit document: compact Double copies of what an
// array shows, vectors in and out, and the finite range of the values.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Arry.h"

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
