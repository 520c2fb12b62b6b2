// Reduction of an image by whole blocks.
#include "image/BlockReduce.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>

namespace {

// The three channels (and the weight) of one source element.
void ReadSample(const uint8_t* element, int kind, int32_t ch[4])
{
    const double* e = reinterpret_cast<const double*>(element);
    // The raw bits serve the kinds that pack 16-bit words into the double; kinds 0 and 2 use its
    // numeric value.
    const uint64_t bits = ElementBits(e);
    switch (kind) {
    case 0: {
        // The element's value is R + 256 G + 65536 B; NaN and values out of
        // range read as 0.
        const double v = *e;
        // The bounds lie just inside the int64_t range, because converting a double beyond it is
        // undefined.
        const int64_t rgb = v == v && v > -9.2e18 && v < 9.2e18 ? static_cast<int64_t>(v) : 0;
        // Bytes are widened to the 16-bit scale: 197121 = 1 + 256 * 2 + 65536 * 3 gives 256, 512
        // and 768.
        for (int c = 0; c < 3; ++c)
            ch[c] = static_cast<int32_t>((rgb >> (8 * c)) & 0xFF) * 256;
        ch[3] = 0;
        return;
    }
    case 2:
        ch[0] = ch[1] = ch[2] = Grey88ToU16(*e);
        ch[3] = 0;
        return;
    case 7:
        ch[0] = ch[1] = ch[2] = static_cast<int32_t>(bits & 0xFFFF);
        ch[3] = 0;
        return;
    default:
        // The fourth word is read too, but BlockReduce uses its sum only when weights are on.
        for (int c = 0; c < 4; ++c)
            ch[c] = static_cast<int32_t>((bits >> (16 * c)) & 0xFFFF);
        return;
    }
}

uint16_t Saturated(double v)
{
    // The negated test sends NaN to 0 along with negatives, and both limits are checked before the
    // cast, which is undefined outside the target's range.
    return !(v > 0.0) ? 0 : v >= 65535.0 ? 65535 : static_cast<uint16_t>(v);
}

} // namespace

bool BlockReduce(Arr2DIter& source, const BlockReduceParams& params, const BlockCalibrateFn& calibrate, Arry& out)
{
    const uint32_t w = source.Lane(0).count, h = source.Lane(1).count;
    if (source.Done() || w < 1 || h < 1)
        return false;
    // A block side of 0 or less becomes 1, so the divisions below are defined.
    const int32_t n = std::max(1, std::min({params.n, static_cast<int32_t>(w), static_cast<int32_t>(h)}));
    // Columns and rows left over are dropped: width 7 with n = 3 gives 2 columns, and the seventh
    // is not read.
    const int32_t ext[2] = {static_cast<int32_t>(w) / n, static_cast<int32_t>(h) / n};
    // Uses the limited n. With n = 2 and scale 1, a sum of 1000 becomes 250; a scale of n * n
    // leaves plain sums.
    const double a = params.scale / (static_cast<double>(n) * n);
    const bool weights = params.weights && params.sampleKind == 1;
    // Built apart from out, which keeps its contents until the final swap.
    Arry result;
    result.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter dst;
    dst.Init(&result);
    source.Rewind();
    const uint8_t* src = source.Ptr();
    const int64_t sx = source.Lane(0).byteStep, sy = source.Lane(1).byteStep;
    uint8_t* dstBase = dst.Ptr();
    const int64_t dx = dst.Lane(0).byteStep, dy = dst.Lane(1).byteStep;
    const int kind = params.sampleKind;
    // Output columns are independent; a calibration keeps its own cursor
    // state, so it runs on one thread.
#pragma omp parallel for schedule(static) if (!calibrate)
    for (int32_t ox = 0; ox < ext[0]; ++ox)
        for (int32_t oy = 0; oy < ext[1]; ++oy) {
            // 64 bits are needed: full-scale samples overflow a signed 32-bit sum from n = 182 on.
            int64_t sum[4] = {0, 0, 0, 0};
            for (int32_t bx = 0; bx < n; ++bx)
                for (int32_t by = 0; by < n; ++by) {
                    const uint32_t x = static_cast<uint32_t>(ox * n + bx), y = static_cast<uint32_t>(oy * n + by);
                    int32_t ch[4];
                    ReadSample(src + x * sx + y * sy, kind, ch);
                    // Runs before the summing, and clamping waits until after it, so negative
                    // calibrated values still offset positive ones in the block.
                    if (calibrate)
                        calibrate(x, y, ch);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += ch[c];
                }
            const uint16_t fourth = weights ? Saturated(static_cast<double>(sum[3]) * a) : dRGB16Pixel::kTag;
            dRGB16Pixel(Saturated(static_cast<double>(sum[0]) * a), Saturated(static_cast<double>(sum[1]) * a),
                        Saturated(static_cast<double>(sum[2]) * a), fourth)
                .StoreTo(reinterpret_cast<double*>(dstBase + ox * dx + oy * dy));
        }
    out.Swap(result);
    return true;
}
