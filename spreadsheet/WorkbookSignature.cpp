#include "spreadsheet/WorkbookSignature.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include <zlib.h>

#include "base/LeBytes.h"

namespace {

constexpr uint8_t kCompoundDocument[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
// A central directory larger than this belongs to no workbook this program
// appends to.
constexpr uint32_t kMaxDirectory = 64u << 20;

std::vector<uint8_t> ReadAt(std::ifstream& in, uint64_t offset, size_t n)
{
    std::vector<uint8_t> bytes(n);
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// One entry of a zip archive's central directory.
struct ZipEntry {
    std::string name;
    uint64_t inflated = 0;  // the uncompressed size it declares
    uint32_t packed = 0;
    uint32_t local = 0;     // offset of its local header
    uint16_t method = 0;
};

// The entries of a zip archive's central directory; empty when the file is
// no whole archive. An entry whose size lies in a 64-bit extension counts as
// 4 GB: no workbook this program reads is that large.
std::vector<ZipEntry> ZipEntries(std::ifstream& in, uint64_t size)
{
    std::vector<ZipEntry> entries;
    // The end record (22 bytes) sits before a comment of at most 65535 bytes.
    const uint64_t tail = std::min<uint64_t>(size, 22 + 65535);
    const std::vector<uint8_t> end = ReadAt(in, size - tail, static_cast<size_t>(tail));
    if (end.size() < 22)
        return entries;
    size_t at = end.size() - 22;
    for (;; --at) {
        if (GetU32LE(&end[at]) == kEndOfDirectory && at + 22 + GetU16LE(&end[at + 20]) == end.size())
            break;
        if (at == 0)
            return entries;
    }
    const uint32_t directorySize = GetU32LE(&end[at + 12]);
    const uint32_t directoryOffset = GetU32LE(&end[at + 16]);
    if (directorySize > kMaxDirectory || uint64_t(directoryOffset) + directorySize > size)
        return entries;
    const std::vector<uint8_t> dir = ReadAt(in, directoryOffset, directorySize);
    for (size_t p = 0; p + 46 <= dir.size() && GetU32LE(&dir[p]) == kCentralHeader;) {
        const size_t nameLength = GetU16LE(&dir[p + 28]);
        const size_t rest = nameLength + GetU16LE(&dir[p + 30]) + GetU16LE(&dir[p + 32]);
        if (p + 46 + rest > dir.size())
            break;
        ZipEntry e;
        e.name.assign(reinterpret_cast<const char*>(&dir[p + 46]), nameLength);
        const uint32_t inflated = GetU32LE(&dir[p + 24]);
        e.inflated = inflated == 0xFFFFFFFFu ? (uint64_t(1) << 32) : inflated;
        e.packed = GetU32LE(&dir[p + 20]);
        e.local = GetU32LE(&dir[p + 42]);
        e.method = GetU16LE(&dir[p + 10]);
        entries.push_back(std::move(e));
        p += 46 + rest;
    }
    return entries;
}

std::vector<std::string> ZipEntryNames(std::ifstream& in, uint64_t size)
{
    std::vector<std::string> names;
    for (ZipEntry& e : ZipEntries(in, size))
        names.push_back(std::move(e.name));
    return names;
}

bool HasEntry(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool IsOpenDocumentSpreadsheet(const uint8_t* head, size_t size)
{
    static const char kName[] = "mimetype";
    static const char kType[] = "application/vnd.oasis.opendocument.spreadsheet";
    if (size < 30 || GetU32LE(&head[0]) != kLocalHeader || GetU16LE(&head[8]) != 0)
        return false;
    const size_t nameLength = GetU16LE(&head[26]);
    const size_t data = 30 + nameLength + GetU16LE(&head[28]);
    const size_t typeLength = sizeof kType - 1;
    // Each comparison only reaches bytes the head holds.
    return nameLength == sizeof kName - 1 && size >= 30 + nameLength &&
           std::memcmp(&head[30], kName, nameLength) == 0 && GetU32LE(&head[22]) == typeLength &&
           size >= data + typeLength && std::memcmp(&head[data], kType, typeLength) == 0;
}

namespace {

// A markup page begins, after a byte-order mark and blanks, with a tag.
bool IsMarkup(const std::vector<uint8_t>& head)
{
    size_t p = head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
    while (p < head.size() && (head[p] == ' ' || head[p] == '\t' || head[p] == '\r' || head[p] == '\n'))
        ++p;
    return p < head.size() && head[p] == '<';
}

}  // namespace

bool IsWorkbookOfFormat(const std::string& path, int formatCode)
{
    if (formatCode == 6 || formatCode == 20)
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end <= 0)
        return false;
    const uint64_t size = static_cast<uint64_t>(end);
    const std::vector<uint8_t> head = ReadAt(in, 0, 512);
    switch (formatCode) {
    case 51: {
        if (head.size() < 4 || GetU32LE(&head[0]) != kLocalHeader)
            return false;
        const std::vector<std::string> names = ZipEntryNames(in, size);
        return HasEntry(names, "[Content_Types].xml") && HasEntry(names, "xl/workbook.xml");
    }
    case 60:
        return IsOpenDocumentSpreadsheet(head.data(), head.size()) && !ZipEntryNames(in, size).empty();
    case 44:
        return IsMarkup(head);
    default:
        return head.size() >= sizeof kCompoundDocument &&
               std::memcmp(head.data(), kCompoundDocument, sizeof kCompoundDocument) == 0;
    }
}

const char* const kWorkbookTooLarge =
    "Die Arbeitsmappe ist entpackt mit %" PRIu64 " Bytes zu groß; eingelesen werden höchstens %" PRIu64 " Bytes.";

uint64_t WorkbookInflatedSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 4)
        return 0;
    const std::vector<uint8_t> head = ReadAt(in, 0, 4);
    if (head.size() < 4 || GetU32LE(&head[0]) != kLocalHeader)
        return 0;
    uint64_t total = 0;
    for (const ZipEntry& e : ZipEntries(in, static_cast<uint64_t>(end))) {
        const size_t n = e.name.size();
        const bool xml = n >= 4 && (e.name.compare(n - 4, 4, ".xml") == 0 || e.name.compare(n - 4, 4, ".XML") == 0);
        if (xml)
            total += e.inflated;
    }
    return total;
}

std::string WorkbookTooLarge(const std::string& path)
{
    const uint64_t inflated = WorkbookInflatedSize(path);
    if (inflated <= kWorkbookInflatedMax)
        return std::string();
    char text[200];
    std::snprintf(text, sizeof text, kWorkbookTooLarge, inflated, kWorkbookInflatedMax);
    return text;
}

namespace {

// The first bytes (at most most) an entry inflates to; empty when it cannot
// be read. Stored and deflated entries only.
std::string EntryHead(std::ifstream& in, uint64_t size, const ZipEntry& e, size_t most)
{
    const std::vector<uint8_t> local = ReadAt(in, e.local, 30);
    if (local.size() < 30 || GetU32LE(&local[0]) != kLocalHeader)
        return std::string();
    const uint64_t data = uint64_t(e.local) + 30 + GetU16LE(&local[26]) + GetU16LE(&local[28]);
    if (data > size)
        return std::string();
    const uint64_t available = std::min<uint64_t>(e.packed, size - data);
    if (e.method == 0) {
        const std::vector<uint8_t> raw = ReadAt(in, data, static_cast<size_t>(std::min<uint64_t>(available, most)));
        return std::string(raw.begin(), raw.end());
    }
    if (e.method != 8)
        return std::string();
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return std::string();
    std::string out;
    std::vector<char> chunk(64 * 1024);
    uint64_t at = data;
    const uint64_t end = data + available;
    int status = Z_OK;
    while (status == Z_OK && out.size() < most && at < end) {
        const std::vector<uint8_t> packed = ReadAt(in, at, static_cast<size_t>(std::min<uint64_t>(end - at, 64 * 1024)));
        if (packed.empty())
            break;
        at += packed.size();
        z.next_in = const_cast<Bytef*>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        while (z.avail_in > 0 && status == Z_OK && out.size() < most) {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = static_cast<uInt>(chunk.size());
            status = inflate(&z, Z_NO_FLUSH);
            out.append(chunk.data(), chunk.size() - z.avail_out);
            if (status == Z_BUF_ERROR)
                status = Z_OK;
            if (z.avail_out == chunk.size() && z.avail_in > 0)
                break;  // no progress
        }
    }
    inflateEnd(&z);
    return out.substr(0, std::min(out.size(), most));
}

// The start tag of the first element of that name, with or without a
// namespace prefix ("<x:name ...>"); empty when there is none.
std::string StartTag(const std::string& text, const char* name)
{
    const std::string n = name;
    const auto prefixChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    for (size_t p = text.find(n); p != std::string::npos; p = text.find(n, p + 1)) {
        const char after = p + n.size() < text.size() ? text[p + n.size()] : 0;
        if (after != ' ' && after != '/' && after != '>' && after != '\t' && after != '\r' && after != '\n')
            continue;
        size_t b = p;
        if (b > 0 && text[b - 1] == ':') {
            --b;
            while (b > 0 && p - b < 32 && prefixChar(text[b - 1]))
                --b;
            if (b + 1 == p)
                continue;  // ":name" without a prefix
        }
        if (b == 0 || text[b - 1] != '<')
            continue;
        const size_t close = text.find('>', p);
        return close == std::string::npos ? text.substr(b - 1) : text.substr(b - 1, close - b + 2);
    }
    return std::string();
}

// The value of the attribute of that name in a start tag ("" when absent).
std::string Attribute(const std::string& tag, const char* name)
{
    const std::string n = std::string(name) + "=";
    for (size_t p = tag.find(n); p != std::string::npos; p = tag.find(n, p + 1)) {
        if (p == 0 || (tag[p - 1] != ' ' && tag[p - 1] != '\t' && tag[p - 1] != '\n' && tag[p - 1] != '\r'))
            continue;
        const size_t q = p + n.size();
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\''))
            return std::string();
        const size_t end = tag.find(tag[q], q + 1);
        return end == std::string::npos ? std::string() : tag.substr(q + 1, end - q - 1);
    }
    return std::string();
}

}  // namespace

bool WorkbookStructureProtected(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 4)
        return false;
    const uint64_t size = static_cast<uint64_t>(end);
    for (const ZipEntry& e : ZipEntries(in, size)) {
        if (e.name == "xl/workbook.xml") {
            const std::string tag = StartTag(EntryHead(in, size, e, 4u << 20), "workbookProtection");
            const std::string lock = Attribute(tag, "lockStructure");
            return lock == "1" || lock == "true";
        }
        if (e.name == "content.xml") {
            // The spreadsheet element follows the styles of the content.
            const std::string tag = StartTag(EntryHead(in, size, e, 16u << 20), "office:spreadsheet");
            return Attribute(tag, "table:structure-protected") == "true";
        }
    }
    return false;
}
