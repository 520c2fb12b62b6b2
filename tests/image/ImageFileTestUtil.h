// Helpers of the image-file tests: synthetic dRGB16Pixel images with a fixed
// seed, file bytes, the folder listing that shows leftover temporary files,
// and the external checkers (pngcheck, fitsverify, tiffinfo), which must be
// present under CI.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include "base/Arry.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"

namespace imagetest {

// A w x h image (row 0 at the bottom) whose pixel (x, y) is fn(x, y).
inline void MakeImage(Arry& image, int32_t w, int32_t h, const std::function<dRGB16Pixel(int32_t, int32_t)>& fn)
{
    const int32_t extents[2] = {w, h};
    image.InitN(ArryElemType::Double, 2, extents);
    double* e = reinterpret_cast<double*>(image.Data());
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y)
            fn(x, y).StoreTo(e + static_cast<size_t>(x) * h + y);
}

// Random 16-bit words with a fixed seed; the fourth word from fourth(x, y).
inline void MakeNoiseImage(Arry& image, int32_t w, int32_t h, uint32_t seed,
                           const std::function<uint16_t(int32_t, int32_t)>& fourth)
{
    std::mt19937 random(seed);
    MakeImage(image, w, h, [&](int32_t x, int32_t y) {
        const uint32_t a = random(), b = random();
        return dRGB16Pixel(static_cast<uint16_t>(a), static_cast<uint16_t>(a >> 16), static_cast<uint16_t>(b),
                           fourth(x, y));
    });
}

inline uint64_t PixelBits(const Arry& image, int32_t x, int32_t y)
{
    const int32_t h = static_cast<int32_t>(image.GetDimSize(1));
    return ElementBits(reinterpret_cast<const double*>(image.Data()) + static_cast<size_t>(x) * h + y);
}

inline dRGB16Pixel PixelAt(const Arry& image, int32_t x, int32_t y)
{
    return dRGB16Pixel::FromBits(PixelBits(image, x, y));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A PNG chunk of the type (four letters) with its length and checksum.
inline std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> c;
    const auto put32 = [&c](uint32_t v) {
        for (int k = 3; k >= 0; --k)
            c.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    put32(static_cast<uint32_t>(data.size()));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    put32(static_cast<uint32_t>(crc32(0, c.data() + 4, static_cast<uInt>(c.size() - 4))));
    return c;
}

inline bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Names in folder that begin with prefix (temporary files start with ".").
inline std::vector<std::string> FolderEntries(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name.compare(0, prefix.size(), prefix) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

struct ToolRun {
    bool present = false;
    int exitCode = -1;
    std::string output;
};

// Runs "tool args" with its output captured; a missing tool gives present
// false. Under CI (CI=true) a missing tool fails the test.
inline ToolRun RunTool(const std::string& tool, const std::string& args)
{
    ToolRun run;
    const std::string probe = "command -v " + tool + " > /dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            ADD_FAILURE() << tool << " is not installed";
        return run;
    }
    run.present = true;
    const std::string command = tool + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

}  // namespace imagetest
