// The section reader and the Exif directory walk of ExifInfo. Directories,
// entries, sub-directories and values that would lie outside the Exif data
// are skipped; the walk of one section visits a bounded number of
// directories, so directories that point at each other end quickly.
#include "image/ExifInfo.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns the marker sections of a JPEG stream into the public fields of ExifInfo. ReadSections
// loads one section at a time and hands comments to ProcessComment and Exif data to
// ProcessExifSection, which sets the byte order in motorola_ and starts ProcessDirectory. That
// walk calls itself for nested and chained directories and passes GPS data and one maker's note to
// their own methods. All three take their entries from ReadEntry, which checks where a value lies
// before it is used. Sensor width and 35 mm focal length are computed after the walk, from values
// collected during it.
constexpr int kBytesPerFormat[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
// Directories one Exif section may visit (its own chains and loops
// included); the nesting limit alone allows a loop of many entries to fan
// out beyond any time.
constexpr int kMaxDirectories = 256;
constexpr size_t kMaxDateOffsets = 10;
// Limits the source bytes taken, not the characters produced: ProcessComment can write two
// characters for one line-end byte.
constexpr size_t kMaxComment = 2000;

// The caller must have four readable bytes at p. The casts come before the shifts because a byte
// of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t Read32(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint16_t Read16(const uint8_t* p, bool bigEndian)
{
    return static_cast<uint16_t>(bigEndian ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

// A double as float or int without undefined conversions: out-of-range
// values are clamped, NaN gives 0 for an int.
float ToFloat(double v)
{
    // std::clamp hands a NaN back unchanged, so it has to be caught first.
    if (std::isnan(v))
        return 0.0f;
    // An infinite value, such as 1 / exp2(v) for a very negative v, becomes FLT_MAX.
    return static_cast<float>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

int32_t ToInt(double v)
{
    if (!(v == v))
        return 0;
    // The conversion cuts the fraction off, so a caller that wants rounding adds 0.5 first.
    return static_cast<int32_t>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// Some cameras write the speed rating divided by 200 (ratings below 50);
// a rating of 0 or below is none.
int32_t IsoOfRating(int32_t rating)
{
    if (rating <= 0)
        return 0;
    // A stored 2 becomes 400, while 50 and above stay as they are.
    return rating < 50 ? rating * 200 : rating;
}

// Text of an entry: up to max characters, to the first NUL.
std::string EntryText(const uint8_t* value, size_t bytes, size_t max)
{
    const size_t n = std::min(bytes, max);
    const auto* c = reinterpret_cast<const char*>(value);
    // strnlen stops at n, so a value without a terminating NUL is not read past its end.
    return std::string(c, strnlen(c, n));
}

}  // namespace

// Reads one element of one to eight bytes and does not know where the data ends; the caller must
// have checked that with ReadEntry. Formats 2 and 7 have no case here and give 0, so the text tags
// use the value's bytes instead.
double ConvertExifValue(const uint8_t* v, int format, bool bigEndian)
{
    switch (format) {
    case 1:
        return v[0];
    case 3:
        return Read16(v, bigEndian);
    case 4:
        return Read32(v, bigEndian);
    case 5:
    case 10: {
        const auto num = static_cast<int32_t>(Read32(v, bigEndian));
        const auto den = static_cast<int32_t>(Read32(v + 4, bigEndian));
        // A zero denominator gives 0, which many fields treat as not present, rather than an
        // infinity. 1 and 125 give 0.008.
        return den == 0 ? 0.0 : double(num) / double(den);
    }
    case 6:
        // The cast restores the sign: a stored 0xFF is -1, not 255.
        return static_cast<int8_t>(v[0]);
    case 8:
        return static_cast<int16_t>(Read16(v, bigEndian));
    case 9:
        return static_cast<int32_t>(Read32(v, bigEndian));
    case 11: {
        const uint32_t bits = Read32(v, bigEndian);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    case 12: {
        // Taken as stored.
        double d;
        std::memcpy(&d, v, sizeof d);
        return d;
    }
    default:
        return 0.0;
    }
}

// Resets the private walk state and the kept sections too. Needed before an object is used for a
// second file, because ReadSections appends to sections and resets only the JFIF fields itself.
void ExifInfo::Clear()
{
    *this = ExifInfo();
}

// Depends on motorola_, so the result is meaningful only once ProcessExifSection has read the byte
// order mark.
uint32_t ExifInfo::ExifGet32u(const uint8_t* value) const
{
    return Read32(value, motorola_);
}

uint16_t ExifInfo::Get16u(const uint8_t* p) const
{
    return Read16(p, motorola_);
}

// Sections are appended and fields filled as they are met, so a return of 0 can leave part of the
// data behind. The file must stand at the FF D8 start marker.
int ExifInfo::ReadSections(FILE* file)
{
    if (std::fgetc(file) != 0xFF || std::fgetc(file) != 0xD8)
        return 0;
    jfif = false;
    resolutionUnits = 1;
    xDensity = yDensity = 300;
    // Counts only the sections that stay in memory; those left with continue below are not added.
    size_t kept = 0;
    bool commentSeen = false;
    for (;;) {
        int previous = 0, c = 0;
        for (;;) {
            c = std::fgetc(file);
            if (c == EOF)
                return 0;
            // A marker is the first byte other than FF after an FF. Stray bytes before it and
            // repeated FF fill bytes are skipped: 00 FF FF E1 gives E1.
            if (previous == 0xFF && c != 0xFF)
                break;
            previous = c;
        }
        const int marker = c;
        const int hi = std::fgetc(file), lo = std::fgetc(file);
        if (hi == EOF || lo == EOF)
            return 0;
        const size_t length = size_t(hi) << 8 | size_t(lo);
        // The length includes its own two bytes, so a value below 2 would make length - 2 wrap
        // around in the read below.
        if (length < 2 || kept + length > kMaxSectionBytes)
            return 0;
        Section s;
        s.marker = marker;
        s.data.resize(length);
        s.data[0] = static_cast<uint8_t>(hi);
        s.data[1] = static_cast<uint8_t>(lo);
        if (std::fread(s.data.data() + 2, 1, length - 2, file) != length - 2)
            return 0;
        // Refers into s, so it must not be used once s has been moved into sections.
        const std::vector<uint8_t>& d = s.data;
        switch (marker) {
        case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
        case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
            // d[7] is the last byte used. After the two length bytes come the sample precision,
            // the height, the width and the number of components, where 3 means colour.
            if (length >= 8) {
                height = d[3] << 8 | d[4];
                width = d[5] << 8 | d[6];
                colour = d[7] == 3;
                process = marker;
            }
            break;
        case 0xD9:
            return 0;
        // Compressed image data follows this header, so the marker search has to stop here. Only
        // this path reports success.
        case 0xDA:
            sections.push_back(std::move(s));
            return 1;
        case 0xE0:
            // A JFIF header has at least 16 bytes with its length field. It is evaluated here and
            // not kept.
            if (length > 15) {
                jfif = true;
                resolutionUnits = d[9];
                xDensity = d[10] << 8 | d[11];
                yDensity = d[12] << 8 | d[13];
            }
            continue;
        case 0xE1:
            // APP1 carries either Exif or XMP, told apart by the opening text. XMP opens with a
            // namespace address and gets its own marker number, by which WriteReport finds it
            // later.
            if (length >= 8 && std::memcmp(d.data() + 2, "Exif\0\0", 6) == 0)
                ProcessExifSection(d);
            else if (length >= 7 && std::memcmp(d.data() + 2, "http", 4) == 0 && d[6] == ':')
                s.marker = kXmpMarker;
            break;
        case 0xFE:
            // Only the first comment section is used; later ones are neither evaluated nor kept.
            if (commentSeen)
                continue;
            commentSeen = true;
            ProcessComment(d);
            break;
        default:
            break;
        }
        kept += length;
        sections.push_back(std::move(s));
    }
}

// Starts at index 2, behind the length bytes. Line ends of either kind become CR LF, which
// WriteComment relies on when it splits lines. Bytes outside tab and 0x20 to 0x7F become question
// marks.
void ExifInfo::ProcessComment(const std::vector<uint8_t>& s)
{
    comment.clear();
    commentWidth = 0;
    const size_t end = std::min(s.size(), kMaxComment);
    for (size_t i = 2; i < end; ++i) {
        const uint8_t c = s[i];
        if (c == '\t' || (c >= 0x20 && c <= 0x7F)) {
            comment += static_cast<char>(c);
        } else if (c == '\n' || c == '\r') {
            comment += "\r\n";
            // The partner of the pair is taken with it.
            if (i + 1 < end && (s[i + 1] == '\n' || s[i + 1] == '\r') && s[i + 1] != c)
                ++i;
        } else {
            comment += '?';
        }
    }
}

// The six identifier bytes end at index 7, so the TIFF header starts at index 8, and offsets in
// the directories count from there. The per-walk fields are reset here so that a second Exif
// section does not mix its values with those of the first.
void ExifInfo::ProcessExifSection(const std::vector<uint8_t>& s)
{
    // The header's last field ends at index 15; this also keeps the subtractions below from
    // wrapping.
    if (s.size() < 16)
        return;
    if (s[8] == 'I' && s[9] == 'I')
        motorola_ = false;
    else if (s[8] == 'M' && s[9] == 'M')
        motorola_ = true;
    else
        return;
    orientationsSeen_ = 0;
    focalPlaneXRes_ = 0;
    focalPlaneUnits_ = 0;
    exifImageWidth_ = 0;
    if (Get16u(s.data() + 10) != 42)
        return;
    const uint32_t first = ExifGet32u(s.data() + 12);
    const size_t length = s.size() - 8;
    // The first directory cannot start inside the 8-byte header. ProcessDirectory makes the exact
    // check against length.
    if (first < 8 || (first > 16 && first > s.size() - 16))
        return;
    directoriesLeft_ = kMaxDirectories;
    ProcessDirectory(s.data() + 8, first, length, 0);
    // Pixels times millimetres per unit, divided by pixels per unit, give millimetres: 1800 * 25.4
    // / 2540 = 18. Without a known unit the product is 0 and the width counts as unknown.
    if (focalPlaneXRes_ != 0)
        ccdWidth = ToFloat(exifImageWidth_ * focalPlaneUnits_ / focalPlaneXRes_);
    // Only fills in a value the file did not give. 36 mm is the width of a 35 mm film frame: 25 mm
    // on an 18 mm sensor gives 25 / 18 * 36 = 50.
    if (focalLength != 0 && focalLength35 == 0 && ccdWidth != 0)
        focalLength35 = ToInt(focalLength / ccdWidth * 36 + 0.5);
}

size_t ExifInfo::EntryCount(const uint8_t* data, size_t dir, size_t length) const
{
    if (dir + 2 > length)
        return 0;
    const size_t entries = Get16u(data + dir);
    // A directory is a 2-byte count and 12 bytes per entry. Ten entries at offset 8 need 8 + 2 +
    // 120 = 130 bytes; with less, the whole directory counts as empty.
    return dir + 2 + 12 * entries > length ? 0 : entries;
}

// The caller guarantees that the 12 bytes at entry are readable. On success the e.bytes bytes from
// e.value lie inside the data and hold at least one element; on failure e may be partly filled and
// must not be used.
bool ExifInfo::ReadEntry(const uint8_t* data, const uint8_t* entry, size_t length, size_t elementBytes, Entry& e) const
{
    e.tag = Get16u(entry);
    e.format = Get16u(entry + 2);
    e.components = ExifGet32u(entry + 4);
    if (e.format < 1 || e.format > 12 || e.components > 65536 || e.components == 0)
        return false;
    const size_t stored = size_t(e.components) * size_t(kBytesPerFormat[e.format]);
    // A reader that takes wider elements than the format states needs more room. Three components
    // of format 1 store 3 bytes, but with elementBytes 2 they need 6.
    e.bytes = std::max(stored, size_t(e.components) * elementBytes);
    // Values of up to four bytes stand in the entry itself; larger ones are reached by an offset.
    // Which case applies depends on the stored size, not the enlarged one.
    if (stored <= 4) {
        e.value = entry + 8;
        return e.bytes <= 4;
    }
    const uint32_t offset = ExifGet32u(entry + 8);
    if (size_t(offset) + e.bytes > length)
        return false;
    e.value = data + offset;
    return true;
}

// Nested and chained directories both come back here with nesting + 1. The depth limit bounds the
// recursion and directoriesLeft_ the total work, so ProcessExifSection must set the latter first;
// at 0 nothing is read.
void ExifInfo::ProcessDirectory(const uint8_t* data, size_t dir, size_t length, int nesting)
{
    if (nesting > 4 || directoriesLeft_ <= 0 || dir + 2 > length)
        return;
    --directoriesLeft_;
    const size_t entries = Get16u(data + dir);
    const size_t end = dir + 2 + 12 * entries;
    // Accepts a directory followed by its 4-byte link, and also one that ends exactly at the
    // data's end or two bytes before it. In those two cases there is no link to follow.
    if (!(end + 4 <= length || end == length || end + 2 == length))
        return;
    for (size_t k = 0; k < entries; ++k) {
        Entry e;
        if (!ReadEntry(data, data + dir + 2 + 12 * k, length, 0, e))
            continue;
        const int tag = e.tag, format = e.format;
        const size_t bytes = e.bytes;
        const uint8_t* value = e.value;
        // Only values outside their entry count; the result is the furthest end of such a value,
        // measured from the TIFF header.
        if (bytes > 4)
            largestOffset = std::max<uint32_t>(largestOffset, static_cast<uint32_t>(value - data + bytes));
        // One conversion of the first element serves the numeric cases; text formats give 0 here.
        const double v = Value(value, format);
        switch (tag) {
        case 0x010F:
            make = EntryText(value, bytes, 31);
            break;
        case 0x0110:
            model = EntryText(value, bytes, 39);
            break;
        case 0x0112:
            // The first orientation met wins, so one in a later directory, such as the
            // thumbnail's, does not replace it. Values outside 0 to 8 become 0, undefined.
            if (orientationsSeen_ == 0)
                orientation = v > 8 || v < 0 ? 0 : ToInt(v);
            if (orientationsSeen_ < 2)
                ++orientationsSeen_;
            break;
        case 0x011A:
            // Chained directories run at nesting 1 or more, so the thumbnail's resolution cannot
            // overwrite the main image's. A missing direction takes over the other one's value.
            if (nesting == 0) {
                xResolution = ToFloat(v);
                if (yResolution == 0)
                    yResolution = xResolution;
            }
            break;
        case 0x011B:
            if (nesting == 0) {
                yResolution = ToFloat(v);
                if (xResolution == 0)
                    xResolution = yResolution;
            }
            break;
        case 0x0128:
            if (nesting == 0)
                resolutionUnit = ToInt(v);
            break;
        case 0x9003:
        case 0x0132:
        case 0x9004:
            // 0x9003 always replaces the date; the other two only fill in while there is none that
            // starts with a digit. The 19 characters are the form YYYY:MM:DD HH:MM:SS.
            if (tag == 0x9003 || dateTime.empty() || !std::isdigit(static_cast<unsigned char>(dateTime[0])))
                dateTime = EntryText(value, bytes, 19);
            if (dateTimeOffsets.size() < kMaxDateOffsets)
                dateTimeOffsets.push_back(static_cast<uint32_t>(value - data));
            break;
        case 0x0201:
            thumbnailOffset = static_cast<uint32_t>(std::clamp(v, 0.0, double(UINT32_MAX)));
            break;
        case 0x0202:
            thumbnailSize = static_cast<uint32_t>(std::clamp(v, 0.0, double(UINT32_MAX)));
            break;
        case 0x829A:
            exposureTime = ToFloat(v);
            break;
        case 0x829D:
            aperture = ToFloat(v);
            break;
        case 0x9201:
            // A logarithmic value, used only while no direct exposure time is known: v = 5 gives 1
            // / 32 s. 0x829A overwrites it in either order.
            if (exposureTime == 0)
                exposureTime = ToFloat(1.0 / std::exp2(v));
            break;
        case 0x9202:
        case 0x9205:
            // Also logarithmic: v = 4 gives f/4, v = 6 gives f/8.
            if (aperture == 0)
                aperture = ToFloat(std::exp2(v / 2));
            break;
        case 0x9204:
            exposureBias = ToFloat(v);
            break;
        case 0x9206:
            distance = ToFloat(v);
            break;
        case 0x9207:
            meteringMode = ToInt(v);
            break;
        case 0x9208:
            lightSource = ToInt(v);
            break;
        case 0x9209:
            flash = ToInt(v);
            break;
        case 0x920A:
            focalLength = ToFloat(v);
            break;
        case 0x8822:
            exposureProgram = ToInt(v);
            break;
        case 0x8827:
            isoEquivalent = IsoOfRating(ToInt(v));
            break;
        case 0xA215:
            if (isoEquivalent == 0)
                isoEquivalent = std::max(ToInt(v), 0);
            break;
        case 0x8769:
        case 0xA005: {
            // Four bytes can be read here whatever the format: a short value lies in the entry's
            // 4-byte field, and an outside one has more than four bytes.
            const uint32_t sub = ExifGet32u(value);
            if (sub < length)
                ProcessDirectory(data, sub, length, nesting + 1);
            break;
        }
        case 0x8825: {
            const uint32_t sub = ExifGet32u(value);
            if (sub < length)
                ProcessGps(data, sub, length);
            break;
        }
        case 0x927C:
            // Needs the make to have been read earlier in the walk. The note is read in
            // little-endian order whatever the file uses, so motorola_ is switched for the call
            // and must be restored for the remaining entries.
            if (make.find("Canon") != std::string::npos) {
                const bool order = motorola_;
                motorola_ = false;
                ProcessCanonMakerNote(data, static_cast<size_t>(value - data), std::min(length, size_t(value - data) + bytes));
                motorola_ = order;
            }
            break;
        case 0x9286:
            // A comment already present, for instance from a comment section, is kept.
            if (comment.empty()) {
                size_t n = std::min(bytes, kMaxComment - 1);
                while (n > 0 && value[n - 1] == ' ')
                    --n;
                std::string text = EntryText(value, n, n);
                if (n >= 6 && std::memcmp(value, "ASCII", 5) == 0) {
                    size_t i = 5;
                    // Skips the padding behind the character code: in ASCII, three NULs, Hello,
                    // the text starts at i = 8. If only padding is found up to index 10, the
                    // comment is empty.
                    while (i < 10 && i < n && (value[i] == 0 || value[i] == ' '))
                        ++i;
                    text = i < 10 ? EntryText(value + i, n - i, n - i) : std::string();
                }
                comment = text;
                commentWidth = 0;
            }
            break;
        case 0x9C9C:
            if (comment.empty() && bytes >= 2) {
                const size_t n = std::min(bytes, kMaxComment);
                comment.assign(reinterpret_cast<const char*>(value), n);
                // Counts 16-bit units. The bytes are stored raw, and a non-zero width tells
                // WriteComment not to print them as text.
                commentWidth = static_cast<int32_t>(n / 2);
            }
            break;
        case 0xA002:
        case 0xA003:
            // Keeps the larger of the two image dimensions, so an upright picture is measured
            // along its long side too.
            exifImageWidth_ = std::max(exifImageWidth_, static_cast<uint32_t>(std::clamp(v, 0.0, double(UINT32_MAX))));
            break;
        case 0xA20E:
            focalPlaneXRes_ = v;
            break;
        case 0xA210:
            switch (ToInt(v)) {
            case 1:
            // Each factor is the number of millimetres in the unit: inch, centimetre, millimetre,
            // micrometre.
            case 2:
                focalPlaneUnits_ = 25.4;
                break;
            case 3:
                focalPlaneUnits_ = 10;
                break;
            case 4:
                focalPlaneUnits_ = 1;
                break;
            case 5:
                focalPlaneUnits_ = 0.001;
                break;
            default:
                break;
            }
            break;
        case 0xA402:
            exposureMode = ToInt(v);
            break;
        case 0xA403:
            whiteBalance = ToInt(v);
            break;
        case 0xA404:
            digitalZoom = ToFloat(v);
            break;
        case 0xA405:
            focalLength35 = ToInt(v);
            break;
        case 0xA40C:
            distanceRange = ToInt(v);
            break;
        default:
            break;
        }
    }
    // The link to the next directory, 0 at the end of the chain. It uses up a nesting level like a
    // sub-directory does.
    if (end + 4 <= length) {
        const uint32_t next = ExifGet32u(data + end);
        if (next != 0 && next < length)
            ProcessDirectory(data, next, length, nesting + 1);
    }
    // Cuts the size so that the thumbnail ends within the data: offset 900 and size 500 in 1000
    // bytes leave 100.
    if (thumbnailOffset != 0 && thumbnailOffset < length)
        thumbnailSize = static_cast<uint32_t>(std::min<size_t>(length - thumbnailOffset, thumbnailSize));
}

// The texts start as placeholders so that the report has something to show for missing entries.
// Index 0 holds the hemisphere letter and index 1 a space; the letter and the coordinates can
// therefore arrive in either order.
void ExifInfo::ProcessGps(const uint8_t* data, size_t dir, size_t length)
{
    gps = true;
    latitude = "? ?";
    longitude = "? ?";
    altitude.clear();
    const size_t entries = EntryCount(data, dir, length);
    for (size_t k = 0; k < entries; ++k) {
        Entry e;
        if (!ReadEntry(data, data + dir + 2 + 12 * k, length, 0, e))
            continue;
        const int format = e.format;
        const uint32_t components = e.components;
        const size_t per = size_t(kBytesPerFormat[format]);
        const uint8_t* value = e.value;
        switch (e.tag) {
        case 1:
            latitude[0] = static_cast<char>(value[0]);
            break;
        case 3:
            longitude[0] = static_cast<char>(value[0]);
            break;
        case 2:
        case 4: {
            if (components < 3)
                break;
            std::string text;
            const char* units = "dms";
            for (int i = 0; i < 3; ++i) {
                const uint8_t* p = value + size_t(i) * per;
                double den = format == 5 || format == 10 ? static_cast<int32_t>(ExifGet32u(p + 4)) : 1;
                int digits = 0;
                // The denominator decides the decimals: 100 gives two, so 3025/100 prints as
                // 30.25, while 1 gives none. Six is the limit.
                while (den >= 2 && digits < 6) {
                    den /= 10;
                    ++digits;
                }
                char one[64];
                std::snprintf(one, sizeof one, "%*.*f%c", 2 + digits + (digits > 0 ? 1 : 0), digits, Value(p, format),
                              units[i]);
                text += (i ? " " : "") + std::string(one);
            }
            std::string& target = e.tag == 2 ? latitude : longitude;
            // Keeps the letter and space and replaces the rest: N with 48/1, 12/1, 3025/100
            // becomes N 48d 12m 30.25s. The result has at most 31 characters.
            target = target.substr(0, 2) + text.substr(0, 29);
            break;
        }
        case 5:
            altitude = Value(value, format) != 0 ? "-" : " ";
            break;
        case 6: {
            char one[64];
            std::snprintf(one, sizeof one, "%.2fm", Value(value, format));
            // Keeps only the sign character in front, so a repeated entry replaces the number
            // instead of adding to it.
            altitude = (altitude.empty() ? std::string(" ") : altitude.substr(0, 1)) + one;
            altitude.resize(std::min<size_t>(altitude.size(), 20));
            break;
        }
        default:
            break;
        }
    }
}

void ExifInfo::ProcessCanonMakerNote(const uint8_t* data, size_t dir, size_t length)
{
    // length: the end of the maker note; values may lie anywhere in the data
    // before it.
    const size_t entries = EntryCount(data, dir, length);
    for (size_t k = 0; k < entries; ++k) {
        // Elements of 16 bits whatever the format says.
        Entry e;
        // The minimum of 2 bytes per component makes element(i) readable for each i below
        // components, even when the entry claims a one-byte format.
        if (!ReadEntry(data, data + dir + 2 + 12 * k, length, 2, e))
            continue;
        const int tag = e.tag, format = e.format;
        const uint32_t components = e.components;
        const uint8_t* value = e.value;
        const auto element = [&](size_t i) { return Read16(value + 2 * i, false); };
        if (tag == 1 && components > 16) {
            const int iso = element(16);
            // Each step doubles the speed: 16 is ISO 50, 17 is 100 and 24 is 50 << 8 = 12800.
            // Other codes leave the earlier value.
            if (iso >= 16 && iso <= 24)
                isoEquivalent = 50 << (iso - 16);
        }
        if (tag == 4 && format == 3) {
            if (components > 7) {
                // Translates the note's codes into those WriteReport names: 4 becomes 2,
                // fluorescent, and 5 becomes 4, flash.
                switch (element(7)) {
                case 1:
                case 2:
                    lightSource = 1;
                    break;
                case 3:
                    lightSource = 3;
                    break;
                case 4:
                    lightSource = 2;
                    break;
                case 5:
                    lightSource = 4;
                    break;
                default:
                    break;
                }
            }
            if (components >= 20 && distance <= 0) {
                const uint16_t d = element(19);
                // Hundredths of a metre, so 250 is 2.5 m. 0xFFFF becomes -1, which the report
                // shows as infinite.
                distance = d == 0xFFFF ? -1.0f : static_cast<float>(d) / 100.0f;
            }
        }
    }
}
