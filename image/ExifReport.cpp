// The metadata report of ExifInfo: camera, date, exposure, lens, flash, GPS,
// comment, the IPTC datasets of the first APP13 section and the raw lines
// of the first XMP section, each line in the program's fixed format.
#include "image/ExifInfo.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Writes the fields that the section reader and directory walk left in ExifInfo as text lines,
// appended to the caller's string. WriteReport goes through the fields in a fixed order and mostly
// leaves out those still at their "not present" value, then hands the comment and the first
// matching IPTC and XMP sections to their own writers. Short lines go through Appendf and its
// fixed buffer, while comments, captions and XMP are appended directly because they can be longer.
// Nothing in the object is changed, so ReadSections has to run first.
void Appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Appendf(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, which can exceed the buffer. The
    // minimum cuts the line at 511 characters; a negative result, a formatting error, adds
    // nothing.
    if (n > 0)
        text.append(line, std::min<size_t>(size_t(n), sizeof line - 1));
}

// Called only for values with bit 0 set, the flash having fired. A combination not listed adds no
// detail.
const char* FlashDetail(int flash)
{
    switch (flash) {
    case 5: return " (Strobe light not detected)";
    case 7: return " (Strobe light detected) ";
    case 9: return " (manual)";
    case 13: return " (manual, return light not detected)";
    case 15: return " (manual, return light  detected)";
    case 25: return " (auto)";
    case 29: return " (auto, return light not detected)";
    case 31: return " (auto, return light detected)";
    case 65: return " (red eye reduction mode)";
    case 69: return " (red eye reduction mode return light not detected)";
    case 71: return " (red eye reduction mode return light  detected)";
    case 73: return " (manual, red eye reduction mode)";
    case 77: return " (manual, red eye reduction mode, return light not detected)";
    case 79: return " (red eye reduction mode, return light detected)";
    case 89: return " (auto, red eye reduction mode)";
    case 93: return " (auto, red eye reduction mode, return light not detected)";
    case 95: return " (auto, red eye reduction mode, return light detected)";
    default: return "";
    }
}

// Null for a marker that is not listed, which includes the 0 left when no frame header was read;
// the caller then prints Unknown.
const char* ProcessName(int process)
{
    switch (process) {
    case 0xC0: return "Baseline";
    case 0xC1: return "Extended sequential";
    case 0xC2: return "Progressive";
    case 0xC3: return "Lossless";
    case 0xC5: return "Differential sequential";
    case 0xC6: return "Differential progressive";
    case 0xC7: return "Differential lossless";
    case 0xC9: return "Extended sequential, arithmetic coding";
    case 0xCA: return "Progressive, arithmetic coding";
    case 0xCB: return "Lossless, arithmetic coding";
    case 0xCD: return "Differential sequential, arithmetic coding";
    case 0xCE: return "Differential progressive, arithmetic coding";
    case 0xCF: return "Differential lossless, arithmetic coding";
    default: return nullptr;
    }
}

// Null makes ShowIptc skip the dataset without a line.
const char* IptcLabel(int dataset)
{
    switch (dataset) {
    case 5: return "Object Name";
    case 10: return "(C)Flag";
    case 15: return "Category";
    case 20: return "SuplementalCategories";
    case 25: return "Keywords";
    case 40: return "Spec. Instr.";
    case 45: return "Ref. Service";
    case 55: return "DateCreated";
    case 60: return "Time Created";
    case 80: return "Byline";
    case 85: return "Byline Title";
    case 90: return "City";
    case 92: return "Sub Location";
    case 95: return "State";
    case 100: return "Country Code";
    case 101: return "Country";
    case 103: return "OriginalTransmissionReference";
    case 105: return "Headline";
    case 110: return "Credit";
    case 115: return "Source";
    case 116: return "(C)Notice";
    case 120: return "Caption";
    case 122: return "Author";
    case 130: return "Image type";
    default: return nullptr;
    }
}

uint32_t Big32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t Big16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Starts a new labelled line after each line feed. A CR is copied as it is, so A, CR LF, B becomes
// two complete lines ending in CR LF.
void WriteComment(const std::string& comment, int32_t width, std::string& text)
{
    text += "Comment    : ";
    // A 16-bit comment holds raw byte pairs, so only a note is printed in its place.
    if (width != 0) {
        text += "(Unicode-String!)\r\n";
        return;
    }
    const size_t n = std::min<size_t>(comment.size(), 2000);
    for (size_t i = 0; i < n; ++i) {
        const char c = comment[i];
        // Comments from Exif data can hold a NUL, which ends the text.
        if (c == 0)
            break;
        if (c != '\n') {
            // A line feed at the very end closes the last line itself; going on would add an empty
            // labelled line.
            text += c;
        } else if (i + 1 == n) {
            text += '\n';
            return;
        } else {
            text += "\nComment    : ";
        }
    }
    text += "\r\n";
}

}  // namespace

void ExifInfo::WriteReport(std::string& text) const
{
    // The model line depends on the make, so a file that names only a model shows neither.
    if (!make.empty()) {
        Appendf(text, "Camera make  : %s\r\n", make.c_str());
        Appendf(text, "Camera model : %s\r\n", model.c_str());
    }
    if (!dateTime.empty())
        Appendf(text, "Date/Time  : %s\r\n", dateTime.c_str());
    Appendf(text, "Resolution   : %d x %d\r\n", width, height);
    static const char* const kOrientations[] = {"Undefined",  "Normal",    "flip horizontal",
                                                "rotate 180", "flip vertical", "transpose",
                                                "rotate 90",  "transverse", "rotate 270"};
    // Undefined and normal are not worth a line. The upper bound also keeps the index inside the
    // nine-element table.
    if (orientation > 1 && orientation <= 8)
        Appendf(text, "Orientation  : %s\r\n", kOrientations[orientation]);
    if (!colour)
        text += "Color/bw   : Black and white\r\n";
    // -1 means no flash entry was found, whereas 0 is a real answer: not fired.
    if (flash >= 0) {
        // Bit 0 tells whether the flash fired; the other bits give the mode. 25 prints Yes (auto),
        // 24 prints No (auto).
        if (flash & 1) {
            text += "Flash used   : Yes";
            text += FlashDetail(flash);
        } else {
            text += "Flash used   : No";
            if (flash == 24)
                text += " (auto)";
        }
        text += "\r\n";
    }
    if (focalLength != 0) {
        Appendf(text, "Focal length : %4.1fmm", double(focalLength));
        if (focalLength35 != 0)
            Appendf(text, "  (35mm equivalent: %dmm)", focalLength35);
        text += "\r\n";
    }
    // A factor of 1 or less means no digital zoom took place.
    if (digitalZoom > 1)
        Appendf(text, "Digital Zoom : %1.3fx\r\n", double(digitalZoom));
    if (ccdWidth != 0)
        Appendf(text, "CCD width  : %4.2fmm\r\n", double(ccdWidth));
    if (exposureTime != 0) {
        // Short times need the fourth decimal: 1/2000 s prints as 0.0005, which three decimals
        // could not show.
        if (exposureTime < 0.01f)
            Appendf(text, "Exposure time: %6.4f s ", double(exposureTime));
        else
            Appendf(text, "Exposure time: %5.3f s ", double(exposureTime));
        text += "\r\n";
    }
    if (aperture != 0)
        Appendf(text, "Aperture   : f/%3.1f\r\n", double(aperture));
    if (distance != 0) {
        // Negative distances stand for infinity; ProcessCanonMakerNote stores -1 for it.
        if (distance < 0)
            text += "Focus dist.  : Infinite\r\n";
        else
            Appendf(text, "Focus dist.  : %4.2fm\r\n", double(distance));
    }
    if (isoEquivalent != 0)
        Appendf(text, "ISO equiv.   : %2d\r\n", isoEquivalent);
    if (exposureBias != 0)
        Appendf(text, "Exposure bias: %4.2f\r\n", double(exposureBias));
    // The default -1 matches neither branch, so a missing entry prints nothing.
    if (whiteBalance == 0)
        text += "Whitebalance : Auto\r\n";
    else if (whiteBalance == 1)
        text += "Whitebalance : Manual\r\n";
    // The values come from the Exif entry or, already translated, from the maker note. Those not
    // listed print no line.
    switch (lightSource) {
    case 1: text += "Light Source : Daylight\r\n"; break;
    case 2: text += "Light Source : Fluorescent\r\n"; break;
    case 3: text += "Light Source : Incandescent\r\n"; break;
    case 4: text += "Light Source : Flash\r\n"; break;
    case 9: text += "Light Source : Fine weather\r\n"; break;
    case 11: text += "Light Source : Shade\r\n"; break;
    default: break;
    }
    if (meteringMode > 0) {
        text += "Metering Mode: ";
        switch (meteringMode) {
        case 1: text += "average\r\n"; break;
        case 2: text += "center weight\r\n"; break;
        case 3: text += "spot\r\n"; break;
        case 4: text += "multi spot\r\n"; break;
        case 5: text += "pattern\r\n"; break;
        case 6: text += "partial\r\n"; break;
        case 255: text += "other\r\n"; break;
        default: Appendf(text, "unknown (%d)\r\n", meteringMode); break;
        }
    }
    switch (exposureProgram) {
    case 1: text += "Exposure   : Manual\r\n"; break;
    case 2: text += "Exposure   : program (auto)\r\n"; break;
    case 3: text += "Exposure   : aperture priority (semi-auto)\r\n"; break;
    case 4: text += "Exposure   : shutter priority (semi-auto)\r\n"; break;
    case 5: text += "Exposure   : Creative Program (based towards depth of field)\r\n"; break;
    case 6: text += "Exposure   : Action program (based towards fast shutter speed)\r\n"; break;
    case 7: text += "Exposure   : Portrait Mode\r\n"; break;
    case 8: text += "Exposure   : LandscapeMode \r\n"; break;
    default: break;
    }
    if (exposureMode == 1)
        text += "Exposure Mode: Manual\r\n";
    else if (exposureMode == 2)
        text += "Exposure Mode: Auto bracketing\r\n";
    if (distanceRange != 0) {
        text += "Focus range  : ";
        // A value above 3 still gets its label, with nothing after it.
        text += distanceRange == 1 ? "macro" : distanceRange == 2 ? "close" : distanceRange == 3 ? "distant" : "";
        text += "\r\n";
    }
    // Baseline is the usual process and is not mentioned; only a different one gets a line.
    if (process != 0xC0) {
        const char* name = ProcessName(process);
        if (name)
            Appendf(text, "Jpeg process : %s\r\n", name);
        else
            text += "Jpeg process : Unknown\r\n";
    }
    // Set as soon as a GPS directory was entered, so the question mark placeholders can appear
    // here when it held no coordinates.
    if (gps) {
        Appendf(text, "GPS Latitude : %s\r\n", latitude.c_str());
        Appendf(text, "GPS Longitude: %s\r\n", longitude.c_str());
        if (!altitude.empty())
            Appendf(text, "GPS Altitude : %s\r\n", altitude.c_str());
    }
    if (!comment.empty())
        WriteComment(comment, commentWidth, text);
    // Only the first APP13 section is shown, even if it turns out to hold no IPTC data.
    for (const Section& s : sections)
        if (s.marker == 0xED) {
            ShowIptc(s.data.data(), s.data.size(), text);
            break;
        }
    for (const Section& s : sections)
        if (s.marker == kXmpMarker) {
            WriteXmp(s, text);
            break;
        }
}

// Splits the section at line feeds and after 100 characters. Bytes outside 0x20 to 0x7F, the CR of
// a line end included, become question marks and do not count as visible.
void ExifInfo::WriteXmp(const Section& s, std::string& text) const
{
    std::string line;
    bool visible = false, visibleBefore = false;
    const auto flush = [&]() {
        // A line without visible characters is printed only directly after a visible one, so a run
        // of blank lines, such as the padding in XMP packets, shrinks to one.
        if (visible || visibleBefore)
            text += "XMP: " + line + "\r\n";
        visibleBefore = visible;
        visible = false;
        line.clear();
    };
    for (const uint8_t c : s.data) {
        if (c == '\n') {
            flush();
            continue;
        }
        if (c >= 0x20 && c <= 0x7F) {
            line += static_cast<char>(c);
            visible = visible || c > 0x20;
        } else {
            line += '?';
        }
        if (line.size() >= 100)
            flush();
    }
    // The data need not end with a line feed; the remainder would otherwise be lost.
    if (!line.empty())
        flush();
}

void ExifInfo::ShowIptc(const uint8_t* s, size_t size, std::string& text) const
{
    // The identifier with its NUL fills bytes 2 to 15 and the first block signature bytes 16 to
    // 19, so the first block id is at 20. The size test comes first because both comparisons read
    // that far.
    if (size <= 24 || std::memcmp(s + 2, "Photoshop 3.0", 14) != 0 || std::memcmp(s + 16, "8BIM", 4) != 0)
        return;
    // Resource blocks: "8BIM", the id, a name padded to even length, the
    // data size (all four bytes) and the data padded to even length.
    size_t id = 20;
    for (;;) {
        if (id + 2 + 1 > size)
            return;
        // The name has a length byte and is padded so that both together are even, which makes
        // nameBytes + 2 bytes. Lengths 0 and 1 take 2 bytes, 2 and 3 take 4.
        const size_t nameBytes = s[id + 2] & 0xFE;
        if (Big16(s + id) == 0x0404)
            break;
        if (id + nameBytes + 8 > size)
            return;
        // Rounds up to an even size: 25 becomes 26. The 64-bit sum keeps a stored size of
        // 0xFFFFFFFF from wrapping to 0.
        const uint64_t dataBytes = (uint64_t(Big32(s + id + nameBytes + 4)) + 1) & ~uint64_t(1);
        const uint64_t next = uint64_t(id) + nameBytes + 8 + dataBytes;
        // Needs room for the signature and the next id. As next is at least id + 8, each round
        // moves forward and the loop ends.
        if (next + 6 > size || std::memcmp(s + next, "8BIM", 4) != 0)
            return;
        id = static_cast<size_t>(next + 4);
    }
    // Skips the id (2), the padded name (nameBytes + 2) and the size field (4) to the first
    // dataset. The position may lie past the end; the loop condition covers that.
    size_t q = id + (s[id + 2] & 0xFE) + 8;
    text += "======= IPTC data: =======\r\n";
    while (q + 5 <= size) {
        // A dataset has a 0x1C byte, a record number, a dataset number, a 2-byte length and the
        // data, so its head is five bytes. Anything else ends the list.
        if (s[q] != 0x1C || (s[q + 1] != 1 && s[q + 1] != 2))
            break;
        const int dataset = s[q + 2];
        const size_t length = Big16(s + q + 3);
        if (q + 5 + length > size)
            break;
        const uint8_t* data = s + q + 5;
        if (dataset == 0) {
            // Dataset 0 holds a binary version number instead of text; with fewer than two bytes
            // it shows as 0.
            Appendf(text, "Record vers.  : %d\r\n", length >= 2 ? int(Big16(data)) : 0);
        } else if (const char* label = IptcLabel(dataset)) {
            std::string padded = label;
            // Aligns the colons of the short labels. Longer ones are kept whole, since resize
            // would cut them.
            if (padded.size() < 14)
                padded.resize(14, ' ');
            std::string value(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
            // Text behind a NUL is dropped and replaced by spaces, so no NUL reaches the report
            // and the value keeps its stored length.
            value.resize(length, ' ');
            text += padded + ": " + value + "\r\n";
        }
        q += 5 + length;
    }
}
