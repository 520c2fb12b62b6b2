#include "calib/WaveletNoiseFilter.h"

#include "base/Arr2DIter.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A raw image under a cursor: packed 16-bit colour pixels stored as arrays
// store them (y contiguous), or DIB rows padded to four bytes.
struct RawImage {
    bool dib = false;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> bytes;

    RawImage(uint32_t width, uint32_t height, bool isDib) : dib(isDib), w(width), h(height)
    {
        bytes.assign(dib ? size_t(RowBytes()) * h : size_t(w) * h * 8, 0);
    }
    uint32_t RowBytes() const { return (w * 3 + 3) & ~3u; }
    uint8_t* Pixel(uint32_t x, uint32_t y)
    {
        return bytes.data() + (dib ? size_t(y) * RowBytes() + x * 3 : (size_t(x) * h + y) * 8);
    }
    uint16_t Get(uint32_t x, uint32_t y, int c)
    {
        if (dib)
            return Pixel(x, y)[2 - c];
        uint16_t v;
        std::memcpy(&v, Pixel(x, y) + 2 * c, 2);
        return v;
    }
    void Set(uint32_t x, uint32_t y, int c, uint16_t v)
    {
        if (dib)
            Pixel(x, y)[2 - c] = static_cast<uint8_t>(v);
        else
            std::memcpy(Pixel(x, y) + 2 * c, &v, 2);
    }
    Arr2DIter Cursor()
    {
        Arr2DIter it;
        if (dib)
            it.InitRaw(bytes.data(), w, h, 3, RowBytes());
        else
            it.InitRaw(bytes.data(), w, h, h * 8, 8);
        return it;
    }
    const char* Filter(uint32_t threshold)
    {
        Arr2DIter it = Cursor();
        return WaveletNoiseFilter(it, threshold, dib);
    }
};

RawImage Seeded(uint32_t w, uint32_t h, bool dib, uint32_t seed)
{
    RawImage img(w, h, dib);
    std::mt19937 rng(seed);
    for (uint32_t x = 0; x < w; ++x)
        for (uint32_t y = 0; y < h; ++y)
            for (int c = 0; c < 3; ++c) {
                // A smooth gradient with noise and a few bright spots.
                double v = 0.3 + 0.4 * x / std::max(w, 1u) + 0.1 * ((rng() % 1000) / 1000.0);
                if (rng() % 97 == 0)
                    v = 1.0;
                v *= dib ? 255.0 : 65535.0;
                img.Set(x, y, c, static_cast<uint16_t>(v));
            }
    return img;
}

// Index mirrored at the ends of a line of n, as often as needed.
int64_t Mirror(int64_t i, int64_t n)
{
    if (n == 1)
        return 0;
    while (i < 0 || i >= n) {
        if (i < 0)
            i = -i;
        if (i >= n)
            i = 2 * (n - 1) - i;
    }
    return i;
}

// The filter written out plainly: planes indexed [y][x], one scale after the
// other, every formula as the filter's description gives it.
void ReferenceFilter(RawImage& img, uint32_t t)
{
    const int64_t w = img.w, h = img.h;
    const double noise[5] = {0.8002, 0.2735, 0.1202, 0.0585, 0.0291};
    for (int c = 0; c < 3; ++c) {
        std::vector<std::vector<float>> p0(h, std::vector<float>(w)), a = p0, b = p0;
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                const double v = img.dib ? img.Get(x, y, c) * 256.0 : img.Get(x, y, c);
                p0[y][x] = static_cast<float>(std::sqrt(v) * 256.0);
            }
        std::vector<std::vector<float>> src = p0, tgt;
        for (int j = 0; j < 5; ++j) {
            const int64_t hole = int64_t(1) << j;
            tgt = src;
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x)
                    tgt[y][x] = (2.0f * src[y][x] + src[y][Mirror(x - hole, w)] + src[y][Mirror(x + hole, w)]) * 0.25f;
            const std::vector<std::vector<float>> rows = tgt;
            for (int64_t x = 0; x < w; ++x)
                for (int64_t y = 0; y < h; ++y)
                    tgt[y][x] =
                        (2.0f * rows[y][x] + rows[Mirror(y - hole, h)][x] + rows[Mirror(y + hole, h)][x]) * 0.25f;
            const float m = static_cast<float>(t * noise[j]);
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x) {
                    float d = src[y][x] - tgt[y][x];
                    d = d < -m ? d + m : d > m ? d - m : 0.0f;
                    p0[y][x] = j == 0 ? d : p0[y][x] + d;
                }
            src = tgt;
        }
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                const float s = p0[y][x] + src[y][x];
                const double sq = double(s) * double(s);
                const double v = img.dib ? std::min(std::floor(sq / 16777216.0 + 0.5), 255.0)
                                         : std::min(std::floor(sq / 65536.0 + 0.5), 65535.0);
                img.Set(x, y, c, static_cast<uint16_t>(v));
            }
    }
}

struct FilterCase {
    const char* name;
    uint32_t w, h;
    bool dib;
    uint32_t word; // the view's noise-filter word; the filter gets it x 256
};

const FilterCase kCases[] = {
    {"16 bit, T 1", 64, 48, false, 1},   {"16 bit, T 10", 64, 48, false, 10},
    {"16 bit, T 255", 64, 48, false, 255}, {"DIB, T 1", 64, 48, true, 1},
    {"DIB, T 10", 64, 48, true, 10},     {"DIB, T 255", 64, 48, true, 255},
    {"8 x 8, shorter than the hole", 8, 8, false, 40}, {"1 x 100", 1, 100, false, 40},
    {"100 x 1", 100, 1, true, 40},       {"1 x 1", 1, 1, false, 40},
    {"odd 17 x 3", 17, 3, true, 40},
};

} // namespace

TEST(WaveletNoiseFilter, EqualsTheWrittenOutFormulasBitForBit)
{
    for (const FilterCase& fc : kCases) {
        SCOPED_TRACE(fc.name);
        RawImage img = Seeded(fc.w, fc.h, fc.dib, fc.w * 131 + fc.h + fc.word);
        RawImage expected = img;
        ReferenceFilter(expected, fc.word * 256);
        ASSERT_EQ(img.Filter(fc.word * 256), nullptr);
        EXPECT_TRUE(img.bytes == expected.bytes);
        // The noise is reduced, not left as it was.
        if (fc.w * fc.h > 100) {
            EXPECT_FALSE(img.bytes == Seeded(fc.w, fc.h, fc.dib, fc.w * 131 + fc.h + fc.word).bytes);
        }
    }
}

TEST(WaveletNoiseFilter, SameBitsOnOneAndEightThreads)
{
    const int before = omp_get_max_threads();
    RawImage one = Seeded(320, 240, false, 7), eight = one;
    omp_set_num_threads(1);
    ASSERT_EQ(one.Filter(40 * 256), nullptr);
    omp_set_num_threads(8);
    ASSERT_EQ(eight.Filter(40 * 256), nullptr);
    omp_set_num_threads(before);
    EXPECT_TRUE(one.bytes == eight.bytes);
}

TEST(WaveletNoiseFilter, FlatImagesStayUnchangedForEveryValue)
{
    // Each channel flat with its own value: three values per image. Every
    // pixel of a flat image goes through the same operations, so a small
    // image stands for any size.
    for (bool dib : {false, true}) {
        const uint32_t top = dib ? 255 : 65535;
        for (uint32_t v = 0; v <= top; v += 3) {
            RawImage img(2, 2, dib);
            const uint16_t vals[3] = {uint16_t(v), uint16_t(std::min(v + 1, top)), uint16_t(std::min(v + 2, top))};
            for (uint32_t x = 0; x < 2; ++x)
                for (uint32_t y = 0; y < 2; ++y)
                    for (int c = 0; c < 3; ++c)
                        img.Set(x, y, c, vals[c]);
            const std::vector<uint8_t> before = img.bytes;
            ASSERT_EQ(img.Filter(255 * 256), nullptr);
            ASSERT_TRUE(img.bytes == before) << "value " << v << (dib ? " (DIB)" : "");
        }
    }
}

TEST(WaveletNoiseFilter, RefusesTooLargeImagesBeforeAllocating)
{
    // The cursor spans far more memory than exists; only a filter that
    // refuses before touching anything survives this.
    uint64_t pixel = 0;
    Arr2DIter it;
    it.InitRaw(&pixel, 0x10000, 0x5555, 8, 0);
    EXPECT_STREQ(WaveletNoiseFilter(it, 256, false), "Nicht genug Speicher für Wavelet-Filter verfügbar!");
    EXPECT_EQ(pixel, 0u);
}

TEST(WaveletNoiseFilter, ReflectionKeepsTheFormulaWhereItStaysInside)
{
    struct Case {
        int64_t j;
        uint32_t n, expected;
    };
    const Case cases[] = {
        {-1, 10, 1},  {-4, 10, 4},  {10, 10, 8}, {13, 10, 5}, // h - i and 2n - i - h - 2
        {-16, 8, 2},  {24, 8, 4},   {-5, 4, 1},  {17, 4, 1},  // reflected more than once
        {-16, 1, 0},  {16, 1, 0},   {3, 4, 3},   {0, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtrousReflect(c.j, c.n), c.expected) << c.j << " in " << c.n;

    // One line with stride 2 and hole 2: ends mirrored.
    const float in[] = {1, 0, 2, 0, 4, 0, 8, 0};
    float out[4];
    AtrousSmooth(out, in, 2, 4, 2);
    EXPECT_FLOAT_EQ(out[0], 2 * 1 + 4 + 4);
    EXPECT_FLOAT_EQ(out[1], 2 * 2 + 8 + 2); // in[-1] -> in[1], in[3]
    EXPECT_FLOAT_EQ(out[2], 2 * 4 + 1 + 4); // in[4] -> in[2n - i - h - 2] = in[2]
    EXPECT_FLOAT_EQ(out[3], 2 * 8 + 2 + 2); // in[5] -> in[1]
}

}  // namespace ORV_UNITY_ID
