#include "align/PlaneMedian.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The median of the window, edges replicated, by sorting; the window's
// sides are cut to the largest odd length within the plane.
std::vector<uint16_t> Reference(const std::vector<uint16_t>& in, int w, int h, int r)
{
    const int rx = std::min(r, (w - 1) / 2), ry = std::min(r, (h - 1) / 2);
    std::vector<uint16_t> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::vector<uint16_t> win;
            for (int dy = -ry; dy <= ry; ++dy)
                for (int dx = -rx; dx <= rx; ++dx)
                    win.push_back(in[static_cast<size_t>(std::clamp(y + dy, 0, h - 1)) * w +
                                     std::clamp(x + dx, 0, w - 1)]);
            std::sort(win.begin(), win.end());
            out[static_cast<size_t>(y) * w + x] = win[win.size() / 2];
        }
    return out;
}

struct MedianCase {
    const char* name;
    int width, height, radius;
    uint16_t range; // values low .. low + range - 1 (a small range makes many ties)
    uint16_t low = 0;
};

void PrintTo(const MedianCase& c, std::ostream* os) { *os << c.name; }

class PlaneMedian : public testing::TestWithParam<MedianCase> {};

} // namespace

TEST_P(PlaneMedian, MatchesTheSortedWindow)
{
    const MedianCase& c = GetParam();
    std::mt19937 rng(17);
    std::vector<uint16_t> in(static_cast<size_t>(c.width) * c.height);
    for (uint16_t& v : in)
        v = static_cast<uint16_t>(c.low + rng() % c.range);
    const std::vector<uint16_t> reference = Reference(in, c.width, c.height, c.radius);
    // In the processor's widest vectors and in the narrow ones every machine has.
    for (const bool wide : {true, false}) {
        AllowWideMedian(wide);
        std::vector<uint16_t> out(in.size());
        MedianFilterPlane(in.data(), out.data(), c.width, c.height, c.radius);
        EXPECT_EQ(out, reference) << (wide ? "wide" : "narrow");
    }
    AllowWideMedian(true);
}

INSTANTIATE_TEST_SUITE_P(
    Align, PlaneMedian,
    testing::Values(MedianCase{"Window3", 37, 23, 1, 65535}, MedianCase{"Window3Ties", 40, 31, 1, 4},
                    MedianCase{"Window5", 29, 33, 2, 65535}, MedianCase{"Window7Ties", 20, 18, 3, 3},
                    MedianCase{"OneColumn", 1, 15, 1, 1000}, MedianCase{"WiderThanPlane", 4, 3, 9, 1000},
                    MedianCase{"LargePlaneOnAllCores", 700, 420, 1, 65535},
                    MedianCase{"Window3AboutHalfTheRange", 41, 17, 1, 8, 32764},
                    MedianCase{"Window3AtTheTop", 35, 19, 1, 6, 65530},
                    // Widths about the vector lengths: a tail after whole vectors.
                    MedianCase{"Window3Width15", 15, 9, 1, 65535}, MedianCase{"Window3Width17", 17, 9, 1, 50},
                    MedianCase{"Window3Width33", 33, 7, 1, 65535}),
    NamedCaseName());

TEST(PlaneMedianSingle, RemovesAHotPixelAndKeepsAnEdge)
{
    std::vector<uint16_t> in(8 * 6, 100);
    for (int y = 0; y < 6; ++y)
        for (int x = 4; x < 8; ++x)
            in[static_cast<size_t>(y) * 8 + x] = 900;
    in[2 * 8 + 1] = 60000;
    std::vector<uint16_t> out(in.size());
    MedianFilterPlane(in.data(), out.data(), 8, 6, 1);
    std::vector<uint16_t> expected(in.size(), 100);
    for (int y = 0; y < 6; ++y)
        for (int x = 4; x < 8; ++x)
            expected[static_cast<size_t>(y) * 8 + x] = 900;
    EXPECT_EQ(out, expected);
}

}  // namespace ORV_UNITY_ID
