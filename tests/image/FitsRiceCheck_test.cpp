#include "image/FitsRiceCheck.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>


#include "image/FitsFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileTestUtil.h"
#include "image/ImageFrame.h"

namespace ORV_UNITY_ID {

// CFITSIO's Rice coders (exported by the library, declared without C linkage
// in its internal header).
extern "C" {
int fits_rcomp(int a[], int nx, unsigned char* c, int clen, int nblock);
int fits_rcomp_short(short a[], int nx, unsigned char* c, int clen, int nblock);
int fits_rcomp_byte(signed char a[], int nx, unsigned char* c, int clen, int nblock);
}

namespace {

using namespace imagetest;

// Streams made by CFITSIO's own Rice coder: smooth data (split coding), a
// constant run (all-equal blocks) and wild noise (raw blocks).
struct Stream {
    const char* name;
    int bytePix;
    std::vector<uint8_t> bytes;
    int nx;
};

std::vector<Stream> Streams()
{
    const int nx = 1000;
    std::mt19937 random(5);
    std::vector<short> smooth(nx), flat(nx, 77), wild(nx);
    std::vector<int> wide(nx);
    std::vector<signed char> small(nx);
    for (int i = 0; i < nx; ++i) {
        smooth[i] = static_cast<short>(1000 + i / 3 + static_cast<int>(random() % 7));
        wild[i] = static_cast<short>(random());
        wide[i] = static_cast<int>(random() % 100000);
        small[i] = static_cast<signed char>(random() % 9);
    }
    std::vector<Stream> streams;
    const auto add = [&](const char* name, int bytePix, auto& data, auto coder) {
        std::vector<uint8_t> out(static_cast<size_t>(nx) * 8 + 64);
        const int n = coder(data.data(), nx, out.data(), static_cast<int>(out.size()), 32);
        ASSERT_GT(n, 0);
        out.resize(static_cast<size_t>(n));
        streams.push_back({name, bytePix, out, nx});
    };
    add("smooth", 2, smooth, fits_rcomp_short);
    add("flat", 2, flat, fits_rcomp_short);
    add("wild", 2, wild, fits_rcomp_short);
    add("int", 4, wide, fits_rcomp);
    add("byte", 1, small, fits_rcomp_byte);
    return streams;
}

TEST(FitsRiceCheck, WholeStreamsPassAndCutStreamsFail)
{
    for (const Stream& s : Streams()) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(RiceStreamIsWhole(s.bytes.data(), s.bytes.size(), s.nx, 32, s.bytePix));
        // Cut anywhere before the last byte the decoder needs.
        int accepted = 0;
        for (size_t cut = 0; cut + 1 < s.bytes.size(); ++cut)
            accepted += RiceStreamIsWhole(s.bytes.data(), cut, s.nx, 32, s.bytePix);
        EXPECT_EQ(accepted, 0);
        EXPECT_FALSE(RiceStreamIsWhole(s.bytes.data(), s.bytes.size(), s.nx, 32, 3));
    }
}

TEST(FitsRiceCheck, GarbledTileIsAReadErrorNotACrash)
{
    Arry image;
    // Smooth rows, so the tiles use the split code with its unary part.
    MakeImage(image, 64, 40, [](int32_t x, int32_t y) {
        const uint16_t v = static_cast<uint16_t>(1000 + 7 * x + 3 * y + (x * y) % 5);
        return dRGB16Pixel(v, v, v);
    });
    const std::string path = TestTempPath("garbled.fits");
    ASSERT_EQ(WriteFitsImage(path.c_str(), image, false, true, nullptr), nullptr);
    std::vector<uint8_t> bytes = ReadBytes(path);
    // The last tile's stream ends at the last non-zero byte of the heap;
    // zeros there read as an endless unary code, which ran CFITSIO's decoder
    // past the tile's bytes.
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0)
        --end;
    ASSERT_GT(end, 40u);
    for (size_t i = end - 40; i < end; ++i)
        bytes[i] = 0;
    const std::string damaged = TestTempPath("garbled-tail.fits");
    WriteBytes(damaged, bytes);
    FitsFile file;
    ASSERT_EQ(file.Open(damaged.c_str()), 1);
    ImageFrame frame;
    EXPECT_FALSE(file.ReadFrame(0, true, frame));
    EXPECT_EQ(frame.errorText, kFitsReadErrorText);
    EXPECT_EQ(frame.target, ImageFrame::kNone);
}

}  // namespace

}  // namespace ORV_UNITY_ID
