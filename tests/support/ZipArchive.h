// Zip archives for tests, as other programs write them: stored or deflated
// entries with their local headers, a central directory and its end record;
// and the entries of an archive read back, so that a test reads a workbook
// the office wrote without the office.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zip_archive {

inline void PutLe(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline uint32_t GetLe(const std::string& s, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(s.at(at + size_t(i)));
    return v;
}

inline std::string Deflate(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string Inflate(const std::string& data, size_t size)
{
    std::string out(size, '\0');
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

}  // namespace zip_archive

// Writes the entries in their order; the first one stored (as an
// OpenDocument package wants its "mimetype"), the others deflated.
inline void WriteZipArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    using namespace zip_archive;
    std::string out, directory;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, data] = entries[i];
        const bool stored = i == 0;
        const std::string body = stored ? data : Deflate(data);
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        std::string common;
        PutLe(common, 20, 2);               // version needed
        PutLe(common, 0, 2);                // flags
        PutLe(common, stored ? 0 : 8, 2);   // method
        PutLe(common, 0, 4);                // time and date
        PutLe(common, crc, 4);
        PutLe(common, uint32_t(body.size()), 4);
        PutLe(common, uint32_t(data.size()), 4);
        PutLe(common, uint32_t(name.size()), 2);
        PutLe(common, 0, 2);                // extra field
        const uint32_t offset = uint32_t(out.size());
        PutLe(out, 0x04034b50, 4);
        out += common + name + body;
        PutLe(directory, 0x02014b50, 4);
        PutLe(directory, 20, 2);            // made by
        directory += common;
        PutLe(directory, 0, 2);             // comment
        PutLe(directory, 0, 2);             // disk
        PutLe(directory, 0, 2);             // internal attributes
        PutLe(directory, 0, 4);             // external attributes
        PutLe(directory, offset, 4);
        directory += name;
    }
    const uint32_t directoryOffset = uint32_t(out.size());
    out += directory;
    PutLe(out, 0x06054b50, 4);
    PutLe(out, 0, 4);
    PutLe(out, uint32_t(entries.size()), 2);
    PutLe(out, uint32_t(entries.size()), 2);
    PutLe(out, uint32_t(directory.size()), 4);
    PutLe(out, directoryOffset, 4);
    PutLe(out, 0, 2);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

// The entries of the archive at path by name (stored or deflated); empty
// when it is none.
inline std::map<std::string, std::string> ReadZipArchive(const std::string& path)
{
    using namespace zip_archive;
    std::ifstream in(path, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), {});
    std::map<std::string, std::string> entries;
    size_t end = s.size() < 22 ? std::string::npos : s.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > s.size())
        return entries;
    size_t p = GetLe(s, end + 16, 4);
    for (uint32_t n = GetLe(s, end + 10, 2); n > 0 && p + 46 <= s.size(); --n) {
        const uint32_t method = GetLe(s, p + 10, 2);
        const uint32_t packed = GetLe(s, p + 20, 4);
        const uint32_t size = GetLe(s, p + 24, 4);
        const uint32_t nameLength = GetLe(s, p + 28, 2);
        const uint32_t local = GetLe(s, p + 42, 4);
        const std::string name = s.substr(p + 46, nameLength);
        const size_t data = local + 30 + GetLe(s, local + 26, 2) + GetLe(s, local + 28, 2);
        const std::string body = s.substr(data, packed);
        entries[name] = method == 8 ? Inflate(body, size) : body;
        p += 46 + nameLength + GetLe(s, p + 30, 2) + GetLe(s, p + 32, 2);
    }
    return entries;
}

// An entry given by its packed bytes: what it inflates to is declared by
// size and crc, and may be far more than the bytes written.
struct PackedZipEntry {
    std::string name;
    std::string body;  // deflated, or stored when method is 0
    uint32_t crc = 0;
    uint32_t size = 0;
    uint16_t method = 8;
};

// A deflate stream of head, count times chunk and tail, made without
// holding what it inflates to (each chunk packed once, its bytes repeated);
// crc and size describe the inflated bytes.
inline std::string DeflateRepeated(const std::string& head, const std::string& chunk, uint32_t count,
                                   const std::string& tail, uint32_t& crc, uint64_t& size)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const auto pack = [&z](const std::string& data, int flush) {
        std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    std::string out = pack(head, Z_FULL_FLUSH);
    const std::string packedChunk = pack(chunk, Z_FULL_FLUSH);
    for (uint32_t i = 0; i < count; ++i)
        out += packedChunk;
    out += pack(tail, Z_FINISH);
    deflateEnd(&z);
    const auto crcOf = [](const std::string& s) {
        return crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
    };
    uLong c = crcOf(head);
    const uLong chunkCrc = crcOf(chunk);
    for (uint32_t i = 0; i < count; ++i)
        c = crc32_combine(c, chunkCrc, static_cast<z_off_t>(chunk.size()));
    c = crc32_combine(c, crcOf(tail), static_cast<z_off_t>(tail.size()));
    crc = static_cast<uint32_t>(c);
    size = head.size() + uint64_t(chunk.size()) * count + tail.size();
    return out;
}

// Writes packed entries in their order, each with the size and crc it
// declares.
inline void WritePackedZipArchive(const std::string& path, const std::vector<PackedZipEntry>& entries)
{
    using namespace zip_archive;
    std::string out, directory;
    for (const PackedZipEntry& e : entries) {
        std::string common;
        PutLe(common, 20, 2);
        PutLe(common, 0, 2);
        PutLe(common, e.method, 2);
        PutLe(common, 0, 4);
        PutLe(common, e.crc, 4);
        PutLe(common, uint32_t(e.body.size()), 4);
        PutLe(common, e.size, 4);
        PutLe(common, uint32_t(e.name.size()), 2);
        PutLe(common, 0, 2);
        const uint32_t offset = uint32_t(out.size());
        PutLe(out, 0x04034b50, 4);
        out += common + e.name + e.body;
        PutLe(directory, 0x02014b50, 4);
        PutLe(directory, 20, 2);
        directory += common;
        PutLe(directory, 0, 2);
        PutLe(directory, 0, 2);
        PutLe(directory, 0, 2);
        PutLe(directory, 0, 4);
        PutLe(directory, offset, 4);
        directory += e.name;
    }
    const uint32_t directoryOffset = uint32_t(out.size());
    out += directory;
    PutLe(out, 0x06054b50, 4);
    PutLe(out, 0, 4);
    PutLe(out, uint32_t(entries.size()), 2);
    PutLe(out, uint32_t(entries.size()), 2);
    PutLe(out, uint32_t(directory.size()), 4);
    PutLe(out, directoryOffset, 4);
    PutLe(out, 0, 2);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

// A packed entry of the bytes as they are (deflated).
inline PackedZipEntry PackedEntry(const std::string& name, const std::string& data)
{
    PackedZipEntry e;
    e.name = name;
    e.body = zip_archive::Deflate(data);
    e.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    e.size = static_cast<uint32_t>(data.size());
    return e;
}
