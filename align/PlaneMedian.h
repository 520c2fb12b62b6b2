// Running median of a 16-bit plane over a square window, with the plane's
// edges replicated outwards so every window is full. Star detection smooths
// its search copy with it. Beside it the median of a few values.
#pragma once

#include <cstddef>
#include <cstdint>

// The median of n > 0 values, which it reorders (the mean of the middle two
// of an even count).
double MedianOfValues(double* v, size_t n);

// out[i] = median of the (2r + 1) x (2r + 1) window around pixel i of in
// (width x height, x fastest), each side at most as long as the plane; in
// and out must not overlap. r <= 0 copies.
void MedianFilterPlane(const uint16_t* in, uint16_t* out, int32_t width, int32_t height,
                       int32_t radius);

// Rows firstRow .. firstRow + rows - 1 of the same filtered plane into out
// (rows x width), on the calling thread: the filter a band at a time.
void MedianFilterRows(const uint16_t* in, int32_t width, int32_t height, int32_t radius,
                      int32_t firstRow, int32_t rows, uint16_t* out);

// The 3 x 3 filter's kernels, from the one every machine has to the
// widest integer vectors. The filter uses the widest the processor has,
// up to a limit (Widest unless told otherwise; tests and benchmarks compare
// them). Every kernel gives the same values.
enum class MedianKernel { Plain, Avx2, Avx512, Widest = Avx512 };
bool MedianKernelAvailable(MedianKernel kernel);
void LimitMedianKernel(MedianKernel widest);
