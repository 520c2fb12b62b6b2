// The error function and the complementary error function of a complex
// argument, to 32 significant bits: the argument is reduced to the first
// quadrant, erfc is evaluated there by a Taylor series, a series with the
// factor e^(-w^2), an asymptotic expansion or a shifted integral, and the
// symmetries erfc(conj z) = conj(erfc z), erfc(-z) = 2 - erfc(z) undo it.
#pragma once

#include <cstdint>

// Number of significant bits the evaluators aim at.
constexpr int kErfPrecisionBits = 32;

// z and result: two doubles each, real part first. mode 0: erf(z), mode 1:
// erfc(z); other modes give NaN parts. Never raises; a NaN or infinite part
// gives NaN parts.
void ComplexErf(double* result, const double* z, int mode);

// The evaluators of erfc(w) for w in the closed first quadrant (re, im pairs).
void ComplexErfcTaylor(double* result, const double* w);
void ComplexErfcExpSeries(double* result, const double* w);
// False ("no result") when the expansion diverges before it converges.
[[nodiscard]] bool ComplexErfcAsymptotic(double* result, const double* w);
// erfc(w) - erfc(s) for s = w + a positive real shift.
void ComplexErfcShifted(double* result, const double* w, const double* s);
