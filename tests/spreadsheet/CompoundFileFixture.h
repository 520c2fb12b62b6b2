// A compound document as the binary workbook format keeps it, made by the
// tests: 512-byte sectors, one allocation table sector, one directory
// sector, and one stream of that name in sectors of its own (padded to
// 4096 bytes, so that it does not go into the mini stream).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

// A binary workbook as the office's xls writer keeps a sheet of repeated
// texts: one shared string of `length` characters that the first column
// of `cells` rows refers to, the stream in a compound document of 512-byte
// sectors with as many allocation table sectors as it needs.
inline std::string SharedStringWorkbook(uint32_t length, uint32_t cells)
{
    const auto u16 = [](std::string& s, uint16_t v) {
        s += char(v & 0xFF);
        s += char(v >> 8);
    };
    const auto u32 = [&u16](std::string& s, uint32_t v) {
        u16(s, uint16_t(v & 0xFFFF));
        u16(s, uint16_t(v >> 16));
    };
    const auto record = [&u16](std::string& s, uint16_t type, const std::string& body) {
        u16(s, type);
        u16(s, static_cast<uint16_t>(body.size()));
        s += body;
    };
    const auto bof = [&](uint16_t kind) {
        std::string b;
        u16(b, 0x0600);
        u16(b, kind);
        u16(b, 0x0DBB);
        u16(b, 0x07CC);
        u32(b, 0);
        u32(b, 0x06);
        return b;
    };
    // The globals: the sheet's place is patched in once known.
    std::string globals;
    record(globals, 0x0809, bof(0x0005));
    const size_t sheetAt = globals.size() + 4;
    std::string sheetRecord;
    u32(sheetRecord, 0);
    sheetRecord += std::string("\0\0\x07\0", 4) + "Messung";
    record(globals, 0x0085, sheetRecord);
    // The shared string, continued in records of at most 8224 bytes, each
    // continuation starting with its characters' width.
    std::string sst;
    u32(sst, cells);
    u32(sst, 1);
    u16(sst, static_cast<uint16_t>(length));
    sst += '\0';
    uint32_t left = length;
    const uint32_t firstPart = std::min<uint32_t>(left, 8224 - uint32_t(sst.size()));
    sst += std::string(firstPart, 'x');
    left -= firstPart;
    record(globals, 0x00FC, sst);
    while (left > 0) {
        const uint32_t part = std::min<uint32_t>(left, 8223);
        record(globals, 0x003C, std::string(1, '\0') + std::string(part, 'x'));
        left -= part;
    }
    record(globals, 0x000A, "");
    for (int i = 0; i < 4; ++i)
        globals[sheetAt + size_t(i)] = char((globals.size() >> (8 * i)) & 0xFF);
    std::string stream = globals;
    record(stream, 0x0809, bof(0x0010));
    std::string dimensions;
    u32(dimensions, 0);
    u32(dimensions, cells);
    u16(dimensions, 0);
    u16(dimensions, 1);
    u16(dimensions, 0);
    record(stream, 0x0200, dimensions);
    for (uint32_t r = 0; r < cells; ++r) {
        std::string cell;
        u16(cell, static_cast<uint16_t>(r));
        u16(cell, 0);
        u16(cell, 0);
        u32(cell, 0);
        record(stream, 0x00FD, cell);
    }
    record(stream, 0x000A, "");
    const uint32_t size = static_cast<uint32_t>(stream.size());
    stream.resize((stream.size() + 511) / 512 * 512, '\0');
    const uint32_t data = static_cast<uint32_t>(stream.size() / 512);
    // Allocation table sectors first, then the directory, then the stream.
    uint32_t tables = 1;
    while (tables * 128 < tables + 1 + data)
        ++tables;
    std::vector<uint32_t> table(tables * 128, 0xFFFFFFFFu);
    for (uint32_t t = 0; t < tables; ++t)
        table[t] = 0xFFFFFFFDu;
    table[tables] = 0xFFFFFFFEu;
    for (uint32_t d = 0; d < data; ++d)
        table[tables + 1 + d] = d + 1 < data ? tables + 2 + d : 0xFFFFFFFEu;
    std::string header;
    header += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0');
    u16(header, 0x3E);
    u16(header, 3);
    u16(header, 0xFFFE);
    u16(header, 9);
    u16(header, 6);
    header += std::string(10, '\0');
    u32(header, tables);
    u32(header, tables);  // the directory
    u32(header, 0);
    u32(header, 4096);
    u32(header, 0xFFFFFFFEu);
    u32(header, 0);
    u32(header, 0xFFFFFFFEu);
    u32(header, 0);
    for (uint32_t i = 0; i < 109; ++i)
        u32(header, i < tables ? i : 0xFFFFFFFFu);
    std::string out = header;
    for (const uint32_t v : table)
        u32(out, v);
    std::string directory(512, '\0');
    const auto entry = [&](size_t at, const std::string& name, uint8_t type, uint32_t start, uint32_t bytes) {
        for (size_t i = 0; i < name.size(); ++i)
            directory[at + 2 * i] = name[i];
        directory[at + 0x40] = char(2 * (name.size() + 1));
        directory[at + 0x42] = char(type);
        directory[at + 0x43] = 1;
        for (const size_t link : {0x44, 0x48, 0x4C})
            for (int i = 0; i < 4; ++i)
                directory[at + link + size_t(i)] = char(0xFF);
        if (type == 5)
            for (int i = 0; i < 4; ++i)
                directory[at + 0x4C + size_t(i)] = char(i == 0 ? 1 : 0);
        for (int i = 0; i < 4; ++i) {
            directory[at + 0x74 + size_t(i)] = char((start >> (8 * i)) & 0xFF);
            directory[at + 0x78 + size_t(i)] = char((bytes >> (8 * i)) & 0xFF);
        }
    };
    entry(0, "Root Entry", 5, 0xFFFFFFFEu, 0);
    entry(128, "Workbook", 2, tables + 1, size);
    return out + directory + stream;
}

}  // namespace compound_fixture
