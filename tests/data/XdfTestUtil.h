// Helpers of the xdf container tests: whole-file reads and writes, hex
// golden bytes, raw records written the way other subsystems write them, and
// the fixture that writes a container and reopens it for reading.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/XtdDataFile.h"
#include "data/xdfile.h"
#include "support/TestEnv.h"

inline std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// "14 bb a6 17" -> bytes.
inline std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t n)
{
    if (at > bytes.size())
        return {};
    return std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + n));
}

// A record of another subsystem: entry, bytes written raw, type, advance.
inline const char* WriteRawRecord(xdfile& f, uint16_t type, const std::vector<uint8_t>& bytes, uint16_t key = 0)
{
    uint32_t entry = 0;
    if (const char* error = f.AddEntry(&entry, key))
        return error;
    f.RawWrite(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.SetEntryType(entry, type);
    return f.AdvanceEnd(static_cast<uint32_t>(bytes.size()));
}

// A container created in the test's temporary folder: written through w_,
// then finished and opened for reading through r_ by Reopen().
class XdfWriteThenRead : public testing::Test {
protected:
    explicit XdfWriteThenRead(const char* fileName) : fileName_(fileName) {}

    void SetUp() override
    {
        path_ = TestTempPath(fileName_);
        ASSERT_EQ(w_.Create(path_.c_str(), 0, ""), nullptr);
    }

    // Finishes the container and opens it for reading.
    void Reopen(uint8_t readWrite = 0)
    {
        ASSERT_EQ(w_.Close(true), nullptr);
        ASSERT_EQ(r_.Open(path_.c_str(), readWrite), nullptr);
    }

    const char* fileName_;
    std::string path_;
    XtdDataFile w_;
    XtdDataFile r_;
};
