// Superpixel decoding of a Bayer mosaic: every f x f block of samples becomes
// one colour pixel, each colour the mean (or the sum) of its samples in the
// block, optionally without the brightest ones, which are taken as hot pixels.
#pragma once

#include <cstdint>
#include <functional>

#include "image/BayerPhase.h"
#include "image/MaxFilterSum.h"
#include "image/dRGB16Pixel.h"

class Arry;

struct SuperpixelParams {
    int32_t factor = 2;    // block side f
    int32_t hotPixels = 0; // 0 keeps all, 1 drops each colour's brightest, n >= 2 one in n
    bool sums = false;     // the means multiplied by f x f
    double balanceR = 1.0; // Bayer balance of red and green (1 without)
    double balanceG = 1.0;
};

// The three colour accumulators of one block. The brightest samples are
// tracked only as far as the capacities for f and n reach (MaxKeepRedBlue,
// MaxKeepGreen), so n >= 2 drops at most that many.
class TopValueAccumulator {
public:
    explicit TopValueAccumulator(const SuperpixelParams& params);

    void Reset();
    // colour 0 red, 1 green, 2 blue
    void Add(int colour, int32_t value) { acc_[colour].Add(value); }
    // The block's pixel: the brightest dropped, mean x f² for sums, red and
    // green by their balance; negative values give 0, values beyond 16 bits
    // 65535; the fourth word is the colour tag.
    dRGB16Pixel Pixel();

private:
    MaxFilterSum acc_[3];
    int32_t hotPixels_;
    double scale_[3];
};

// Sample of the mosaic at (x, y) (calibrated as the caller wants it); it is
// called from several threads at once.
using MosaicSampleFn = std::function<int32_t(uint32_t x, uint32_t y)>;

// out becomes (width / f) x (height / f) colour pixels of the mosaic
// width x height whose colours phase gives; false (out unchanged) when the
// mosaic holds no whole block.
bool SuperpixelReduce(const MosaicSampleFn& sample, uint32_t width, uint32_t height, BayerPhase phase,
                      const SuperpixelParams& params, Arry& out);
