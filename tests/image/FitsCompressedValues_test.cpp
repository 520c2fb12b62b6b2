// A tile-compressed image gives exactly the values its plain copy gives:
// each sky image is written compressed by CFITSIO in square tiles, its
// stored values written again as a plain image with the same header, and
// both are opened as the program opens images, 16-bit and 8-bit, and
// compared word by word, with the warnings. The kinds chosen need the
// overflow passes (a data range narrower than the data, negative samples,
// a float image without a range that is rescaled after its first pass).
#include "image/FitsFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/UnknownFile.h"
#include "image/FitsTileFixtures.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;
using namespace fitstiles;

constexpr int kW = 100, kH = 70;

struct ValueCase {
    const char* name;
    int imageType;
    int compression;
    double peak;
    double offset; // added to every sample (negative: a sky below zero)
    ExtraKeys keys;
    bool lossless = false;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

ExtraKeys Range(double lo, double hi)
{
    ExtraKeys k;
    k.range = true;
    k.dataMin = lo;
    k.dataMax = hi;
    return k;
}

ExtraKeys Scale(double bscale, double bzero)
{
    ExtraKeys k;
    k.scaled = true;
    k.bscale = bscale;
    k.bzero = bzero;
    return k;
}

// What one read delivers: its message and every word of the frame.
struct Read {
    bool opened = false;
    std::string text;
    std::vector<uint64_t> words;
};

Read Open(const std::string& path, bool asArray)
{
    Read r;
    ImageFileIter it;
    r.opened = it.Open(path.c_str(), 0, asArray, FileKindUnknown);
    r.text = it.ErrorText();
    if (!r.opened)
        return r;
    it.ResetCursor();
    uint32_t n = 0;
    do {
        dRGB16Pixel p;
        it.GetPixel(p);
        r.words.push_back(p.Bits());
    } while (it.NextPixel() && ++n < (1u << 20));
    return r;
}

class FitsCompressedValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FitsCompressedValues, AreThoseOfThePlainCopy)
{
    const ValueCase& c = GetParam();
    std::vector<double> data = SkyImage(kW, kH, 9, c.peak, c.imageType != FLOAT_IMG);
    for (double& v : data)
        v += c.offset;
    const std::string packed = TestTempPath(std::string("values-packed-") + c.name + ".fits");
    const std::string plain = TestTempPath(std::string("values-plain-") + c.name + ".fits");
    ASSERT_TRUE(WriteTiledImage(packed, c.imageType, kW, kH, data, c.compression, 32, 16, c.keys, c.lossless));
    // The plain copy holds what the compressed file stores (a quantised
    // float image stores other values than it was given).
    const std::vector<double> stored = StoredValues(packed, c.imageType, data.size());
    ASSERT_EQ(stored.size(), data.size());
    ASSERT_TRUE(WriteTiledImage(plain, c.imageType, kW, kH, stored, 0, 0, 0, c.keys));
    for (bool asArray : {true, false}) {
        SCOPED_TRACE(asArray ? "16 bit" : "8 bit");
        const Read a = Open(plain, asArray);
        const Read b = Open(packed, asArray);
        ASSERT_TRUE(a.opened) << a.text;
        ASSERT_TRUE(b.opened) << b.text;
        EXPECT_EQ(b.text, a.text);
        ASSERT_EQ(b.words.size(), a.words.size());
        size_t differ = 0, first = a.words.size();
        for (size_t i = 0; i < a.words.size(); ++i)
            if (a.words[i] != b.words[i]) {
                ++differ;
                first = std::min(first, i);
            }
        EXPECT_EQ(differ, 0u) << "first at " << first << ": " << (first < a.words.size() ? (a.words[first] & 0xFFFF) : 0)
                              << " plain, " << (first < b.words.size() ? (b.words[first] & 0xFFFF) : 0)
                              << " compressed";
    }
}

std::vector<ValueCase> Cases()
{
    std::vector<ValueCase> cases;
    const struct {
        const char* name;
        int compression;
        bool lossless;
    } packings[] = {{"Rice", RICE_1, false},          {"Gzip1", GZIP_1, false},        {"Gzip2", GZIP_2, false},
                    {"Hcompress", HCOMPRESS_1, false}, {"Plio", PLIO_1, false},         {"Gzip1Lossless", GZIP_1, true},
                    {"Gzip2Lossless", GZIP_2, true}};
    static std::vector<std::string> names;
    names.reserve(200);
    for (const auto& p : packings) {
        const auto add = [&](const char* kind, int type, double peak, double offset, ExtraKeys keys) {
            const bool isFloat = type == FLOAT_IMG;
            if (p.lossless && !isFloat)
                return;
            // PLIO holds non-negative integers below 2^24 only, and CFITSIO's
            // PLIO writer runs past its buffer when most pixels step by more
            // than 4095 (three words a pixel): such files are not written.
            if (p.compression == PLIO_1 && (isFloat || offset < 0 || keys.scaled || peak > 1e6))
                return;
            names.push_back(std::string(kind) + p.name);
            cases.push_back({names.back().c_str(), type, p.compression, peak, offset, keys, p.lossless});
        };
        add("Int32WithoutRange", LONG_IMG, 200000.0, 0.0, {});
        add("Int32RangeNarrowerThanData", LONG_IMG, 200000.0, 0.0, Range(0.0, 70000.0));
        add("Int32BelowZero", LONG_IMG, 30000.0, -800.0, Range(-100.0, 40000.0));
        add("Int32Scaled", LONG_IMG, 50000.0, -1000.0, Scale(0.5, 100.0));
        // DATAMAX not above DATAMIN: the adaptive passes rescale after a
        // pass by what it found.
        add("Int32EmptyRange", LONG_IMG, 20.0, 0.0, Range(5.0, 5.0));
        add("Int32EmptyRangeBright", LONG_IMG, 3000000.0, 0.0, Range(0.0, 0.0));
        add("FloatWithoutRange", FLOAT_IMG, 1.0, 0.0, {});
        add("FloatRangeNarrowerThanData", FLOAT_IMG, 3000.0, 0.0, Range(0.0, 900.0));
        add("FloatBelowZero", FLOAT_IMG, 0.02, -0.001, {});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryCompression, FitsCompressedValues, ::testing::ValuesIn(Cases()), NamedCaseName());

}  // namespace

}  // namespace ORV_UNITY_ID
