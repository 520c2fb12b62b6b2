// Fourier transforms of arrays: the front ends that pad to powers of two,
// run the kernels of Fft.h and scale the inverse transforms by 1/n.
#pragma once

class Arry;

// dest (Complex) = the source padded, transformed forward.
void FftForward(const Arry& source, Arry& dest);
// The same with the inverse transform, every element divided by n.
void FftInverse(const Arry& source, Arry& dest);
// The packed spectrum of the real source padded to n: a Complex dest gets
// the n/2 elements (H_0, H_{n/2}), H_1, ..., other types the n packed values.
void RealFftForward(const Arry& source, Arry& dest);
// The n/2-element Complex packed spectrum (padded) back to n real values.
void RealFftInverse(const Arry& source, Arry& dest);
// Two-dimensional transform of a grid given as Double real and imaginary
// parts of one shape, each dimension padded to its power of two.
void FftSplitComplex(const Arry& re, const Arry& im, Arry& reOut, Arry& imOut, bool inverse);
