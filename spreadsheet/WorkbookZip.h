// The zip archive of a workbook (xlsx, ods) as the workbook checks read it:
// its central directory, and an entry inflated piece by piece, so that no
// part is held whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The signature of a zip archive's local file header, its first four bytes.
constexpr uint32_t kZipLocalHeader = 0x04034b50;

// One entry of a zip archive's central directory.
struct ZipEntry {
    std::string name;
    uint64_t inflated = 0;  // the uncompressed size it declares
    uint32_t packed = 0;
    uint32_t local = 0;     // offset of its local header
    uint16_t method = 0;
    uint32_t crc = 0;       // the check sum of its inflated bytes
};

// Up to n bytes of the file from offset (fewer at its end).
std::vector<uint8_t> ReadZipBytes(std::ifstream& in, uint64_t offset, size_t n);

// The entries of a zip archive's central directory; empty when the file is
// no whole archive. An entry whose size lies in a 64-bit extension counts as
// 4 GB: no workbook this program reads is that large.
std::vector<ZipEntry> ZipEntries(std::ifstream& in, uint64_t size);

// Inflates entry e of the archive (size bytes) and hands the bytes to sink
// piece by piece, until the entry ends, sink returns false, or most bytes
// were handed over. Stored and deflated entries only; false when the entry
// cannot be read.
bool InflateZipEntry(std::ifstream& in, uint64_t size, const ZipEntry& e, uint64_t most,
                     const std::function<bool(const char*, size_t)>& sink);

// A zip archive opened for the checks: its size and entries; no entries
// when the file is no zip archive.
struct ZipArchiveFile {
    explicit ZipArchiveFile(const std::string& path);
    std::ifstream in;
    uint64_t size = 0;
    std::vector<ZipEntry> entries;
};
