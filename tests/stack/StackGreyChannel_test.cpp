#include "stack/StackAccumulator.h"

#include "StackImages.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/StackCombineSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 60, kH = 40;

// One combined stack: every main word, every colour's sum and weight, and
// the result's pixel words.
struct StackWords {
    std::vector<uint32_t> main, colour;
    std::vector<uint64_t> result;
    // The main cells after the result, asked for again by Normalize.
    std::vector<uint32_t> means;
    int channels = 0; // of the colour buffer after the first pass
};

struct GreyCase {
    std::string name;
    int type;             // 0 deviation band, 1 upper deviation, 2 sigma clipping
    int colourFrame;      // frame index that has colours, -1 none
    bool colourReference; // the first pass starts from a colour mean
    int colourPass = -1;  // the only pass whose frame colourFrame has colours, -1 both
};

void PrintTo(const GreyCase& c, std::ostream* os)
{
    *os << c.name;
}

// The reference words wherever the stack holds them (a grey stack in one
// word a cell), and every colour's sum and weight.
void ReadSums(StackAccumulator& acc, StackWords& w)
{
    for (uint64_t k = 0; k < uint64_t(kW) * kH; ++k)
        for (int i = 0; i < 4; ++i)
            w.main.push_back(acc.Ref(k, i));
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                w.colour.push_back(acc.Colour()->Sum(x, y, ch));
                w.colour.push_back(acc.Colour()->Weight(x, y, ch));
            }
}

void ReadResult(StackAccumulator& acc, StackWords& w)
{
    Arry out;
    acc.GetResult(0, 1.0, out);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            w.result.push_back(FramePixel(out, x, y).Bits());
}

StackWords RunStack(const GreyCase& c, bool colourFromStart)
{
    StackAccumulator acc;
    acc.SetSizeUnit(kW, kH);
    StackCombineSettings cs;
    cs.Begin(c.type, acc);
    cs.SetKappa(1.5f);
    if (c.type != 2)
        cs.SetDeviationLimits(0.1, -0.1);
    if (colourFromStart)
        acc.WidenColour(&cs);
    if (c.colourReference) {
        const Arry mean = MakeFrame(kW, kH, [](int x, int y) {
            return dRGB16Pixel(uint16_t(1040 + x % 5), uint16_t(1040 + y % 3), 1045);
        });
        EXPECT_EQ(cs.SetReference(mean), nullptr);
    }
    StackWords w;
    for (int pass = 0; pass < 2; ++pass) {
        // Grey frames with a noisy background and one outlier frame; frame
        // colourFrame gets a weaker blue.
        AddShiftedFrames(acc, cs, kW, kH, [&](int f, int x, int y) {
            const uint16_t v = uint16_t(f == 3 ? 9000 : 1000 + (x * 31 + y * 17 + f * 101) % 97);
            const bool colour = f == c.colourFrame && (c.colourPass < 0 || c.colourPass == pass);
            return dRGB16Pixel(v, v, uint16_t(colour ? v / 2 : v));
        });
        if (pass == 0)
            w.channels = acc.Colour()->Channels();
        cs.Finish();
        if (pass == 0)
            cs.NextPass();
    }
    ReadSums(acc, w);
    ReadResult(acc, w);
    acc.Normalize(0, 1.0);
    w.means.assign(acc.Cell(0, 0), acc.Cell(0, 0) + 4 * kW * kH);
    return w;
}

class GreyChannel : public testing::TestWithParam<GreyCase> {};

} // namespace

// Grey frames are summed in one channel until a colour frame or a colour
// reference widens the sums; every word of the stack is the same as when
// the three channels are carried from the start.
TEST_P(GreyChannel, SameWordsAsThreeChannels)
{
    const GreyCase& c = GetParam();
    const StackWords grey = RunStack(c, false), colour = RunStack(c, true);
    EXPECT_EQ(grey.channels, (c.colourFrame < 0 || c.colourPass > 0) && !c.colourReference ? 1 : 3);
    EXPECT_EQ(colour.channels, 3);
    EXPECT_TRUE(grey.main == colour.main);
    EXPECT_TRUE(grey.colour == colour.colour);
    EXPECT_TRUE(grey.result == colour.result);
    EXPECT_TRUE(grey.means == colour.means);
}

INSTANTIATE_TEST_SUITE_P(StackAccumulator, GreyChannel,
                         testing::Values(GreyCase{"SigmaGrey", 2, -1, false},
                                         GreyCase{"SigmaColourFrameWidens", 2, 4, false},
                                         GreyCase{"SigmaFirstFrameColour", 2, 0, false},
                                         // The grey limits of the first pass meet a colour frame.
                                         GreyCase{"SigmaColourFrameInSecondPass", 2, 4, false, 1},
                                         GreyCase{"BandGrey", 0, -1, false},
                                         GreyCase{"BandColourFrameWidens", 0, 5, false},
                                         GreyCase{"UpperGrey", 1, -1, false},
                                         GreyCase{"UpperFromColourMean", 1, -1, true},
                                         GreyCase{"BandFromColourMean", 0, -1, true}),
                         [](const testing::TestParamInfo<GreyCase>& info) { return info.param.name; });

// The sums of squares follow the colour buffer: one a cell for grey sums,
// three once widened, each a copy of the grey one.
TEST(GreyChannelSquares, WidenedWithTheColourBuffer)
{
    StackAccumulator acc;
    acc.SetSizeUnit(2, 1);
    StackCombineSettings cs;
    cs.Begin(2, acc);
    ASSERT_EQ(acc.Colour()->Channels(), 1);
    cs.Squares(1)[0] = 12.5;
    acc.Colour()->Sum(1, 0, 0) = 7;
    acc.Colour()->Weight(1, 0, 0) = 256;
    EXPECT_EQ(cs.Squares(1) - cs.Squares(0), 1);
    acc.WidenColour(&cs);
    ASSERT_EQ(acc.Colour()->Channels(), 3);
    EXPECT_EQ(cs.Squares(1) - cs.Squares(0), 3);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(cs.Squares(1)[ch], 12.5);
        EXPECT_EQ(acc.Colour()->Sum(1, 0, ch), 7u);
        EXPECT_EQ(acc.Colour()->Weight(1, 0, ch), 256u);
        EXPECT_EQ(acc.Colour()->Sum(0, 0, ch), 0u);
    }
}

// The sigma pass end goes through the cells in blocks of a million and
// hands back the squares of each finished block: every cell of a buffer of
// several blocks gets its mean and spread, grey or widened.
TEST(GreyChannelSquares, PassEndReachesEveryBlock)
{
    for (bool widen : {false, true}) {
        StackAccumulator acc;
        acc.SetSizeUnit(1100, 1000);
        StackCombineSettings cs;
        cs.Begin(2, acc);
        if (widen)
            acc.WidenColour(&cs);
        const int nc = acc.Colour()->Channels();
        for (uint32_t y = 0; y < 1000; ++y)
            for (uint32_t x = 0; x < 1100; ++x) {
                const uint64_t k = uint64_t(y) * 1100 + x;
                // Four samples of mean m and spread 2: m - 2, m - 2, m + 2, m + 2.
                const uint32_t m = uint32_t(100 + k % 1000);
                for (int ch = 0; ch < 3; ++ch) {
                    acc.Colour()->Sum(x, y, ch) = 4 * m;
                    acc.Colour()->Weight(x, y, ch) = 4 * 256;
                }
                for (int ch = 0; ch < nc; ++ch)
                    cs.Squares(k)[ch] = 4.0 * m * m + 16.0;
            }
        const double* squares = cs.Squares(0);
        EXPECT_EQ(cs.Finish(), 0u);
        EXPECT_EQ(cs.Squares(0), nullptr);
        // Grey spreads and counts are written over the squares in their own
        // pages, not into fresh ones.
        EXPECT_EQ(acc.GreyRefs(), widen ? nullptr : squares);
        uint64_t wrong = 0;
        for (uint32_t y = 0; y < 1000; ++y)
            for (uint32_t x = 0; x < 1100; ++x) {
                const uint64_t k = uint64_t(y) * 1100 + x;
                const uint32_t ref[4] = {acc.Ref(k, 0), acc.Ref(k, 1), acc.Ref(k, 2), acc.Ref(k, 3)};
                float spread[3];
                std::memcpy(spread, ref, sizeof spread);
                wrong += acc.Colour()->Sum(x, y, 0) != 100 + k % 1000 || spread[0] != 2.0f ||
                         spread[1] != 2.0f || spread[2] != 2.0f || ref[3] != 4;
            }
        EXPECT_EQ(wrong, 0u) << (widen ? "widened" : "grey");
    }
}

namespace {

// A sigma stack of grey frames near the top of the 16-bit range, so that
// the packed fields of the first pass fill up to their last bit.
struct PackCase {
    std::string name;
    int frames;
    int scaledFrame = -1; // a frame shrunk by half (sampled by area, not packed)
    bool resultInFirstPass = false; // the result is asked for before the pass ends
};

void PrintTo(const PackCase& c, std::ostream* os)
{
    *os << c.name;
}

struct PackedRun {
    StackWords words;
    std::vector<int> packedAfter; // PackedFrames after each frame of the first pass
};

PackedRun RunPacked(const PackCase& c, bool plain)
{
    StackAccumulator acc;
    acc.SetSizeUnit(kW, kH);
    StackCombineSettings cs;
    cs.Begin(2, acc);
    cs.SetKappa(1.5f);
    // As the stack job clears its sums after the start: the packing stays.
    acc.Clear(false);
    if (plain)
        acc.WidenColour(&cs);
    PackedRun run;
    for (int pass = 0; pass < (c.resultInFirstPass ? 1 : 2); ++pass) {
        for (int f = 0; f < c.frames; ++f) {
            const Arry frame = MakeFrame(kW + 8, kH + 8, [&](int x, int y) {
                const uint16_t v =
                    x % 7 == 0 ? 65535 : uint16_t(65535 - (x * 31 + y * 17 + f * 101) % 3000 - (f == 5 ? 20000 : 0));
                return dRGB16Pixel(v, v, v);
            });
            ImageFileIter it;
            EXPECT_TRUE(it.SetArray(&frame));
            ImageListEntry e;
            e.X = 0.37f * 256 * float(f % 5);
            e.Y = -0.61f * 256;
            e.Angle = f % 3 == 1 ? 0.004f : 0.0f;
            if (f == c.scaledFrame)
                e.Scaling = 0.5f;
            EXPECT_TRUE(acc.AddFrame(it, e, nullptr, 0, &cs));
            if (pass == 0)
                run.packedAfter.push_back(cs.PackedFrames());
        }
        if (c.resultInFirstPass)
            break;
        cs.Finish();
        if (pass == 0)
            cs.NextPass();
    }
    // The result asked for first: nothing else has read the sums before.
    if (!c.resultInFirstPass)
        ReadSums(acc, run.words);
    ReadResult(acc, run.words);
    return run;
}

class PackedGreySums : public testing::TestWithParam<PackCase> {};

} // namespace

// The first sigma pass packs a grey cell's sums into one word for up to 32
// frames, then goes on in the plain sums; a frame sampled another way, or a
// reader before the pass ends, has them unpacked first. Every word is the
// same as in the three plain channels.
TEST_P(PackedGreySums, SameWordsAsThePlainSums)
{
    const PackCase& c = GetParam();
    const PackedRun packed = RunPacked(c, false), plain = RunPacked(c, true);
    for (int f = 0; f < c.frames; ++f) {
        const bool stillPacked = f < StackCombineSettings::kPackedFrames && (c.scaledFrame < 0 || f < c.scaledFrame);
        EXPECT_EQ(packed.packedAfter[size_t(f)], stillPacked ? f + 1 : -1) << "frame " << f;
        EXPECT_EQ(plain.packedAfter[size_t(f)], -1) << "frame " << f;
    }
    EXPECT_TRUE(packed.words.main == plain.words.main);
    EXPECT_TRUE(packed.words.colour == plain.words.colour);
    EXPECT_TRUE(packed.words.result == plain.words.result);
}

INSTANTIATE_TEST_SUITE_P(StackAccumulator, PackedGreySums,
                         testing::Values(PackCase{"ThirtyTwoFramesFillTheFields", 32},
                                         PackCase{"ThirtyThreeFramesGoOnUnpacked", 33},
                                         PackCase{"FortyFrames", 40},
                                         PackCase{"ShrunkFrameUnpacks", 12, 7},
                                         PackCase{"ShrunkFirstFrameEndsThePacking", 6, 0},
                                         PackCase{"ResultBeforeThePassEnds", 9, -1, true}),
                         [](const testing::TestParamInfo<PackCase>& info) { return info.param.name; });

// A combiner that goes (or starts again) in the first pass leaves its
// frames in the colour sums, as the plain sums stay there.
TEST(PackedGreySums, ColourSumsOutliveTheCombiner)
{
    auto run = [](bool plain, bool restart) {
        StackAccumulator acc;
        acc.SetSizeUnit(kW, kH);
        {
            StackCombineSettings cs;
            cs.Begin(2, acc);
            if (plain)
                acc.WidenColour(&cs);
            AddShiftedFrames(acc, cs, kW, kH, [](int f, int x, int y) {
                const uint16_t v = uint16_t(1000 + (x * 31 + y * 17 + f * 101) % 97);
                return dRGB16Pixel(v, v, v);
            });
            EXPECT_EQ(cs.PackedFrames(), plain ? -1 : 6);
            if (restart)
                cs.Begin(2, acc);
        }
        std::vector<uint32_t> sums;
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x)
                sums.insert(sums.end(), {acc.Colour()->Sum(x, y, 0), acc.Colour()->Weight(x, y, 0)});
        return sums;
    };
    for (bool restart : {false, true}) {
        const std::vector<uint32_t> packed = run(false, restart), plain = run(true, restart);
        EXPECT_NE(plain[1], 0u);
        EXPECT_TRUE(packed == plain) << (restart ? "begun again" : "gone");
    }
}

}  // namespace ORV_UNITY_ID
