// Box-mean reduction, mirrors, quarter turns and the way back from an
// interpolated Bayer image to its mosaic.
#include "image/ImageGeometry.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Scales, mirrors and turns arrays of 8-byte elements, each handled as four 16-bit words, through
// a base pointer and the byte steps that Arr2DIter gives for x and y. ScaleImageArray sends
// whole-number reductions to BoxMean and other factors to the function held here, which must be
// set beforehand or such calls fail. Quarter turns are built from a transposition and FlipArray,
// and BayerMosaicToGrey rewrites each element from one of its own words.
ScaleResampleFn g_resampler = nullptr;

// Copying the bytes avoids any demand on the alignment or the declared type of the element.
inline uint64_t Load(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void Store(uint8_t* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

// The n x n block means of src into dst, word by word. The mean is the
// exact truncated quotient, so a block of equal words keeps that word
// (the colour tag included).
void BoxMean(const Arr2DIter& s, int32_t n, Arr2DIter& d, int32_t outW, int32_t outH)
{
    // Both iterators must stand at (0, 0), since their current pointers serve as the origin of all
    // addresses below.
    uint8_t* const sBase = s.Ptr();
    uint8_t* const dBase = d.Ptr();
    const int64_t sx = s.Lane(0).byteStep;
    const int64_t sy = s.Lane(1).byteStep;
    const int64_t dx = d.Lane(0).byteStep;
    const int64_t dy = d.Lane(1).byteStep;
    const uint64_t cells = static_cast<uint64_t>(n) * static_cast<uint64_t>(n);
#pragma omp parallel for schedule(static) if (int64_t(outW) * outH >= 100000)
    // Each X writes only its own destination column and the source is only read, so the threads
    // need no locking.
    for (int32_t X = 0; X < outW; ++X) {
        for (int32_t Y = 0; Y < outH; ++Y) {
            // 64-bit sums are needed: from n = 257 on, n * n * 65535 no longer fits 32 bits.
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t* p = sBase + (int64_t(X) * n + i) * sx + int64_t(Y) * n * sy;
                for (int32_t j = 0; j < n; ++j, p += sy) {
                    const uint64_t v = Load(p);
                    sum[0] += v & 0xFFFF;
                    sum[1] += (v >> 16) & 0xFFFF;
                    sum[2] += (v >> 32) & 0xFFFF;
                    sum[3] += v >> 48;
                }
            }
            // A mean never exceeds 65535, so no word spills into its neighbour. In a 2 x 2 block
            // the words 1, 2, 2, 2 give 7 / 4 = 1.
            Store(dBase + X * dx + Y * dy, (sum[0] / cells) | ((sum[1] / cells) << 16) |
                                               ((sum[2] / cells) << 32) | ((sum[3] / cells) << 48));
        }
    }
}

} // namespace

void SetScaleResampler(ScaleResampleFn fn)
{
    g_resampler = fn;
}

const char* ScaleImageArray(const Arry& src, Arry& dst, double factor)
{
    // Written as a negated comparison so that a NaN factor is refused too.
    if (src.IsEmpty() || src.ElemSize() != 8 || !(factor > 0.0))
        return kScaleFailed;
    Arr2DIter s;
    s.Init(&src);
    const int32_t w = static_cast<int32_t>(s.Lane(0).count);
    const int32_t h = static_cast<int32_t>(s.Lane(1).count);
    const double r = 1.0 / factor;
    // The small addend lifts a reciprocal such as 2.999999999 to 3 before rounding down. Factor
    // 0.5 gives m = 2 and the box mean; factor 2 gives r = 0.5 and m = 0, which goes to the
    // resampler.
    const double m = std::floor(r + 1e-8);
    if (!(m > 0.0 && std::fabs(r - m) < 1e-8)) {
        if (!g_resampler)
            return kScaleFailed;
        return g_resampler(src, dst, factor);
    }
    if (w < 1 || h < 1)
        return kScaleFailed;
    // The block is capped at the shorter side, so at least one fits: m = 1000 on 300 x 200 becomes
    // n = 200 and a 1 x 1 result. Columns and rows left over at the far end are ignored; w = 10
    // with n = 3 uses columns 0 to 8.
    const int32_t n = static_cast<int32_t>(std::min<double>(m, std::min(w, h)));
    const int32_t extents[2] = {w / n, h / n};
    try {
        // A destination of the result's shape that no other array shares is
        // written in place; otherwise a new array takes its place.
        int32_t have[2] = {0, 0};
        const bool reuse = &dst != &src && dst.Rank() == 2 && dst.ElemType() == src.ElemType() &&
                           dst.CountNarrowedDims() == 0 && !dst.IsShared() && !dst.SharesBuffer(src) &&
                           dst.GetCounts(have) == 2 && have[0] == extents[0] && have[1] == extents[1];
        Arry out;
        if (!reuse)
            out.InitN(src.ElemType(), 2, extents);
        Arr2DIter d;
        d.Init(reuse ? &dst : &out);
        s.SetPos(0, 0);
        d.SetPos(0, 0);
        BoxMean(s, n, d, extents[0], extents[1]);
        // Swapped in only after the source has been read, so dst may be src itself, and a failed
        // allocation leaves dst as it was.
        if (!reuse)
            dst.Swap(out);
    } catch (const std::bad_alloc&) {
        return kScaleFailed;
    }
    return nullptr;
}

void FlipArray(Arry& array, int flags)
{
    Arr2DIter it;
    it.Init(&array);
    if (it.Done())
        return;
    const int32_t w = static_cast<int32_t>(it.Lane(0).count);
    const int32_t h = static_cast<int32_t>(it.Lane(1).count);
    uint8_t* base = it.SetPos(0, 0);
    const int64_t sx = it.Lane(0).byteStep;
    const int64_t sy = it.Lane(1).byteStep;
    // Pairs are exchanged from the outside inwards; the middle column of an odd width stays where
    // it is.
    if (flags & 1) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t i = 0, j = w - 1; i < j; ++i, --j) {
                uint8_t* a = base + i * sx + y * sy;
                uint8_t* b = base + j * sx + y * sy;
                const uint64_t t = Load(a);
                Store(a, Load(b));
                Store(b, t);
            }
    }
    if (flags & 2) {
        for (int32_t x = 0; x < w; ++x)
            for (int32_t i = 0, j = h - 1; i < j; ++i, --j) {
                uint8_t* a = base + x * sx + i * sy;
                uint8_t* b = base + x * sx + j * sy;
                const uint64_t t = Load(a);
                Store(a, Load(b));
                Store(b, t);
            }
    }
}

void RotateArrayQuarter(Arry& array, int flags)
{
    if (flags & 1) {
        // The transposition moves (x, y) to (y, x), so the mirror works on the new width and
        // height. In a 3 x 2 array, element (0, 0) ends at (1, 0) with flags 1 and at (0, 2) with
        // flags 3.
        array.Transpose();
        FlipArray(array, (flags & 2) ? 2 : 1);
    } else if (flags & 2) {
        FlipArray(array, 3);
    }
}

int BayerMosaicToGrey(Arry& array, int pattern)
{
    Arr2DIter it;
    it.Init(&array);
    if (it.Done())
        return pattern;
    const int32_t w = static_cast<int32_t>(it.Lane(0).count);
    const int32_t h = static_cast<int32_t>(it.Lane(1).count);
    // A negative pattern passes through unchanged; others are converted with the array's height.
    const int code = pattern < 0 ? pattern : BayerDisplayIndex(pattern, h);
    const BayerPhase phase = BayerPhase::FromPattern(code);
    uint8_t* base = it.SetPos(0, 0);
    const int64_t sx = it.Lane(0).byteStep;
    const int64_t sy = it.Lane(1).byteStep;
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* p = base + x * sx + y * sy;
            // The colour number selects the word: colour 1 shifts by 16 bits. The value is then
            // repeated in the three low words, and the tag replaces whatever the top word held.
            const uint64_t v = (Load(p) >> (16 * phase.ColourAt(x, y))) & 0xFFFF;
            Store(p, v | (v << 16) | (v << 32) | (uint64_t(dRGB16Pixel::kTag) << 48));
        }
    return code;
}

double ColorToDouble(uint32_t color, bool grey)
{
    if (!grey)
        return static_cast<double>(color);
    // Only the grey mean ignores the top byte: 0x302010 gives (16 + 32 + 48) / 3 = 32.
    const uint32_t r = color & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = (color >> 16) & 0xFF;
    return (r + g + b) * 0.3333333333333333;
}
