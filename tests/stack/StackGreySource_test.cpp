// A grey frame held one sample a pixel adds to the sums exactly what the same
// frame as packed pixels adds, on every road through the accumulator: whole
// pixels, shifts, rotation, reduction, nearest pixels, limits, plain sums and
// the clipping passes, and after a colour frame widened the colour buffer.
#include "stack/StackAccumulator.h"

#include "StackImages.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/StackCombineSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 41, kH = 33;

Arry NoiseGrey(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 65535);
    return MakeFrame(kW, kH, [&](int, int) {
        const uint16_t v = uint16_t(d(rng));
        return dRGB16Pixel(v, v, v);
    });
}

struct Placement {
    const char* name;
    double dx, dy;
    double step; // shift from one frame to the next
    float angle;
    float scaling;
    double accScale;   // the output grid's scale
    int interpolation; // -1 nearest, 0 bilinear
};

struct Road {
    const char* name;
    int combine;      // -1 none, else the combiner's type
    uint16_t limit;
    bool colourFirst; // a colour frame comes first and widens the colour buffer
};

struct GreyCase {
    Placement where;
    Road road;
};

std::string CaseName(const ::testing::TestParamInfo<GreyCase>& i)
{
    return std::string(i.param.where.name) + "_" + i.param.road.name;
}

// Three frames through one accumulator (and for the clipping road a second
// pass over them), each handed in as grey samples or as packed pixels; the
// result image and the count of frames taken.
std::vector<uint64_t> Stack(const GreyCase& c, bool greySource, uint32_t& taken)
{
    const Placement& p = c.where;
    StackAccumulator acc;
    acc.SetSize(kW - 4, kH - 2, p.accScale);
    acc.interpolation = p.interpolation;
    StackCombineSettings cs;
    if (c.road.combine >= 0) {
        cs.Begin(c.road.combine, acc);
        cs.SetKappa(1.5f);
    }
    StackCombineSettings* combine = c.road.combine >= 0 ? &cs : nullptr;
    const Arry colour = MakeFrame(kW, kH, [](int x, int y) {
        return dRGB16Pixel(uint16_t(x * 900), uint16_t(y * 1700), uint16_t(x * y * 31));
    });
    const Arry frames[3] = {NoiseGrey(1), NoiseGrey(2), NoiseGrey(3)};
    const int passes = c.road.combine == 2 ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) {
            cs.Finish();
            cs.NextPass();
        }
        if (c.road.colourFirst) {
            ImageFileIter it;
            EXPECT_TRUE(it.SetArray(&colour));
            EXPECT_TRUE(acc.AddFrame(it, ImageListEntry{}, nullptr, c.road.limit, combine));
        }
        for (int k = 0; k < 3; ++k) {
            ImageListEntry e;
            e.X = float((p.dx + k * p.step) * 256);
            e.Y = float((p.dy - k * p.step) * 256);
            e.Angle = p.angle;
            e.Scaling = p.scaling;
            ImageFileIter it;
            if (greySource) {
                it.greyFrames = true;
                EXPECT_TRUE(it.AdoptGreyCopy(frames[k]));
                EXPECT_NE(it.GreySamples(), nullptr);
            } else {
                EXPECT_TRUE(it.SetArray(&frames[k]));
            }
            EXPECT_TRUE(acc.AddFrame(it, e, nullptr, c.road.limit, combine)) << it.ErrorText();
        }
    }
    if (combine)
        cs.Finish();
    Arry result;
    taken = acc.GetResult(0, 1.0, result);
    std::vector<uint64_t> bits;
    ForEachDoubleElement(result, [&](double* e) {
        uint64_t b;
        std::memcpy(&b, e, sizeof b);
        bits.push_back(b);
    });
    return bits;
}

class StackGreySource : public ::testing::TestWithParam<GreyCase> {};

TEST_P(StackGreySource, SameSumsAsThePackedFrame)
{
    uint32_t takenGrey = 0, takenPacked = 0;
    const std::vector<uint64_t> grey = Stack(GetParam(), true, takenGrey);
    const std::vector<uint64_t> packed = Stack(GetParam(), false, takenPacked);
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(takenGrey, takenPacked);
    EXPECT_GT(takenPacked, 0u);
    int differ = 0;
    for (size_t k = 0; k < packed.size() && k < grey.size(); ++k)
        differ += grey[k] != packed[k];
    EXPECT_EQ(grey.size(), packed.size());
    EXPECT_EQ(differ, 0);
}

std::vector<GreyCase> Cases()
{
    const Placement places[] = {
        {"whole", 2.0, -3.0, 1.0, 0.0f, 1.0f, 1.0, 0},
        {"fraction", 1.3, -0.6, 0.37, 0.0f, 1.0f, 1.0, 0},
        {"nearest", 1.3, -0.6, 0.37, 0.0f, 1.0f, 1.0, -1},
        {"rotated", 0.4, 0.7, 0.37, 0.05f, 1.0f, 1.0, 0},
        {"scaledFrame", 0.4, 0.7, 0.37, 0.0f, 1.1f, 1.0, 0},
        {"reduced", 0.4, 0.7, 0.37, 0.0f, 1.0f, 0.6, 0},
        {"enlarged", -0.8, 0.2, 0.37, 0.0f, 1.0f, 1.7, 0},
    };
    const Road roads[] = {
        {"plain", -1, 0, false},
        {"plainLimit", -1, 30000, false},
        {"mean", 0, 0, false},
        {"sigma", 2, 0, false},
        {"sigmaLimit", 2, 40000, false},
        {"sigmaAfterColour", 2, 0, true},
    };
    std::vector<GreyCase> out;
    for (const Placement& p : places)
        for (const Road& r : roads)
            out.push_back({p, r});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Roads, StackGreySource, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace

}  // namespace ORV_UNITY_ID
