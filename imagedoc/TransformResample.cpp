// The resampling path of the image transformation: the image added to a
// stacking accumulator of the turned and scaled size, once, or once per
// colour-shift pass with the other channels set to 0 and its own shift.
#include "imagedoc/ImageTransform.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "calib/CorrIter.h"
#include "image/ImageFileIter.h"
#include "image/ImageGeometry.h"
#include "image/dRGB16Pixel.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"

#include <cmath>
#include <new>

namespace {

constexpr double kResamplePi = 3.14159265358979323846;

// A copy of src with the channels a pass does not keep set to 0.
void KeepChannels(const Arry& src, const ColourShiftPass& pass, Arry& out)
{
    out.InitCopy(src, src.ElemType(), 0);
    ForEachDoubleElement(out, [&pass](double* e) {
        dRGB16Pixel p = dRGB16Pixel::FromElement(e);
        for (int c = 0; c < 3; ++c)
            if (!pass.keep[c])
                p.word[c] = 0;
        p.StoreTo(e);
    });
}

} // namespace

const char* ResampleTransform(const Arry& src, const TransformSettings& s, double level, Arry& out)
{
    // Every caller is refused non-finite settings here (a NaN angle would
    // never let the resampler finish), not only the dialog's clamped ones.
    for (const double v : {s.scale, s.angle, s.shiftDirection, s.redShift, s.blueShift, level})
        if (!std::isfinite(v))
            return kScaleFailed;
    if (!(s.scale > 0.0))
        return kScaleFailed;
    try {
        int32_t w = 0, h = 0;
        TurnedSize(static_cast<int32_t>(src.GetDimSize(0)), static_cast<int32_t>(src.GetDimSize(1)), s.angle, w, h);
        StackAccumulator acc;
        acc.SetSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h), s.scale);
        if (acc.Width() == 0 || acc.Height() == 0)
            return kScaleFailed;
        acc.Clear(false);
        const std::vector<ColourShiftPass> passes = ColourShiftPasses(s);
        for (const ColourShiftPass& pass : passes) {
            ImageListEntry entry;
            entry.SetRotation(-s.angle * kResamplePi / 180.0);
            entry.X = static_cast<float>(entry.X + pass.dx);
            entry.Y = static_cast<float>(entry.Y + pass.dy);
            Arry copy;
            const bool whole = pass.keep[0] && pass.keep[1] && pass.keep[2];
            if (!whole)
                KeepChannels(src, pass, copy);
            ImageFileIter frame;
            if (!frame.SetArray(whole ? &src : &copy))
                return kScaleFailed;
            CorrIter corr;
            corr.Reset();
            if (!acc.AddFrame(frame, entry, &corr, 0, nullptr))
                return kScaleFailed;
        }
        acc.ScaleWeights(1.0 / static_cast<double>(passes.size()));
        Arry result;
        if (acc.GetResult(0, level, result) == 0)
            return kScaleFailed;
        // The stack's fourth word counts coverage; the result is a plain
        // colour image, with black where no source pixel fell.
        ForEachDoubleElement(result, [](double* e) {
            dRGB16Pixel p = dRGB16Pixel::FromElement(e);
            p.word[3] = dRGB16Pixel::kTag;
            p.StoreTo(e);
        });
        out.Swap(result);
        return nullptr;
    } catch (const std::bad_alloc&) {
        return kScaleFailed;
    } catch (const AnyError&) {
        return kScaleFailed;
    }
}
