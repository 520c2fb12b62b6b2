// Superpixel and binning of camera RAW frames that the raw-buffer path does
// not take (a pattern other than 2 x 2 Bayer, several colours per pixel,
// samples the library only hands out in its image): each n x n block of the
// cropped library image becomes one output pixel, the lowest block row first,
// with the same per-colour scale and max filter as the raw-buffer path.
#include "image/DCLibRaw.h"

#include "base/Arr2DIter.h"
#include "image/CropWindow.h"
#include "image/ImageFileIter.h"
#include "image/MaxFilterSum.h"
#include "image/RawScale.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>

namespace {

int32_t LimitLevel(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 65535));
}

void PutPixel(uint8_t* p, bool sixteenBit, int32_t r, int32_t g, int32_t b)
{
    if (sixteenBit) {
        dRGB16Pixel(static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(b))
            .StoreTo(reinterpret_cast<double*>(p));
    } else {
        p[0] = static_cast<uint8_t>(b >> 8);
        p[1] = static_cast<uint8_t>(g >> 8);
        p[2] = static_cast<uint8_t>(r >> 8);
    }
}

} // namespace

bool DCLibRaw::Superpixel(int n, bool sixteenBit)
{
    ImageFileIter& it = *iter_;
    libraw_colordata_t& C = imgdata.color;
    const int32_t w = imgdata.sizes.iwidth, h = imgdata.sizes.iheight;
    const unsigned filters = imgdata.idata.filters;
    const int colours = imgdata.idata.colors;
    const bool mono = (it.raw.rawFlags & kRawMonochrome) != 0;
    // Without a pattern a pixel holds all its colours (one for a grey
    // sensor).
    const bool allColours = filters == 0 && colours >= 3;
    const int32_t m = it.raw.MaxFilterDivisor();

    // The daylight multipliers map black..white onto 0..65535, each colour
    // from its own black; the range starts at the lowest black of the
    // colours the frame has (a file of three colours per pixel leaves the
    // fourth black at 0).
    const int used = filters ? 4 : std::clamp(colours, 1, 4);
    const int32_t black = static_cast<int32_t>(*std::min_element(C.cblack, C.cblack + used));
    const int64_t range = std::max<int64_t>(int64_t(C.maximum) - black, 1);
    RawScale scale;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    scale.SetDaylight(whiteBalanceOff_ ? ones : C.pre_mul, colours, black,
                      static_cast<int32_t>(std::min<int64_t>(range, INT32_MAX)), it.wbMul);
    for (int c = 0; c < 4; ++c)
        scale.black[c] = static_cast<float>(C.cblack[c]);

    CropWindow window;
    window.SetWhole(w, h);
    it.crop.ApplyCrop(window, n, true);
    it.crop.window = window;
    it.cropLeft = it.crop.cropLeft;
    it.cropRight = it.crop.cropRight;
    it.cropTop = it.crop.cropTop;
    it.cropBottom = it.crop.cropBottom;
    const int32_t outW = window.Width() / n, outH = window.Height() / n;
    if (outW < 1 || outH < 1)
        return false;
    Arr2DIter cursor;
    if (!it.PrepareTarget(outW, outH, sixteenBit, &cursor, false))
        return false;
    const int64_t step = cursor.Lane(0).byteStep;

    const auto sample = [&](int32_t row, int32_t col, int c) -> int32_t {
        return imgdata.image[static_cast<size_t>(row) * w + col][c];
    };
    // The colour of a sample as the scale and the sums count it: the second
    // green is green.
    const auto colourOf = [&](int32_t row, int32_t col) { return filters ? fcol(row, col) : 0; };

    MaxFilterSum sums[3] = {MaxFilterSum(MaxKeepRedBlue(n, m)), MaxFilterSum(MaxKeepGreen(n, m)),
                            MaxFilterSum(MaxKeepRedBlue(n, m))};
    MaxFilterSum monoSum(MaxKeepMono(n, m));
    for (int32_t j = 0; j < outH; ++j) {
        const int32_t y = window.y1 - n * (j + 1);
        uint8_t* p = cursor.SetPos(0, static_cast<uint32_t>(j));
        for (int32_t x = window.x0; x + n <= window.x1; x += n, p += step) {
            if (mono) {
                monoSum.Reset();
                for (int32_t dy = 0; dy < n; ++dy)
                    for (int32_t dx = 0; dx < n; ++dx) {
                        if (allColours)
                            for (int c = 0; c < 3; ++c)
                                monoSum.Add(sample(y + dy, x + dx, c));
                        else
                            monoSum.Add(sample(y + dy, x + dx, colourOf(y + dy, x + dx)));
                    }
                monoSum.DropMax(m);
                const int32_t v = LimitLevel(scale.Mean(monoSum.sum, monoSum.count, 0));
                PutPixel(p, sixteenBit, v, v, v);
                continue;
            }
            if (n == 2 && it.raw.decodeChoice < 128 && !allColours) {
                // Each sample at its own level, the two greens averaged.
                int64_t a[4] = {0, 0, 0, 0};
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx) {
                        const int c = colourOf(y + dy, x + dx);
                        a[c] = scale.Level(sample(y + dy, x + dx, c), c);
                    }
                PutPixel(p, sixteenBit, LimitLevel(a[0]), LimitLevel((a[1] + a[3]) >> 1), LimitLevel(a[2]));
                continue;
            }
            for (MaxFilterSum& s : sums)
                s.Reset();
            for (int32_t dy = 0; dy < n; ++dy)
                for (int32_t dx = 0; dx < n; ++dx) {
                    if (allColours) {
                        for (int c = 0; c < 3; ++c)
                            sums[c].Add(sample(y + dy, x + dx, c));
                        continue;
                    }
                    const int c = colourOf(y + dy, x + dx);
                    sums[c == 3 ? 1 : c].Add(sample(y + dy, x + dx, c));
                }
            int32_t v[3];
            for (int c = 0; c < 3; ++c) {
                sums[c].DropMax(m);
                v[c] = LimitLevel(scale.Mean(sums[c].sum, sums[c].count, c));
            }
            PutPixel(p, sixteenBit, v[0], v[1], v[2]);
        }
    }
    it.ResetCursor();
    return true;
}
