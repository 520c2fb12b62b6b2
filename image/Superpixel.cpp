// Superpixel decoding of a Bayer mosaic.
#include "image/Superpixel.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"

#include <algorithm>

// Averages each whole f x f block of a Bayer mosaic into one colour pixel. SuperpixelReduce
// spreads the output columns over threads; within a column one set of accumulators is reset,
// filled with a block's samples and turned into a pixel, block after block. The capacities and the
// scale per colour are settled once, at construction.
TopValueAccumulator::TopValueAccumulator(const SuperpixelParams& params)
    : acc_{MaxFilterSum(MaxKeepRedBlue(params.factor, params.hotPixels)),
           MaxFilterSum(MaxKeepGreen(params.factor, params.hotPixels)),
           MaxFilterSum(MaxKeepRedBlue(params.factor, params.hotPixels))},
      hotPixels_(params.hotPixels)
{
    // With factor 2, sums on and balanceR 1.5 the red scale is 6: a red mean of 100 gives 600, and
    // 150 without sums.
    const double area = params.sums ? static_cast<double>(params.factor) * params.factor : 1.0;
    scale_[0] = area * params.balanceR;
    scale_[1] = area * params.balanceG;
    scale_[2] = area;
}

void TopValueAccumulator::Reset()
{
    for (MaxFilterSum& a : acc_)
        a.Reset();
}

dRGB16Pixel TopValueAccumulator::Pixel()
{
    uint16_t w[3];
    for (int c = 0; c < 3; ++c) {
        MaxFilterSum& a = acc_[c];
        a.DropMax(hotPixels_);
        const double v = a.count > 0 ? static_cast<double>(a.sum) / a.count * scale_[c] : 0.0;
        // Limited before the cast, because converting an out-of-range double is undefined; the
        // negated test also sends NaN to 0.
        w[c] = !(v > 0.0) ? 0 : v >= 65535.0 ? 65535 : static_cast<uint16_t>(v);
    }
    return dRGB16Pixel(w[0], w[1], w[2]);
}

bool SuperpixelReduce(const MosaicSampleFn& sample, uint32_t width, uint32_t height, BayerPhase phase,
                      const SuperpixelParams& params, Arry& out)
{
    const int32_t f = std::max(1, params.factor);
    // Partial blocks at the far edges are left out: 1001 x 801 with f = 2 gives 500 x 400.
    const int32_t ext[2] = {static_cast<int32_t>(width / static_cast<uint32_t>(f)),
                            static_cast<int32_t>(height / static_cast<uint32_t>(f))};
    if (ext[0] < 1 || ext[1] < 1)
        return false;
    Arry result;
    result.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter dst;
    dst.Init(&result);
    SuperpixelParams p = params;
    p.factor = f;
    const uint8_t* base = dst.Ptr();
    const int64_t stepX = dst.Lane(0).byteStep, stepY = dst.Lane(1).byteStep;
    // Output columns are independent: each thread its own accumulators.
#pragma omp parallel for schedule(static)
    for (int32_t ox = 0; ox < ext[0]; ++ox) {
        TopValueAccumulator block(p);
        for (int32_t oy = 0; oy < ext[1]; ++oy) {
            block.Reset();
            for (int32_t bx = 0; bx < f; ++bx)
                for (int32_t by = 0; by < f; ++by) {
                    // Colours go by mosaic position, not block position, since with an odd f
                    // neighbouring blocks begin on different colours.
                    const int32_t x = ox * f + bx, y = oy * f + by;
                    block.Add(phase.ColourAt(x, y), sample(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
                }
            block.Pixel().StoreTo(reinterpret_cast<double*>(const_cast<uint8_t*>(base) + ox * stepX + oy * stepY));
        }
    }
    out.Swap(result);
    return true;
}
