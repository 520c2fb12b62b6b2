// Post-processing of summed darks, flats and hot-pixel images, and the merge
// of a new master into the existing one (see MasterBuild.h).
#include "calib/MasterBuild.h"

#include "base/PluralText.h"
#include "base/ProgressInfo.h"
#include "calib/DebayerIter.h"
#include "calib/FrameAccumulator.h"
#include "calib/MasterFrame.h"
#include "calib/hrdInterpolator.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/PixelFixList.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Turns the sums in acc_ into darks, flats and hot-pixel images and merges them into a master. The
// steps change the accumulator's cells directly, so their order counts: a flat loses its dark
// before its channel means are taken, is cut and equalised while still a mosaic, and is
// demosaiced, reduced to monochrome and smoothed last. A negative pattern_ means that the cells
// hold colours instead of a mosaic. Along the way params collects a description of the applied
// steps and messages collects what the user should be told.
void Append(std::string& s, const char* format, ...)
{
    char buf[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    s += buf;
}

// A limit in 8-bit units as a 16-bit level.
uint32_t Level16(double v)
{
    // 1.5 becomes 384, 256 is capped at 65535, and negative values give 0.
    const double l = std::min(65535.0, v * 256.0);
    return l > 0.0 ? uint32_t(l) : 0u;
}

uint32_t ClampWord(double v)
{
    // Written as a negated comparison so that NaN also gives 0; converting NaN or an out-of-range
    // double to an integer is undefined.
    if (!(v > 0.0))
        return 0;
    return v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(v);
}

// Colour (0 R, 1 G, 2 B) of the 2 x 2 position p = 2 (y parity) + x parity.
int PositionColour(int p, int pattern)
{
    // With pattern 0, positions 0 and 3 have equal parities and are green, position 1 is blue and
    // position 2 is red.
    const int c = ((p & 1) + (pattern & 1)) & 1;
    const int r = ((p >> 1) + ((pattern >> 1) & 1)) & 1;
    return c == r ? 1 : (r ? 0 : 2);
}

// Stands in when the caller shows no progress.
class NoProgress : public ProgressInfo {
public:
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return false; }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool SetPosRel(int) override { return false; }
};

} // namespace

std::string UnreconstructedText(int n)
{
    // A writable array, because the plural form is selected inside the text itself. If the chosen
    // form has no %u left, printf ignores the surplus argument.
    char text[] = "Achtung: |Ein|%u| Pixel konnte||n| nicht rekonstruiert werden!";
    SelectPlural(text, n, '|');
    std::string out;
    Append(out, text, unsigned(n));
    return out;
}

void MasterBuild::Unreconstructed(int n, bool warning, const char* caption)
{
    messages.push_back(BuildMessage{warning, caption, UnreconstructedText(n)});
}

void MasterBuild::PrepareDark(const DarkBuildOptions& o)
{
    // The highest channel in use: a mosaic cell holds one value, a colour cell three.
    acc_.topChannel = pattern_ >= 0 ? 0 : 2;
    if (!o.cutBright)
        return;
    for (int c = 0; c < 3; ++c)
        acc_.channelLimit[c] = Level16(o.limit[c]);
    // One field serves two purposes. For a mosaic it holds the complement of the pattern, which is
    // negative (pattern 2 gives -3), otherwise the limit of the mean as a level.
    acc_.sumLimit = pattern_ >= 0 ? ~pattern_ : int32_t(Level16(o.meanLimit));
    acc_.dark = o.levelDark;
    Append(params, " Limits %.3g", o.limit[0]);
    Append(params, ",%.3g", o.limit[1]);
    Append(params, ",%.3g", o.limit[2]);
    if (pattern_ < 0 && o.meanLimit < 255.99)
        Append(params, ",%.3g", o.meanLimit);
}

void MasterBuild::FinishDark(const DarkBuildOptions& o, BuildProgress* progress)
{
    if (!o.cutBright)
        return;
    if (pattern_ >= 0 && o.hotLimit < 100.0) {
        // The percentage becomes a rounded number of frames: a limit of 90 % with 20 frames gives
        // q = 2.
        const uint32_t q = uint32_t(std::floor((100.0 - o.hotLimit) * acc_.frameCount * 0.01 + 0.5));
        if (o.hotLevel != 0.0) {
            acc_.SetHotLevel(q, uint16_t(Level16(o.hotLevel)));
            Append(params, " Hot-Limit %.3g%%", o.hotLimit);
            Append(params, " -> %.3g", o.hotLevel);
        } else {
            acc_.RestoreRejected(q);
            Append(params, " Hot-Restore-Limit %.3g%%", o.hotLimit);
        }
    }
    if (!o.fillGaps)
        return;
    PixelFixList list;
    list.Reserve(100);
    // Gaps are listed after the hot-pixel step, so that values set or restored there are taken
    // into account.
    const uint64_t k = acc_.ListGaps(list, 1);
    if (k == 0)
        return;
    Append(params, ", %d Pixel interpoliert", int(k));
    const std::unique_ptr<ProgressInfo> window = progress ? progress->Open(kDarkInterpolationCaption) : nullptr;
    const int n = InterpolateAccumulator(list, acc_, pattern_ >= 0 ? pattern_ : -1, 10, window.get());
    if (n > 0) {
        Unreconstructed(n, false, "Hot-Pixel-Interpolation:");
        Append(params, " - %d unkorrigiert", n);
    }
}

void MasterBuild::FinishFlat(const FlatBuildOptions& o, BuildProgress* progress)
{
    const int set = o.channels & 7;
    const bool redOnly = set == 1;
    // Red alone, like a mosaic, occupies channel 0; other selections need the cells up to channel
    // 2.
    acc_.topChannel = pattern_ < 0 && !redOnly ? 2 : 0;
    if (o.keepMosaic) {
        params += " ";
        params += BayerPatternName(o.patternIndex);
    }
    if (o.dark) {
        params += " -D";
        if (!o.darkByReader)
            if (const char* text = acc_.SubtractDark(*o.dark, int(acc_.frameCount)))
                messages.push_back(BuildMessage{false, "", text});
    }
    const bool equalise = o.equalise && o.monoChannels != 1;
    const bool proportional = o.proportional && o.monoChannels != 1;
    double means[4] = {0, 0, 0, 0};
    double top = 0.0;
    if (equalise || (proportional && o.pixelCut)) {
        // The means are taken once, after the dark was subtracted and before any pixel is cut, and
        // serve both the proportional limits and the equalisation. The brightest selected channel
        // becomes the reference.
        acc_.ChannelMeans(means, pattern_);
        for (int c = 0; c < 3; ++c)
            if (set & (1 << c))
                top = std::max(top, means[c]);
    }
    if (o.pixelCut) {
        FlatBuildOptions cut = o;
        cut.proportional = proportional;
        CutFlatPixels(cut, means, top, progress);
    }
    if (equalise)
        Equalise(o, means, top);
    // A kept mosaic is neither demosaiced, made monochrome nor smoothed.
    if (o.keepMosaic)
        return;
    if (pattern_ >= 0)
        Demosaic();
    const bool mono = o.monoChannels > 0;
    if (mono) {
        if (!redOnly) {
            const uint64_t cells = uint64_t(acc_.Width()) * acc_.Height();
            for (uint64_t i = 0; i < cells; ++i) {
                uint32_t* c = acc_.Cell(uint32_t(i % acc_.Width()), uint32_t(i / acc_.Width()));
                // Three 32-bit sums can exceed 32 bits, so they are added in 64. Sums of 100 and
                // 300 with two channels give 200, stored in channel 0; the divisor is positive
                // because mono requires it.
                uint64_t s = 0;
                for (int ch = 0; ch < 3; ++ch)
                    if (set & (1 << ch))
                        s += c[ch];
                c[0] = uint32_t(std::min<uint64_t>(s / uint64_t(o.monoChannels), 0xFFFFFFFFu));
            }
        }
        acc_.topChannel = 0;
        params += " Monochrom(";
        for (int ch = 0; ch < 3; ++ch)
            if (set & (1 << ch))
                params += "RGB"[ch];
        params += ")";
    }
    SmoothFlat(o, mono, progress);
}

void MasterBuild::Demosaic()
{
    // In place: a row is written only after the row below it was read.
    acc_.Rewind();
    DebayerIter d;
    d.Init();
    // The accumulator's cells are 32-bit integers held in memory, so the source kind is replaced
    // and the streaming flag cleared.
    d.flags = uint8_t((d.flags & ~(DebayerIter::kSourceKindMask | DebayerIter::kStreamed)) | DebayerIter::kSourceInt32);
    const int p = ShiftBayerPattern(pattern_, nullptr);
    d.colPhase = uint8_t(p & 1);
    d.rowPhase = uint8_t((p >> 1) & 1);
    Arr2DIter src, dst;
    // Two cursors run over the same cells because reading is ahead of writing.
    acc_.GetIter(src, true);
    acc_.GetIter(dst, true);
    d.Begin(src, nullptr);
    do
        d.WriteRowInt(dst);
    while (d.NextRow(src, nullptr));
    // The cells now hold three colours, which the monochrome and smoothing steps rely on.
    acc_.topChannel = 2;
}

void MasterBuild::CutFlatPixels(const FlatBuildOptions& o, const double means[4], double top,
                                BuildProgress* progress)
{
    const int set = o.channels & 7;
    PixelFixList list;
    list.Reserve(1000);
    // Thresholds on the sums; with proportional limits a darker channel
    // gets a lower one.
    auto thresholds = [&](double cut, uint32_t out[3]) {
        // Limits are compared with sums, so they grow with the frame count: a cut of 20 over 10
        // frames is 51200. In proportional mode a channel with half the top mean gets 25600.
        const double t = double(acc_.frameCount) * cut * 256.0;
        for (int c = 0; c < 3; ++c)
            out[c] = ClampWord(o.proportional && top > 0.0 ? means[c] * t / top : t);
    };
    uint32_t limit[3];
    if (o.lowCut > 0.0) {
        thresholds(o.lowCut, limit);
        acc_.ListBelow(list, limit, pattern_, set, false);
        if (list.Count() > 0) {
            Append(params, ", Low-Cut %.3g", o.lowCut);
            Append(params, ": %d", int(list.Count()));
        }
    }
    if (o.highCut > 0.0 && o.highCut < 255.9) {
        // Both cuts add to one list; the earlier count lets the high cut report just its own
        // pixels.
        const uint64_t before = list.Count();
        thresholds(o.highCut, limit);
        acc_.ListAbove(list, limit, pattern_, set, false);
        if (list.Count() > before) {
            Append(params, ", High-Cut %.3g", o.highCut);
            Append(params, ": %d", int(list.Count() - before));
        }
    }
    if (list.Count() == 0)
        return;
    const std::unique_ptr<ProgressInfo> window = progress ? progress->Open(kFlatInterpolationCaption) : nullptr;
    const int n = InterpolateAccumulator(list, acc_, pattern_, 0x10A, window.get());
    if (n > 0) {
        Append(params, " - %d Pixel nicht rekonstruiert!", n);
        Unreconstructed(n, true, "");
    }
}

void MasterBuild::Equalise(const FlatBuildOptions& o, const double means[4], double top)
{
    const int set = o.channels & 7;
    // A zero mean cannot be divided by, and the brightest channel is already at the target.
    auto scalable = [&](int c) { return (set & (1 << c)) && means[c] != 0.0 && means[c] != top; };
    if (pattern_ >= 0) {
        double f[4];
        // The planes are scaled by position, so both green positions get the same factor. With a
        // top of 1000 and a mean of 800 it is 1.25.
        for (int p = 0; p < 4; ++p) {
            const int c = PositionColour(p, pattern_);
            f[p] = scalable(c) ? top / means[c] : 1.0;
        }
        acc_.ScaleBayerPlanes(f);
    }
    for (int c = 0; c < 3; ++c) {
        if (!scalable(c))
            continue;
        const double f = top / means[c];
        // A mosaic was already scaled above; for it this loop merely records the factors.
        if (pattern_ < 0)
            acc_.ScaleChannel(c, f);
        Append(params, ", %c * %.4g", "RGB"[c], f);
    }
}

void MasterBuild::SmoothFlat(const FlatBuildOptions& o, bool mono, BuildProgress* progress)
{
    // The mask has one bit per channel: 1 selects the monochrome channel, -1 sets every bit.
    const int mask = mono ? 1 : -1;
    if (o.median) {
        // The window is always odd and so has a centre pixel: radius 2 gives 5 x 5.
        const int n = 2 * o.medianRadius + 1;
        acc_.Smooth(mask, n, n, true, std::max(1, o.medianCount));
        Append(params, " Median r=%d", o.medianRadius);
        if (o.medianCount > 1)
            Append(params, " Mean %d", o.medianCount);
    }
    if (o.mean) {
        const int n = 2 * o.meanRadius + 1;
        acc_.Smooth(mask, n, n, false, 1);
        Append(params, " Mean r=%d", o.meanRadius);
    }
    if (o.order == 0)
        return;
    Append(params, "Poly(%d", int(o.order));
    if (o.tileWidth > 0)
        Append(params, ", b=%d", int(o.tileWidth));
    params += ")";
    NoProgress quiet;
    std::unique_ptr<ProgressInfo> window = progress ? progress->Open(kPolynomialCaption) : nullptr;
    // Open may yield no window, and the fit needs a progress object in any case.
    ProgressInfo& shown = window ? *window : quiet;
    const char* text = o.radial ? acc_.FitRadialPolynomial(mask, int(o.order), shown)
                                : acc_.FitPolynomialTiled(mask, o.order, o.tileWidth, shown);
    // The window is closed before the result is evaluated.
    window.reset();
    if (text) {
        // An empty text: the user stopped the fit; nothing to show.
        if (*text)
            messages.push_back(BuildMessage{true, "", text});
        params += " - FEHLERHAFT";
    }
}

uint32_t MasterBuild::MakeHotPixels(Arry& darkImage, const HotPixelBuildOptions& o)
{
    // Limits in 8-bit units become 16-bit levels, negative ones 0; unlike in Level16 there is no
    // upper cap.
    const uint32_t threshold = uint32_t(std::max(0.0, o.threshold * 256.0));
    const uint32_t saturation = uint32_t(std::max(0.0, o.saturation * 256.0));
    acc_.MakeHotPixelImage(darkImage, threshold, o.options, o.radius, saturation, pattern_);
    return acc_.frameCount;
}

bool MasterBuild::WeightUsable(double w) const
{
    // A weight of minus the frame count would make the combined weight zero.
    return w != -double(acc_.frameCount);
}

int32_t MasterBuild::Merge(MasterFrame& master, double w)
{
    const bool had = master.HasImage();
    // Read before the master is overwritten, since the new count is derived from it.
    const int32_t c0 = master.weight;
    // Only a master of the same size is merged; any other is replaced and
    // its old count means nothing for the new one.
    const bool merged = had && w != 0.0 && acc_.MatchesSize(master.image);
    double total = acc_.WriteWeightedResult(master.image, merged ? w : 0.0);
    if (acc_.saturated)
        params += kSaturatedSumsNote;
    // Rescales the total to the master's own count: with a total of 30, a weight of 20 and an old
    // count of 40, the new count is 60.
    if (merged && c0 != 0 && w > 0.0)
        total = total * c0 / w;
    // The constant is just below one half, so 2.5 is rounded down to 2.
    master.weight = int32_t(std::floor(total + 0.49999971));
    return master.weight;
}
