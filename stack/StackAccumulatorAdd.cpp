// Adding frames to the stack sums: whole-pixel shifts copied over the
// overlap, every other frame resampled onto the output grid, plain or
// through the combiner's callbacks, and alpha-weighted frames.
#include "stack/StackAccumulator.h"

#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "calib/PackedBits.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/ImageListEntryTrans.h"
#include "stack/StackCombineSettings.h"
#include "stack/StackAccumulatorWide.h"
#include "stack/StackScan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

namespace {

int32_t GainCode(float preamp)
{
    if (preamp == 1.0f)
        return 0;
    const double g = std::trunc(double(preamp) * 256.0);
    // NaN and gains below 1/256 become the smallest gain.
    return !(g >= 1.0) ? 1 : g > 65536.0 ? 65536 : int32_t(g);
}

bool Below(const int32_t v[3], int32_t limit)
{
    return v[0] <= limit && v[1] <= limit && v[2] <= limit;
}

// True when every pixel of the frame has three equal colours.
bool FrameIsGrey(const Arr2DIter& src)
{
    Arr2DIter it = src;
    const uint8_t* base = it.SetPos(0, 0);
    const int64_t sx = it.Lane(0).byteStep, sy = it.Lane(1).byteStep;
    const int64_t w = it.Lane(0).count, h = it.Lane(1).count;
    int colour = 0;
    // A colour frame usually shows itself in a core's first pixels: once
    // found, the core passes over the rest of its columns.
#pragma omp parallel for schedule(static) reduction(| : colour) if (w * h >= 65536)
    for (int64_t x = 0; x < w; ++x) {
        int found = colour;
        for (int64_t y = 0; y < h && !found; ++y) {
            const uint64_t bits = LoadBits(base + x * sx + y * sy);
            found = ((bits ^ (bits >> 16)) & 0xFFFFFFFFull) != 0;
        }
        colour |= found;
    }
    return !colour;
}

// A grey form of the combiner called by name, so that it is compiled into
// the loop that adds the samples.
template <StackCombineSettings::AddGreyFn add>
struct InlineGreyAdd {
    [[gnu::always_inline]] void operator()(const StackCombineSettings& s, uint32_t* colour, const uint32_t* ref,
                                           double* squares, int32_t v) const
    {
        add(s, colour, ref, squares, v);
    }
};

// The first sigma pass's sink: each sample below the limit into its packed
// word.
struct PackedGreySink {
    double* packed;
    uint32_t w;
    int32_t lim;

    [[gnu::always_inline]] void operator()(int32_t v, uint32_t x, uint32_t y) const
    {
        if (lim != 0 && v > lim)
            return;
        PackedGreyAdd(packed + uint64_t(y) * w + x, v);
    }
    void Run(const int32_t* v, uint32_t n, uint32_t x, uint32_t y) const
    {
        WidePackedGreyAdd(packed + uint64_t(y) * w + x, v, n, lim);
    }
};

// A grey frame's sink into grey sums: each sample below the limit summed
// through the combiner's grey form add, tested against the limit of its main
// cell or of its grey word. Holds its own copies of what it reads, which the
// cells it writes cannot change.
template <class Add>
struct GreySink {
    uint32_t* colour;
    const uint32_t* ref;
    const double* words;
    double* squares;
    uint64_t squareStep;
    uint32_t w;
    int32_t lim;
    const StackCombineSettings* cs;
    Add add;

    [[gnu::always_inline]] void operator()(int32_t v, uint32_t x, uint32_t y) const
    {
        if (lim != 0 && v > lim)
            return;
        const uint64_t k = uint64_t(y) * w + x;
        uint32_t limit = 0;
        const uint32_t* cell = ref + 4 * k;
        if (words) {
            limit = uint32_t(std::bit_cast<uint64_t>(words[k]));
            cell = &limit;
        }
        add(*cs, colour + 2 * k, cell, squares ? squares + squareStep * k : nullptr, v);
    }
    // The later passes' test against the grey words in wide registers, any
    // other sample by sample.
    void Run(const int32_t* v, uint32_t n, uint32_t x, uint32_t y) const
    {
        const uint64_t k = uint64_t(y) * w + x;
        if constexpr (std::is_same_v<Add, InlineGreyAdd<AddGreyBelow>>) {
            if (words) {
                WideGreyBelowAdd(colour + 2 * k, words + k, v, n, lim);
                return;
            }
        }
        for (uint32_t i = 0; i < n; ++i)
            (*this)(v[i], x + i, y);
    }
};

} // namespace

bool StackAccumulator::Overlap(const ImageListEntry& entry, uint32_t fw, uint32_t fh, uint32_t s[6]) const
{
    auto axis = [](int64_t e, uint32_t out, uint32_t frame, uint32_t* r) {
        if (e < 0) {
            if (e + int64_t(out) < 0)
                return false;
            r[0] = 0;
            r[1] = uint32_t(-e);
            r[2] = uint32_t(std::min<int64_t>(e + out, frame));
        } else {
            if (e >= int64_t(frame))
                return false;
            r[0] = uint32_t(e);
            r[1] = 0;
            r[2] = uint32_t(std::min<int64_t>(out, frame - e));
        }
        // A span that starts past the output's end reaches nothing.
        return r[1] < out && r[2] > 0;
    };
    // Shifts are held within +-2^40 (far beyond any frame) before they
    // become integers.
    auto whole = [](double v) { return int64_t(std::clamp(v, -1099511627776.0, 1099511627776.0)) >> 8; };
    const int64_t ex = int64_t(fw / 2) + whole(entry.X) - int64_t(std::floor(cx));
    const int64_t ey = int64_t(fh / 2) + whole(entry.Y) - int64_t(std::floor(cy));
    if (!axis(ex, Width(), fw, s) || !axis(ey, Height(), fh, s + 3))
        return false;
    s[2] = std::min(s[2], Width() - s[1]);
    s[5] = std::min(s[5], Height() - s[4]);
    return true;
}

bool StackAccumulator::AddFrame(ImageFileIter& frame, const ImageListEntry& entry, CorrIter* corr, uint16_t limit,
                                StackCombineSettings* combine)
{
    if (!HasBuffer())
        return true;
    if (corr && corr->mode != 0 && corr->allowNegative)
        isSigned = true;
    Rewind();
    if (!(colourMode && combine))
        SpillGreyRefs();
    const int32_t gain = GainCode(entry.Preamp);
    const bool whole = unitScale && !colourMode && IsWholePixelShift(entry);
    // A frame that gives its rows one by one is interpolated as they come;
    // any other use reads it whole first.
    if (whole && frame.StreamsRows() && !(corr && corr->mode != 0) && !(debayer.flags & DebayerIter::kPassThrough) &&
        debayer.sizeMode > 0)
        return AddMosaicStreamed(frame, entry, limit);
    if (whole)
        return AddWholePixels(frame, entry, corr, limit, gain);
    return AddResampled(frame, entry, corr, limit, combine, gain);
}

bool StackAccumulator::AddWholePixels(ImageFileIter& frame, const ImageListEntry& entry, CorrIter* corr,
                                      uint16_t limit, int32_t gain)
{
    Arr2DIter src;
    // A grey frame held as its samples is read as it is unless a mosaic
    // needs its pixels.
    const bool passThrough = (debayer.flags & DebayerIter::kPassThrough) != 0;
    const bool grey = passThrough && frame.InitGreyIter(src);
    if (!grey && (!frame.InitArrayIter(src) || src.Done())) {
        frame.SetError(kStackNoMemory);
        return false;
    }
    const bool correct = corr && corr->mode != 0;
    if (correct && !corr->MatchesFrame(src)) {
        frame.SetError(kStackCorrSizeMismatch);
        return false;
    }
    uint32_t s[6];
    if (!Overlap(entry, src.Lane(0).count, src.Lane(1).count, s))
        return true;
    if (!passThrough)
        return AddMosaicWhole(frame, entry, corr, limit, s);
    ReserveHeadroom(uint64_t(65536) * uint64_t(std::max(256, gain)) / 256);
    const uint8_t* base = src.SetPos(0, 0);
    const int64_t sx = src.Lane(0).byteStep, sy = src.Lane(1).byteStep;
    // The raw values are compared with limit / preamp when nothing else
    // changes them, so the test precedes the gain.
    const bool testFirst = gain != 0 && !correct && limit != 0;
    const double scaled = double(limit) / double(entry.Preamp);
    const int32_t lim = !testFirst ? int32_t(limit) : !(scaled >= 0.0) ? 0 : int32_t(std::min(scaled, 16777216.0));
    const uint32_t w = Width();
    uint32_t* cells = Cell(0, 0);
    int64_t* wide = wide_.get();
    const CorrIter* proto = corr;
    auto add = [&](uint32_t ox, uint32_t oy, uint32_t fx, uint32_t fy, CorrIter* c) {
        const uint64_t bits = LoadFrameBits(base + fx * sx + int64_t(fy) * sy, grey);
        int32_t v[3] = {int32_t(Field(bits, 0)), int32_t(Field(bits, 1)), int32_t(Field(bits, 2))};
        if (testFirst && !Below(v, lim))
            return;
        if (gain != 0)
            for (int32_t& e : v)
                e = int32_t((int64_t(gain) * e) >> 8);
        if (c) {
            c->SetLanePos(1, fy);
            c->SetLanePos(0, fx);
            c->ApplyInt(v);
        }
        if (limit != 0 && !testFirst && !Below(v, lim))
            return;
        const uint64_t k = 4 * (uint64_t(oy) * w + ox);
        if (wide) {
            for (int i = 0; i < 3; ++i)
                wide[k + i] += v[i];
            wide[k + 3] += 1;
        } else {
            for (int i = 0; i < 3; ++i)
                cells[k + i] += uint32_t(v[i]);
            cells[k + 3] += 1;
        }
    };
    ForOverlap(s, correct ? proto : nullptr,
               [&](uint32_t ox, uint32_t oy, uint32_t fx, uint32_t fy, CorrIter* c) { add(ox, oy, fx, fy, c); });
    ++frameCount;
    return true;
}

void StackAccumulator::WidenColour(StackCombineSettings* combine)
{
    SettlePacked();
    // Three limits a cell may differ from here on.
    SpillGreyRefs();
    EnsureColourBuffer();
    if (colour_)
        colour_->Widen();
    if (combine)
        combine->WidenSquares();
}

bool StackAccumulator::AddResampled(ImageFileIter& frame, const ImageListEntry& entry, CorrIter* corr,
                                    uint16_t limit, StackCombineSettings* combine, int32_t gain)
{
    const bool mosaic = !(debayer.flags & DebayerIter::kPassThrough);
    bool bayerMode = mosaic && debayer.sizeMode == 0;
    FrameResampler r;
    r.Init(entry, scale, bayerMode);
    if (mosaic) {
        // A reduced mosaic is interpolated, not drizzled.
        const int sizeMode = bayerMode && r.regime >= 1 ? 1 : debayer.sizeMode;
        bayerMode = bayerMode && sizeMode == 0;
        if (!PrepareMosaic(frame, corr, gain == 0 ? 256u : uint32_t(gain), sizeMode)) {
            frame.SetError(kStackNoMemory);
            return false;
        }
    } else if (!frame.ApplyGain(gain)) {
        frame.SetError(kStackNoMemory);
        return false;
    }
    Arr2DIter src;
    if (!mosaic && corr && corr->mode != 0) {
        Arry* a = frame.MakeOwnedArray();
        if (!a) {
            frame.SetError(kStackNoMemory);
            return false;
        }
        Arr2DIter it;
        it.Init(a);
        corr->SetLanePos(1, 0);
        corr->SetLanePos(0, 0);
        if (!it.Done())
            do
                corr->ApplySigned(reinterpret_cast<double*>(it.Ptr()));
            while (it.Step());
    }
    // A grey frame still held as its samples (nothing above changed it) is
    // sampled as it is.
    const bool greySource = !mosaic && frame.InitGreyIter(src);
    if (!greySource && (!frame.InitArrayIter(src) || src.Done())) {
        frame.SetError(kStackNoMemory);
        return false;
    }
    r.isSigned = isSigned;
    r.interpolation = (interpolation == 1 && !(scale > (bayerMode ? 2.0 : 1.0))) ? 0 : interpolation;
    r.SetSourceIter(src, double(entry.X) / 256.0, double(entry.Y) / 256.0, greySource);
    r.SetTarget(cx, cy, true);
    const int threshold = edgeFlag ? 1 : 7;
    StackScanPlan plan;
    if (!plan.Build(r, Width(), Height(), threshold, false))
        return true;
    if (entry.Angle != 0.0f)
        plan.perPixel = true;
    // A drizzled mosaic placed by a plain shift at scale 1 is sampled into
    // the main sums, its phase noted for the colour factors.
    if (bayerMode && !colourMode && unitScale && entry.Scaling == 1.0f && !plan.perPixel) {
        debayer.AddCoverage(double(entry.X) / 256.0, double(entry.Y) / 256.0);
        bayerMode = false;
    }
    if (bayerMode) {
        if (AddBayerSamples(r, plan, threshold, limit, combine))
            ++frameCount;
        return true;
    }
    // Samples for the combiner go to the colour buffer, not the main sums.
    if (!(colourMode && combine))
        ReserveHeadroom(65536);
    const uint32_t w = Width();
    const int32_t lim = limit;
    uint64_t accepted = 0;
    const bool greyPath = colourMode && combine && (EnsureColourBuffer(), colour_->Channels() == 1) && !isSigned &&
                          (greySource || FrameIsGrey(src));
    if (!greyPath)
        SpillGreyRefs();
    // The first sigma pass packs a grey frame's sums while its samples are
    // the bilinear ones of 16-bit pixels (SampleGrey's own formula), which
    // the packed fields hold.
    double* const packed =
        greyPath && r.regime < 1 && r.interpolation != -1 ? combine->PackGreyFrame() : nullptr;
    if (!packed)
        EndPacking();
    if (packed) {
        accepted = ScanGreyFrame(r, plan, w, Height(), threshold, PackedGreySink{packed, w, lim},
                                 ScanBuffers{{nullptr, nullptr, packed}, {0, 0, 8}});
        if (accepted)
            ++colour_->frameCount;
    } else if (greyPath) {
        // A grey frame into grey sums: one colour sampled, summed and tested
        // against the limit of its main cell or of its grey word.
        uint32_t* colour = colour_->Cell(0, 0);
        const uint32_t* ref = Cell(0, 0);
        const double* words = greyRefs_.get();
        const StackCombineSettings& cs = *combine;
        const ScanBuffers buffers{{colour, cs.passIndex <= 0 ? nullptr : words ? static_cast<const void*>(words) : ref,
                                   cs.Squares(0)},
                                  {8, words ? 8u : 16u, 8}};
        double* const squares = cs.Squares(0);
        const uint64_t squareStep = squares ? uint64_t(cs.Squares(1) - squares) : 0;
        // The combiner's grey forms are added in the loop itself (the same
        // additions as its callbacks), any other through it.
        auto accept = [&](auto add) {
            return GreySink<decltype(add)>{colour, ref, words, squares, squareStep, w, lim, &cs, add};
        };
        auto scan = [&](auto add) { return ScanGreyFrame(r, plan, w, Height(), threshold, accept(add), buffers); };
        if (cs.addGrey == AddGreySquares)
            accepted = scan(InlineGreyAdd<AddGreySquares>{});
        else if (cs.addGrey == AddGreyBelow)
            accepted = scan(InlineGreyAdd<AddGreyBelow>{});
        else if (cs.addGrey == AddGreyBetween)
            accepted = scan(InlineGreyAdd<AddGreyBetween>{});
        else if (cs.addGrey == AddGreySample)
            accepted = scan(InlineGreyAdd<AddGreySample>{});
        else
            accepted = scan(cs.addGrey);
        if (accepted)
            ++colour_->frameCount;
    } else if (colourMode && combine) {
        WidenColour(combine);
        uint32_t* colour = colour_->Cell(0, 0);
        const uint32_t* ref = Cell(0, 0);
        const StackCombineSettings& cs = *combine;
        // The limits in the main cells are read from the second pass on:
        // the first pass fetches only the sums (and squares) early.
        const ScanBuffers buffers{{colour, cs.passIndex > 0 ? ref : nullptr, cs.Squares(0)}, {24, 16, 24}};
        accepted = ScanFrame(r, plan, w, Height(), threshold, [&](const FrameResampler& fr, uint32_t x, uint32_t y) __attribute__((always_inline)) {
            int32_t v[3];
            fr.SampleRGB(v);
            if (lim != 0 && !Below(v, lim))
                return;
            const uint64_t k = uint64_t(y) * w + x;
            cs.addRGB(cs, colour + 6 * k, ref + 4 * k, cs.Squares(k), v);
        }, buffers);
        if (accepted)
            ++colour_->frameCount;
    } else if (wide_) {
        int64_t* wide = wide_.get();
        accepted = ScanFrame(r, plan, w, Height(), threshold, [&](const FrameResampler& fr, uint32_t x, uint32_t y) __attribute__((always_inline)) {
            int32_t v[3];
            fr.SampleRGB(v);
            if (lim != 0 && !Below(v, lim))
                return;
            int64_t* c = wide + 4 * (uint64_t(y) * w + x);
            c[0] += v[0], c[1] += v[1], c[2] += v[2], c[3] += 1;
        }, ScanBuffers{{wide}, {32}});
    } else {
        uint32_t* cells = Cell(0, 0);
        accepted = ScanFrame(r, plan, w, Height(), threshold, [&](const FrameResampler& fr, uint32_t x, uint32_t y) __attribute__((always_inline)) {
            int32_t v[3];
            fr.SampleRGB(v);
            if (lim != 0 && !Below(v, lim))
                return;
            uint32_t* c = cells + 4 * (uint64_t(y) * w + x);
            c[0] += uint32_t(v[0]), c[1] += uint32_t(v[1]), c[2] += uint32_t(v[2]), c[3] += 1;
        }, ScanBuffers{{cells}, {16}});
    }
    if (accepted)
        ++frameCount;
    return true;
}

bool StackAccumulator::AddWeightedFrame(ImageFileIter& frame, const ImageListEntry& entry)
{
    if (!HasBuffer())
        return true;
    SpillGreyRefs();
    Rewind();
    // channel x alpha reaches 2^32 within one frame: weighted sums are wide.
    ReserveHeadroom(0x100000000ull);
    const int32_t gain = GainCode(entry.Preamp);
    if (unitScale && IsWholePixelShift(entry))
        return AddWeightedWhole(frame, entry, gain);
    FrameResampler r;
    r.Init(entry, scale, false);
    Arr2DIter src;
    if (!frame.InitArrayIter(src) || src.Done()) {
        frame.SetError(kStackNoMemory);
        return false;
    }
    r.interpolation = (interpolation == 1 && !(scale > 1.0)) ? 0 : interpolation;
    r.SetSourceIter(src, double(entry.X) / 256.0, double(entry.Y) / 256.0);
    r.SetTarget(cx, cy, true);
    const int threshold = edgeFlag ? 1 : 7;
    StackScanPlan plan;
    if (!plan.Build(r, Width(), Height(), threshold, true))
        return true;
    if (entry.Angle != 0.0f)
        plan.perPixel = true;
    const uint32_t w = Width();
    int64_t* wide = wide_.get();
    const double g = entry.Preamp;
    const uint64_t accepted =
        ScanFrame(r, plan, w, Height(), threshold, [&](const FrameResampler& fr, uint32_t x, uint32_t y) __attribute__((always_inline)) {
            int64_t v[4];
            fr.SampleWeighted(v, g);
            int64_t* c = wide + 4 * (uint64_t(y) * w + x);
            c[0] += v[0], c[1] += v[1], c[2] += v[2], c[3] += v[3];
        }, ScanBuffers{{wide}, {32}});
    if (accepted)
        ++frameCount;
    return true;
}

bool StackAccumulator::AddWeightedWhole(ImageFileIter& frame, const ImageListEntry& entry, int32_t gain)
{
    Arr2DIter src;
    if (!frame.InitArrayIter(src) || src.Done()) {
        frame.SetError(kStackNoMemory);
        return false;
    }
    uint32_t s[6];
    if (!Overlap(entry, src.Lane(0).count, src.Lane(1).count, s))
        return true;
    const uint8_t* base = src.SetPos(0, 0);
    const int64_t sx = src.Lane(0).byteStep, sy = src.Lane(1).byteStep;
    const uint32_t w = Width();
    int64_t* wide = wide_.get();
    ForOverlap(s, nullptr, [&](uint32_t ox, uint32_t oy, uint32_t fx, uint32_t fy, CorrIter*) {
        const uint64_t bits = LoadBits(base + fx * sx + int64_t(fy) * sy);
        const int64_t alpha = Field(bits, 3);
        int64_t* c = wide + 4 * (uint64_t(oy) * w + ox);
        if (gain != 0) {
            const int64_t t = alpha * gain;
            for (int i = 0; i < 3; ++i)
                c[i] += (int64_t(Field(bits, i)) * t) >> 8;
            c[3] += t;
        } else {
            for (int i = 0; i < 3; ++i)
                c[i] += int64_t(Field(bits, i)) * alpha;
            c[3] += alpha * 256;
        }
    });
    ++frameCount;
    return true;
}
