// Access to the checked-in BMP fixtures (made by an independent encoder) and
// to the colours that encoder decodes from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "support/TestEnv.h"

inline std::string ImageFixturePath(const std::string& name)
{
    return TestSourcePath(__FILE__, "../data/image/" + name);
}

struct FixtureColour {
    int r, g, b;
};

// The expected colours, top row first.
inline std::vector<FixtureColour> FixtureColours(const std::string& name)
{
    std::vector<FixtureColour> out;
    std::ifstream in(ImageFixturePath(name));
    FixtureColour c;
    while (in >> c.r >> c.g >> c.b)
        out.push_back(c);
    return out;
}

inline std::vector<uint8_t> FileBytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

constexpr int kFixtureWidth = 11;
constexpr int kFixtureHeight = 3;
