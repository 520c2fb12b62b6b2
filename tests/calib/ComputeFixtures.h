// Helpers of the image-computation tests: small images built in code, the
// computation run into an array or a DIB with its caches, and the check of
// every output pixel against a reference computed in the test.
#pragma once

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/GradationTable.h"
#include "calib/ImageCompute.h"
#include "calib/StarFringeMap.h"
#include "image/Dib.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>

namespace compute_test {

using Px = std::array<int32_t, 3>;

template <class F>
inline Arry Image(int w, int h, F fn)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            fn(x, y, reinterpret_cast<double*>(it.SetPos(x, y)));
    return a;
}

inline Arry Random16(int w, int h, uint32_t seed, uint32_t lo = 0, uint32_t span = 65536)
{
    std::mt19937 rng(seed);
    return Image(w, h, [&](int, int, double* e) {
        const auto v = [&] { return uint16_t(lo + rng() % span); };
        const uint16_t r = v(), g = v(), b = v();
        dRGB16Pixel(r, g, b).StoreTo(e);
    });
}

inline uint64_t Bits(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return ElementBits(reinterpret_cast<const double*>(it.SetPos(x, y)));
}

inline Px Words(const Arry& a, int x, int y)
{
    const uint64_t b = Bits(a, x, y);
    return {int32_t(b & 0xFFFF), int32_t((b >> 16) & 0xFFFF), int32_t((b >> 32) & 0xFFFF)};
}

inline int32_t Clamp16(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, 0, 65535));
}

// Parameters with a linear display, all channels active and graded, no
// Bayer interpolation, the given data format.
inline void Plain(ImageViewParams& p, uint16_t format)
{
    p.Init();
    p.gradationType = kGradationGamma;
    p.gamma = 1.0;
    p.format = format;
    p.correctionFlags = 0x001C;
    p.displayFlags = 0x001C;
}

struct Computer {
    ImageViewParams params;
    GradationTable gradation;
    StarFringeMap map;
    ComputeInput in;
    Computer()
    {
        in.params = &params;
        in.gradation = &gradation;
        in.fringeMap = &map;
    }
    Arry Array(const Arry& image, uint32_t flags = 0)
    {
        in.image = &image;
        Arry out;
        ImageComputation c(in);
        EXPECT_TRUE(c.ToArray(out, flags)) << c.Error();
        return out;
    }
    std::unique_ptr<Dib> ToDib(const Arry& image, uint32_t flags = 0)
    {
        in.image = &image;
        std::unique_ptr<Dib> dib;
        ImageComputation c(in);
        EXPECT_TRUE(c.ToDib(dib, flags)) << c.Error();
        return dib;
    }
};

inline void ExpectEach(const Arry& image, const Arry& out, const std::function<Px(int, int)>& want)
{
    Arr2DIter it;
    it.Init(&image);
    const int w = int(it.Lane(0).count), h = int(it.Lane(1).count);
    ASSERT_EQ(out.GetDimSize(0), uint32_t(w));
    ASSERT_EQ(out.GetDimSize(1), uint32_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px got = Words(out, x, y);
            const Px exp = want(x, y);
            ASSERT_EQ(got, exp) << "x " << x << " y " << y;
        }
}

// The DIB holds the array path's channels >> 8 (bytes B, G, R).
inline void ExpectDibIsArrayHighBytes(const Dib& dib, const Arry& out)
{
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x) {
            const Px w = Words(out, x, y);
            const uint8_t* p = dib.Row(y) + 3 * x;
            ASSERT_EQ(p[2], w[0] >> 8) << x << "," << y;
            ASSERT_EQ(p[1], w[1] >> 8) << x << "," << y;
            ASSERT_EQ(p[0], w[2] >> 8) << x << "," << y;
        }
}

// Bayer samples in word 0 of a packed grey mosaic.
inline Arry Mosaic(int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    return Image(w, h, [&](int, int, double* e) {
        const uint16_t v = uint16_t(rng());
        dRGB16Pixel(v, v, v).StoreTo(e);
    });
}

} // namespace compute_test
