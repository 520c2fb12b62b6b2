// The stack command without a screen (see StackCommand.h).
#include "imagedoc/StackCommand.h"

#include "image/ImageViewParams.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/TotSizeJob.h"
#include "stack/ImageList.h"
#include "stack/StackOptions.h"

#include <algorithm>
#include <cmath>

namespace {

// View correction flags the dialog reads.
constexpr uint16_t kDarkOn = 0x80, kBiasMode = 0x100, kKeepNegative = 0x800;
// Data format: a Bayer mosaic.
constexpr uint16_t kStackFormatBayer = 0x10;

} // namespace

// Carries the stack options between the image list, the dialog's record and a new stack job.
// PrepareStackDialog turns the stored fields into shown numbers and builds the check box masks;
// StoreStackDialog goes the other way, and ValidateStackOptions then judges the option word left
// in the list. For the job, StartStackGeometry and FinishStackGeometry bracket the total-size
// calculation, SizeStackAccumulator works from the finished geometry and returns an offset, and
// ShiftScaleSection subtracts such an offset from a section.
uint16_t StoreFixedPoint(double value, int scale)
{
    const double v = std::trunc(value * scale);
    // The negated test also sends NaN to 0, whose cast to an integer would be undefined. 1.5 at
    // scale 256 gives 384.
    if (!(v > 0.0))
        return 0;
    return v >= 65535.0 ? uint16_t(65535) : static_cast<uint16_t>(v);
}

int32_t StorePercent(double value)
{
    // The cast truncates, so the added 0.499 rounds to the nearest percent step: 2.456 becomes
    // 246.099 and is stored as 246.
    return static_cast<int32_t>(value * 100.0 + 0.499);
}

int32_t StoreLowerPercent(double value)
{
    // A shown limit of -3.0 gives 300.499 and is stored as 300. A positive entry comes out at zero
    // or below, which StoreStackDialog clamps to 0.
    return static_cast<int32_t>(0.499 - value * 100.0);
}

void CorrectStackRange(ImageList& list)
{
    const int32_t n = list.Count();
    if (list.RangeLast == 0 || list.RangeLast > n) {
        list.RangeLast = n;
        list.RangeFirst = 1;
    }
    // With ten entries, first 8 and last 5 become first 1 and last 5: the last entry is kept and
    // the first one gives way.
    if (list.RangeFirst > list.RangeLast)
        list.RangeFirst = 1;
}

void PrepareStackDialog(ImageList& list, const ImageViewParams& view, const StackWindowState& window,
                        StackOptionsRecord& record, StackDialogValues& values)
{
    const int32_t n = list.Count();
    CorrectStackRange(list);
    values.selectLimit = list.SelectLimit;
    values.darkDifference = list.Dark_Difference_Limit / 256.0;
    values.darkIntensity = list.Dark_Intensity_Limit / 256.0;
    values.zeroOffset = list.ZeroOffset / 256.0;
    values.normalGain = list.NormalGain;
    values.rangeFirst = list.RangeFirst;
    values.rangeLast = list.RangeLast;
    values.clipLow = -list.VarianceClipLow / 100.0;
    values.clipHigh = list.VarianceClipHigh / 100.0;
    values.kappa = list.SigmaKappa / 100.0;

    record.scale = list.StackScaling;
    const uint32_t v = list.GetStackOptions(false);
    // A 16-bit option word replaces only the lower half, so the boxes at bits 16 to 18 keep their
    // state from the previous dialog. A larger value replaces the whole record.
    record.checked = v <= 0xFFFF ? (record.checked & ~0xFFFFu) | v : v;

    const uint16_t cf = view.correctionFlags;
    uint32_t enable = 0x7FFFF;
    if (!window.sectionActive)
        enable &= ~uint32_t(StackOptCurrentSection);
    if (list.CountUnaligned() < 1)
        enable &= ~uint32_t(StackOptAutoAlign);
    // This box is preset from the view's correction flags, not from the list, and StoreStackDialog
    // writes it back there.
    record.checked = (cf & kKeepNegative) ? record.checked | StackOptNegativeSums
                                          : record.checked & ~uint32_t(StackOptNegativeSums);
    if (!((cf & kDarkOn) && !(cf & kBiasMode) && !window.rawDataImage))
        enable &= ~uint32_t(StackOptNegativeSums);
    if (!(window.dataFormat & kStackFormatBayer))
        enable &= ~uint32_t(StackOptBayerDrizzle);
    if ((cf & kDarkOn) || (window.dataFormat & kStackFormatBayer)) {
        // The box is cleared as well as disabled, otherwise a tick from the list would remain in a
        // box the user cannot change.
        enable &= ~uint32_t(StackOptAlphaWeights);
        record.checked &= ~uint32_t(StackOptAlphaWeights);
    }
    if (n < 2)
        enable &= ~uint32_t(StackOptBlock);
    record.enable = enable;
}

void StoreStackDialog(const StackOptionsRecord& record, const StackDialogValues& values, ImageList& list,
                      ImageViewParams& view)
{
    list.SelectLimit = static_cast<float>(values.selectLimit);
    list.Dark_Difference_Limit = StoreFixedPoint(values.darkDifference, 256);
    list.Dark_Intensity_Limit = StoreFixedPoint(values.darkIntensity, 256);
    list.ZeroOffset = StoreFixedPoint(values.zeroOffset, 256);
    list.NormalGain = static_cast<float>(values.normalGain);
    list.RangeFirst = values.rangeFirst;
    list.RangeLast = values.rangeLast;
    // Clamping comes before the narrowing cast because a larger number would wrap in the 16-bit
    // field: 700.0 gives 70000, which is held at 65535 instead of becoming 4464.
    list.VarianceClipLow = static_cast<uint16_t>(std::clamp(StoreLowerPercent(values.clipLow), 0, 65535));
    list.VarianceClipHigh = static_cast<int16_t>(std::clamp(StorePercent(values.clipHigh), -32768, 32767));
    list.SigmaKappa = static_cast<uint16_t>(std::clamp(StorePercent(values.kappa), 0, 65535));
    list.StackScaling = record.scale;
    list.StackOptions = static_cast<uint16_t>(record.checked & 0xFFFF);
    if (record.checked & StackOptNegativeSums)
        view.correctionFlags |= kKeepNegative;
    else
        view.correctionFlags &= static_cast<uint16_t>(~kKeepNegative);
}

// Reads the options from the list, so the dialog must have been stored first. The messages
// accumulate, which lets one call report several conflicts.
std::string ValidateStackOptions(ImageList& list, const StackOptionsRecord& record, bool hasWeights)
{
    std::string text;
    uint32_t o = list.StackOptions;
    if ((o & StackOptMasterTemplate) && (o & StackOptCombineMaster))
        text += "Das Master-Bild kann nicht zugleich als Vorlage und zur Kombination verwendet werden!\n\n";
    if ((o & StackOptAlphaWeights) && !(o & (StackOptMasterTemplate | StackOptCombineMaster)) && !hasWeights)
        text += "Das Master-Bild enthält keinen Alpha-Layer für die Option 'Gewichtung nach Alpha-Kanal'!\n\n";
    if (record.enable & StackOptCurrentSection) {
        if ((o & StackOptCurrentSection) && (o & StackOptFullArea))
            text += "Die Optionen 'Ausschnitt' und 'Vollständiger Bildbereich' sind nicht kombinierbar!\n\n";
    } else {
        // The unset marker is exchanged for the defaults first, so that the section bit is cleared
        // in a real option word and not in the marker.
        if (o == kStackOptionsUnset)
            o = kStackOptionsDefault;
        o &= ~uint32_t(StackOptCurrentSection);
        list.StackOptions = static_cast<uint16_t>(o);
    }
    const bool weightedOrCombined = (o & (StackOptAlphaWeights | StackOptCombineMaster)) != 0;
    // Unlike the other checks this one uses the record: automatic alignment counts only if its box
    // is both ticked and enabled.
    if ((record.enable & record.checked & StackOptAutoAlign) && weightedOrCombined)
        text += "Für die gewichtete Addition und die Bildkombination kann nicht automatisch ausgerichtet werden!\n\n";
    const bool clipping = (o & (StackOptSigmaClip | StackOptVarianceClip)) != 0;
    if (clipping && weightedOrCombined)
        text += "Sigma-Clipping und 'Abweichung vom Mittel begrenzen' sind für die gewichtete Addition und die "
                "Bildkombination nicht verfügbar!\n\n";
    if ((o & StackOptSigmaClip) && (o & StackOptVarianceClip))
        text += "'Sigma-Clipping' und 'Abweichung vom Mittel begrenzen' sind nicht kombinierbar!\n\n";
    if ((o & StackOptBayerDrizzle) && StackScaleFactor(list.StackScaling) <= 0.51)
        text += "'Bayer-Drizzle' und Verkleinerung sind nicht kombinierbar!\n\n";
    return text;
}

void StartStackGeometry(StackGeometry& g, int32_t w, int32_t h, bool templateOnly)
{
    g = StackGeometry{w, h, w, h, 0, 0};
    if (templateOnly) {
        // Starting at minus the full size with no extent means that the reference frame
        // contributes nothing. If no overhang is added, FinishStackGeometry clamps the resulting
        // negative size to 0.
        g.left = -w;
        g.top = -h;
        g.width = g.height = 0;
    }
}

void FinishStackGeometry(StackGeometry& g, int32_t w, int32_t h)
{
    // Both sizes are summed before left and top change, as they need the raw overhangs. For w =
    // 1000, width 1100 and left 50 become width 1150 and left 550, the centre of a frame that
    // begins at column 50.
    g.width = std::max(0, g.width + g.left);
    g.height = std::max(0, g.height + g.top);
    g.left += w / 2;
    g.top += h / 2;
}

void SizeStackAccumulator(StackJob& job, const StackGeometry& g, int32_t w, int32_t h,
                          const SubFieldRange* section, double s, int32_t& dx, int32_t& dy)
{
    const uint32_t o = job.Options();
    StackAccumulator& acc = job.accumulator;
    acc.interpolation = (o & StackOptNoInterpolation) ? -1 : (o & StackOptLimitInterpolation) ? 1 : 0;
    // The Bayer iterator: half size for a strong reduction, sampled by
    // colour (drizzled) for a mosaic view stacked by Bayer drizzle.
    if (s <= 0.51)
        acc.debayer.sizeMode = -1;
    else if ((job.viewFormat & 0x10) && (o & StackOptBayerDrizzle))
        acc.debayer.sizeMode = 0;
    if ((o & StackOptCurrentSection) && section) {
        const int32_t x0 = static_cast<int32_t>(std::min<uint32_t>(section[0].start, uint32_t(w)));
        const int32_t y0 = static_cast<int32_t>(std::min<uint32_t>(section[1].start, uint32_t(h)));
        // The start was limited to w, so w - x0 cannot go negative. With w = 1000, start 900 and
        // count 300 leave 100 columns.
        const uint32_t cx = std::min<uint32_t>(section[0].count, uint32_t(w - x0));
        const uint32_t cy = std::min<uint32_t>(section[1].count, uint32_t(h - y0));
        acc.SetSizeSection(uint32_t(w), uint32_t(h), x0, y0, cx, cy, s);
        // Output cell (0, 0) lies on the section's Bayer cell.
        acc.debayer.SetCellOrigin(section);
        dx = x0;
        dy = y0;
    } else if (o & StackOptFullArea) {
        acc.SetSizeCentred(uint32_t(g.width), uint32_t(g.height), g.left, g.top, s);
        // This recovers the overhang with its sign reversed: w = 1000 and left 550 give -50, and
        // ShiftScaleSection subtracts that, moving a section 50 columns to the right.
        dx = w / 2 - g.left;
        dy = h / 2 - g.top;
    } else {
        acc.SetSize(uint32_t(w), uint32_t(h), s);
        dx = dy = 0;
    }
}

// Weighs frames without rotation that have an alignment (p, plus a master that is itself added)
// against rotated or unaligned ones (q). The job's cursor is used for the walk and is rewound
// afterwards, so the caller has to call NextFrame before stepping.
bool BayerDrizzleNeedsColour(StackJob& job, double s, bool& reduced)
{
    reduced = false;
    if (!job.accumulator.unitScale)
        return true;
    const uint32_t o = job.Options();
    int32_t p = 0, q = 0;
    if (job.masterIndex >= 0 && !(o & StackOptMasterTemplate))
        ++p;
    job.Rewind();
    while (job.NextFrame(true)) {
        const ImageListEntry e = job.list->GetEntry(job.index);
        // Format code: present (bit 0) and not Bayer (bit 1): an RGB frame.
        if ((e.Format & 0x1) && !(e.Format & 0x2))
            continue;
        if (e.Scaling * s < 0.95) {
            reduced = true;
            // One reduced frame decides the result: p = 0 and q = 1 make the final test true
            // whatever was counted before.
            p = 0;
            q = 1;
            break;
        }
        if (e.Angle == 0.0f)
            (e.Mismatch != 0 || !e.IsIdentity() ? p : q) += 1;
        else
            ++q;
    }
    job.Rewind();
    // With p = 20, q = 100 gives false because 160 is not below 100, while q = 200 gives true.
    // Fewer than 16 frames in p give true as soon as q is not 0.
    return q > 0 && (p < 16 || 8 * p < q);
}

void ShiftScaleSection(SubFieldRange section[2], int32_t dx, int32_t dy, double s)
{
    const int32_t d[2] = {dx, dy};
    for (int a = 0; a < 2; ++a) {
        SubFieldRange& r = section[a];
        // A count at its default value marks an axis without restriction, which must not be
        // shifted or scaled into a real range.
        if (r.count == SubFieldRange{}.count)
            continue;
        // Signed 64-bit arithmetic keeps a start before the origin negative instead of wrapping.
        // Start 10, count 100 and offset 30 give start 0 and count 80; a scale of 0.5 then makes
        // the count 40.
        int64_t start = int64_t(r.start) - d[a];
        int64_t count = r.count;
        if (start < 0) {
            count += start;
            start = 0;
        }
        count = std::max<int64_t>(count, 0);
        if (s != 1.0) {
            start = static_cast<int64_t>(std::floor(double(start) * s));
            count = static_cast<int64_t>(std::floor(double(count) * s));
        }
        r.start = static_cast<uint32_t>(std::min<int64_t>(start, 0xFFFFFFFEll));
        r.count = static_cast<uint32_t>(std::min<int64_t>(count, 0xFFFFFFFEll));
    }
}
