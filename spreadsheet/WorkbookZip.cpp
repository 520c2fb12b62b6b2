/*
 * Reads a zip archive straight from its file stream. ZipArchiveFile checks the first four bytes
 * and lists the central directory; InflateZipEntry later takes a listed entry, finds its data
 * through the local header and unpacks it in pieces of at most 64 KB. Both read through
 * ReadZipBytes, which seeks anew each time, so entries may be read in any order, though they share
 * one stream position.
 */
#include "spreadsheet/WorkbookZip.h"

#include <algorithm>

#include <zlib.h>

#include "base/LeBytes.h"

namespace {

constexpr uint32_t kZipCentralHeader = 0x02014b50;
constexpr uint32_t kZipEndOfDirectory = 0x06054b50;
// A central directory larger than this belongs to no workbook this program
// reads.
constexpr uint32_t kZipMaxDirectory = 64u << 20;

}  // namespace

std::vector<uint8_t> ReadZipBytes(std::ifstream& in, uint64_t offset, size_t n)
{
    std::vector<uint8_t> bytes(n);
    // A read that ran into the end of the file leaves the stream failed, and later reads would
    // then give nothing; clear makes it usable again.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

std::vector<ZipEntry> ZipEntries(std::ifstream& in, uint64_t size)
{
    std::vector<ZipEntry> entries;
    // The end record (22 bytes) sits before a comment of at most 65535 bytes.
    const uint64_t tail = std::min<uint64_t>(size, 22 + 65535);
    const std::vector<uint8_t> end = ReadZipBytes(in, size - tail, static_cast<size_t>(tail));
    if (end.size() < 22)
        return entries;
    size_t at = end.size() - 22;
    for (;; --at) {
        // The record counts only if its comment ends exactly at the end of the file, which weeds
        // out signatures that merely occur in the data. In a 100-byte file with a 10-byte comment
        // the search starts at 78 and stops at 68, as 68 + 22 + 10 = 100.
        if (GetU32LE(&end[at]) == kZipEndOfDirectory && at + 22 + GetU16LE(&end[at + 20]) == end.size())
            break;
        if (at == 0)
            return entries;
    }
    const uint32_t directorySize = GetU32LE(&end[at + 12]);
    const uint32_t directoryOffset = GetU32LE(&end[at + 16]);
    // The sum is taken in 64 bits, since two 32-bit values could wrap and pass the check.
    if (directorySize > kZipMaxDirectory || uint64_t(directoryOffset) + directorySize > size)
        return entries;
    const std::vector<uint8_t> dir = ReadZipBytes(in, directoryOffset, directorySize);
    // A record is 46 fixed bytes plus name, extra field and comment: a 19-byte name alone makes
    // 65. A broken record ends the list; the entries before it stay.
    for (size_t p = 0; p + 46 <= dir.size() && GetU32LE(&dir[p]) == kZipCentralHeader;) {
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
        e.crc = GetU32LE(&dir[p + 16]);
        entries.push_back(std::move(e));
        p += 46 + rest;
    }
    return entries;
}

bool InflateZipEntry(std::ifstream& in, uint64_t size, const ZipEntry& e, uint64_t most,
                     const std::function<bool(const char*, size_t)>& sink)
{
    const std::vector<uint8_t> local = ReadZipBytes(in, e.local, 30);
    if (local.size() < 30 || GetU32LE(&local[0]) != kZipLocalHeader)
        return false;
    // The local header carries its own name and extra lengths, which may differ from those in the
    // directory, so the start of the data is worked out from here.
    const uint64_t data = uint64_t(e.local) + 30 + GetU16LE(&local[26]) + GetU16LE(&local[28]);
    if (data > size)
        return false;
    const uint64_t available = std::min<uint64_t>(e.packed, size - data);
    constexpr size_t kPiece = 64 * 1024;
    uint64_t handed = 0;
    if (e.method == 0) {
        for (uint64_t at = 0; at < available && handed < most;) {
            // With 150000 bytes stored and most at 100000, the pieces are 65536 and 34464 bytes.
            const size_t n = static_cast<size_t>(std::min<uint64_t>({available - at, kPiece, most - handed}));
            const std::vector<uint8_t> raw = ReadZipBytes(in, data + at, n);
            if (raw.empty())
                return false;
            at += raw.size();
            handed += raw.size();
            if (!sink(reinterpret_cast<const char*>(raw.data()), raw.size()))
                return true;
        }
        return true;
    }
    if (e.method != 8)
        return false;
    z_stream z{};
    // Negative window bits mean raw deflate data without a zlib header, as zip stores it.
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    std::vector<char> chunk(kPiece);
    uint64_t at = data;
    const uint64_t end = data + available;
    int status = Z_OK;
    bool going = true;
    while (going && status == Z_OK && handed < most && at < end) {
        const std::vector<uint8_t> packed =
            ReadZipBytes(in, at, static_cast<size_t>(std::min<uint64_t>(end - at, kPiece)));
        if (packed.empty())
            break;
        at += packed.size();
        z.next_in = const_cast<Bytef*>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        while (going && z.avail_in > 0 && status == Z_OK && handed < most) {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = static_cast<uInt>(chunk.size());
            status = inflate(&z, Z_NO_FLUSH);
            // Output beyond most is cut off here, so sink gets no more than most bytes in all.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size() - z.avail_out, most - handed));
            handed += n;
            if (n > 0)
                going = sink(chunk.data(), n);
            if (status == Z_BUF_ERROR)
                status = Z_OK;
            if (z.avail_out == chunk.size() && z.avail_in > 0)
                break;  // no progress
        }
    }
    inflateEnd(&z);
    // Z_OK covers a loop that ended before the stream did, as when sink returned false or most was
    // reached.
    return status == Z_OK || status == Z_STREAM_END;
}

ZipArchiveFile::ZipArchiveFile(const std::string& path) : in(path, std::ios::binary)
{
    if (!in)
        return;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // A failed tellg gives -1 and ends here too; size then stays 0 and entries empty.
    if (end < 4)
        return;
    size = static_cast<uint64_t>(end);
    const std::vector<uint8_t> head = ReadZipBytes(in, 0, 4);
    if (head.size() == 4 && GetU32LE(&head[0]) == kZipLocalHeader)
        entries = ZipEntries(in, size);
}
