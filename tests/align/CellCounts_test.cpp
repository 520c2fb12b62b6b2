// The counts and quantiles of star detection's sky cells against a plain
// count written here: skies with a gradient and noise, a cell holding a
// saturated star and a cold column, hot pixels, a moderate and a bright star
// (spans from a few to many times a cell's entries), all-equal values, a
// single value and an empty cell, for the values themselves and for their
// differences across and down. Every count must be the plain one, the
// quantiles the same to the last bit, and the tables empty afterwards, since
// a thread keeps them from cell to cell.
#include "align/CellCounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "StarField.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kWidth = 200, kRows = 32;

enum class Sky { Gradient, SaturatedStarColdColumn, HotPixels, ModerateStar, BrightStar, AllEqual, ExtremesSideBySide };

std::vector<uint16_t> MakePlane(Sky sky)
{
    StarField field(kWidth, kRows, 1500.0, 6.0, 148);
    switch (sky) {
    case Sky::Gradient:
        field.AddSkyGradient(0.4, 0.3);
        break;
    case Sky::SaturatedStarColdColumn:
        field.AddStar({70.3, 15.6, 400000.0, 2.2});
        break;
    case Sky::HotPixels:
        field.AddHotPixel(40, 4, 64000.0);
        field.AddHotPixel(41, 10, 9000.0);
        field.AddHotPixel(90, 20, 30000.0);
        break;
    case Sky::ModerateStar:
        field.AddStar({60.4, 16.2, 1800.0, 1.8});
        break;
    case Sky::BrightStar:
        field.AddStar({60.4, 16.2, 6500.0, 1.8});
        break;
    case Sky::AllEqual:
    case Sky::ExtremesSideBySide:
        break;
    }
    const StarPlane plane = field.Render();
    std::vector<uint16_t> v(plane.pixels, plane.pixels + kWidth * kRows);
    if (sky == Sky::SaturatedStarColdColumn)
        for (int32_t y = 0; y < kRows; ++y)
            v[static_cast<size_t>(y * kWidth + 75)] = 0;
    if (sky == Sky::AllEqual)
        std::fill(v.begin(), v.end(), uint16_t(1234));
    if (sky == Sky::ExtremesSideBySide)
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = (k / 3) % 2 ? 65535 : 0;
    return v;
}

// The entries of a cell as detection counts them, plainly: every second row
// of [0, rows - dy), columns [x0, x1 - dx); the values, or the differences
// to the value (dx, dy) on, held within -32768 .. 32767 and offset by 32768.
std::vector<uint16_t> PlainEntries(const std::vector<uint16_t>& v, int32_t rows, int32_t x0, int32_t x1, int32_t dx,
                                   int32_t dy)
{
    std::vector<uint16_t> e;
    for (int32_t y = 0; y < rows - dy; y += 2)
        for (int32_t x = x0; x < x1 - dx; ++x) {
            const int32_t a = v[static_cast<size_t>(y * kWidth + x)];
            if (dx == 0 && dy == 0) {
                e.push_back(static_cast<uint16_t>(a));
                continue;
            }
            const int32_t b = v[static_cast<size_t>((y + dy) * kWidth + x + dx)];
            e.push_back(static_cast<uint16_t>(std::clamp(a - b, -32768, 32767) + 32768));
        }
    return e;
}

std::vector<uint64_t> PlainHistogram(const std::vector<uint16_t>& e)
{
    std::vector<uint64_t> h(65536, 0);
    for (uint16_t x : e)
        ++h[x];
    return h;
}

// The value below which share of the n counted values lie, each spread
// over its step: the first value whose count reaches the share.
double PlainQuantile(const std::vector<uint64_t>& h, uint64_t n, double share)
{
    const double target = share * static_cast<double>(n);
    uint64_t below = 0;
    int32_t v = 0;
    while (v < 65535 && static_cast<double>(below + h[static_cast<size_t>(v)]) < target)
        below += h[static_cast<size_t>(v++)];
    const uint64_t here = h[static_cast<size_t>(v)];
    return here ? v - 0.5 + (target - static_cast<double>(below)) / static_cast<double>(here) : v;
}

bool AllZero(const std::vector<uint32_t>& t)
{
    return std::all_of(t.begin(), t.end(), [](uint32_t c) { return c == 0; });
}

struct CellCase {
    const char* name;
    Sky sky;
    int32_t rows, x0, x1, dx, dy;
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.dx << ", " << c.dy << ")";
}

class CellCountsTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellCountsTest, CountsAreThePlainOnesAndLeaveTheTablesEmpty)
{
    const CellCase& c = GetParam();
    const std::vector<uint16_t> plane = MakePlane(c.sky);
    const std::vector<uint16_t> e = PlainEntries(plane, c.rows, c.x0, c.x1, c.dx, c.dy);
    const std::vector<uint64_t> h = PlainHistogram(e);
    CellTables tables;
    tables.Ready();
    bool used = false;
    CountCell(plane.data(), kWidth, c.rows, c.x0, c.x1, c.dx, c.dy, tables, [&](uint64_t n, uint16_t lowest) {
        used = true;
        ASSERT_EQ(n, e.size());
        EXPECT_EQ(lowest, e.empty() ? 65535 : *std::min_element(e.begin(), e.end()));
        size_t wrong = 0;
        for (size_t v = 0; v < 65536; ++v)
            wrong += tables.counts[v] != h[v];
        EXPECT_EQ(wrong, 0u) << "values counted wrongly";
    });
    EXPECT_TRUE(used);
    EXPECT_TRUE(AllZero(tables.counts));
    EXPECT_TRUE(AllZero(tables.second));
}

TEST_P(CellCountsTest, QuantilesAreThePlainOnes)
{
    const CellCase& c = GetParam();
    const std::vector<uint16_t> plane = MakePlane(c.sky);
    const std::vector<uint16_t> e = PlainEntries(plane, c.rows, c.x0, c.x1, c.dx, c.dy);
    CellTables tables;
    tables.Ready();
    if (e.empty()) {
        // No values: no noise and no rise, nothing counted.
        const CellSlope got = CellDifferences(plane.data(), kWidth, c.rows, c.x0, c.x1, c.dx, c.dy, tables);
        EXPECT_EQ(got.noise, 0.0);
        EXPECT_EQ(got.rise, 0.0);
        EXPECT_TRUE(AllZero(tables.counts));
        return;
    }
    const std::vector<uint64_t> h = PlainHistogram(e);
    const uint64_t n = e.size();
    const double q0 = PlainQuantile(h, n, 0.25), q1 = PlainQuantile(h, n, 0.5), q2 = PlainQuantile(h, n, 0.75);
    if (c.dx == 0 && c.dy == 0) {
        const CellValues got = CellSky(plane.data(), kWidth, c.rows, c.x0, c.x1, tables);
        EXPECT_EQ(got.sky.level, q1);
        EXPECT_EQ(got.sky.noise, (q2 - q0) / kQuartileSpread);
        EXPECT_EQ(got.lowerQuartile, q0);
    } else {
        const CellSlope got = CellDifferences(plane.data(), kWidth, c.rows, c.x0, c.x1, c.dx, c.dy, tables);
        EXPECT_EQ(got.noise, (q2 - q0) / kQuartileSpread / std::sqrt(2.0));
        EXPECT_EQ(got.rise, (32768.0 - q1) / (c.dx + c.dy));
    }
    EXPECT_TRUE(AllZero(tables.counts));
    EXPECT_TRUE(AllZero(tables.second));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellCountsTest,
    ::testing::Values(CellCase{"gradient values", Sky::Gradient, kRows, 10, 138, 0, 0},
                      CellCase{"gradient across", Sky::Gradient, kRows, 10, 138, 3, 0},
                      CellCase{"gradient down", Sky::Gradient, kRows, 10, 138, 0, 4},
                      CellCase{"saturated star, cold column: values", Sky::SaturatedStarColdColumn, kRows, 40, 110, 0, 0},
                      CellCase{"saturated star, cold column: across", Sky::SaturatedStarColdColumn, kRows, 40, 110, 3, 0},
                      CellCase{"saturated star, cold column: down", Sky::SaturatedStarColdColumn, kRows, 40, 110, 0, 4},
                      CellCase{"hot pixels: values", Sky::HotPixels, kRows, 30, 100, 0, 0},
                      CellCase{"hot pixels: across", Sky::HotPixels, kRows, 30, 100, 3, 0},
                      CellCase{"moderate star: values", Sky::ModerateStar, kRows, 30, 94, 0, 0},
                      CellCase{"moderate star: across", Sky::ModerateStar, kRows, 30, 94, 3, 0},
                      CellCase{"bright star: values", Sky::BrightStar, kRows, 30, 94, 0, 0},
                      CellCase{"bright star: across", Sky::BrightStar, kRows, 30, 94, 3, 0},
                      CellCase{"all equal: values", Sky::AllEqual, kRows, 0, 64, 0, 0},
                      CellCase{"all equal: across", Sky::AllEqual, kRows, 0, 64, 3, 0},
                      CellCase{"extremes side by side: values", Sky::ExtremesSideBySide, kRows, 0, 99, 0, 0},
                      CellCase{"extremes side by side: across", Sky::ExtremesSideBySide, kRows, 0, 99, 3, 0},
                      CellCase{"a single value", Sky::Gradient, 2, 5, 6, 0, 0},
                      CellCase{"a single difference", Sky::Gradient, 2, 5, 9, 3, 0},
                      CellCase{"a short odd row count", Sky::HotPixels, 7, 35, 47, 0, 0},
                      CellCase{"no entries", Sky::Gradient, kRows, 5, 7, 3, 0}));

// A thread's tables serve cell after cell: a cell counted after one that
// reached from 0 to 65535 gives what it gives on fresh tables.
TEST(CellCounts, TablesKeptFromCellToCellGiveTheSameSky)
{
    const std::vector<uint16_t> extremes = MakePlane(Sky::ExtremesSideBySide);
    const std::vector<uint16_t> star = MakePlane(Sky::SaturatedStarColdColumn);
    const std::vector<uint16_t> sky = MakePlane(Sky::Gradient);
    CellTables fresh;
    fresh.Ready();
    const CellValues alone = CellSky(sky.data(), kWidth, kRows, 64, 128, fresh);
    const CellSlope aloneAcross = CellDifferences(sky.data(), kWidth, kRows, 64, 128, 3, 0, fresh);
    CellTables kept;
    kept.Ready();
    for (int k = 0; k < 3; ++k) {
        CellSky(extremes.data(), kWidth, kRows, 0, 128, kept);
        CellDifferences(star.data(), kWidth, kRows, 40, 110, 3, 0, kept);
        CellDifferences(star.data(), kWidth, kRows, 40, 110, 0, 4, kept);
        const CellValues again = CellSky(sky.data(), kWidth, kRows, 64, 128, kept);
        const CellSlope againAcross = CellDifferences(sky.data(), kWidth, kRows, 64, 128, 3, 0, kept);
        EXPECT_EQ(again.sky.level, alone.sky.level);
        EXPECT_EQ(again.sky.noise, alone.sky.noise);
        EXPECT_EQ(again.lowerQuartile, alone.lowerQuartile);
        EXPECT_EQ(againAcross.noise, aloneAcross.noise);
        EXPECT_EQ(againAcross.rise, aloneAcross.rise);
    }
}

// Quantiles of histograms as tables, against the plain walk from 0.
struct HistogramCase {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> counts; // value, count
    uint16_t lowest; // none below
};

void PrintTo(const HistogramCase& c, std::ostream* os) { *os << c.name; }

class HistogramQuantilesTest : public ::testing::TestWithParam<HistogramCase> {};

TEST_P(HistogramQuantilesTest, SameAsThePlainWalk)
{
    const HistogramCase& c = GetParam();
    std::vector<uint32_t> table(65536, 0);
    std::vector<uint64_t> h(65536, 0);
    uint64_t n = 0;
    for (const auto& [value, count] : c.counts) {
        table[value] += count;
        h[value] += count;
        n += count;
    }
    const double shares[3] = {0.25, 0.5, 0.75};
    double got[3];
    HistogramQuantiles(table.data(), n, c.lowest, shares, got);
    for (int q = 0; q < 3; ++q)
        EXPECT_EQ(got[q], PlainQuantile(h, n, shares[q])) << "share " << shares[q];
}

INSTANTIATE_TEST_SUITE_P(
    Tables, HistogramQuantilesTest,
    ::testing::Values(
        HistogramCase{"sky with a cold pixel far below", {{3, 1}, {1000, 40}, {1001, 90}, {1002, 60}, {1005, 9}}, 3},
        HistogramCase{"sky far above the lowest", {{3, 1}, {9000, 40}, {9001, 90}, {9002, 60}}, 3},
        HistogramCase{"saturated core at the top", {{900, 10}, {901, 10}, {65535, 30}}, 900},
        HistogramCase{"all at the top", {{65535, 7}}, 65535},
        HistogramCase{"all at zero", {{0, 5}}, 0},
        HistogramCase{"a single value", {{32768, 1}}, 32768},
        // Counts whose runs sum beyond 32 bits.
        HistogramCase{"more than 2^32 values", {{100, 3000000000u}, {130, 3000000000u}, {140, 5}}, 100}));

}  // namespace

}  // namespace ORV_UNITY_ID
