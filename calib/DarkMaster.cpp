// The scaled dark: hot-pixel selection against the bias or a threshold,
// weighting with a budget of unscaled hot pixels, the bias share added back,
// and the one-time adjustment to a raw frame's black level.
#include "calib/DarkMaster.h"

#include "base/Arr2DIter.h"
#include "image/dRGB16Pixel.h"

#include <cmath>

namespace {

uint16_t DarkClamp16(int64_t v)
{
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// Calls fn(pixel of a, pixel of b) for every pixel of two arrays of the same
// visible shape, in the same order; b may be null. The walk follows the
// contiguous y lane: every operation here is per pixel, and the hot-pixel
// budget only depends on how many values exceed it, not on their order.
template <class F>
void ForPixels(const Arry& a, const Arry* b, F fn)
{
    Arr2DIter ia, ib;
    ia.Init(&a);
    if (b)
        ib.Init(b);
    if (ia.Done())
        return;
    do {
        fn(reinterpret_cast<double*>(ia.Ptr()), b ? reinterpret_cast<double*>(ib.Ptr()) : nullptr);
        if (b)
            ib.StepYFirst();
    } while (ia.StepYFirst());
}

// Weighting of the dark into scaled: v x x truncated; with a budget, values
// above 0xBFFF stay unscaled. Returns false when the budget ran out.
bool ScaleInto(Arry& scaled, const Arry& dark, double x, bool withBudget)
{
    int64_t budget = static_cast<int64_t>(
        (static_cast<uint64_t>(dark.GetDimSize(0)) * dark.GetDimSize(1)) / 33u);
    bool ok = true;
    ForPixels(scaled, &dark, [&](double* out, double* in) {
        if (!ok)
            return;
        const dRGB16Pixel d = dRGB16Pixel::FromElement(in);
        dRGB16Pixel s;
        for (int c = 0; c < 3; ++c) {
            const uint16_t v = d.word[c];
            if (withBudget && v > 0xBFFF) {
                s.word[c] = v;
                --budget;
            } else {
                s.word[c] = DarkClamp16(static_cast<int64_t>(std::trunc(v * x)));
            }
        }
        s.StoreTo(out);
        if (withBudget && budget <= 0)
            ok = false;
    });
    return ok;
}

// scaled := the dark's values, in scaled's buffer when it has the shape.
void CopyDark(Arry& scaled, const Arry& dark)
{
    if (!scaled.SameShape(dark) || scaled.IsShared())
        scaled.Assign(dark, ArryCopyMode::ShapeOnly);
    ForPixels(scaled, &dark, [](double* s, double* d) { SetElementBits(s, ElementBits(d)); });
}

} // namespace

void DarkMaster::DropScaled()
{
    scaled.Free();
}

void DarkMaster::ComputeScaled(double x, int32_t t, bool pend, const MasterFrame* bias)
{
    blackPending = false;
    if (!scaled.IsEmpty() && scaleFactor == x && threshold == t)
        return;
    if (!HasImage())
        return;
    const Arry* b = bias && bias->HasImage() && bias->image.SameShape(image) ? &bias->image : nullptr;
    if (t > 0) {
        // Hot-pixel mode: only values above the bias (or the threshold) stay.
        CopyDark(scaled, image);
        if (b) {
            ForPixels(scaled, b, [&](double* s, double* bp) {
                dRGB16Pixel p = dRGB16Pixel::FromElement(s);
                const dRGB16Pixel q = dRGB16Pixel::FromElement(bp);
                for (int c = 0; c < 3; ++c)
                    if (static_cast<int32_t>(p.word[c]) - static_cast<int32_t>(q.word[c]) <= t)
                        p.word[c] = q.word[c];
                p.StoreTo(s);
            });
        } else if (pend) {
            blackPending = true;
        } else {
            ForPixels(scaled, nullptr, [&](double* s, double*) {
                dRGB16Pixel p = dRGB16Pixel::FromElement(s);
                for (int c = 0; c < 3; ++c)
                    if (p.word[c] <= t)
                        p.word[c] = 0;
                p.StoreTo(s);
            });
        }
    } else {
        if (t < 0) {
            if (!scaled.SameShape(image) || scaled.IsShared())
                scaled.Assign(image, ArryCopyMode::ShapeOnly);
            // Hot pixels (>= 192 in 8 bits) stay unscaled while they are few;
            // a dark with too many of them is scaled as a whole.
            if (x >= 1 || !ScaleInto(scaled, image, x, true))
                ScaleInto(scaled, image, x, false);
        } else {
            CopyDark(scaled, image);
        }
        if (b) {
            const double w = t < 0 ? 1.0 - x : 1.0;
            ForPixels(scaled, b, [&](double* s, double* bp) {
                dRGB16Pixel p = dRGB16Pixel::FromElement(s);
                const dRGB16Pixel q = dRGB16Pixel::FromElement(bp);
                for (int c = 0; c < 3; ++c)
                    p.word[c] = DarkClamp16(static_cast<int64_t>(std::trunc(q.word[c] * w)) + p.word[c]);
                p.word[3] = dRGB16Pixel::kTag;
                p.StoreTo(s);
            });
        } else {
            blackPending = pend;
        }
    }
    threshold = t;
    scaleFactor = x;
    appliedBlack = 0;
}

const Arry* DarkMaster::RawDarkImage() const
{
    if (!scaled.IsEmpty())
        return &scaled;
    return HasImage() ? &image : nullptr;
}

void DarkMaster::AdjustToBlack(int32_t black)
{
    if (!blackPending || black == 0)
        return;
    blackPending = false;
    if (scaled.IsEmpty())
        return;
    if (threshold > 0) {
        appliedBlack = black;
        const int64_t limit = static_cast<int64_t>(black) + threshold;
        ForPixels(scaled, nullptr, [&](double* s, double*) {
            dRGB16Pixel p = dRGB16Pixel::FromElement(s);
            for (int c = 0; c < 3; ++c)
                if (p.word[c] <= limit)
                    p.word[c] = DarkClamp16(black);
            p.StoreTo(s);
        });
    } else if (threshold < 0) {
        const int32_t k = static_cast<int32_t>(std::trunc((1.0 - scaleFactor) * black));
        appliedBlack = k;
        ForPixels(scaled, nullptr, [&](double* s, double*) {
            dRGB16Pixel p = dRGB16Pixel::FromElement(s);
            for (int c = 0; c < 3; ++c)
                p.word[c] = DarkClamp16(static_cast<int64_t>(p.word[c]) + k);
            p.StoreTo(s);
        });
    }
}
