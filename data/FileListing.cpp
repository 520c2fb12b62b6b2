// The listings of the file information (see FileListing.h).
#include "data/FileListing.h"

#include "data/UnknownFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/LeBytes.h"
#include "base/TextEncoding.h"
#include "base/Utf8Chars.h"
#include "data/AsystDataFile.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "data/XtdDataFile.h"
#include "data/xdfile.h"

namespace {

// Only the listing text depends on this mapping, so an unlisted code shows as "unbekannt" and the
// listing goes on.
const char* AsystTypeName(uint16_t code)
{
    switch (code) {
    case 4: return "integer";
    case 518: return "dp.integer";
    case 1030: return "real";
    case 1546: return "dp.real";
    case 1290: return "complex";
    case 1810: return "dp.complex";
    default: return "unbekannt";
    }
}

}  // namespace

// Returns a string because a byte from 128 up can become several UTF-8 bytes, so the result's
// length is no column count.
std::string DumpChar(unsigned char c)
{
    if (c < 32)
        return ".";
    if (c < 128)
        return std::string(1, char(c));
    return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
}

void AppendHexBytes(std::string& out, const unsigned char* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%.2x", bytes[i]);
        out += hex;
        // The grouping counts from the end of the row: with 8 bytes the wide gap follows the 4th
        // (4 left), with 6 bytes it follows the 2nd.
        const size_t left = n - i - 1;
        if (left > 0)
            out += left % 4 == 0 ? "  " : " ";
    }
}

std::vector<std::string> HexDumpListing(std::string_view bytes, bool more)
{
    std::vector<std::string> lines;
    // Offsets stay below 3200 (0xc80), so four hex digits suffice. The heading lines come on top
    // of the 400 byte rows.
    const size_t shown = bytes.size() < kHexDumpBytes ? bytes.size() : kHexDumpBytes;
    for (size_t at = 0; at < shown; at += 8) {
        char text[64];
        if (at % 64 == 0) {
            std::snprintf(text, sizeof text, "------ 0x%.4x (%d) ------", unsigned(at), int(at));
            lines.emplace_back(text);
        }
        std::snprintf(text, sizeof text, " %.4x:\t", unsigned(at));
        std::string line = text;
        const size_t n = shown - at < 8 ? shown - at : 8;
        const auto* row = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        AppendHexBytes(line, row, n);
        std::string chars;
        for (size_t i = 0; i < n; ++i)
            chars += DumpChar(row[i]);
        // Four blanks per missing byte bring the hex part to 24 to 30 columns. After the 8 columns
        // of the offset and its tab, the next tab reaches column 40 for each row length, given tab
        // stops of 8.
        line.append(4 * (8 - n), ' ');
        line += '\t';
        line += chars;
        lines.push_back(std::move(line));
    }
    if (more || bytes.size() > kHexDumpBytes)
        lines.emplace_back("...");
    return lines;
}

std::vector<std::string> TextListing(std::string_view bytes, bool more)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        // Tested only while bytes remain, so a text of exactly 200 lines gets no "..." here.
        // Returning at once keeps the mark from being added a second time below.
        if (lines.size() == kTextListingLines) {
            lines.emplace_back("...");
            return lines;
        }
        size_t end = bytes.find('\n', at);
        const bool whole = end != std::string_view::npos;
        if (!whole)
            end = bytes.size();
        std::string line = DecodeFileText(bytes.substr(at, end - at));
        for (char& c : line)
            if (c == '\r')
                c = ' ';
        // Cut after decoding, so that the limit counts characters of the shown text and not bytes
        // of the file.
        line.resize(Utf8CharsLength(line, kTextLineChars));
        lines.push_back(std::to_string(lines.size() + 1) + ": " + line);
        // Stepping past the newline ends the loop when it was the last byte: "a\nb\n" gives two
        // lines and no empty third, while empty lines in between are listed.
        at = whole ? end + 1 : end;
    }
    if (more)
        lines.emplace_back("...");
    return lines;
}

bool ReadFilePrefix(const char* path, size_t limit, std::string& bytes, bool& more, std::string& error)
{
    bytes.clear();
    more = false;
    const int fd = OpenRegularFile(path, false);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The extra byte is the probe for more: with limit 3200, getting 3201 bytes proves that the
    // file goes on, and the probe is cut off again at the end.
    bytes.resize(limit + 1);
    size_t got = 0;
    // A read may deliver less than asked for, so reading goes on until the buffer is full or the
    // file ends.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The text is taken before the close, which may change errno.
            error = std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    more = got > limit;
    bytes.resize(more ? limit : got);
    return true;
}

// Uses two views of the file: AsystDataFile checks it and supplies comments and counts, while the
// descriptors are decoded from the raw header bytes. Once both are open the result is true, and
// later errors become lines of the listing.
bool AsystListing(const char* path, std::vector<std::string>& lines, std::string& error)
{
    lines.clear();
    AsystDataFile file;
    if (const char* failure = file.Open(path, 0)) {
        error = failure;
        return false;
    }
    std::string header;
    bool more = false;
    if (!ReadFilePrefix(path, AsystDataFile::kHeaderSize, header, more, error))
        return false;
    // Does no bounds check; each use below relies on the descriptor tests having passed for its
    // offset.
    const auto field = [&header](uint32_t at) { return GetU16LE(reinterpret_cast<const uint8_t*>(header.data()) + at); };
    const uint16_t comments = file.CommentCount();
    lines.push_back(std::to_string(comments) + " Kommentar(e):");
    for (uint32_t i = 0; i < comments; ++i) {
        std::string comment;
        if (const char* failure = file.ReadComment(i, comment)) {
            lines.emplace_back("Fehler :");
            lines.emplace_back(failure);
            return true;
        }
        lines.push_back("  " + comment);
    }
    const uint32_t arrays = file.DataSetCount();
    lines.push_back(std::to_string(arrays) + " Array(s):");
    uint32_t pos = AsystDataFile::kFirstDescriptor;
    // One descriptor can stand for several arrays, so listed grows by its count word. A count of 0
    // still ends, as pos moves on until it passes the header.
    for (uint32_t listed = 0; listed < arrays;) {
        // Each descriptor must lie whole inside the header and move on.
        const uint32_t length = pos + 12 <= header.size() ? field(pos + 2) : 0;
        const uint32_t dims = length ? field(pos + 8) : 0;
        // The size words start at offset 10, two bytes each, so 2 dimensions need a length of at
        // least 14. Together with the header limit this keeps the size loop inside the buffer.
        if (length == 0 || length < 10 + 2 * dims || pos + length > header.size()) {
            lines.emplace_back("Fehler :");
            lines.emplace_back(DataFileErrorText(DFE_UnknownObject));
            return true;
        }
        const uint16_t count = field(pos);
        std::string line = "  " + std::to_string(count) + " x " + AsystTypeName(field(pos + 6)) + " [";
        for (uint32_t k = 0; k < dims; ++k)
            line += (k ? ", " : "") + std::to_string(field(pos + 10 + 2 * k));
        lines.push_back(line + "]");
        listed += count;
        pos += length;
    }
    return true;
}

bool XdfListing(const char* path, std::vector<std::string>& lines, int& firstObject, long& kindWord,
                std::string& error)
{
    // Two characters per open level; kMaxLevels keeps the indent within this string.
    static const std::string kLevels = " . . . . . . . . . . . . . . . . . . . .";
    constexpr size_t kMaxLevels = 10;
    lines.clear();
    firstObject = 0;
    XtdDataFile file;
    if (const char* failure = file.Open(path, 0)) {
        error = failure;
        return false;
    }
    kindWord = long(file.GetKind());
    if (file.GetTitle() && *file.GetTitle()) {
        lines.emplace_back("Kommentar:");
        lines.emplace_back(file.GetTitle());
        lines.emplace_back("Objekte:");
        firstObject = 3;
    }
    // Records still to come on each open level.
    std::vector<int64_t> open;
    for (uint32_t k = 0; k <= file.LastEntry(); ++k) {
        const xdfile::Entry entry = file.GetEntry(k);
        // Free entries are neither shown nor counted against the followers of an open level.
        if (entry.type == XdfFree)
            continue;
        std::string line = kLevels.substr(0, 2 * open.size());
        // DescribeEntry takes no index, so the cursor must be on entry k before the call.
        file.SetCursor(k);
        std::string title;
        const int64_t followers = entry.type == XdfContinuation ? 0 : file.DescribeEntry(&title);
        if (entry.type == XdfContinuation) {
            line += xdfile::EntryTypeName(entry.type);
        } else {
            char head[96];
            std::snprintf(head, sizeof head, " %s (ID = %d)\t", xdfile::EntryTypeName(entry.type), int(entry.type));
            line += head + title;
        }
        lines.push_back(std::move(line));
        // Each listed record uses up one follower of the innermost level. With A having 2
        // followers and B, the first of them, having 1: B leaves 1 for A and opens its own level,
        // the next record closes that level, and the one after is indented under A again.
        if (!open.empty())
            --open.back();
        while (!open.empty() && open.back() <= 0)
            open.pop_back();
        if (followers > 0) {
            if (open.size() < kMaxLevels)
                open.push_back(followers);
            else
                open.back() += followers;
        }
    }
    (void)file.Close(false);
    return true;
}

std::string FileInfoCaption(const char* title, const char* head)
{
    constexpr size_t kMaxChars = 79;
    std::string caption = head;
    if (!title || !*title)
        return caption;
    const std::string full = caption + " (" + title + ")";
    if (Utf8CharCount(full) <= kMaxChars)
        return full;
    // head + " (" + cut title + "...)" in 79 characters.
    const size_t room = kMaxChars - Utf8CharCount(caption) - 2 - 4;
    // The 2 and 4 above stand for " (" and "...)": "Datei-Info" has 10 characters, which leaves 63
    // for the title, and 10 + 2 + 63 + 4 = 79. The subtraction is unsigned, so head may have at
    // most 73 characters.
    const std::string t = title;
    return caption + " (" + t.substr(0, Utf8CharsLength(t, room)) + "...)";
}

std::string FileFormatText(int kind, long kindWord)
{
    switch (kind) {
    case 2: {
        // Holds the longest 64-bit value: 11 characters before it, 20 for the number, the bracket
        // and the terminator.
        char text[48];
        std::snprintf(text, sizeof text, "XDF (Typ = %ld)", kindWord);
        return text;
    }
    case 3:
        return "Asyst Datafile";
    case 128:
        return "Ascii-Text";
    case FileKindBmp:
        return "Bild: BMP (Windows Bitmap)";
    case FileKindPng:
        return "Bild: PNG";
    case FileKindJpeg:
        return "Bild: JPEG";
    case FileKindTiff:
        return "Bild: TIFF";
    case FileKindFits:
        return "Bild: FITS";
    case FileKindAvi:
        return "Video: AVI";
    case FileKindMlv:
        return "Video: MLV";
    case FileKindAndorSif:
        return "Bild: Andor SIF";
    case FileKindRawFrame:
        return "Bild: Kamera-RAW";
    default:
        return "unbekannt/binär";
    }
}
