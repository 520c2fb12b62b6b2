// Any-factor scaling of an image array by area means: output pixel X covers
// the source interval [X / f, (X + 1) / f) in each direction, and takes the
// mean of the source pixels over it, each weighted by the part of it that
// lies inside. The weights of a pixel sum to 1, so a uniform image stays
// exactly uniform, and a ramp stays a ramp (the mean of a linear function
// over an interval is its value at the middle).
#include "stack/ArrayResample.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "image/ImageGeometry.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

struct Tap {
    int32_t first = 0;          // first source index
    std::vector<double> weight; // of source indices first, first + 1, ...
};

// The taps of n output pixels over a source of size source pixels. The
// output size is at most source x f, so every interval lies inside the
// source.
std::vector<Tap> Taps(int32_t n, int32_t source, double f)
{
    std::vector<Tap> taps(static_cast<size_t>(n));
    for (int32_t X = 0; X < n; ++X) {
        const double a = std::min(X / f, double(source));
        const double b = std::min((X + 1) / f, double(source));
        Tap& t = taps[static_cast<size_t>(X)];
        t.first = std::min(static_cast<int32_t>(std::floor(a)), source - 1);
        const int32_t last = std::clamp(static_cast<int32_t>(std::ceil(b)) - 1, t.first, source - 1);
        double sum = 0.0;
        for (int32_t i = t.first; i <= last; ++i) {
            const double w = std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i)));
            t.weight.push_back(w);
            sum += w;
        }
        if (!(sum > 0.0)) {
            t.weight.assign(1, 1.0);
            sum = 1.0;
        }
        for (double& w : t.weight)
            w /= sum;
    }
    return taps;
}

} // namespace

const char* ResampleImageArray(const Arry& src, Arry& dst, double factor)
{
    if (!(factor > 0.0) || !std::isfinite(factor) || src.IsEmpty() || src.ElemSize() != 8)
        return kScaleFailed;
    try {
        Arr2DIter s;
        s.Init(&src);
        const int32_t w = static_cast<int32_t>(s.Lane(0).count);
        const int32_t h = static_cast<int32_t>(s.Lane(1).count);
        // The nudge keeps a product such as 0.75 x 4 from falling just short
        // of a whole pixel.
        const double W = std::floor(w * (factor + 1e-10));
        const double H = std::floor(h * (factor + 1e-10));
        if (w < 1 || h < 1 || !(W >= 1.0 && H >= 1.0) || W > INT32_MAX || H > INT32_MAX)
            return kScaleFailed;
        const int32_t extents[2] = {static_cast<int32_t>(W), static_cast<int32_t>(H)};
        Arry out;
        out.InitN(ArryElemType::Double, 2, extents);
        Arr2DIter d;
        d.Init(&out);
        const std::vector<Tap> across = Taps(extents[0], w, factor);
        const std::vector<Tap> down = Taps(extents[1], h, factor);
        // One output column at a time: the source columns it covers summed
        // down the whole height (columns are contiguous), then the rows.
        std::vector<double> column(size_t(h) * 3);
        for (int32_t X = 0; X < extents[0]; ++X) {
            std::fill(column.begin(), column.end(), 0.0);
            const Tap& tx = across[size_t(X)];
            for (size_t k = 0; k < tx.weight.size(); ++k) {
                const uint8_t* p = s.SetPos(uint32_t(tx.first) + uint32_t(k), 0);
                const int64_t step = s.Lane(1).byteStep;
                for (int32_t y = 0; y < h; ++y, p += step) {
                    const dRGB16Pixel px = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(p));
                    for (int c = 0; c < 3; ++c)
                        column[size_t(y) * 3 + size_t(c)] += tx.weight[k] * px.SignedChannel(c);
                }
            }
            uint8_t* q = d.SetPos(uint32_t(X), 0);
            const int64_t step = d.Lane(1).byteStep;
            for (int32_t Y = 0; Y < extents[1]; ++Y, q += step) {
                const Tap& ty = down[size_t(Y)];
                double v[3] = {0.0, 0.0, 0.0};
                for (size_t k = 0; k < ty.weight.size(); ++k)
                    for (int c = 0; c < 3; ++c)
                        v[c] += ty.weight[k] * column[(size_t(ty.first) + k) * 3 + size_t(c)];
                dRGB16Pixel::FromSigned(static_cast<int32_t>(std::lround(v[0])), static_cast<int32_t>(std::lround(v[1])),
                                        static_cast<int32_t>(std::lround(v[2])))
                    .StoreTo(reinterpret_cast<double*>(q));
            }
        }
        dst.Swap(out);
        return nullptr;
    } catch (const std::bad_alloc&) {
        return kScaleFailed;
    } catch (const AnyError&) {
        return kScaleFailed;
    }
}
