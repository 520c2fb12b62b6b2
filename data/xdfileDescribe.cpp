// xdf container: the description of an entry (title and the number of
// records that follow it and belong to the same object) and the skipping of
// whole objects with their nested records. The counting fields are read from
// the heads that other subsystems write; a damaged head only gives a wrong
// count, which the walk over the directory bounds. Titles are read from
// their stored form and cut to what a title field keeps.
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/LeBytes.h"
#include "base/TextEncoding.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"

namespace {

// Head sizes and tags of the object records the container counts.
constexpr uint16_t kTagDiagram = 28292;
constexpr uint16_t kTagGaussSet = 17233;
constexpr uint16_t kTagOptics = 23816;
constexpr uint16_t kTagCurve = 27292;
constexpr uint16_t kTagPlot = 26294;
constexpr uint16_t kTagOpticsRef = 27299;
constexpr uint16_t kTagStoreSet = 26191;
constexpr uint16_t kTagProject = 26146;
constexpr uint16_t kTagProject2 = 26147;
constexpr uint16_t kTagView = 26113;
constexpr uint32_t kFitModelSize = 1700;
constexpr uint32_t kViewParamsSize = 252;
// Longest title text a type-1 string gives between its quotes.
constexpr size_t kQuotedStringMax = 77;
// Bytes of a string chain or a user button looked at for its title.
constexpr uint32_t kTitleReadBytes = 4096;

int64_t U16(const std::vector<uint8_t>& h, size_t at)
{
    return GetU16LE(&h[at]);
}

int64_t I16(const std::vector<uint8_t>& h, size_t at)
{
    return GetI16LE(&h[at]);
}

int64_t Bit(uint32_t f, int bit)
{
    return (f >> bit) & 1u;
}

// Title from the text field at offset of a head, ending inside the head.
void TitleAt(std::string* title, const std::vector<uint8_t>& head, size_t offset)
{
    if (title)
        *title = FitTitle(GetStoredField(&head[offset], std::min<size_t>(head.size() - offset, xdfile::kTitleSize)));
}

}  // namespace

int64_t xdfile::DescribeEntry(std::string* title)
{
    if (title)
        title->clear();
    if (SeekEntry(-1, 0) != nullptr)
        return 0;
    const uint16_t type = CurrentType();

    std::vector<uint8_t> h;
    // Reads the head of n bytes; false when the stream ends first.
    auto readHead = [&](uint32_t n) {
        h.assign(n, 0);
        return ReadCode(h.data(), n) == 0;
    };
    auto readTagged = [&](uint32_t n, uint16_t tag) { return readHead(n) && GetU16LE(h.data()) == tag; };
    // A u32 size word that must equal n, then n bytes.
    auto readSized = [&](uint32_t n) {
        uint32_t size = 0;
        return ReadLengthWord(&size, 4) == nullptr && size == n && readHead(n);
    };

    switch (type) {
    case XdfString: {
        // The whole string (at most 64 KiB) is read: its encoding is known
        // only from all of its bytes.
        uint32_t n = 0;
        if (ReadLengthWord(&n, 2) != nullptr || !readHead(n))
            return 0;
        if (title)
            *title = "\"" + FitStoredText(GetStoredField(h.data(), h.size()), kQuotedStringMax) + "\"";
        return 0;
    }
    case XdfStrings:
        if (title) {
            uint32_t n = 0;
            if (ReadLengthWord(&n, 4) != nullptr || n > Remaining())
                return 0;
            int64_t start = SeekBy(0);
            if (!readHead(std::min(n, kTitleReadBytes)))
                return 0;
            h.push_back(0);
            // A chain stores its first link word behind the text area.
            int32_t link = 0;
            if (n > 8 && strnlen(reinterpret_cast<const char*>(h.data()), h.size()) < n - 4) {
                uint8_t word[4];
                if (start < 0 || SeekTo(static_cast<uint32_t>(start + n - 4)) < 0 || ReadCode(word, 4) != 0)
                    return 0;
                link = GetI32LE(word);
            }
            std::string joined;
            uint64_t linkPos = 0;  // block offset of the current link word
            for (;;) {
                uint64_t textPos = linkPos;  // text area = block offset - 4
                if (textPos >= h.size())
                    break;
                if (!joined.empty())
                    joined += ",";
                // An entry without a zero in the bytes read was cut by the read.
                joined += "\"" + GetStoredField(&h[textPos], h.size() - 1 - textPos) + "\"";
                if (link <= 0 || EncodeStoredText(joined, kTitleSize).size() >= kTitleSize)
                    break;
                linkPos += 4 * uint64_t(link);
                if (linkPos > h.size())
                    break;
                link = GetI32LE(&h[linkPos - 4]);
            }
            if (EncodeStoredText(joined, kTitleSize).size() >= kTitleSize)
                joined = FitStoredText(joined, kTitleSize - 3) + "..";
            *title = joined;
        }
        return 0;
    case XdfDataSet:
        if (!readHead(84))
            return 0;
        TitleAt(title, h, 4);
        return U16(h, 2);
    case XdfDiagram:
        if (!readTagged(126, kTagDiagram))
            return 0;
        TitleAt(title, h, 46);
        return U16(h, 6) + U16(h, 10) + (CountEntries(XdfCurveTemplate) > 0 ? U16(h, 14) : 0);
    case XdfGaussSet:
        if (!readTagged(86, kTagGaussSet))
            return 0;
        TitleAt(title, h, 6);
        return U16(h, 4);
    case XdfOpticsEval: {
        if (!readTagged(106, kTagOptics))
            return 0;
        TitleAt(title, h, 26);
        uint32_t f = GetU32LE(&h[12]);
        int64_t count = I16(h, 4) >= 0 ? std::max<int64_t>(U16(h, 2), 1) : 0;
        if (I16(h, 6) >= 0)
            ++count;
        if (I16(h, 18) > 0)
            count += I16(h, 18) + I16(h, 20);
        if (I16(h, 22) > 0)
            count += I16(h, 22);
        if (I16(h, 10) >= 0)
            ++count;
        if ((f & 0xFFFF) != 0xFFFF)
            count += (f & 3) + Bit(f, 15) + Bit(f, 14) + Bit(f, 13);
        return count;
    }
    case XdfCurve:
    case XdfCurveTemplate: {
        if (!readTagged(124, kTagCurve))
            return 0;
        TitleAt(title, h, 44);
        int64_t count = (type == XdfCurve && U16(h, 6) != 0xFFFF) ? 1 : 0;
        if (U16(h, 14) != 0 && CountEntries(XdfDataLabel) > 0)
            ++count;
        if (U16(h, 12) != 0 && CountEntries(XdfContour) > 0)
            ++count;
        return count + (GetU32LE(&h[8]) & 15);
    }
    case XdfPlot:
        if (!readTagged(198, kTagPlot))
            return 0;
        TitleAt(title, h, 118);
        return U16(h, 4);
    case XdfCurveFit:
        if (!readSized(kFitModelSize))
            return 0;
        return U16(h, 1690) + U16(h, 1692) + U16(h, 1694) + U16(h, 1696) + U16(h, 1698);
    case XdfOpticsRef:
        if (!readTagged(122, kTagOpticsRef))
            return 0;
        TitleAt(title, h, 42);
        return Bit(GetU16LE(&h[22]), 15) ? 0 : 1;
    case XdfStoreSet: {
        if (!readTagged(44, kTagStoreSet))
            return 0;
        uint32_t f = GetU32LE(&h[8]);
        return ((f & 7) ? 1 : 0) + Bit(f, 17) + Bit(f, 18) + Bit(f, 19);
    }
    case XdfProject: {
        if (!readHead(560) || (GetU16LE(h.data()) != kTagProject && GetU16LE(h.data()) != kTagProject2))
            return 0;
        uint32_t f = GetU32LE(&h[12]);
        int64_t count = Bit(f, 0) + Bit(f, 1) + GetU32LE(&h[4]);
        for (int bit = 8; bit <= 13; ++bit)
            count += 2 * Bit(f, bit);
        for (size_t at = 52; at <= 74; at += 2)
            count += U16(h, at);
        return count;
    }
    case XdfView:
        if (!readTagged(88, kTagView))
            return 0;
        return U16(h, 32) + U16(h, 34) + U16(h, 36) + U16(h, 38);
    case XdfCmdVariable:
        if (!readHead(20))
            return 0;
        return GetU32LE(&h[4]);
    case XdfMathFunction:
        if (!readHead(64))
            return 0;
        return Bit(GetU16LE(&h[2]), 15) ? 0 : 1;
    case XdfColorSettings:
        if (!readSized(kViewParamsSize))
            return 0;
        return std::popcount(GetU16LE(&h[118]));
    case XdfImageSession: {
        if (!readHead(336))
            return 0;
        TitleAt(title, h, 52);
        int64_t count = 0;
        for (size_t at : {2, 4, 6, 8, 10, 14, 16, 18})
            if (I16(h, at) != -1)
                ++count;
        if (I16(h, 12) != -1)
            count += 3;
        for (size_t at = 284; at <= 294; at += 2)
            if (I16(h, at) != 0)
                ++count;
        return count;
    }
    case XdfUserButton:
        if (title) {
            // Record: byte 1 the offset of the data, byte 2 the button's
            // number, then the data (the button's name) as a text.
            uint32_t size = 0;
            if (ReadLengthWord(&size, 4) != nullptr || size > Remaining() || size < 3)
                return 0;
            const uint32_t read = std::min<uint32_t>(size, kTitleReadBytes);
            if (!readHead(read))
                return 0;
            h.push_back(0);
            std::string name;
            if (h[1] < h.size()) {
                const char* text = reinterpret_cast<const char*>(&h[h[1]]);
                const size_t n = strcspn(text, "\r\n");
                // A name running to the end of a record read in part may end
                // inside a character: read it as a field without terminator.
                const bool cut = read < size && h[1] + n == read;
                name = cut ? GetStoredField(text, n) : DecodeStoredText(std::string_view(text, n));
            }
            char number[16];
            std::snprintf(number, sizeof number, "%d: ", static_cast<int8_t>(h[2]));
            *title = FitTitle(number + name);
        }
        return 0;
    default:
        return 0;
    }
}

const char* xdfile::SkipObject(int32_t n, uint16_t type, uint8_t stopAtLast)
{
    const char* error = SeekEntry(n, type);
    if (error)
        return error;
    // Every record of the walk adds its own followers; the cursor advances at
    // each step, so the walk ends at the end of the directory at the latest.
    int64_t pending = 1;
    while (pending > 0) {
        uint16_t current = CurrentType();
        if (current == XdfFree)
            return DataFileErrorText(DFE_UnexpectedEof);
        if (current != XdfContinuation) {
            pending += DescribeEntry(nullptr) - 1;
            if (stopAtLast && pending <= 0)
                break;
        }
        SetCursor(Cursor() + 1);
    }
    while (Cursor() <= LastEntry() && CurrentType() == XdfContinuation)
        SetCursor(Cursor() + 1);
    return nullptr;
}
