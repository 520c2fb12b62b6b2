// The description of an image document and the texts that results carry:
// the description (or the default one) with a time stamp, the section text,
// the calibration text and the display-settings text.
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageReports.h"

#include "base/DayNumber.h"
#include "base/NumberFormat.h"
#include "base/Printf.h"
#include "image/BayerPhase.h"
#include "image/BadPixelMap.h"
#include "image/ImageDataFormat.h"
#include "stack/ImageList.h"

#include <algorithm>
#include <cmath>

namespace {

// The letters R, G, B of the channels in mask, separated by "," and
// followed by ": "; whether a letter was written.
bool AppendChannelLetters(std::string& text, int mask)
{
    // Bit c of the mask selects letter c, so 5 gives "R,B: " and 7 gives "R,G,B: ".
    static const char kLetters[3] = {'R', 'G', 'B'};
    bool any = false;
    for (int c = 0; c < 3; ++c) {
        if (!(mask & (1 << c)))
            continue;
        if (any)
            text += ',';
        text += kLetters[c];
        any = true;
    }
    // With none of the three bits set the text stays untouched and the result is false, which lets
    // AppendLevelsText leave out its closing "inaktiv".
    if (any)
        text += ": ";
    return any;
}

// The offset is divided by 256 for display and carries its sign, so 512 is written as "+2". No
// line break is added, because the caller may still append ", inaktiv".
void AppendOffsetAndGain(std::string& text, int32_t offset, double gain, bool linear)
{
    text += Printf("Offset = %+.3g, ", offset / 256.0);
    text += Printf("Pegel = %.3g", gain);
    if (linear)
        text += ", linear";
}


// A curve level 0..1 on the 16-bit scale, truncated (NaN as 0).
int CurveLevel(double v)
{
    // This test comes before the clamp, since std::clamp lets NaN through and converting NaN to
    // int is undefined.
    if (!(v == v))
        return 0;
    // Negative levels survive down to -65535. The cut is toward zero: 0.5 gives 32767.5 and so
    // 32767.
    return static_cast<int>(std::trunc(std::clamp(v, -1.0, 1.0) * 65535));
}

} // namespace

// Replaces the contents of out. A default description is built for this call only and not stored
// in description_.
void ImageDocument::GetDescriptionText(std::string& out) const
{
    out = description_.empty() ? BuildDefaultDescription() : description_;
}

std::string ImageDocument::GetSaveDescription() const
{
    return description_.empty() ? BuildDefaultDescription() : description_;
}

void ImageDocument::AppendToDescription(const std::string& text)
{
    // The default is stored together with the first remark. With the remark alone, description_
    // would no longer be empty and the default would vanish from GetDescriptionText and
    // GetSaveDescription.
    if (description_.empty()) {
        description_ = BuildDefaultDescription() + text;
        return;
    }
    // Two remarks in parentheses in a row merge: "(a)" + " (b)" is "(a, b)".
    if (text.compare(0, 2, " (") == 0 && description_.back() == ')') {
        // For "(a)" and " (b)": the pop leaves "(a", at becomes 2, the append gives "(a (b)", and
        // the two characters at 2 turn into ", ". The position must be taken after the pop and
        // before the append.
        description_.pop_back();
        const size_t at = description_.size();
        description_ += text;
        description_.replace(at, 2, ", ");
        return;
    }
    description_ += text;
}

// Mask bit 1 adds the description, 2 the active section, 4 the calibration and 8 the levels, in
// that order. The time stamp depends on separator instead: null leaves it out, while an empty
// string still writes it.
void ImageDocument::AppendImageDescription(std::string& text, const char* separator, int mask) const
{
    if (mask & 1) {
        std::string d;
        GetDescriptionText(d);
        text += d;
    }
    if (separator) {
        text += separator;
        char stamp[64];
        FormatNumber(stamp, sizeof stamp, "[ (dd/MM/yyyy hh:mm:ss)", NowNumber(), 0, false, 0.0);
        text += stamp;
    }
    if (mask & 2)
        AppendSectionText(*this, text, 0);
    // The format can veto the calibration text even when the caller's mask asks for it.
    if ((mask & 4) && !(EffectiveFormat() & kFormatNoCalibration))
        AppendCalibrationText(*this, text, false);
    if (mask & 8)
        AppendLevelsText(*this, text, 0);
}

// Mode -1 lists each restricting section with its number and marks the active one with "[*]". Any
// other mode handles the active section alone: -2 writes the compact "Sub(...)" form, the rest a
// full line. Without a two-dimensional image nothing is added.
void AppendSectionText(const ImageDocument& doc, std::string& text, int mode)
{
    const Arry* image = doc.GetImageArray();
    if (!image || image->Rank() != 2)
        return;
    const uint32_t w = image->GetDimSize(0), h = image->GetDimSize(1);
    const int active = doc.Sections().ActiveNumber();
    for (int i = 0; i < 3; ++i) {
        if (mode != -1 && i != active)
            continue;
        const SubFieldRange* s = doc.Sections().Get(i);
        if (!::SectionRestricts(s, image))
            continue;
        const RegionRect r = ClipSectionToImage(s, w, h);
        const int x = static_cast<int>(s[0].start);
        if (mode == -2) {
            text += Printf("Sub(%d,%d  %dx%d)", x, r.top, r.width, r.height);
            continue;
        }
        if (mode == -1)
            text += Printf("\r\nAusschnitt %d:%s\tx = %d, y = %d, Größe = %d x %d Pixel", i + 1,
                           i == active ? " [*]" : "", x, r.top, r.width, r.height);
        else
            text += Printf("\r\nAusschnitt: (%d, %d), %d x %d Pixel", x, r.top, r.width, r.height);
        // Widening w first keeps the difference signed, so a start beyond the right edge cannot
        // wrap to a huge positive rest. With w = 1000, a start of 1200 leaves -200 and counts as
        // outside; a start of 900 with a count of 200 leaves 100 and counts as partly outside.
        const int64_t restX = static_cast<int64_t>(w) - s[0].start;
        if (h < s[1].start || restX <= 0)
            text += " : außerhalb";
        else if (restX < static_cast<int32_t>(s[0].count))
            text += " : teilweise außerhalb";
    }
}

// Bad pixels are reported whenever a map with at least one entry is present, whereas dark and flat
// also need their bit in correctionFlags. The bias gets no block of its own and appears only
// beneath a dark.
void AppendCalibrationText(const ImageDocument& doc, std::string& text, bool withNegativeSums)
{
    const MasterFrame& bad = doc.Masters().badPixels;
    if (bad.HasImage()) {
        const uint32_t n = BadPixelCount(bad.image);
        if (n > 0)
            text += Printf("\r\nBadpixel: %d Pixel (aus ", static_cast<int>(n)) + bad.path + ")";
    }
    const ImageViewParams& p = *doc.View().currentParams;
    const uint16_t cf = p.correctionFlags;
    const bool rawDark = p.rawFlags & MasterSet::kRawDark;
    // Both bits of 0x180 must be set; one alone does not mean hot-pixel masking.
    const bool hotOnly = (cf & 0x180) == 0x180;
    for (int k = 0; k < 2; ++k) {
        const MasterFrame& m = k == 0 ? static_cast<const MasterFrame&>(doc.Masters().dark) : doc.Masters().flat;
        if (!(cf & (k == 0 ? MasterSet::kDarkOn : MasterSet::kFlatOn)) || !m.HasImage())
            continue;
        if (k == 0 && rawDark)
            text += "\r\nRaw Dark: ";
        else
            text += k == 0 ? "\r\nDark: " : "\r\nFlat: ";
        // Only a master whose two low flag bits equal kFileBacked is named by its path; others are
        // shown by their description in quotes.
        if ((m.flags & 3) == MasterFrame::kFileBacked)
            text += m.path;
        else
            text += "(intern) \"" + m.description + "\"";
        if (k != 0)
            continue;
        // Tracks whether the dark's extra line has been started: the first remark opens it with a
        // line break, later ones follow a comma. Weight 0.8 with hot-pixel masking gives " x
        // 0.800, nur Hot-Pixel Maskierung".
        bool lineEmpty = true;
        if (p.darkWeight != 1.0) {
            text += Printf("\r\n x %.3lf", p.darkWeight);
            lineEmpty = false;
        }
        if (hotOnly) {
            text += lineEmpty ? "\r\n" : ",";
            text += " nur Hot-Pixel Maskierung";
            lineEmpty = false;
        }
        if (withNegativeSums && (cf & 0x800) && !hotOnly && !rawDark) {
            text += lineEmpty ? "\r\n" : ",";
            const double offset = doc.List().ZeroOffset / 256.0;
            text += Printf(" Neg. ZwSumme mit Offset %.3g", offset);
        }
        // The bias is named only when the dark is scaled or used just for hot pixels; with a plain
        // dark of weight 1 it is left out.
        if (doc.Masters().bias.HasImage() && (hotOnly || p.darkWeight != 1.0))
            text += "\r\nBiasbild: " + doc.Masters().bias.path;
    }
}

void AppendLevelsText(const ImageDocument& doc, std::string& text, int flags)
{
    const ImageViewParams& p = *doc.View().currentParams;
    text += "\r\n";
    // The preamp value counts only for an image from a file; otherwise 1.0 suppresses the line.
    // Its sign is dropped and its size limited to 0.001..1000 for display.
    const double scale = doc.HasFileImage() ? doc.GetPreamp() : 1.0;
    if (scale != 1.0)
        text += Printf("Pegelkorrektur = %.3g\r\n", std::clamp(std::fabs(scale), 0.001, 1000.0));
    // Bit 4 of flags leaves out the Bayer lines.
    if (!(flags & 4)) {
        const uint16_t f = doc.EffectiveFormat();
        // Comparing the two masked bits with kFormatBayer demands Bayer set and raw mosaic clear,
        // so an undecoded mosaic gets no "Dekodiert" line.
        if ((f & (kFormatBayer | kFormatRawMosaic)) == kFormatBayer) {
            const Arry* image = doc.GetImageArray();
            const int32_t height = image && image->Rank() == 2 ? static_cast<int32_t>(image->GetDimSize(1)) : 0;
            text += Printf("Dekodiert für Bayer-Matrix %s\r\n",
                           BayerPatternName(BayerDisplayIndex((f & kFormatPatternMask) >> 5, height)));
            if ((f & kFormatBayerBalance) && (p.bayerBalanceR != 1.0 || p.bayerBalanceG != 1.0)) {
                text += Printf("Bayerbalance: Rot %.3g)", p.bayerBalanceR);
                text += Printf(", Grün %.3g\r\n)", p.bayerBalanceG);
            }
        }
    }

    // Channels: one line for all three when they agree, else one for each
    // that differs from the plain display, then the inactive ones left.
    int32_t offset[3];
    double gain[3];
    bool linear[3];
    int activeMask = 0;
    for (int c = 0; c < 3; ++c) {
        offset[c] = p.ChannelOffset(c);
        gain[c] = p.ChannelGain(c);
        // The bits for R, G and B are 4, 8 and 16, in displayFlags here and in correctionFlags
        // below. A channel is called linear only when its bit is clear and the display as a whole
        // is not linear, so a wholly linear display does not repeat the word.
        linear[c] = !(p.displayFlags & (4 << c)) && !p.IsLinear();
        if (p.correctionFlags & (4 << c))
            activeMask |= 1 << c;
    }
    // Collects the channels already called inactive, so that the last channel line does not name
    // them again.
    int reported = 0;
    const bool same = offset[1] == offset[0] && offset[2] == offset[0] && gain[1] == gain[0] && gain[2] == gain[0] &&
                      linear[1] == linear[0] && linear[2] == linear[0];
    if (same) {
        if (offset[0] != 0 || gain[0] != 1.0 || linear[0]) {
            AppendChannelLetters(text, 7);
            AppendOffsetAndGain(text, offset[0], gain[0], linear[0]);
            // With some channels active the shared line says nothing about the others. For
            // activeMask 3 the line after this block adds "B: inaktiv". With none active the
            // remark goes here and reported covers all three.
            if (activeMask) {
                text += "\r\n";
            } else {
                text += ", inaktiv\n\r";
                reported = 7;
            }
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            // A channel with plain values is skipped even if it is inactive; it is then named in
            // the collected line below.
            if (offset[c] == 0 && gain[c] == 1.0 && !linear[c])
                continue;
            text += Printf("%c: ", "RGB"[c]);
            AppendOffsetAndGain(text, offset[c], gain[c], linear[c]);
            if (!(activeMask & (1 << c))) {
                text += ", inaktiv";
                reported |= 1 << c;
            }
            text += "\r\n";
        }
    }
    if (AppendChannelLetters(text, 7 & ~activeMask & ~reported))
        text += "inaktiv\r\n";

    if (p.UsesCurve()) {
        const Arry& x = p.curve.X;
        const Arry& y = p.curve.Y;
        // The shorter array sets the number of points, so neither is read past its end. A point
        // (0.5, 1) appears as " 32767, 65535;".
        const uint32_t n = std::min(x.GetSize1D(), y.GetSize1D());
        text += Printf("Grad(%d):", static_cast<int>(n));
        for (uint32_t i = 0; i < n; ++i) {
            text += Printf(" %d,", CurveLevel(x.GetDouble1D(i)));
            text += Printf(" %d;", CurveLevel(y.GetDouble1D(i)));
        }
        text += "\r\n";
    } else if (!p.IsLinear()) {
        // The result decides whether the stretch text needs a ", " in front of it.
        const bool gradation = p.DescribeGradation(text);
        if (p.NeedsLevelStretch()) {
            const double d = p.edgeCompression;
            if (gradation)
                text += ", ";
            // Shows how edge compression d moves both limits towards the ends of the scale. Black
            // 2560, white 60415 and d = 2 give "[10 - 236] >> [5 - 246]": black is halved, and so
            // is white's distance of 5120 from 65535. With d = 1 both ranges are equal.
            text += Printf("Histogrammstreckung: [%.4g - %.4g] >> [%.4g - %.4g]", p.black / 256.0, p.white / 256.0,
                           p.black / (256.0 * d), (65535.0 - (65535.0 - p.white) / d) / 256.0);
            if (p.displayFlags & kDisplayChannelsTogether)
                text += (p.displayFlags & kDisplayKeepHue) ? " (alle Farben gemeinsam, Farbton erhalten)"
                                                          : " (alle Farben gemeinsam)";
        }
        text += "\r\n";
    }
    if (p.saturation != 0) {
        text += Printf("Farbsättigung: %+d", p.saturation);
        if ((p.correctionFlags & kCorrNonLinearSaturation) && p.saturation < 0)
            text += " (nichtlinear)";
        text += "\r\n";
    }
    if (!p.IsLinear() && p.intensityThreshold < 1.0 && p.starFringeWidth > 0)
        text += Printf("Sternsaumbreite = %d, Intensitätsschwelle = %.3g\r\n", p.starFringeWidth,
                       p.intensityThreshold);
    // The text ends without a line break; one that ends otherwise (the
    // Bayer-balance line's closing bracket) keeps its last characters.
    if (p.noiseThreshold != 0)
        text += Printf("Rauschfilterschwelle: %d", p.noiseThreshold);
    else if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
}

// Without a file image the format code passed on is 0, so the current view parameters alone
// decide.
uint16_t ImageDocument::EffectiveFormat() const
{
    return GetImageDataFormat(*view_.currentParams, HasFileImage() ? GetShownFormatCode() : 0);
}
