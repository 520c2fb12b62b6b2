// The window title of an image document and its image-information report
// (source, list, masters, size, colour depth, sections, scale, description).
#include "imagedoc/ImageDocument.h"
#include "imagedoc/LiveCapture.h"
#include "imagedoc/ImageReports.h"

#include "base/DayNumber.h"
#include "base/NumberFormat.h"
#include "base/Printf.h"
#include "data/FileNames.h"
#include "data/XFileDataTimed.h"
#include "image/BadPixelMap.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "stack/ImageList.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// At most maxBytes bytes of a UTF-8 text, cut before a character.
std::string CutBytes(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // The text is longer than maxBytes here, so text[cut] exists. A byte of the form 10xxxxxx
    // continues a character, so the cut moves back to that character's first byte: "aä" is three
    // bytes, and with maxBytes 2 the cut goes from 2 to 1, leaving "a".
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

// Every run of control characters as one blank.
std::string BlankControls(const std::string& text)
{
    std::string out;
    bool inRun = false;
    for (char ch : text) {
        // Without the unsigned cast the bytes of a UTF-8 umlaut would be negative where char is
        // signed, and would be blanked as control characters.
        if (static_cast<unsigned char>(ch) < 32) {
            if (!inRun)
                out += ' ';
            inRun = true;
        } else {
            out += ch;
            inRun = false;
        }
    }
    return out;
}

// The folder part of a stored path, its last separator included.
std::string FolderPart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A master's description for the shown report: line breaks as "/" (a
// second one right after as a blank), at most 112 characters with ".." last.
std::string ShortDescription(const std::string& quoted)
{
    std::string out;
    bool afterBreak = false;
    for (char ch : quoted) {
        const bool lineBreak = ch == '\r' || ch == '\n';
        // The flag flips with each further break, so "\r\n" becomes "/ " and three line feeds give
        // "/ /".
        out += lineBreak ? (afterBreak ? ' ' : '/') : ch;
        afterBreak = lineBreak && !afterBreak;
    }
    if (out.size() > 112) {
        out.resize(112);
        out[110] = out[111] = '.';
    }
    return out;
}

// Judges the whole image by its first element: one that is not a colour element means that the
// pixels carry weights. The empty test comes first because element (0, 0) has to exist.
bool ImageHasWeights(const Arry& image, int kind)
{
    if (kind != kKindRGB16 || image.GetElemCount() == 0 || image.ElemType() != ArryElemType::Double)
        return false;
    const uint32_t first[2] = {0, 0};
    return !IsColourElement(reinterpret_cast<const double*>(image.ElemAddress(first, image.Rank() - 1)));
}

} // namespace

std::string ImageDocument::BuildTitle(int number, int windowZoom, uint32_t windowFlags,
                                      const LiveVideoShown* live) const
{
    std::string t = Printf("Bild %d", number);
    // The first part after the number is set off by ": ", a description or driver after a file
    // name by " - ", as in "Bild 3: a.fit - M31".
    const char* separator = ": ";
    if (source_.processingFileNamed) {
        t += ": ";
        t += FileNamePart(source_.processingFile.c_str());
        separator = " - ";
    }
    if (live) {
        // The live picture fills the window: a zoom to the window keeps its
        // aspect when the client area has the frame's.
        if (!live->driver.empty())
            t += separator + live->driver;
        // Comparing cross products in 64 bits avoids both rounding and overflow: a 1280 x 960
        // client area and a 640 x 480 frame both give 614400. Bit 0 is then cleared, so the title
        // goes on to the percentage instead of "(Zoom)".
        if ((windowFlags & 1) && int64_t(live->clientWidth) * live->height == int64_t(live->clientHeight) * live->width)
            windowFlags &= ~1u;
    } else {
        const std::string d = description_.empty() ? CutBytes(BuildDefaultDescription(), 79) : description_;
        if (!d.empty())
            t += separator + d;
        t = BlankControls(t);
    }

    if (const SubFieldRange* s = live ? nullptr : sections_.GetActiveSubField()) {
        const Arry* image = GetImageArray();
        const int64_t w = image->GetDimSize(0), h = image->GetDimSize(1);
        const int64_t x = std::min<int64_t>(s[0].start, w - 1);
        // Rows are counted from the opposite edge for display. With height 1000, start 100 and
        // count 200, y is 700 and the section 200 high; an open count of 0xFFFFFFFF leaves y at 0
        // and takes the remaining 900 rows.
        int64_t sw = w - x, sh = h - s[1].start, y = 0;
        if (s[0].count != 0xFFFFFFFFu)
            sw = std::min<int64_t>(s[0].count, sw);
        if (s[1].count != 0xFFFFFFFFu) {
            sh = std::min<int64_t>(s[1].count, sh);
            y = std::max<int64_t>(h - s[1].count - s[1].start, 0);
        }
        t += Printf(" [%d: %lld, %lld - %lld x %lld]", sections_.ActiveNumber() + 1, static_cast<long long>(x),
                    static_cast<long long>(y), static_cast<long long>(sw), static_cast<long long>(sh));
    }
    // Bit 0 takes precedence over the factor, which counts 256 as 100%: 128 shows as 50%, and 256
    // itself is left out.
    if (windowFlags & 1)
        t += " (Zoom)";
    else if (windowZoom != 256)
        t += Printf(" (%d%%)", windowZoom * 100 / 256);
    if (IsImageListActive() && List().Count() > 1)
        t += Printf(" %d/%d (%d ausgewählt)", std::max(List().GetMasterNumber() + 1, 0), List().Count(),
                    List().CountSelected(false));
    return t;
}

std::string InfoCaption(const ImageDocument& doc, int number)
{
    return doc.Source().processingFileNamed ? "Info: " + doc.Source().processingFile : Printf("Info: Bild %d", number);
}

// With copy set, descriptions go in at full length; otherwise those of the masters are shortened
// and the document's own is cut after 15 lines. scale may be null, which leaves out the scale
// line, and is ignored when live is given.
std::string ImageDocument::BuildImageInfo(bool copy, const double scale[2], uint32_t windowFlags,
                                          const LiveVideoShown* live) const
{
    std::string r = live ? Printf("Live-Capture:\t%s\r\nMaster-Frame:\t", live->driver.c_str()) : "Master-Frame:\t";
    const bool haveList = List().Count() > 0;
    // True when the report is about the list's master: the list is active, or there is neither a
    // local image nor a chosen data set to show instead. File name, master number and colour depth
    // below all hang on it.
    const bool describeMaster = haveList && List().HasMaster() &&
                                (IsImageListActive() || (localImage_.IsEmpty() && source_.dataSetIndex < 0));
    if (describeMaster) {
        const int32_t p = List().Master_Index;
        const std::string name = List().Name(p);
        r += FileNamePart(name.c_str());
        const uint32_t frame = List().GetEntry(p).Frameindex;
        // The neighbour is the next entry, or the previous one for the last. If it has the same
        // name, both come from one file and even frame 0 is named. A list of one gives next -1,
        // which the test rejects.
        const int32_t next = p + 1 < List().Count() ? p + 1 : p - 1;
        if (frame != 0 || (next >= 0 && next != p && List().Name(next) == name))
            r += Printf(", Frame %d", static_cast<int>(frame));
        double seconds = 0;
        if (GetFileTimeSeconds(name.c_str(), seconds, 2)) {
            char stamp[64];
            FormatNumber(stamp, sizeof stamp, "[  (dd.MM.yyyy hh:mm:ss)", SecondsToDayNumber(seconds), 0, false, 0.0);
            r += stamp;
        }
        r += "\r\nDatei-Pfad:\t" + FolderPart(name);
    } else {
        if (!localImage_.IsEmpty())
            r += "Lokales Bild";
        else if (source_.dataSetIndex >= 0 && source_.dataSetImage)
            r += Printf("Datensatz %d", source_.dataSetIndex + 1);
        else
            r += "(Kein Bild vorhanden)";
        r += "\r\nDatei-Pfad:\t(Keine Datei)";
    }

    if (!haveList) {
        r += "\r\nDatei-Liste:\t(leer)";
    } else {
        const int32_t n = List().Count();
        // "Bild" is completed to "Bilder" by the "er" below when n is above 1: three entries can
        // give "3 Bilder (2 ausgewählt)".
        r += Printf("\r\nDatei-Liste:\t%d Bild", n);
        if (!IsImageListActive()) {
            r += n > 1 ? "er (inaktiv)" : " (inaktiv)";
        } else if (n > 1) {
            r += Printf("er (%d ausgewählt)", List().CountSelected(false));
            if (describeMaster)
                r += Printf(", Master = Bild %d", std::max(List().GetMasterNumber() + 1, 0));
        }
    }

    const ImageViewParams& p = *view_.currentParams;
    // The bias counts as active only together with the dark, and then only if both bits of 0x180
    // are set or the dark weight differs from 1.
    const bool biasActive = (p.correctionFlags & MasterSet::kDarkOn) &&
                            ((p.correctionFlags & 0x180) == 0x180 || p.darkWeight != 1.0);
    // The two arrays run in parallel and their order matters: the tests on k below take 0 for
    // dark, 1 for flat and 2 for bias.
    const char* kinds[3] = {"Dark", "Flat", "Bias"};
    const MasterFrame* frames[3] = {&masters_.dark, &masters_.flat, &masters_.bias};
    for (int k = 0; k < 3; ++k) {
        const MasterFrame& m = *frames[k];
        r += Printf("\r\nMaster-%s", kinds[k]);
        if (!m.HasImage() && !(m.flags & MasterFrame::kPending)) {
            r += ":     \t-";
            continue;
        }
        bool active = biasActive;
        if (k < 2)
            active = view_.ownParams.correctionFlags & (k == 0 ? MasterSet::kDarkOn : MasterSet::kFlatOn);
        // For an active dark or bias, "(Raw)" means that the document's image is raw data,
        // "(Raw?)" that only the master is marked so; the flat gets neither.
        if (!active)
            r += ":     \tInaktiv, ";
        else if (k == 1)
            r += ":     \t";
        else
            r += IsRawDataImage() ? " (Raw):\t" : (m.flags & MasterFrame::kRawMark) ? " (Raw?):\t" : ":     \t";
        if (m.weight != 0)
            r += Printf("Gewicht %d, ", m.weight);
        if ((m.flags & 3) == MasterFrame::kFileBacked || (m.flags & MasterFrame::kPending))
            r += m.path;
        else
            r += copy ? "\"" + m.description + "\"" : ShortDescription("\"" + m.description + "\"");
    }
    if (masters_.badPixels.HasImage()) {
        const uint32_t n = BadPixelCount(masters_.badPixels.image);
        if (n > 0)
            r += Printf("\r\nBadpixel: %d Pixel (aus ", static_cast<int>(n)) + masters_.badPixels.path + ")";
    }
    r += "\r\n" + std::string(44, '~') + " ";

    const Arry* image = GetImageArray();
    const bool hasData = image && image->Rank() == 2 && image->GetElemCount() > 0;
    if (hasData) {
        const uint32_t w = image->GetDimSize(0), h = image->GetDimSize(1);
        if (IsImageListActive() && List().HasMaster()) {
            r += Printf("\r\nGröße (Master):\t%d x %d Pixel", static_cast<int>(w), static_cast<int>(h));
            const uint32_t rawW = FileImage().rawWidth, rawH = FileImage().rawHeight;
            if (rawW && rawH && (rawW != w || rawH != h))
                r += Printf(" (Raw: %d x %d)", static_cast<int>(rawW), static_cast<int>(rawH));
            int32_t crop[4];
            GetCropMargins(crop);
            if (crop[0] || crop[1] || crop[2] || crop[3])
                r += Printf(", Crop(%d, %d, %d, %d)", crop[0], crop[1], crop[2], crop[3]);
        } else {
            r += Printf("\r\nGröße:\t\t%d x %d Pixel", static_cast<int>(w), static_cast<int>(h));
        }
        r += "\r\nFarbtiefe:\t";
        const uint16_t g = GetImageDataFormat(view_.ownParams, GetShownFormatCode());
        const int kind = view_.ownParams.format & kFormatKindMask;
        if (describeMaster) {
            // The colour planes the reader found.
            const FileImageState& f = FileImage();
            // A negative channel count stands for a palette image. For a mosaic the colours after
            // decoding are given: one channel is reported as 3, none stays 0.
            if (f.channels < 0)
                r += "Palette";
            else
                r += Printf("%d", (g & kFormatBayer) ? std::min(3 * f.channels, 3) : f.channels);
            // The sign of bits marks floating point: -32 is reported as "32 Bit (floating point)".
            r += Printf(" x %d Bit", std::abs(f.bits));
            if (f.bits < 0)
                r += " (floating point)";
        } else {
            r += Printf("%d Bit", kind == kKindRGB16 ? 16 : 8);
        }
        if (g & kFormatBayer) {
            r += Printf(", Bayer-Matrix (Anordnung %s)",
                        BayerPatternName(BayerDisplayIndex((g & kFormatPatternMask) >> 5, static_cast<int32_t>(h))));
        } else if (!describeMaster) {
            r += kind == kKindGrey88 ? " Graustufen" : " RGB";
            if (ImageHasWeights(*image, kind))
                r += " + Alpha/Gewichtung";
        }
        AppendSectionText(*this, r, -1);
    } else {
        r += "\r\n\r\nKeine Bilddaten vorhanden!";
    }

    // Negative means unknown: a live picture without a size leaves the -1 in place, and the scale
    // line is then omitted.
    double liveScale[2] = {-1, -1};
    if (live && live->width > 0 && live->height > 0) {
        liveScale[0] = static_cast<double>(live->clientWidth) / live->width;
        liveScale[1] = static_cast<double>(live->clientHeight) / live->height;
    }
    if (live ? liveScale[0] >= 0 : image && scale) {
        const double* shown = live ? liveScale : scale;
        // Rounds to whole percent with exact halves going down: 0.125 gives 12.99999 and so 12. A
        // scale of -1 gives -100 and therefore no line.
        const int sx = static_cast<int>(std::floor(shown[0] * 100 + 0.49999));
        const int sy = static_cast<int>(std::floor(shown[1] * 100 + 0.49999));
        if (sx >= 0) {
            r += Printf("\r\nSkalierung:\t%d%%", sx);
            if (sy != sx)
                r += Printf(" x %d%%", sy);
            if (windowFlags & 1)
                r += " (auf Fenstergröße)";
        }
    }

    const std::string& d = description_.empty() ? source_.masterNote : description_;  // else the file's own note
    if (!d.empty()) {
        r += "\r\n---------- Beschreibung: ---------\r\n";
        size_t cut = std::string::npos;
        if (!copy) {
            size_t at = 0;
            // Walks to the 15th line break. With fewer, the search ends at npos, the same value
            // that copy leaves in cut, and the whole text is taken.
            for (int lines = 0; lines < 15 && at != std::string::npos; ++lines)
                at = d.find('\n', lines == 0 ? 0 : at + 1);
            cut = at;
        }
        if (cut == std::string::npos) {
            r += d;
        } else {
            // The line break before the cut stays out of the shown text.
            const size_t end = cut > 0 && d[cut - 1] == '\r' ? cut - 1 : cut;
            r += d.substr(0, end) + "\r\n...";
        }
    }
    return r;
}
