/*
 * Counts the pixels of a DIB into 256-bin histograms and turns a range picked on the histogram
 * axis into the black and white levels of the view parameters. CountDisplayHistogram takes a
 * channel mask such as HistogramChannels returns, and uses the number of its bits as the divisor
 * when it bins the total. StretchLevelsToRange converts axis positions to 16-bit units and hands
 * them to StretchLevels, which stores them. StretchRangeText and ResetHistogram read and reset
 * those same levels.
 */
#include "imagedoc/HistoLevels.h"

#include "base/Printf.h"
#include "image/Dib.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/GradationCurveEdit.h"
#include "image/ImageViewParams.h"

#include <algorithm>
#include <cmath>
#include <vector>

uint16_t HistogramChannels(const ImageViewParams& params)
{
    int32_t companion = 0;
    // A result below 1 leaves the choice to the active bits. These can all be off, and the mask 0
    // then makes CountDisplayHistogram return a cleared histogram.
    if (params.SaturationParams(&companion) < 1)
        return params.correctionFlags & (kCorrRedActive | kCorrGreenActive | kCorrBlueActive);
    return kCorrRedActive | kCorrGreenActive | kCorrBlueActive;
}

namespace {

// The colour of pixel x of a stored row of a palette or 16-bit DIB as
// R + 256 G + 65536 B.
class RowColours {
public:
    explicit RowColours(const Dib& dib) : dib_(dib), bits_(dib.BitCount())
    {
        // The palette is read once, 2, 16 or 256 entries for 1, 4 or 8 bits, so At needs only a
        // table lookup per pixel. Deeper DIBs leave the table empty.
        if (bits_ <= 8)
            for (uint32_t i = 0; i < (1u << bits_); ++i)
                palette_.push_back(dib.PaletteColour(i));
    }

    uint32_t At(const uint8_t* row, int32_t x) const
    {
        switch (bits_) {
        case 1:
            // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 and shifts it by 7 -
            // 2 = 5.
            return palette_[(row[x >> 3] >> (7 - (x & 7))) & 1];
        case 4:
            // An even x takes the high half of the byte, an odd x the low half: x = 5 reads the
            // low half of byte 2.
            return palette_[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        case 8:
            return palette_[row[x]];
        default: {
            // The word is put together from its low and high byte, which works at any alignment
            // and byte order of the machine.
            const uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
            return dib_.rgb565 ? Colour565(v) : Colour555(v);
        }
        }
    }

private:
    // Held by reference, so the DIB must outlive this object.
    const Dib& dib_;
    int bits_;
    std::vector<uint32_t> palette_;
};

}  // namespace

void CountDisplayHistogram(const Dib& dib, uint16_t channels, DisplayHistogram& h)
{
    // Cleared before the early return, so that an empty mask leaves no counts of an earlier image.
    h = DisplayHistogram{};
    for (uint16_t bit : {kCorrRedActive, kCorrGreenActive, kCorrBlueActive})
        if (channels & bit)
            ++h.count;
    if (h.count == 0)
        return;
    const RowColours colours(dib);
    // The total's bin of every sum r + g + b: the rounded mean, kept in 0..255.
    std::array<uint8_t, 766> totalIndex{};
    // The table saves a division per pixel. With three channels the sum 383 gives (1 + 383) / 3 =
    // 128, and the largest sum, 765, gives 255.
    for (uint32_t sum = 0; sum < totalIndex.size(); ++sum)
        totalIndex[sum] = static_cast<uint8_t>(((uint32_t(h.count / 2) + sum) / uint32_t(h.count)) % 256);
    // 3 or 4 bytes per pixel for the direct loop; 0 sends the shallower depths through RowColours.
    const size_t step = dib.BitCount() >= 24 ? size_t(dib.BitCount() / 8) : 0;
    // Rows are counted in bands, one histogram each, summed in band order:
    // the counts do not depend on the number of threads.
    struct Band {
        std::array<uint64_t, 256> total{}, red{}, green{}, blue{};
    };
    const int32_t height = dib.Height();
    // Never more bands than rows, so no band is empty. A height of 0 gives no band at all, and the
    // divisions by bands below are not reached.
    const int32_t bands = std::min<int32_t>(height, 64);
    std::vector<Band> counts(static_cast<size_t>(bands));
#pragma omp parallel for schedule(dynamic, 1)
    for (int32_t k = 0; k < bands; ++k) {
        Band& band = counts[static_cast<size_t>(k)];
        // Neighbouring bands share a bound, so each row is counted once: with 100 rows and 64
        // bands, band 0 is row 0 and band 1 is rows 1 and 2. The product is formed in 64 bits so
        // that it cannot overflow.
        const int32_t y0 = static_cast<int32_t>(int64_t(height) * k / bands);
        const int32_t y1 = static_cast<int32_t>(int64_t(height) * (k + 1) / bands);
        // Writes only to the band of this loop pass, so the threads need no lock.
        const auto add = [&](uint32_t r, uint32_t g, uint32_t b) {
            ++band.red[r];
            ++band.green[g];
            ++band.blue[b];
            ++band.total[totalIndex[r + g + b]];
        };
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* row = dib.Row(y);
            if (step >= 3) {
                // 24 and 32 bits: the bytes B, G, R.
                for (const uint8_t* p = row; p != row + size_t(dib.Width()) * step; p += step)
                    add(p[2], p[1], p[0]);
                continue;
            }
            for (int32_t x = 0; x < dib.Width(); ++x) {
                const uint32_t c = colours.At(row, x);
                add(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            }
        }
    }
    // Up to here the counts are exact integers; a double also holds whole numbers exactly up to
    // 2^53.
    for (const Band& band : counts)
        for (size_t i = 0; i < 256; ++i) {
            h.total[i] += double(band.total[i]);
            h.red[i] += double(band.red[i]);
            h.green[i] += double(band.green[i]);
            h.blue[i] += double(band.blue[i]);
        }
}

void ClearBayerZeros(DisplayHistogram& h)
{
    // The total keeps its bin 0.
    h.red[0] = 0;
    h.green[0] = 0;
    h.blue[0] = 0;
}

bool ShowsChannelCurves(const ImageViewParams& params, uint16_t format, bool previewPending)
{
    if (previewPending || (params.histogramFlags & 0x2))
        return false;
    return (format & kFormatKindMask) != kKindGrey88 || (format & kFormatBayer);
}

std::string StretchRangeText(const ImageViewParams& params)
{
    // Signed, so that a white below black gives a negative width and not a huge one.
    const int64_t d = int64_t(params.white) - int64_t(params.black);
    // The narrower the range, the more digits are needed to tell its ends apart. The texts are in
    // units of 256: a width of 128 is half a unit and gets three digits, while 0 to 65535 gets
    // none and reads "0 - 256".
    const int digits = d < 129 ? 3 : d < 1281 ? 2 : d < 12801 ? 1 : 0;
    std::string text = Printf("Stretch-Bereich: %.*f - %.*f", digits, params.black / 256.0, digits,
                                 params.white / 256.0);
    const uint16_t all = kDisplayGradationR | kDisplayGradationG | kDisplayGradationB;
    if ((params.displayFlags & all) != all) {
        // A colour without gradation keeps its place as a dash: with green off the text ends in "
        // (rot,  - , blau)".
        const auto name = [&](uint16_t bit, const char* colour) {
            return (params.displayFlags & bit) ? colour : " - ";
        };
        text += Printf(" (%s, %s, %s)", name(kDisplayGradationR, "rot"), name(kDisplayGradationG, "grün"),
                          name(kDisplayGradationB, "blau"));
    }
    return text;
}

bool StretchLevelsToRange(ImageViewParams& params, double x0, double x1, bool absolute)
{
    // 257 maps the axis onto the full 16-bit range: 255 * 257 = 65535.
    double lo = x0 * 257.0;
    double hi = x1 * 257.0;
    if (!absolute) {
        // Repeated selections zoom into the current range.
        const double w = (double(params.white) - double(params.black) + 1.0) / 65536.0;
        // With black 16384 and white 49151, w is 32768 / 65536 = 0.5. The axis end 0 then gives
        // 16384 and 255 gives 32767.5 + 16384 = 49151.5, which StretchLevels cuts to 49151, so
        // selecting the whole axis changes nothing.
        lo = lo * w + params.black;
        hi = hi * w + params.black;
    }
    return StretchLevels(params, lo, hi);
}

bool StretchLevels(ImageViewParams& params, double lo, double hi)
{
    // A range drawn from right to left counts like the same range drawn from left to right.
    if (lo > hi)
        std::swap(lo, hi);
    // fmax and fmin also turn a NaN bound into the limit.
    params.black = static_cast<uint32_t>(std::fmin(65535.0, std::fmax(0.0, std::trunc(lo))));
    // The nesting differs from the line for black on purpose: the inner call replaces a NaN, so a
    // NaN lower bound becomes 0 and a NaN upper bound 65535.
    params.white = static_cast<uint32_t>(std::fmax(0.0, std::fmin(65535.0, std::trunc(hi))));
    // The levels are stored in either case; the result only tells the caller whether to warn.
    return params.edgeCompression == 1;
}

bool ResetHistogram(ImageViewParams& params, bool fromMenu)
{
    if (params.UsesCurve()) {
        if (!fromMenu)
            return false;
        // The points are changed in a copy and take effect only when they are put back into the
        // parameters.
        CurvePoints curve = GetCurvePoints(params);
        SpreadCurveOnDiagonal(curve);
        PutCurvePoints(params, curve);
        return true;
    }
    params.ResetLevels();
    return true;
}
