// The program's discrete Fourier transforms on raw doubles: radix-2 complex
// FFT, FFT of real data with its packed spectrum, two real sequences at
// once, the two-dimensional transform of split real and imaginary grids, and
// convolution and deconvolution through them. The forward transform uses the
// positive exponent and is not normalised; lengths are powers of two of at
// least 2.
#pragma once

#include <cstdint>

// The power of two (at least 2) that n fits in; MathError "FFT: Zu viele
// Daten" above 2^31.
uint32_t NextPow2(uint64_t n);

// n complex points interleaved (2n doubles); sign +1 forward, -1 inverse
// without the division by n.
void FftRadix2(double* data, uint32_t n, int sign);
// n real values (n a power of two, at least 2). +1: to the packed spectrum
// (slot 0 H_0, slot 1 H_{n/2}, then H_1 .. H_{n/2-1} as pairs); -1: back,
// giving n/2 times the values.
void RealFft(double* data, uint32_t n, int sign);
// The full n-point spectra (2n doubles each) of two real sequences.
void TwoRealFft(const double* data1, const double* data2, double* fft1, double* fft2, uint32_t n);
// Grid of rows x columns (the columns contiguous) as separate real and
// imaginary parts: every row, then every column, transformed in place; with
// inverse each pass divides by its length.
void Fft2D(double* re, double* im, uint32_t rows, uint32_t columns, bool inverse);
// Convolution (sign +1) or deconvolution (-1) of n values with a response of
// n values in wrap-around order; result holds 2n doubles, the answer in the
// first n. MathError "Deconvolving at response zero in convlv" when a
// response bin vanishes.
void ConvolveFft(const double* data, uint32_t n, const double* response, int sign, double* result);
