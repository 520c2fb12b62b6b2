// A compound document as the binary workbook format keeps it, made by the
// tests: 512-byte sectors, one allocation table sector, one directory
// sector, and one stream of that name in sectors of its own (padded to
// 4096 bytes, so that it does not go into the mini stream).
#pragma once

#include <cstdint>
#include <string>

namespace compound_fixture {

inline void PutU16(std::string& s, size_t at, uint16_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

inline void PutU32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

inline std::string CompoundFile(const std::string& streamName, std::string stream)
{
    if (stream.size() < 4096)
        stream.resize(4096, '\0');
    const uint32_t size = static_cast<uint32_t>(stream.size());
    stream.resize((stream.size() + 511) / 512 * 512, '\0');
    const uint32_t sectors = static_cast<uint32_t>(stream.size() / 512);
    std::string header(512, '\0');
    const unsigned char magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        header[size_t(i)] = char(magic[i]);
    PutU16(header, 0x18, 0x3E);
    PutU16(header, 0x1A, 3);
    PutU16(header, 0x1C, 0xFFFE);
    PutU16(header, 0x1E, 9);
    PutU16(header, 0x20, 6);
    PutU32(header, 0x2C, 1);            // allocation table sectors
    PutU32(header, 0x30, 1);            // first directory sector
    PutU32(header, 0x38, 4096);         // mini stream cutoff
    PutU32(header, 0x3C, 0xFFFFFFFEu);  // no mini table
    PutU32(header, 0x44, 0xFFFFFFFEu);  // no more table sectors
    PutU32(header, 0x4C, 0);            // the table in sector 0
    for (size_t i = 1; i < 109; ++i)
        PutU32(header, 0x4C + 4 * i, 0xFFFFFFFFu);
    std::string table(512, '\xFF');
    PutU32(table, 0, 0xFFFFFFFDu);
    PutU32(table, 4, 0xFFFFFFFEu);
    for (uint32_t s = 0; s < sectors; ++s)
        PutU32(table, 4 * (2 + s), s + 1 < sectors ? 2 + s + 1 : 0xFFFFFFFEu);
    std::string directory(512, '\0');
    const auto entry = [&](size_t at, const std::string& name, uint8_t type, uint32_t start, uint32_t bytes) {
        for (size_t i = 0; i < name.size(); ++i)
            directory[at + 2 * i] = name[i];
        PutU16(directory, at + 0x40, static_cast<uint16_t>(2 * (name.size() + 1)));
        directory[at + 0x42] = char(type);
        PutU32(directory, at + 0x44, 0xFFFFFFFFu);
        PutU32(directory, at + 0x48, 0xFFFFFFFFu);
        PutU32(directory, at + 0x4C, type == 5 ? 1 : 0xFFFFFFFFu);
        PutU32(directory, at + 0x74, start);
        PutU32(directory, at + 0x78, bytes);
    };
    entry(0, "Root Entry", 5, 0xFFFFFFFEu, 0);
    entry(128, streamName, 2, 2, size);
    return header + table + directory + stream;
}

// The globals of a binary workbook: BOF, then, when encrypted, the record
// of an RC4 password, the structure's protection (0 or 1; none when
// negative), then a sheet's name.
inline std::string WorkbookGlobals(bool encrypted, int protect = -1)
{
    std::string s;
    const auto record = [&s](uint16_t type, const std::string& body) {
        std::string r(4, '\0');
        PutU16(r, 0, type);
        PutU16(r, 2, static_cast<uint16_t>(body.size()));
        s += r + body;
    };
    record(0x0809, std::string("\x00\x06\x05\x00\xAF\x18\xCD\x07\xC1\x00\x01\x00\x06\x04\x00\x00", 16));
    if (encrypted)
        record(0x002F, std::string("\x01\x00\x01\x00\x01\x00", 6) + std::string(48, '\x5A'));
    record(0x0019, std::string(2, '\0'));
    if (protect >= 0)
        record(0x0012, std::string(1, char(protect)) + std::string(1, '\0'));
    record(0x0085, std::string("\x00\x00\x00\x00\x00\x00\x07\x00Messung", 15));
    record(0x000A, "");
    return s;
}

}  // namespace compound_fixture
