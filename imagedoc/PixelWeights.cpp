// The pixel-weight operations on an image document: the dialog's texts and
// limits, the questions where only a part would get weights, the areas and
// their cursors and masks, and the per-pixel rules.
#include "imagedoc/PixelWeights.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Printf.h"
#include "calib/MasterQuestions.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageReports.h"
#include "imagedoc/ImageWeights.h"
#include "imagedoc/PixelMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The value in the fourth word that stands for a pixel without a weight: removing writes it, and
// the end of ApplyPixelWeights keeps it out of the first pixel of a weighted image.
constexpr uint16_t kTag = dRGB16Pixel::kTag;
constexpr double kFullBrightness = 196605.0; // 3 x 65535

// The range of the value entered for an operation, and whether the dialog takes whole numbers
// only.
struct OpLimits {
    bool integer;
    double minimum, maximum;
};

// Indexed by the operation code, so the order must follow the kWeight constants. Removing takes no
// value and has an empty range. The Gauss factor stays within 0.999 in magnitude, because at 1 the
// logarithm would be 0 and the function would no longer fall off.
const OpLimits kLimits[7] = {
    {true, 0, 65535}, {false, 0, 65535}, {true, -65535, 65534}, {true, 0, 0},
    {true, -65535, 65534}, {false, -65535, 65535}, {false, -0.999, 0.999},
};

// Where the Gauss function is centred and how far it reaches, in the
// cursor's positions.
struct GaussShape {
    // a and b are full widths. At half a width from the centre along one axis the exponent is -c /
    // 4 = ln |e|, so the function equals |e| at the middle of the edge. With e = 0.5 that is 0.5
    // there and 0.25 in a corner.
    double a = 1, b = 1, cx = 0, cy = 0;
    double c = 0;       // -4 ln |e|
    bool point = false; // e = 0: 1 at the centre, 0 elsewhere
    bool inverse = false;
};

// Cuts the fraction instead of rounding; clamping comes first because converting a double outside
// the 16-bit range is undefined.
uint16_t ClampWeight(double v)
{
    return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
}

// The per-pixel rule of op on the four words of a pixel.
void ApplyToPixel(uint16_t* v, int op, const PixelWeightSettings& s, const GaussShape& g, double x, double y)
{
    // The settings must have passed through Limited, since the casts of the fixed weight and the
    // limit rely on values that fit 16 bits.
    const double w = v[3];
    switch (op) {
    case kWeightDefine:
        v[3] = static_cast<uint16_t>(s.fixedWeight);
        break;
    case kWeightScale:
        v[3] = ClampWeight(w * s.factor);
        break;
    case kWeightLimit:
        // The sign chooses the direction: -100 raises a weight of 40 to 100, while 100 lowers a
        // weight of 300 to 100.
        v[3] = s.limit < 0 ? std::max<uint16_t>(v[3], static_cast<uint16_t>(-s.limit))
                           : std::min<uint16_t>(v[3], static_cast<uint16_t>(s.limit));
        break;
    case kWeightRemove:
        v[3] = kTag;
        break;
    case kWeightDelete:
        // With -50 a weight of 49 becomes 0 and the colours stay; with 50 the same pixel also
        // turns black. A weight equal to the threshold is kept, and a threshold of 0 changes
        // nothing.
        if (s.threshold < 0) {
            if (w < -s.threshold)
                v[3] = 0;
        } else if (w < s.threshold) {
            v[0] = v[1] = v[2] = v[3] = 0;
        }
        break;
    case kWeightBrightness: {
        // For a sum of 65535, a third of full brightness, a weight of 300 becomes 100 with k = 1
        // and 200 with k = -1.
        const double sum = double(v[0]) + v[1] + v[2];
        const double k = s.brightnessFactor;
        // Divided last, so that full brightness with |k| = 1 keeps the
        // weight exactly instead of truncating 0.999... of it.
        v[3] = k >= 0 ? ClampWeight(sum * w * k / kFullBrightness)
                      : ClampWeight((kFullBrightness - sum) * w * -k / kFullBrightness);
        break;
    }
    case kWeightGauss: {
        double f;
        if (g.point) {
            // A factor of 0 has no logarithm, so it is handled as a single point; the exact
            // comparison works because centre and positions are whole numbers.
            f = x == g.cx && y == g.cy ? 1.0 : 0.0;
        } else {
            const double dx = x - g.cx, dy = y - g.cy;
            f = std::exp(-(g.c * dx * dx / (g.a * g.a) + g.c * dy * dy / (g.b * g.b)));
        }
        if (g.inverse)
            f = 1.0 - f;
        // Rounded up so that a small positive factor does not erase a weight: 3 * 0.1 gives 1.
        // Only a factor of exactly 0, or a weight of 0, results in 0.
        v[3] = ClampWeight(std::ceil(w * f));
        break;
    }
    default:
        break;
    }
}

// Chooses the wording by the same signs as ApplyToPixel. Removing and the Gauss function return an
// empty text, and then the caller leaves the description alone.
std::string OperationText(int op, const PixelWeightSettings& s)
{
    switch (op) {
    case kWeightDefine:
        return Printf("\r\nGewicht = %d", s.fixedWeight);
    case kWeightScale:
        return Printf("\r\nGewicht * %g", s.factor);
    case kWeightLimit:
        return s.limit < 0 ? Printf("\r\nGewicht >= %d", -s.limit) : Printf("\r\nGewicht <= %d", s.limit);
    case kWeightDelete:
        return s.threshold < 0 ? Printf("\r\nGewicht 0 für Gewicht < %d", -s.threshold)
                               : Printf("\r\nSchwarz für Gewicht < %d", s.threshold);
    case kWeightBrightness:
        return s.brightnessFactor >= 0
                   ? Printf("\r\nGewicht * rel. Helligkeit * %g", s.brightnessFactor)
                   : Printf("\r\nGewicht * (1 - rel. Helligkeit) * %g", -s.brightnessFactor);
    default:
        return std::string();
    }
}

// The settings with the value of op held to its dialog's limits.
PixelWeightSettings Limited(const PixelWeightSettings& in, int op)
{
    // Reads the value of op and writes it back through SetWeightValue, which does the clamping. It
    // works on a copy, so the caller's settings keep what was entered.
    PixelWeightSettings s = in;
    SetWeightValue(s, op, WeightValue(s, op));
    return s;
}

// A section's ranges with the counts cut to an image of w x h.
void ClipToImage(SubFieldRange* r, uint32_t w, uint32_t h)
{
    const uint32_t size[2] = {w, h};
    for (int k = 0; k < 2; ++k) {
        // The start is limited first, so the subtraction in the next line cannot wrap. In a width
        // of 100, start 90 with count 20 is cut to 10, and start 120 becomes an empty range at
        // 100.
        r[k].start = std::min(r[k].start, size[k]);
        r[k].count = std::min(r[k].count, size[k] - r[k].start);
    }
}

} // namespace

// Returns false for operations that need no value, such as removing; the caption has been set by
// then, but prompt and limits have not.
bool WeightPromptFor(const ImageDocument& doc, int code, WeightPrompt& out)
{
    const int op = code & kWeightOpMask;
    const bool section = doc.Sections().HasActiveSubField();
    if (code & kWeightRegions)
        out.caption = (code & kWeightOutside) ? "Pixelgewichtung außerhalb der Bereichsliste"
                                              : "Pixelgewichtung in der Bereichsliste";
    else if (section)
        out.caption = (code & kWeightOutside) ? "Pixelgewichtung außerhalb des aktuellen Ausschnitts"
                                              : "Pixelgewichtung im aktuellen Ausschnitt";
    else
        out.caption = "Pixelgewichtung";
    switch (op) {
    case kWeightDefine:
        out.prompt = "Pixelgewichte auf einen festen Wert setzen:";
        break;
    case kWeightScale:
        out.prompt = "Pixelgewichte skalieren mit einem Faktor:";
        break;
    case kWeightLimit:
        out.prompt = "Pixelgewichte begrenzen auf:\n(Negativ, um eine Untergrenze anzugeben)";
        break;
    case kWeightDelete:
        out.prompt = "Pixel löschen, wenn Gewicht kleiner als:\n (Nur Gewicht auf 0, wenn negativer Eingabe, sonst "
                     "auch schwarz setzen.)";
        break;
    case kWeightBrightness:
        out.prompt = "Pixelgewichte skalieren mit ihrer Helligkeit (0..1) x k:\n (Invers, wenn k < 0)";
        break;
    case kWeightGauss:
        out.prompt = section ? "Pixelgewichte skalieren mit einer Gauss-Funktion,\n Skalierungsfaktor an der "
                               "Rand-Mitte des Ausschnitts:\n -- Negativ für Skalierung mit (1 - Gauss)"
                             : "Pixelgewichte skalieren mit einer Gauss-Funktion,\n Skalierungsfaktor an der "
                               "Rand-Mitte des Bildes:\n -- Negativ für Skalierung mit (1 - Gauss)";
        break;
    default:
        return false;
    }
    // Reached only for the operations handled in the switch, so the table index is valid.
    out.integer = kLimits[op].integer;
    out.minimum = kLimits[op].minimum;
    out.maximum = kLimits[op].maximum;
    return true;
}

double WeightValue(const PixelWeightSettings& s, int op)
{
    switch (op) {
    case kWeightDefine:
        return s.fixedWeight;
    case kWeightLimit:
        return s.limit;
    case kWeightDelete:
        return s.threshold;
    case kWeightBrightness:
        return s.brightnessFactor;
    // Scaling and the Gauss function share one stored factor, so a value entered for one is what
    // the other starts from.
    case kWeightScale:
    case kWeightGauss:
        return s.factor;
    default:
        return 0.0;
    }
}

void SetWeightValue(PixelWeightSettings& s, int op, double v)
{
    // Refuses codes without a value; this also guards the index into kLimits.
    if (op < 0 || op > kWeightGauss || op == kWeightRemove)
        return;
    const OpLimits& l = kLimits[op];
    // std::clamp would let a NaN through, and converting that to an integer below is undefined.
    if (std::isnan(v))
        v = l.minimum;
    v = std::clamp(v, l.minimum, l.maximum);
    switch (op) {
    case kWeightDefine:
        // The integer casts cut toward zero: 3.9 is stored as 3 and -3.9 as -3.
        s.fixedWeight = static_cast<int32_t>(v);
        break;
    case kWeightLimit:
        s.limit = static_cast<int32_t>(v);
        break;
    case kWeightDelete:
        s.threshold = static_cast<int32_t>(v);
        break;
    case kWeightBrightness:
        s.brightnessFactor = v;
        break;
    default: // scaling and the Gauss function share the factor
        s.factor = v;
        break;
    }
}

bool PixelWeightsEnabled(const ImageDocument& doc, int code)
{
    const bool image = doc.GetImageArray() != nullptr;
    const bool define = (code & kWeightOpMask) == kWeightDefine;
    if (code & kWeightRegions) {
        if (doc.Sections().Regions().Count() == 0)
            return false;
        if (define)
            return (code & kWeightOutside) || image;
        // Everything except defining changes existing weights, so the image must already carry
        // them.
        return image && HasWeightFlag(doc);
    }
    if ((code & kWeightOutside) && !doc.Sections().HasActiveSubField())
        return false;
    return image && (define || HasWeightFlag(doc));
}

ImageDocument* RunPixelWeights(ImageDocument& doc, int code, const PixelWeightSettings& s, MasterQuestions& questions)
{
    ImageDocument* target = &doc;
    if (s.newWindow) {
        target = doc.OpenCopyDocument();
        if (!target)
            return nullptr;
        // Tells ApplyPixelWeights that it works on a fresh copy, for which it does not call
        // DeactivateList.
        code |= kWeightNewWindow;
    }
    return ApplyPixelWeights(*target, code, s, questions) ? target : nullptr;
}

// All refusals and the question come before BeginColourEdit. Once that has succeeded no path
// returns early, so EndLocalEdit is always reached; a new early return in between would leave the
// edit open.
bool ApplyPixelWeights(ImageDocument& doc, int code, const PixelWeightSettings& settings, MasterQuestions& questions)
{
    const int op = code & kWeightOpMask;
    const bool regionsBit = code & kWeightRegions, outsideBit = code & kWeightOutside;
    const Arry* shown = doc.GetImageArray();
    if (op > kWeightGauss || !shown || shown->Rank() != 2 || (regionsBit && doc.Sections().Regions().Count() == 0))
        return false;
    const PixelWeightSettings s = Limited(settings, op);
    // Taken before any pixel changes: both the question and the treatment of the first pixel need
    // to know whether the image had weights beforehand.
    const bool flag = HasWeightFlag(doc);
    const uint32_t width = shown->GetDimSize(0), height = shown->GetDimSize(1);
    SubFieldRange section[2] = {};
    const bool hasSection = doc.Sections().HasActiveSubField();
    if (hasSection) {
        std::copy(doc.Sections().GetActiveSubField(), doc.Sections().GetActiveSubField() + 2, section);
        // Clips the private copy only; the document's own section is not modified.
        ClipToImage(section, width, height);
    }
    if (outsideBit && !regionsBit && !hasSection)
        return false; // outside a section that does not exist

    // Whole or part.
    const bool part = regionsBit || hasSection;
    // Without a section or regions there is nothing to choose. Otherwise only the part is edited
    // unless the question below is answered with Yes.
    bool whole = !part;
    if (part) {
        const char* text = nullptr;
        const char* caption = nullptr;
        // For the Gauss function the part also defines the shape, so the user may want that shape
        // applied beyond its borders, to the whole image.
        if (op == kWeightGauss && !outsideBit) {
            text = "Soll die Skalierung der Gewichtung auf das gesamte Bild angewandt werden?";
            caption = "Gewichte mit einer Gauss-Funktion skalieren:";
        } else if ((op == kWeightDefine && !flag) || (op == kWeightRemove && flag)) {
            text = "Wenn nur für einen Ausschnitt des Bildes Gewichte definiert oder entfernt werden, entsteht ein "
                   "inkonsistenter Zustand!\n\nSoll die Gewichtung auf das gesamte Bild angewandt werden?";
            caption = "Gewichte definieren:";
        }
        if (text) {
            const MasterQuestions::Answer a = questions.Ask(text, caption, MasterQuestions::YesNoCancel);
            if (a == MasterQuestions::Cancel)
                return false;
            whole = a == MasterQuestions::Yes;
        }
    }

    ImageDocument::LocalEditState state;
    if (!BeginColourEdit(doc, state))
        return false;
    Arry& image = doc.LocalImageForEdit();

    // Areas: one pass, or one per region (cut to the section unless whole).
    std::vector<ImageSection> areas;
    // For everything outside the regions a single pass is enough, because the mask leaves out all
    // regions at once.
    if (!regionsBit || outsideBit) {
        ImageSection a;
        a.range[0] = hasSection ? section[0] : SubFieldRange{0, width, 1};
        a.range[1] = hasSection ? section[1] : SubFieldRange{0, height, 1};
        areas.push_back(a);
    } else {
        for (int32_t i = 0; i < doc.Sections().Regions().Count(); ++i) {
            ImageSection r;
            if (!doc.Sections().Regions().GetRegion(i, r))
                continue;
            ClipToImage(r.range, width, height);
            bool empty = false;
            // Intersects the region with the section in signed 64-bit values. For a section from
            // 100 with count 100, a region from 80 with count 50 becomes start 100, count 30. A
            // region from 250 with count 20 gets 20 - 70 = -50 and is dropped as empty.
            if (hasSection && !whole)
                for (int k = 0; k < 2; ++k) {
                    int64_t start = r.range[k].start, count = r.range[k].count;
                    const int64_t secStart = section[k].start, secEnd = secStart + section[k].count;
                    if (start < secStart) {
                        count -= secStart - start;
                        start = secStart;
                    }
                    if (start + count > secEnd)
                        count -= start + count - secEnd;
                    empty = empty || count < 0;
                    r.range[k] = {static_cast<uint32_t>(start), static_cast<uint32_t>(std::max<int64_t>(count, 0)), 1};
                }
            if (!empty)
                areas.push_back(r);
        }
    }

    // The passes run one after the other on the same image. If the whole image was chosen with
    // several regions, each region's pass covers the full image, so their Gauss functions
    // multiply.
    for (const ImageSection& area : areas) {
        Arr2DIter cursor;
        cursor.Init(&image);
        PixelMask mask;
        GaussShape g;
        g.a = width;
        g.b = height;
        if (part && !whole) {
            // Inside a part the cursor itself is narrowed. Outside a section it keeps covering the
            // image and the mask leaves out the rectangle. Outside the regions it covers the
            // section, if there is one, and the mask must know that section to translate the
            // positions.
            if (!outsideBit) {
                cursor.NarrowSection(area.range);
            } else if (!regionsBit) {
                mask.SetRect(area.range);
            } else {
                mask.SetRegions(&doc.Sections().Regions(), hasSection ? section : nullptr);
                if (hasSection)
                    cursor.NarrowSection(section);
            }
        }
        // The Gauss function takes its widths from the area; the image size set above remains for
        // the whole image and for the outside of regions without a section.
        if (part && !(regionsBit && outsideBit)) {
            g.a = area.range[0].count;
            g.b = area.range[1].count;
        } else if (part && hasSection) {
            // Outside the regions the cursor covers the section: its shape.
            g.a = section[0].count;
            g.b = section[1].count;
        }
        // Prevents a division by zero in the exponent for an empty area.
        g.a = std::max(g.a, 1.0);
        g.b = std::max(g.b, 1.0);
        // Rounded down to a whole pixel, which the exact comparison for a factor of 0 needs:
        // widths 4 and 5 both give 2.
        g.cx = std::floor(g.a / 2);
        g.cy = std::floor(g.b / 2);
        // Here the cursor counts from the image's corner, so the centre has to move with the area.
        // A narrowed cursor already counts from the area's corner, and adding the start would
        // shift the centre twice.
        if (part && !(regionsBit && outsideBit) && (whole || outsideBit)) {
            g.cx += area.range[0].start;
            g.cy += area.range[1].start;
        }
        const double e = s.factor;
        g.point = e == 0.0;
        // The magnitude sets the width of the function, the sign only whether 1 - f is used. For
        // |e| < 1 the logarithm is negative, which makes c positive.
        g.c = g.point ? 0.0 : -4.0 * std::log(std::fabs(e));
        g.inverse = e < 0;
        if (cursor.Done())
            continue;

        // A second lane with count 0 still holds one row of pixels.
        const uint32_t nx = cursor.Lane(0).count, ny = std::max(cursor.Lane(1).count, 1u);
        const int64_t sx = cursor.Lane(0).byteStep, sy = cursor.Lane(1).byteStep;
        // The loop derives each address from this base and the byte steps instead of moving the
        // cursor, which all threads would share.
        uint8_t* base = cursor.SetPos(0, 0);
#pragma omp parallel for schedule(static) if (uint64_t(nx) * ny >= 65536)
        // Each thread has its own columns and writes only their pixels, while mask, settings and
        // shape are just read. Small areas, below 65536 pixels, run on one thread.
        for (int64_t x = 0; x < nx; ++x)
            for (uint32_t y = 0; y < ny; ++y) {
                // x and y are cursor positions, the coordinates in which the mask was set up
                // above.
                if (mask.SkipExcluded(static_cast<uint32_t>(x), y))
                    continue;
                uint8_t* p = base + x * sx + y * sy;
                uint16_t v[4];
                // Copying the eight bytes out and back avoids accessing them through a pointer of
                // another type.
                std::memcpy(v, p, sizeof v);
                ApplyToPixel(v, op, s, g, double(x), double(y));
                std::memcpy(p, v, sizeof v);
            }
    }

    // A weighted image stays recognised by its first pixel.
    if (!(whole && op == kWeightRemove) && (flag || (whole && op == kWeightDefine))) {
        Arr2DIter first;
        first.Init(&image);
        if (!first.Done()) {
            uint16_t v[4];
            std::memcpy(v, first.Ptr(), sizeof v);
            if (v[3] == kTag) {
                v[3] = kTag - 1;
                std::memcpy(first.Ptr(), v, sizeof v);
            }
        }
    }

    std::string text = OperationText(op, s);
    if (!text.empty()) {
        if (part && (!regionsBit || whole)) {
            std::string sectionText;
            AppendSectionText(doc, sectionText, 0);
            // The section text may begin with its own line break, which is removed so that it can
            // follow " im " on the same line.
            if (sectionText.rfind("\r\n", 0) == 0)
                sectionText.erase(0, 2);
            if (!sectionText.empty())
                text += " im " + sectionText;
        } else if (part) {
            std::string list;
            doc.Sections().FormatRegionList(list, "\r\n  ");
            text += " in Bereichsliste\r\n  " + list;
        }
        doc.AppendToDescription(text);
    }
    if (!state.hadLocal && !(code & kWeightNewWindow))
        doc.DeactivateList();
    // Closes the edit that BeginColourEdit opened, with the same state, after the pixels and the
    // description are final.
    doc.EndLocalEdit(state, false);
    return true;
}
