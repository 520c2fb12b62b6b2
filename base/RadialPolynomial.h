// A radially symmetric polynomial around a fitted centre, the shape of the
// vignetting of an optical system: parameters a0, a1 = centre (x, y), a2 =
// constant, a3 .. a(k+1) = coefficients of r², r³ .. r^k (no r¹ term). The
// non-linear fit over a grid of samples, its model callback and the values.
#pragma once

#include <cstdint>

class Arry;
class ProgressInfo;

inline constexpr const char* kRadialFitFailed =
    "Der Polynomfit konnte nicht durchgeführt werden!\r\nMöglicherweise wurde die Helligkeitsgrenze zu "
    "niedrig\noder die Gewichtungsgrenze zu hoch gewählt.";

// Model callback of LevenMarq2DFit: subtracts f(x, y) from *value and writes
// the n partial derivatives.
void RadialPolyModel(double x, double y, const double* a, double* value, double* derivatives, int n,
                     void* user);

// a2 + r²·(a3 + r·(a4 + … + r·a(n-1))) at (x, y).
double RadialPolyValue(double x, double y, const double* a, int n);

// out becomes the Double grid (length of x) x (length of y) of the values.
void EvalRadialPolynomial(const Arry& x, const Arry& y, Arry& out, const double* a, int n);
void EvalRadialPolynomial(const Arry& x, const Arry& y, Arry& out, const Arry& params);

// Fits a radial polynomial of order k (at least 2) to the samples, a Double
// grid over the 1-D axes x and y (NaN samples are skipped). params becomes
// k + 2 doubles. limit is the 16-bit level taken as the constant when no
// start profile can be fitted (0: 1280). Returns null on success (also when
// the progress window was closed with "&Ok", keeping the best parameters),
// an empty text when it was cancelled, else the failure text.
const char* FitRadialPolynomial(const Arry& x, const Arry& y, const Arry& samples, Arry& params, int order,
                                uint16_t limit, ProgressInfo* progress);
