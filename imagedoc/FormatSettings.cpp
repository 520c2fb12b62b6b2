// The format and preview settings without a screen (see FormatSettings.h).
#include "imagedoc/FormatSettings.h"

#include <cstdio>

#include "image/BadPixelMap.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/BayerPatterns.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageQuestions.h"

namespace {

// Bits named Off are inverted: a cleared bit means the feature is on, so their check boxes are
// stored negated.
constexpr uint16_t kRawCameraWhiteOff = 0x04;
constexpr uint16_t kRawDarkIsRawFlag = 0x08;
constexpr uint16_t kRawAutoSaturationOff = 0x10;
// A two-bit field holding the black level mode, shifted by 5: mode 2 is stored as 0x40.
constexpr uint16_t kRawBlackMask = 0x60;
constexpr uint16_t kRawMono = 0x80;
constexpr uint16_t kRawFlatZeroOff = 0x100;
constexpr uint32_t kDecodableMosaic = 0x20000;
// The correction bits the dialog's row may change (2 to 9, 11 and 12); CorrectionBoxChanged keeps
// all others.
constexpr uint16_t kCorrectionRowMask = 0x1BFC;

constexpr const char* kDivisorPrompt =
    "Hellste Farbwerte als Hotpixel entfernen? Je einen aus n =\nAbschalten mit n = 0, genau einen je Farbe mit n = 1.";

// True only when all of bits are set, which matters for the tests of dark and hot-pixels-only
// together.
bool Has(uint16_t flags, uint16_t bits)
{
    return (flags & bits) == bits;
}

void SetBit(uint16_t& flags, uint16_t bit, bool on)
{
    flags = static_cast<uint16_t>(on ? flags | bit : flags & ~bit);
}

// The shown frame's image-format word: the list frame's, or for the own
// image built from the reader's Bayer code as for a list frame.
uint32_t ShownFormatWord(const ImageDocument& doc)
{
    if (doc.Source().listImageShown && !doc.Source().listImage.IsEmpty())
        return static_cast<uint32_t>(doc.GetShownFormatCode());
    const FileImageState& file = doc.FileImage();
    const Arry* image = doc.GetImageArray();
    // Zero means no known mosaic, and Enables then switches the decode choice off.
    if (!doc.HasFileImage() || file.pattern < 0 || !image || image->Rank() < 2)
        return 0;
    // The reader names the pattern from the bottom row; an even height moves
    // the top row's phase.
    int pattern = file.pattern & 3;
    // Example: code 0x101 at an even height has pattern 1, which becomes 3 here. The word is then
    // 0x20060, without kFormatBayer because 0x100 says the frame is already decoded.
    if (!(image->GetDimSize(1) & 1))
        pattern ^= 2;
    uint32_t word = kDecodableMosaic | static_cast<uint32_t>(pattern << 5);
    if (!(file.pattern & 0x100))
        word |= kFormatBayer;
    return word;
}

} // namespace

FormatFacts FormatFactsOf(const ImageDocument& doc)
{
    FormatFacts f;
    f.deepFile = doc.IsDeepFileImage();
    f.cameraRawImage = doc.IsCameraRawImage();
    f.cameraRawFile = doc.IsCameraRawFile();
    f.rawData = doc.IsRawDataImage();
    f.formatFree = doc.IsFormatFree();
    f.canUseRawDark = doc.Masters().CanUseRawDark();
    // A master marked pending counts as existing even while it has no image, so its controls are
    // usable before it is read.
    const auto exists = [](const MasterFrame& m) { return m.HasImage() || (m.flags & MasterFrame::kPending); };
    f.darkExists = exists(doc.Masters().dark);
    f.flatExists = exists(doc.Masters().flat);
    f.biasExists = exists(doc.Masters().bias);
    // A map that marks no pixel counts as no map.
    f.badPixelMap = doc.Masters().badPixels.HasImage() && BadPixelCount(doc.Masters().badPixels.image) > 0;
    f.shownFormat = ShownFormatWord(doc);
    return f;
}

HotPixelTexts HotPixelTextsOf(uint16_t correctionFlags)
{
    if (correctionFlags & kCorrHotPixelsOnly)
        return {"Nur Hotpi&xel,    Schwelle:", "", "x 50%"};
    return {"Nur Hotpi&xel", "Gewichtung:", "(Hotpixel >= 192 unskaliert!)"};
}

// Dark and hot-pixels-only together show the mark whatever masters exist. Otherwise a bias matters
// only beside a dark whose weight is not 1, since at weight 1 the dark takes its own bias part off
// in full.
bool BiasMarkShown(const ImageViewParams& p, const FormatFacts& f)
{
    if (Has(p.correctionFlags, kCorrDark | kCorrHotPixelsOnly))
        return true;
    return f.biasExists && (p.correctionFlags & kCorrDark) && f.darkExists && p.darkWeight != 1.0;
}

// Indices 0 to 2 are the kind itself; a mosaic is 4 for 16 bits and 3 for any other kind.
int DataFormatIndex(uint16_t format)
{
    const int kind = format & kFormatKindMask;
    if (format & kFormatBayer)
        return kind == kKindRGB16 ? 4 : 3;
    return kind;
}

uint16_t WithDataFormatIndex(uint16_t format, int index)
{
    // Kind and mosaic bit are cleared first, as the new ones are merged in by OR. The pattern bits
    // stay, so the mosaic's phase survives a change of format.
    format = static_cast<uint16_t>(format & ~(kFormatKindMask | kFormatBayer));
    if (index < 3)
        return static_cast<uint16_t>(format | index);
    return static_cast<uint16_t>(format | kFormatBayer | (index == 4 ? kKindRGB16 : kKindRGB8));
}

// Choices 2 to 5 are the interpolations of the decode list, so block size 2 takes choice 1 and
// larger blocks start behind them: 3 gives 6 and 32 gives 35.
int BlockSizeToDecodeChoice(int f)
{
    if (f <= 1)
        return 0;
    return f == 2 ? 1 : f + 3;
}

double BlackLevelFactor(int mode, const ImageViewParams& p, const FormatFacts& f)
{
    if (mode == 1)
        return 0.0;
    if (mode == 0 && f.rawData) {
        const bool both = Has(p.correctionFlags, kCorrDark | kCorrHotPixelsOnly);
        // With a bias master the factor is 0 either way: here, or below as 1 - 1.0 when the weight
        // is 1. Without one, a dark weight of 0.75 leaves 0.25.
        if ((f.biasExists && (p.darkWeight != 1.0 || both)) || (!f.biasExists && both))
            return 0.0;
        return 1.0 - p.darkWeight;
    }
    return 1.0;
}

FormatSettingsModel::FormatSettingsModel(ImageDocument& doc, ImageViewParams& params, ImageQuestions& questions)
    : doc_(doc), params_(params), questions_(questions)
{
}

bool FormatSettingsModel::Mono() const
{
    return doc_.IsDeepFileImage() && (params_.rawFlags & kRawMono);
}

// Levels are gathered as bits in pending: 1 recomputes the display, 2 reads the file again. Unless
// continuous is set, a change only asks for the histogram, and a later call with level 0 applies
// what has gathered. After a 1 and a 2, pending is 3 and one reread serves both.
FormatSettingsModel::PreviewResult FormatSettingsModel::PreviewChanged(int level, bool withParams)
{
    if (level > 0) {
        pending |= level;
        if (!continuous)
            return PreviewHistogram;
    } else if (pending == 0) {
        return PreviewNone;
    }
    ImageViewParams* p = withParams ? &params_ : nullptr;
    PreviewResult result = PreviewApplied;
    if (!(pending & 2)) {
        doc_.SetPreviewParams(p);
    } else if (doc_.IsDeepFileImage()) {
        // The settings must be in force before ReloadImage, which gets no parameters of its own. A
        // null p puts the document's own block back.
        doc_.View().currentParams = p ? p : &doc_.View().ownParams;
        if (p && doc_.View().previewState == 0)
            doc_.View().previewState = 1;
        // Returning here leaves pending set, so the next call tries the read again, even with
        // level 0.
        if (!doc_.ReloadImage())
            return PreviewReadFailed;
        doc_.View().previewState = 2;
        result = PreviewReread;
    }
    pending = 0;
    return result;
}

FormatEnables FormatSettingsModel::Enables() const
{
    const FormatFacts f = Facts();
    const ImageViewParams& p = params_;
    FormatEnables e;
    const bool mono = p.rawFlags & kRawMono;
    e.zeroGain = f.deepFile;
    e.rawDarkBox = f.deepFile && f.canUseRawDark;
    e.flatZeroBox = f.deepFile && f.flatExists;
    e.decodeCombo = f.deepFile && (f.shownFormat & kDecodableMosaic);
    // A mask of -1 allows all five buttons; 18 allows buttons 1 and 4.
    e.formatButtons = formatMask == -1 ? 0x1Fu : static_cast<uint32_t>(formatMask) & 0x1F;
    // While decoding is on, the mosaic buttons 3 and 4 go, because the decoded image is no mosaic;
    // a mask of 18 shrinks to button 1.
    if (e.decodeCombo && (p.decodeChoice & 0x7F))
        e.formatButtons &= 7;
    e.autoSaturation = f.cameraRawImage;
    e.cameraWhiteBalance = f.cameraRawFile && !mono;
    // Off when the dark only finds hot pixels or is already subtracted from the raw data.
    e.negativeSums = f.darkExists && !Has(p.correctionFlags, kCorrDark | kCorrHotPixelsOnly) &&
                     !((p.rawFlags & kRawDarkIsRawFlag) && f.canUseRawDark);
    e.darkControls = f.darkExists;
    e.flatBox = f.flatExists;
    const bool bayer = p.format & kFormatBayer;
    e.debayer = bayer;
    e.bayerBalanceBox = bayer && (p.correctionFlags & kCorrDebayer);
    e.bayerBalance = e.bayerBalanceBox && (p.correctionFlags & kCorrBayerBalance);
    int channels = 0;
    for (uint16_t bit : {kDisplayGradationR, kDisplayGradationG, kDisplayGradationB})
        channels += (p.displayFlags & bit) != 0;
    // Coupling needs at least two channels with their own gradation; keepHue in turn needs the
    // coupling switched on.
    e.together = channels >= 2;
    e.keepHue = e.together && (p.displayFlags & kDisplayChannelsTogether);
    e.gamma = p.UsesGammaValue();
    e.edgeCompression = !p.UsesCurve();
    e.fringe = !p.IsLinear();
    return e;
}

FormatButtons FormatSettingsModel::UpdateFormatButtons(int mode)
{
    const bool mono = Mono();
    const int kind = params_.format & kFormatKindMask;
    FormatButtons b;
    if (kind == kKindRGB16 && !doc_.IsFormatFree()) {
        // 16-bit data whose format is not free cannot be reinterpreted as 8 bits, so only buttons
        // 1 and 4 stay, and for mono only button 1.
        formatMask = mono ? 2 : 18;
        b.rgbText = mono ? "RGB (monochrom)" : "RGB";
        b.bayerText = "Bayer-Pattern";
    } else {
        formatMask = -1;
        b.rgbText = "RGB, 16 Bit";
        b.bayerText = "Bayer-Pattern, 16 Bit";
    }
    b.mask = formatMask;
    if (mono)
        b.check = 1;
    else if ((params_.format & kFormatBayer) || (mode == 2 && doc_.IsDeepFileImage()))
        b.check = kind == kKindRGB16 ? 4 : 3;
    else
        b.check = kind;
    return b;
}

int FormatSettingsModel::DataFormatChosen(int index)
{
    params_.format = WithDataFormatIndex(params_.format, index);
    return 1;
}

int FormatSettingsModel::BayerMatrixChosen(int displayIndex)
{
    const int pattern = DisplayIndexToPattern(doc_, displayIndex);
    // The pattern lies in bits 5 and 6 of the format word: pattern 3 is stored as 0x60.
    params_.format = static_cast<uint16_t>((params_.format & ~kFormatPatternMask) | ((pattern & 3) << 5));
    return 1;
}

int FormatSettingsModel::DarkChanged() const
{
    // A dark subtracted from the raw data needs the file read again.
    if ((params_.rawFlags & kRawDarkIsRawFlag) && doc_.Masters().CanUseRawDark())
        return 2;
    return 1;
}

int FormatSettingsModel::CorrectionBoxChanged(uint16_t rowBits, bool flatZeroChecked, bool* darkChanged)
{
    const uint16_t old = params_.correctionFlags;
    const uint16_t now = static_cast<uint16_t>((old & ~kCorrectionRowMask) | (rowBits & kCorrectionRowMask));
    const uint16_t changed = old ^ now;
    params_.correctionFlags = now;
    if (darkChanged)
        *darkChanged = false;
    // Switching the dark on drops an earlier decision to ignore its misfit; the flat is treated
    // alike below.
    if ((changed & kCorrDark) && (now & kCorrDark))
        doc_.Masters().dark.flags &= ~MasterFrame::kIgnoreMisfit;
    const uint16_t oldRaw = params_.rawFlags;
    SetBit(params_.rawFlags, kRawFlatZeroOff, !flatZeroChecked);
    // If only the flat's zero box changed, it matters just while the flat is on and a black offset
    // is set; otherwise nothing needs redrawing.
    if (changed == 0 && oldRaw != params_.rawFlags && !((now & kCorrFlat) && params_.blackOffset != 0))
        return 0;
    if ((changed & kCorrFlat) && (now & kCorrFlat))
        doc_.Masters().flat.flags &= ~MasterFrame::kIgnoreMisfit;
    if (changed & (kCorrDark | kCorrHotPixelsOnly)) {
        if (darkChanged)
            *darkChanged = true;
        const bool darkOn = (now & kCorrDark) && Facts().darkExists;
        // Changing hot-pixels-only without an active, existing dark has no effect on the image and
        // gives 0. Otherwise DarkChanged decides between recomputing and reading again.
        return (changed & kCorrDark) || darkOn ? DarkChanged() : 0;
    }
    return 1;
}

bool FormatSettingsModel::RawFlagsChanged(bool mono, bool cameraWhite, bool autoSaturation, bool darkRaw)
{
    const uint16_t old = params_.rawFlags;
    SetBit(params_.rawFlags, kRawMono, mono);
    SetBit(params_.rawFlags, kRawCameraWhiteOff, !cameraWhite);
    SetBit(params_.rawFlags, kRawAutoSaturationOff, !autoSaturation);
    SetBit(params_.rawFlags, kRawDarkIsRawFlag, darkRaw);
    // Only a change of the mono flag is reported; the other three are stored without notice to the
    // caller.
    return ((old ^ params_.rawFlags) & kRawMono) != 0;
}

int FormatSettingsModel::BlackLevelChosen(int mode)
{
    const FormatFacts f = Facts();
    const int old = (params_.rawFlags & kRawBlackMask) >> 5;
    params_.rawFlags = static_cast<uint16_t>((params_.rawFlags & ~kRawBlackMask) | ((mode & 3) << 5));
    // The file is read again only if the factor really changes. With raw data, no bias and dark
    // weight 1, modes 0 and 1 both give 0, so switching between them costs nothing.
    return BlackLevelFactor(old, params_, f) != BlackLevelFactor(mode, params_, f) ? 2 : 0;
}

DecodeCombo FormatSettingsModel::FillDecodeCombo(int mode)
{
    const bool mono = params_.rawFlags & kRawMono;
    const int m = DecodeModeToMethod(params_.decodeChoice & 0x7F);
    DecodeCombo c;
    if (mono)
        c.entries = {"Keine Dekodierung", "NxN Binning"};
    else
        c.entries = {"Keine Dekodierung",         "NxN Superpixel",    "Bilineare Interpolation",
                     "VNG-Interpolation",         "PPG-Interpolation", "AHD-Interpolation"};
    c.selection = params_.decodeChoice & 0x7F;
    // The mono list has no interpolations, so choices from 2 on fall back to no decoding; a block
    // method corrects the selection below.
    if (mono && c.selection > 1)
        c.selection = 0;
    char text[64];
    // A method of -2 or less is a block of that size: -3 gives "3x3". Any other method offers 2x2
    // in the last entry.
    const int n = m <= -2 ? -m : 2;
    std::snprintf(text, sizeof text, "%dx%d%s", n, n, mono ? " Binning" : " Superpixel");
    std::string last = text;
    if (m <= -2) {
        // Taken before the last entry is added, so it is that entry's index: 6 for colour, 2 for
        // mono. DecodeChoiceChanged counts on the same numbers in lastEntry.
        c.selection = static_cast<int>(c.entries.size());
        int d = params_.decodeChoice >> 7;
        // The divisor sits above the low seven bits: 262 is divisor 2 with choice 6. It is asked
        // for again in mode 2 because its limit depends on the mono flag and block size; a refused
        // question keeps the old value.
        if (mode == 2 && d >= 2) {
            int32_t asked = d;
            if (questions_.AskInteger(mono ? "Filter anpassen für NxN Binning"
                                           : "Filter anpassen für Superpixel Bayerdekodierung",
                                      kDivisorPrompt, asked, 0, mono ? n * n : CheckerCount(n))) {
                d = asked;
                params_.decodeChoice = static_cast<uint16_t>((params_.decodeChoice & 0x7F) | (d << 7));
            }
        }
        if (d == 1) {
            last += " F(1)";
        } else if (d >= 2) {
            std::snprintf(text, sizeof text, " F(1/%d)", d);
            last += text;
        }
    }
    c.entries.push_back(last);
    return c;
}

bool FormatSettingsModel::DecodeChoiceChanged(int index, bool* formatChanged)
{
    if (formatChanged)
        *formatChanged = false;
    const bool mono = params_.rawFlags & kRawMono;
    // The last entry repeats the current block size without asking, while entry 1 asks for a new
    // one.
    const int lastEntry = mono ? 2 : 6;
    const int m = DecodeModeToMethod(params_.decodeChoice & 0x7F);
    int f = m <= -2 ? -m : 2;
    int divisor = params_.decodeChoice >> 7;
    const int oldCode = params_.decodeChoice & 0x7F;
    const char* title = mono ? "NxN Binning" : "Superpixel Bayerdekodierung";
    int code = index;
    if (index == 1) {
        int32_t size = f;
        // Cancelling the size drops the whole choice, as nothing has been stored yet.
        if (!questions_.AskInteger(title, "Verkleinerungsfaktor:", size, 2, 32))
            return false;
        f = size;
    }
    if (index == 1 || index == lastEntry) {
        int32_t d = divisor;
        if (!questions_.AskInteger(title, kDivisorPrompt, d, 0, mono ? f * f : CheckerCount(f)))
            d = 0;
        divisor = d;
        // The list index gives way to the stored code: block size 2 becomes 1, size 3 becomes 6.
        code = BlockSizeToDecodeChoice(f);
    }
    if (code == oldCode && divisor == (params_.decodeChoice >> 7))
        return false;
    params_.decodeChoice = static_cast<uint16_t>((divisor << 7) | code);

    // Switching the decoding on or off moves the data format between the
    // decoded colour image and the mosaic with the file's own pattern.
    if ((oldCode == 0) == (code == 0))
        return true;
    const int format = DataFormatIndex(params_.format);
    int chosen = -1;
    // Only the pattern bits are taken from the shown frame; kind and mosaic bit are set afterwards
    // by WithDataFormatIndex, which keeps the pattern.
    const auto filePattern = [&] {
        const uint32_t pattern = Facts().shownFormat & kFormatPatternMask;
        params_.format = static_cast<uint16_t>((params_.format & ~kFormatPatternMask) | pattern);
    };
    if (code != 0 && format >= 3) {
        // Decoding switched on: mosaic 3 becomes colour format 0, and 4 becomes 1.
        chosen = format - 3;
    } else if (code == 0 && !mono && format < 3) {
        filePattern();
        // Decoding switched off: format 0 becomes 3 and 1 becomes 4. Format 2 has no mosaic
        // counterpart and falls back to 3.
        chosen = format + 3 <= 4 ? format + 3 : 3;
    } else if (code == 0 && mono && format >= 3) {
        filePattern();
        chosen = 3;
    }
    // A negative value means the format already suits the new choice, so it stays and
    // formatChanged remains false.
    if (chosen >= 0) {
        params_.format = WithDataFormatIndex(params_.format, chosen);
        if (formatChanged)
            *formatChanged = true;
    }
    return true;
}
