// The display's noise filter: an undecimated a-trous wavelet transform over
// five scales on the square root of each colour channel, whose detail
// coefficients are soft-thresholded, squared back into a 24-bit DIB or an
// array of packed 16-bit colour pixels.
#pragma once

#include "calib/ImageCompute.h"

#include <cstdint>

class Arr2DIter;

inline constexpr const char* kWaveletOutOfMemory = "Nicht genug Speicher für Wavelet-Filter verfügbar!";

// Images of this many pixels or more are refused before anything is allocated.
inline constexpr uint64_t kWaveletMaxPixels = 0x15550000u;

// Noise of the linear a-trous transform at scales 0 to 4; the threshold of
// scale j is T times its factor.
inline constexpr double kWaveletNoise[5] = {0.8002, 0.2735, 0.1202, 0.0585, 0.0291};

// One line: out[i] = 2 in[i] + in[i - h] + in[i + h] for i = 0 .. n-1, the
// input read with stride; an index outside 0 .. n-1 is reflected at the
// line's ends (-j, then 2 (n - 1) - j) until it lies inside, so lines
// shorter than the hole stay inside too.
void AtrousSmooth(float* out, const float* in, int64_t stride, uint32_t n, uint32_t h);

// The index that AtrousSmooth reads for position j of a line of n.
uint32_t AtrousReflect(int64_t j, uint32_t n);

// Filters the three colour channels under the cursor (lane 0 x, lane 1 y)
// with threshold T: DIB pixels (bytes blue, green, red) when dib, else packed
// 16-bit colour pixels (R, G, B from the low bits). Null on success, else the
// out-of-memory text; the image is then unchanged.
const char* WaveletNoiseFilter(Arr2DIter& cursor, uint32_t threshold, bool dib);

// The filter as the image computation calls it: a cursor whose pixels are
// 3 bytes apart is a DIB. A refused image is left unfiltered.
class WaveletComputeFilter : public ComputeNoiseFilter {
public:
    void Filter(Arr2DIter& target, uint32_t threshold) override;
};

// The one filter every image window installs.
WaveletComputeFilter& DisplayNoiseFilter();
