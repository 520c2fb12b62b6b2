// An accumulator that held one stack gives the next word for word what a
// fresh one gives: a stack of another size, a stack started again after it
// was given up in its first or its second pass. A new stack's clearing hands
// the colour sums' pages back to the system instead of writing zeros over
// them, so a fresh buffer is not touched before its first frame.
#include "stack/StackAccumulator.h"

#include "StackImages.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/StackCombineSettings.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kFrames = 7;

// Frame f of a night sky: a background rising across the frame, noise,
// stars moved with the frame's shift, a hot pixel at 65535 that stays where
// the sensor has it, and a satellite trail across frame 4.
uint16_t SkyValue(int f, int x, int y)
{
    const double dx = 0.37 * f, dy = -0.61 * f;
    uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (uint32_t(f) * 83492791u);
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    double v = 1800.0 + 3.0 * x + 2.0 * y + double(h % 61) - 30.0;
    const double stars[][3] = {{12.4, 9.3, 30000}, {41.7, 27.2, 62000}, {25.1, 33.8, 9000}, {52.3, 6.6, 15000}};
    for (const auto& s : stars) {
        const double rx = x - s[0] - dx, ry = y - s[1] - dy;
        v += s[2] * std::exp(-(rx * rx + ry * ry) / 3.0);
    }
    if (f == 4 && std::abs(x - 2 * y) < 2)
        v += 20000.0;
    if (x == 17 && y == 11)
        v = 65535.0;
    return uint16_t(std::clamp(v, 0.0, 65535.0));
}

// Adds frames [from, to) of the sky to a stack of w x h.
void AddSky(StackAccumulator& acc, StackCombineSettings& cs, int w, int h, int from, int to)
{
    for (int f = from; f < to; ++f) {
        const Arry frame = MakeFrame(w + 6, h + 6, [&](int x, int y) {
            const uint16_t v = SkyValue(f, x, y);
            return dRGB16Pixel(v, v, v);
        });
        ImageFileIter it;
        EXPECT_TRUE(it.SetArray(&frame));
        ImageListEntry e;
        e.X = float(0.37 * 256 * f);
        e.Y = float(-0.61 * 256 * f);
        e.Angle = f == 3 ? 0.003f : 0.0f;
        EXPECT_TRUE(acc.AddFrame(it, e, nullptr, 0, &cs));
    }
}

// Where a sigma stack given up is left: nowhere, after some frames of its
// first pass, or after some of its second.
enum class GivenUp { kNot, kFirstPass, kSecondPass };

// Begins a sigma stack on acc (of w x h) as the stack job does (the combiner begun,
// then the sums cleared), optionally gives it up, and runs it through: the
// result's pixel words.
std::vector<uint64_t> SigmaStack(StackAccumulator& acc, int w, int h, GivenUp givenUp = GivenUp::kNot)
{
    if (givenUp != GivenUp::kNot) {
        StackCombineSettings cs;
        cs.Begin(2, acc);
        cs.SetKappa(2.0f);
        acc.Clear(false);
        AddSky(acc, cs, w, h, 0, givenUp == GivenUp::kFirstPass ? 3 : kFrames);
        if (givenUp == GivenUp::kSecondPass) {
            cs.Finish();
            cs.NextPass();
            AddSky(acc, cs, w, h, 0, 4);
        }
    }
    StackCombineSettings cs;
    cs.Begin(2, acc);
    cs.SetKappa(2.0f);
    acc.Clear(false);
    for (int pass = 0; pass < 2; ++pass) {
        AddSky(acc, cs, w, h, 0, kFrames);
        cs.Finish();
        if (pass == 0)
            cs.NextPass();
    }
    Arry out;
    acc.GetResult(0, 1.0, out);
    std::vector<uint64_t> words;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            words.push_back(FramePixel(out, x, y).Bits());
    return words;
}

// Resident pages of the whole pages within [p, p + bytes).
size_t ResidentPages(const void* p, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
    if (b <= a)
        return 0;
    std::vector<unsigned char> in((b - a) / page);
    if (mincore(reinterpret_cast<void*>(a), b - a, in.data()) != 0)
        return size_t(-1);
    return size_t(std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

} // namespace

TEST(StackAccumulatorReuse, StackOfAnotherSizeIsTheOneOfAFreshAccumulator)
{
    StackAccumulator used;
    used.SetSizeUnit(64, 42);
    const std::vector<uint64_t> first = SigmaStack(used, 64, 42);
    StackAccumulator fresh;
    used.SetSizeUnit(59, 37);
    fresh.SetSizeUnit(59, 37);
    EXPECT_EQ(SigmaStack(used, 59, 37), SigmaStack(fresh, 59, 37));
    // And back to the first size.
    used.SetSizeUnit(64, 42);
    EXPECT_EQ(SigmaStack(used, 64, 42), first);
}

class GivenUpStacks : public ::testing::TestWithParam<GivenUp> {};

TEST_P(GivenUpStacks, StackStartedAgainIsTheOneOfAFreshAccumulator)
{
    StackAccumulator fresh, again;
    fresh.SetSizeUnit(61, 43);
    again.SetSizeUnit(61, 43);
    const std::vector<uint64_t> expected = SigmaStack(fresh, 61, 43);
    EXPECT_EQ(SigmaStack(again, 61, 43, GetParam()), expected);
    // Twice over on the same accumulator.
    EXPECT_EQ(SigmaStack(again, 61, 43, GetParam()), expected);
}

INSTANTIATE_TEST_SUITE_P(StackAccumulator, GivenUpStacks,
                         ::testing::Values(GivenUp::kFirstPass, GivenUp::kSecondPass),
                         [](const ::testing::TestParamInfo<GivenUp>& i) {
                             return std::string(i.param == GivenUp::kFirstPass ? "InTheFirstPass" : "InTheSecondPass");
                         });

TEST(StackAccumulatorReuse, NewStackLeavesTheColourSumsUntouched)
{
    constexpr uint32_t w = 1100, h = 1000;
    StackAccumulator acc;
    acc.SetSizeUnit(w, h);
    const size_t bytes = size_t(w) * h * 8;
    for (int round = 0; round < 2; ++round) {
        StackCombineSettings cs;
        cs.Begin(2, acc);
        acc.Clear(false);
        // Not touched yet: fresh, or handed back by the clearing (the last
        // round wrote every cell).
        EXPECT_EQ(ResidentPages(acc.Colour()->Cell(0, 0), bytes), 0u) << "round " << round;
        const Arry frame = GreyFrame(int(w), int(h), 1234);
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        ImageListEntry e;
        e.X = 0.5f * 256;
        ASSERT_TRUE(acc.AddFrame(it, e, nullptr, 0, &cs));
        cs.Finish();
        EXPECT_GT(ResidentPages(acc.Colour()->Cell(0, 0), bytes), 0u);
        // A next pass keeps its pages and starts from zero sums.
        cs.NextPass();
        EXPECT_EQ(acc.Colour()->Sum(w / 2, h / 2, 0), 0u);
        EXPECT_EQ(acc.Colour()->Weight(w / 2, h / 2, 0), 0u);
    }
}

}  // namespace ORV_UNITY_ID
