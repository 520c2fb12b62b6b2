#include "spreadsheet/WorkbookEncryption.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "base/LeBytes.h"
#include "spreadsheet/WorkbookSignature.h"
#include "spreadsheet/WorkbookXml.h"
#include "spreadsheet/WorkbookZip.h"

const char* const kWorkbookEncrypted = "Die Datei ist kennwortgeschützt.";

namespace {

constexpr uint8_t kCompoundMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
// No compound document this program reads has longer chains.
constexpr size_t kMostSectors = 1u << 20;

// Finds an element of that local name.
class ElementScan : public XmlPartScan {
public:
    explicit ElementScan(const char* element) : element_(element) {}
    bool found = false;

protected:
    void Start(const char* name, const char**) override
    {
        if (std::strcmp(XmlLocalName(name), element_) == 0) {
            found = true;
            Stop();
        }
    }

private:
    const char* element_;
};

// A compound document (the container of the binary workbook and of an
// encrypted Office workbook) read just far enough for the check.
class CompoundFile {
public:
    explicit CompoundFile(std::ifstream& in, uint64_t size) : in_(in), size_(size) {}

    bool Open()
    {
        const std::vector<uint8_t> h = ReadZipBytes(in_, 0, 512);
        if (h.size() < 512 || std::memcmp(h.data(), kCompoundMagic, 8) != 0)
            return false;
        const unsigned shift = GetU16LE(&h[0x1E]);
        const unsigned miniShift = GetU16LE(&h[0x20]);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        sector_ = size_t(1) << shift;
        cutoff_ = GetU32LE(&h[0x38]);
        // The sectors of the allocation table: 109 in the header, more in
        // a chain of their own.
        std::vector<uint32_t> tableSectors;
        for (size_t i = 0; i < 109; ++i)
            tableSectors.push_back(GetU32LE(&h[0x4C + 4 * i]));
        uint32_t more = GetU32LE(&h[0x44]);
        for (size_t n = 0; more < kEndOfChain && n < std::min<uint64_t>(4096, size_ / sector_ + 1); ++n) {
            const std::vector<uint8_t> s = Sector(more);
            if (s.size() < sector_)
                break;
            for (size_t i = 0; i + 4 < sector_; i += 4)
                tableSectors.push_back(GetU32LE(&s[i]));
            more = GetU32LE(&s[sector_ - 4]);
        }
        for (const uint32_t t : tableSectors) {
            if (table_.size() >= kMostSectors)
                break;
            if (t >= kEndOfChain - 4)
                continue;
            const std::vector<uint8_t> s = Sector(t);
            for (size_t i = 0; i + 4 <= s.size() && table_.size() < kMostSectors; i += 4)
                table_.push_back(GetU32LE(&s[i]));
        }
        directory_ = Chain(GetU32LE(&h[0x30]), kMostSectors);
        miniTable_ = Chain(GetU32LE(&h[0x3C]), size_t(GetU32LE(&h[0x40])) * sector_);
        return !directory_.empty();
    }

    // The start and size of the stream of that name; false when none.
    bool Find(const char* name, uint32_t& start, uint64_t& size) const
    {
        for (size_t at = 0; at + 128 <= directory_.size(); at += 128) {
            const uint8_t* e = &directory_[at];
            const size_t length = std::min<size_t>(GetU16LE(&e[0x40]), 64);
            std::string ascii;
            for (size_t i = 0; i + 2 <= length && e[i]; i += 2)
                ascii += static_cast<char>(e[i]);
            if (e[0x42] == 2 && ascii == name) {
                start = GetU32LE(&e[0x74]);
                size = GetU32LE(&e[0x78]);
                return true;
            }
        }
        return false;
    }

    // The first most bytes of the stream from start of size bytes.
    std::vector<uint8_t> Stream(uint32_t start, uint64_t size, size_t most)
    {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(size, most));
        if (size >= cutoff_)
            return Cut(Chain(start, want), want);
        // A small stream lies in the mini stream, the root entry's stream.
        if (directory_.size() < 128)
            return {};
        const uint32_t rootStart = GetU32LE(&directory_[0x74]);
        const uint64_t rootSize = GetU32LE(&directory_[0x78]);
        std::vector<uint32_t> mini;
        for (size_t i = 0; i + 4 <= miniTable_.size(); i += 4)
            mini.push_back(GetU32LE(&miniTable_[i]));
        const std::vector<uint8_t> miniStream =
            Chain(rootStart, static_cast<size_t>(std::min<uint64_t>(rootSize, 64u << 20)));
        std::vector<uint8_t> out;
        size_t steps = 0;
        for (uint32_t s = start; s < mini.size() && out.size() < want && steps < mini.size(); s = mini[s], ++steps) {
            const size_t at = size_t(s) * 64;
            if (at + 64 > miniStream.size())
                break;
            out.insert(out.end(), miniStream.begin() + long(at), miniStream.begin() + long(at + 64));
        }
        return Cut(std::move(out), want);
    }

    // The stream from start of size bytes handed to sink sector by sector,
    // up to most bytes; false when sink stopped or the chain ended early.
    bool Each(uint32_t start, uint64_t size, uint64_t most,
              const std::function<bool(const uint8_t*, size_t)>& sink)
    {
        const uint64_t want = std::min(size, most);
        if (size < cutoff_) {
            const std::vector<uint8_t> small = Stream(start, size, static_cast<size_t>(want));
            return small.size() == want && sink(small.data(), small.size());
        }
        const size_t longest = std::min<uint64_t>(kMostSectors, size_ / sector_ + 1);
        uint64_t done = 0;
        size_t steps = 0;
        for (uint32_t s = start; done < want; s = table_[s], ++steps) {
            if (s >= table_.size() || steps >= longest)
                return false;
            const std::vector<uint8_t> bytes = Sector(s);
            if (bytes.size() < sector_)
                return false;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(sector_, want - done));
            if (!sink(bytes.data(), n))
                return false;
            done += n;
        }
        return true;
    }

private:
    std::vector<uint8_t> Sector(uint32_t s)
    {
        const uint64_t at = (uint64_t(s) + 1) * sector_;
        return at + sector_ <= size_ ? ReadZipBytes(in_, at, sector_) : std::vector<uint8_t>();
    }

    // The bytes of the sector chain from start, at least most when the
    // chain is that long.
    std::vector<uint8_t> Chain(uint32_t start, size_t most)
    {
        std::vector<uint8_t> out;
        // A chain longer than the file has sectors runs in a circle.
        const size_t longest = std::min<uint64_t>(kMostSectors, size_ / sector_ + 1);
        size_t steps = 0;
        for (uint32_t s = start; s < table_.size() && out.size() < most && steps < longest; s = table_[s], ++steps) {
            const std::vector<uint8_t> bytes = Sector(s);
            if (bytes.size() < sector_)
                break;
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        return out;
    }

    static std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t n)
    {
        if (bytes.size() > n)
            bytes.resize(n);
        return bytes;
    }

    std::ifstream& in_;
    uint64_t size_;
    size_t sector_ = 512;
    uint32_t cutoff_ = 4096;
    std::vector<uint32_t> table_;
    std::vector<uint8_t> directory_;
    std::vector<uint8_t> miniTable_;
};

// The workbook globals of a binary workbook begin with their BOF record;
// an encrypted one follows it with the password's record (FILEPASS) before
// any sheet is named.
bool GlobalsHoldPassword(const std::vector<uint8_t>& stream)
{
    size_t at = 0;
    for (int n = 0; n < 64 && at + 4 <= stream.size(); ++n) {
        const uint16_t type = GetU16LE(&stream[at]);
        const uint16_t length = GetU16LE(&stream[at + 2]);
        if (n == 0 && type != 0x0809)
            return false;
        if (type == 0x002F)
            return true;
        if (type == 0x0085 || type == 0x000A)
            return false;
        at += 4 + size_t(length);
    }
    return false;
}

// The first bytes of the globals of the binary workbook at path (its
// stream "Workbook", or "Book" of the older format); empty for any other
// file.
std::vector<uint8_t> BinaryWorkbookGlobals(const std::string& path, bool& encryptedPackage)
{
    encryptedPackage = false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 512)
        return {};
    CompoundFile compound(in, static_cast<uint64_t>(end));
    if (!compound.Open())
        return {};
    uint32_t start = 0;
    uint64_t size = 0;
    if (compound.Find("EncryptedPackage", start, size)) {
        encryptedPackage = true;
        return {};
    }
    for (const char* name : {"Workbook", "Book"})
        if (compound.Find(name, start, size))
            return compound.Stream(start, size, 64 * 1024);
    return {};
}

}  // namespace

bool ReadBinaryWorkbookStream(const std::string& path, uint64_t most,
                              const std::function<bool(const uint8_t*, size_t)>& sink)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 512)
        return false;
    CompoundFile compound(in, static_cast<uint64_t>(end));
    if (!compound.Open())
        return false;
    uint32_t start = 0;
    uint64_t size = 0;
    for (const char* name : {"Workbook", "Book"})
        if (compound.Find(name, start, size))
            return compound.Each(start, size, most, sink);
    return false;
}

bool BinaryWorkbookStructureProtected(const std::string& path)
{
    bool encryptedPackage = false;
    const std::vector<uint8_t> stream = BinaryWorkbookGlobals(path, encryptedPackage);
    // The record PROTECT (two bytes, 1: locked) stands among the globals
    // before the sheets are named; behind a password's record the bodies
    // are encrypted and tell nothing.
    size_t at = 0;
    for (int n = 0; at + 4 <= stream.size(); ++n) {
        const uint16_t type = GetU16LE(&stream[at]);
        const uint16_t length = GetU16LE(&stream[at + 2]);
        if ((n == 0 && type != 0x0809) || type == 0x002F || type == 0x0085 || type == 0x000A)
            return false;
        if (type == 0x0012 && length == 2 && at + 6 <= stream.size())
            return GetU16LE(&stream[at + 4]) != 0;
        at += 4 + size_t(length);
    }
    return false;
}

bool WorkbookEncrypted(const std::string& path)
{
    ZipArchiveFile zip(path);
    for (const ZipEntry& e : zip.entries) {
        if (e.name != "META-INF/manifest.xml")
            continue;
        ElementScan scan("encryption-data");
        scan.Run(zip, e, kWorkbookInflatedMax);
        return scan.found;
    }
    if (!zip.entries.empty())
        return false;
    bool encryptedPackage = false;
    const std::vector<uint8_t> globals = BinaryWorkbookGlobals(path, encryptedPackage);
    return encryptedPackage || GlobalsHoldPassword(globals);
}
