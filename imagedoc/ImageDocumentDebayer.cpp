// Decoding a Bayer mosaic of the document into colour pixels, calibrated by
// its masters on the way: reduced to superpixels (with the brightest samples
// of each colour optionally dropped as hot pixels), streamed through the
// bilinear interpolation, or demosaiced whole by VNG, PPG or AHD; and the
// description of such a decoding.
#include "imagedoc/ImageDocument.h"

#include "base/Arr2DIter.h"
#include "base/Errors.h"
#include "calib/CorrIter.h"
#include "calib/DebayerIter.h"
#include "image/BayerPhase.h"
#include "image/Demosaic.h"
#include "image/ImageDataFormat.h"
#include "image/ImageGeometry.h"
#include "image/Superpixel.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageQuestions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

namespace {

// One raw sample of an element by the format's sample kind: grey 8.8 on the
// 16-bit scale, the red byte of an 8-bit colour value as the window shows
// it, else the first 16-bit word.
int32_t SampleOf(const uint8_t* element, int sampleKind)
{
    const double* e = reinterpret_cast<const double*>(element);
    if (sampleKind == kKindGrey88)
        return Grey88ToU16(*e);
    if (sampleKind == kKindRGB8)
        return PackedRgb8Pixel(*e).word[0];
    return static_cast<int32_t>(ElementBits(e) & 0xFFFF);
}

// Word k (0..3) of a packed pixel.
uint16_t WordOf(const uint8_t* element, int k)
{
    return static_cast<uint16_t>(ElementBits(reinterpret_cast<const double*>(element)) >> (16 * k));
}

// Element addresses of a cursor's range by position.
struct Plane {
    const uint8_t* base = nullptr;
    int64_t stepX = 0, stepY = 0;

    explicit Plane(Arr2DIter& it)
    {
        it.Rewind();
        base = it.Ptr();
        stepX = it.Lane(0).byteStep;
        stepY = it.Lane(1).byteStep;
    }
    const uint8_t* At(uint32_t x, uint32_t y) const { return base + x * stepX + y * stepY; }
};

// A sample calibrated by the correction's masters at (x, y).
int32_t Calibrated(const CorrIter& corr, const Plane& dark, const Plane& flat, int32_t v, uint32_t x, uint32_t y,
                   bool flatColourWord, int colour)
{
    if (corr.mode & 1) {
        const uint16_t d = WordOf(dark.At(x, y), 0);
        v = d == 0xFFFF ? 0 : v - d;
    }
    if ((corr.mode & 2) && corr.flatTable) {
        const uint16_t fv = WordOf(flat.At(x, y), flatColourWord ? 3 : colour);
        const int32_t o = corr.offset[3];
        v = static_cast<int32_t>(static_cast<float>(v - o) * corr.flatTable[fv]) + o;
    }
    return v;
}

uint16_t ClampWord(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 65535.0 ? 65535 : static_cast<uint16_t>(v);
}

// Every channel multiplied by k, clamped to 16 bits.
void ScaleChannels(Arry& image, double k)
{
    ForEachDoubleElement(image, [k](double* e) {
        dRGB16Pixel p = dRGB16Pixel::FromElement(e);
        for (int c = 0; c < 3; ++c)
            p.word[c] = ClampWord(p.word[c] * k);
        p.StoreTo(e);
    });
}

} // namespace

bool ImageDocument::DecodeBayer(const Arry& source, Arry& target, int method, int factor, int hotPixels,
                                 uint16_t format, bool useSection)
{
    try {
        Arr2DIter src;
        if (!InitFrameIter(src, &source, useSection) || src.Done())
            return false;
        const SubFieldRange* section = useSection ? sections_.GetActiveSubField() : nullptr;
        const uint32_t w = src.Lane(0).count, h = src.Lane(1).count;
        // A mosaic needs at least one whole 2 x 2 cell.
        if (w < 2 || h < 2)
            return false;
        const bool sums = factor < 0;
        int f = std::max(1, std::abs(factor));
        if (method >= 1000) {
            f = std::max(1, method - 1000);
            method = -1;
        }
        if (method == 1)
            method = -1;
        CorrIter corr;
        corr.Reset();
        if (!(format & kFormatNoCalibration))
            SetupDisplayCorrIter(corr, useSection, method < 3 ? 1 : 0);
        const BayerPhase phase = BayerPhase::FromPattern(ShiftBayerPattern((format & kFormatPatternMask) >> 5, section));
        const int sampleKind = GetSampleKind(format);
        const bool balance = (format & kFormatBayerBalance) != 0;
        const double balanceR = balance ? view_.currentParams->bayerBalanceR : 1.0;
        const double balanceG = balance ? view_.currentParams->bayerBalanceG : 1.0;
        Arry result;
        bool reduced = false;

        if (method < 3 && f > 1 && &source != &target) {
            // Superpixels: each colour of an f x f block, the brightest
            // samples dropped as hot pixels as far as the capacities reach.
            const bool colourWord = (masters_.flat.flags & MasterFrame::kRawMark) != 0;
            const Plane plane(src), dark(corr.darkIter), flat(corr.flatIter);
            const MosaicSampleFn sample = [&](uint32_t x, uint32_t y) {
                const int32_t v = SampleOf(plane.At(x, y), sampleKind);
                if (!corr.mode)
                    return v;
                const int colour = phase.ColourAt(static_cast<int32_t>(x), static_cast<int32_t>(y));
                return Calibrated(corr, dark, flat, v, x, y, colourWord, colour);
            };
            SuperpixelParams params;
            params.factor = f;
            params.hotPixels = hotPixels;
            params.sums = sums;
            params.balanceR = balanceR;
            params.balanceG = balanceG;
            if (!SuperpixelReduce(sample, w, h, phase, params, result))
                return false;
            reduced = true;
        } else if (method < 3) {
            // Bilinear, streamed row by row with the correction applied.
            const int32_t ext[2] = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
            result.InitN(ArryElemType::Double, 2, ext);
            Arr2DIter dst;
            dst.Init(&result);
            DebayerIter it;
            it.Init();
            it.colPhase = phase.col;
            it.rowPhase = phase.row;
            it.flags = (format & kFormatKindMask) == kKindRGB16 ? DebayerIter::kSourceWord16 : DebayerIter::kSourceDouble8;
            if (format & kFormatRawMosaic) {
                it.SetPassThrough(false);
                it.SetBayerInput(true);
            }
            if (balance)
                it.SetBalanceFactors(balanceR, balanceG);
            CorrIter* c = corr.mode ? &corr : nullptr;
            it.Begin(src, c);
            do {
                it.WriteRowClamped(dst);
            } while (it.NextRow(src, c));
        } else {
            // VNG, PPG, AHD on a calibrated compact copy.
            const int32_t ext[2] = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
            result.InitN(ArryElemType::Double, 2, ext);
            // Column by column (y runs inside), on all cores.
            Arr2DIter dst;
            dst.Init(&result);
            const Plane plane(src);
            uint8_t* out = dst.Ptr();
            const int64_t o0 = dst.Lane(0).byteStep, o1 = dst.Lane(1).byteStep;
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 200000)
            for (int64_t x = 0; x < int64_t(w); ++x)
                for (uint32_t y = 0; y < h; ++y) {
                    const uint16_t v = static_cast<uint16_t>(SampleOf(plane.At(uint32_t(x), y), sampleKind));
                    dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(out + x * o0 + int64_t(y) * o1));
                }
            if (corr.mode)
                corr.ApplyToMosaic(result, nullptr);
            Arr2DIter frame;
            frame.Init(&result);
            Demosaic(method <= 5 ? method - 2 : kDemosaicBilinear, phase, frame);
            if (balance) {
                const int32_t mr = static_cast<int32_t>(balanceR * 16383), mg = static_cast<int32_t>(balanceG * 16383);
                frame.Rewind();
                do {
                    double* e = reinterpret_cast<double*>(frame.Ptr());
                    dRGB16Pixel p = dRGB16Pixel::FromElement(e);
                    const int64_t r = int64_t(p.word[0]) * mr, g = int64_t(p.word[1]) * mg;
                    p.word[0] = r < (int64_t(1) << 30) ? static_cast<uint16_t>(r >> 14) : 65535;
                    p.word[1] = g < (int64_t(1) << 30) ? static_cast<uint16_t>(g >> 14) : 65535;
                    p.StoreTo(e);
                } while (frame.Step());
            }
        }
        if (f > 1 && !reduced) {
            Arry small;
            if (ScaleImageArray(result, small, 1.0 / f))
                return false;
            result.Swap(small);
            if (sums)
                ScaleChannels(result, static_cast<double>(f) * f);
        }
        target.Swap(result);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const ArryError&) {
    }
    ReportError(nullptr);
    return false;
}

int ImageDocument::AskBayerPattern(int pattern, BayerEncodeOptions* options, int32_t height)
{
    if (pattern < 0 || pattern > 3)
        pattern = bayerPattern_;
    BayerEncodeOptions chosen = bayerOptions_;
    const int answer = questions_.AskBayerPattern(pattern, (height & 1) != 0, options ? &chosen : nullptr);
    if (answer < 0 || answer > 3)
        return -1;
    bayerPattern_ = answer;
    if (options) {
        bayerOptions_ = chosen;
        *options = chosen;
    }
    return answer;
}
