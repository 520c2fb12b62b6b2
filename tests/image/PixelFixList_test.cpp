#include "image/PixelFixList.h"

#include "DemosaicTestUtil.h"
#include "base/ProgressInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Records the texts and answers IsAborted as told.
class FakeProgress : public ProgressInfo {
public:
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return abortAt >= 0 && position >= abortAt; }
    void SetRange(int, int high) override { ranges.push_back(high); }
    void SetPos(int p) override { position = p; }
    bool SetPosRel(int d) override
    {
        position += d;
        return false;
    }
    int abortAt = -1;
    int position = 0;
    std::vector<int> ranges;
    std::vector<std::string> seen;
};

class RecordingProgress : public FakeProgress {
public:
    void SetRange(int low, int high) override
    {
        FakeProgress::SetRange(low, high);
        seen.push_back(FormatText());
    }
};

Grid Uniform(int w, int h, int r, int g, int b)
{
    Grid grid(w, h);
    for (auto& p : grid.px)
        p = {r, g, b};
    return grid;
}

// An isolated marked pixel takes (3 x edge sum + 2 x diagonal sum) /
// (3 x edges + 2 x diagonals) in each marked channel only.
TEST(PixelFixList, IsolatedPixelTakesWeightedNeighbourMean)
{
    Grid g = Uniform(5, 4, 100, 200, 300);
    int v = 1000;
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            g.At(x, y)[1] = (v += 137);
    g.At(2, 2) = {5, 6, 7};
    Arry a;
    GridToArray(g, a);
    PixelFixList list;
    list.Add(2, 2, 0x2);
    EXPECT_EQ(list.InterpolateRGB16(a, 0, nullptr), 0);
    const Grid out = ArrayToGrid(a);
    const int edges = g.At(1, 2)[1] + g.At(3, 2)[1] + g.At(2, 1)[1] + g.At(2, 3)[1];
    const int diagonals = g.At(1, 1)[1] + g.At(3, 1)[1] + g.At(1, 3)[1] + g.At(3, 3)[1];
    EXPECT_EQ(out.At(2, 2), (std::array<int32_t, 3>{5, (3 * edges + 2 * diagonals) / 20, 7}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            if (x != 2 || y != 2) {
                ASSERT_EQ(out.At(x, y), g.At(x, y));
            }
}

TEST(PixelFixList, CornerUsesItsThreeInsideNeighbours)
{
    Grid g = Uniform(4, 4, 0, 0, 0);
    g.At(1, 0) = {900, 0, 0};
    g.At(0, 1) = {300, 0, 0};
    g.At(1, 1) = {600, 0, 0};
    g.At(0, 0) = {65535, 0, 0};
    Arry a;
    GridToArray(g, a);
    PixelFixList list;
    list.Add(0, 0, 0x7);
    EXPECT_EQ(list.InterpolateRGB16(a, 0, nullptr), 0);
    EXPECT_EQ(ArrayToGrid(a).At(0, 0)[0], (3 * (900 + 300) + 2 * 600) / 8);
}

// A 3 x 3 block: in one plain pass the centre is filled from neighbours
// filled earlier in the pass; a deferred pass leaves it for the next one.
TEST(PixelFixList, DeferredPassUsesOnlyValuesOfEarlierPasses)
{
    struct Case {
        uint32_t flags;
        int unfilled;
        bool centreFilled;
    };
    for (const Case c : {Case{0, 0, true}, Case{kFixDeferred, 1, false},
                         Case{kFixDeferred | kFixRepeat, 0, true}}) {
        Grid g = Uniform(7, 7, 500, 500, 500);
        for (int y = 2; y <= 4; ++y)
            for (int x = 2; x <= 4; ++x)
                g.At(x, y) = {9, 9, 9};
        Arry a;
        GridToArray(g, a);
        PixelFixList list;
        for (uint16_t y = 2; y <= 4; ++y)
            for (uint16_t x = 2; x <= 4; ++x)
                list.Add(x, y, 7);
        EXPECT_EQ(list.InterpolateRGB16(a, c.flags, nullptr), c.unfilled) << c.flags;
        const Grid out = ArrayToGrid(a);
        EXPECT_EQ(out.At(3, 3)[0], c.centreFilled ? 500 : 9) << c.flags;
        EXPECT_EQ(out.At(2, 2)[0], 500);
        EXPECT_EQ(list.Count(), uint64_t(c.unfilled));
    }
}

// With flag 0x04 the minimum falls from 8 by one per pass: an edge pixel
// with 5 neighbours is filled in the fourth pass.
TEST(PixelFixList, MinimumOfNeighboursFallsPerPass)
{
    Grid g = Uniform(6, 6, 700, 700, 700);
    g.At(3, 0) = {1, 1, 1};
    Arry a;
    GridToArray(g, a);
    PixelFixList list;
    list.Add(3, 0, 7);
    RecordingProgress progress;
    EXPECT_EQ(list.InterpolateRGB16(a, kFixMinimumEight, &progress), 0);
    EXPECT_EQ(ArrayToGrid(a).At(3, 0)[2], 700);
    EXPECT_EQ(progress.seen, (std::vector<std::string>{"%d von 1 Pixeln interpoliert",
                                                       "Durchgang 2: %d von 1 Pixeln interpoliert",
                                                       "Durchgang 3: %d von 1 Pixeln interpoliert",
                                                       "Durchgang 4: %d von 1 Pixeln interpoliert"}));
}

// Nothing can be filled when every pixel is listed: each mode ends with
// all pixels unfilled and the image untouched (a pixel that failed is never
// a neighbour of another in the same pass).
TEST(PixelFixList, EveryPixelListedEndsWithAllUnfilled)
{
    for (const uint32_t flags : {0u, 1u, 2u, 4u, 8u, 0x0Au, 0x0Eu, 0x0Fu}) {
        const Grid g = RandomMosaic(4, 3, 0, 0, flags + 1);
        Arry a;
        GridToArray(g, a);
        PixelFixList list;
        for (uint16_t y = 0; y < 3; ++y)
            for (uint16_t x = 0; x < 4; ++x)
                list.Add(x, y, 7);
        EXPECT_EQ(list.InterpolateRGB16(a, flags, nullptr), 12) << flags;
        EXPECT_TRUE(ArrayToGrid(a) == g);
    }
}

// Rows further than the search window are not seen as marked: a long list
// takes one pass of linear length; a cancel reports what is left undone.
TEST(PixelFixList, CancelReportsPixelsLeftUndone)
{
    Grid g = Uniform(100, 80, 50, 60, 70);
    Arry a;
    GridToArray(g, a);
    PixelFixList list;
    for (uint16_t y = 0; y < 80; y += 2)
        for (uint16_t x = 0; x < 100; x += 2)
            list.Add(x, y, 1);
    ASSERT_EQ(list.Count(), 2000u);
    FakeProgress progress;
    progress.abortAt = 1000;
    EXPECT_EQ(list.InterpolateRGB16(a, kFixRepeat, &progress), 1000);
}

TEST(PixelFixList, IsMarkedOnlyForListedChannels)
{
    Grid g = Uniform(5, 5, 1000, 2000, 3000);
    g.At(2, 2) = {0, 0, 0};
    g.At(3, 2) = {60000, 60000, 60000};
    Arry a;
    GridToArray(g, a);
    PixelFixList list;
    list.Add(2, 2, 0x7);
    list.Add(3, 2, 0x1); // red waits to be filled, green and blue are good
    list.InterpolateRGB16(a, 0, nullptr);
    const Grid out = ArrayToGrid(a);
    // Red of (2, 2) ignores the marked red of (3, 2); green takes its value.
    EXPECT_EQ(out.At(2, 2)[0], 1000);
    EXPECT_EQ(out.At(2, 2)[1], (3 * (3 * 2000 + 60000) + 2 * 4 * 2000) / 20);
}

} // namespace

}  // namespace ORV_UNITY_ID
