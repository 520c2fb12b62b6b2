// The adds of a run of grey samples into the stack's sums in the processor's
// AVX2 or AVX-512 registers (as FrameResampler::WidePathInUse says): the
// same integer additions into the same cells as the scalar sinks of the
// accumulator, a run at a time. Called only where the processor has AVX2
// (FrameResampler::WideRuns).
#pragma once

#include <cstdint>

// PackedGreyAdd of v[0 .. n) into words[0 .. n), each sample above limit
// (when limit is not 0) left out.
void WidePackedGreyAdd(double* words, const int32_t* v, uint32_t n, int32_t limit);

// AddGreyBelow of v[0 .. n) into the one-channel colour cells colour[0 ..
// 2n) against the limits in the low halves of the grey reference words
// refs[0 .. n), each sample above limit (when limit is not 0) left out.
void WideGreyBelowAdd(uint32_t* colour, const double* refs, const int32_t* v, uint32_t n, int32_t limit);
