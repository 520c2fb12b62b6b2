// The runs of a turned frame sampled a pixel at a time and eight at a time in
// the wide registers give SampleGrey's values word for word, on each road the
// processor has (scalar, AVX2 and AVX-512): frames with a sky gradient, stars and hot
// and dead pixels, held as grey samples by rows or by columns or as packed
// pixels, turned by tiny, small, large and nearly right angles and nearly a
// half turn, at shifts whose fractions round to the next pixel, with the run
// starting at every lane and groups whose lanes drift over to the next line
// of samples; and the stack's sums through the accumulator are the same on
// every road as with the scalar steps alone.
#include "stack/FrameResampler.h"

#include "StackImages.h"
#include "base/Arr2DIter.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"
#include "stack/StackCombineSettings.h"
#include "stack/StackScan.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <ostream>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A sky rising across the frame, blended stars up to near saturation, hot
// pixels at 65535 and dead ones at 0.
std::vector<uint16_t> SkyValues(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 12.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> sky(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sky[size_t(y) * w + x] = 900.0 + 1.7 * x + 0.9 * y + noise(rng);
    for (int s = 0; s < 40; ++s) {
        const double sx = u(rng) * w, sy = u(rng) * h, peak = 2000.0 + u(rng) * 62000.0, sigma = 0.8 + u(rng) * 1.5;
        for (int y = std::max(0, int(sy) - 8); y < std::min(h, int(sy) + 9); ++y)
            for (int x = std::max(0, int(sx) - 8); x < std::min(w, int(sx) + 9); ++x)
                sky[size_t(y) * w + x] +=
                    peak * std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) / (2 * sigma * sigma));
    }
    std::vector<uint16_t> v(sky.size());
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = uint16_t(std::clamp(sky[k], 0.0, 65535.0));
    for (int k = 0; k < 60; ++k)
        v[size_t(u(rng) * double(v.size() - 1))] = (k & 1) ? 65535 : 0;
    return v;
}

enum class Layout { GreyRows, GreyColumns, Packed };

const char* LayoutName(Layout l)
{
    return l == Layout::GreyRows ? "grey samples by rows" : l == Layout::GreyColumns ? "grey samples by columns"
                                                                                     : "packed pixels";
}

// A frame's samples in one of the layouts a resampler reads, with rows (or
// columns) a few bytes longer than their samples.
struct Source {
    std::vector<uint8_t> bytes;
    Arr2DIter it;
    bool grey = true;

    Source(Layout layout, int w, int h, const std::vector<uint16_t>& v, unsigned seed)
    {
        std::mt19937 rng(seed);
        if (layout == Layout::Packed) {
            grey = false;
            const uint32_t sy = 8 * uint32_t(w) + 16;
            bytes.assign(size_t(sy) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The other colours and the fourth word hold noise the
                    // first colour's sample must not see.
                    const uint64_t bits = v[size_t(y) * w + x] | (uint64_t(rng()) << 16) | (uint64_t(rng()) << 48);
                    std::memcpy(bytes.data() + size_t(y) * sy + 8 * size_t(x), &bits, 8);
                }
            it.InitRaw(bytes.data(), uint32_t(w), uint32_t(h), 8, sy);
            return;
        }
        const bool rows = layout == Layout::GreyRows;
        const uint32_t line = 2 * uint32_t(rows ? w : h) + 6;
        bytes.assign(size_t(line) * (rows ? h : w), 0xA5);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(bytes.data() + (rows ? size_t(y) * line + 2 * size_t(x) : size_t(x) * line + 2 * size_t(y)),
                            &v[size_t(y) * w + x], 2);
        it.InitRaw(bytes.data(), uint32_t(w), uint32_t(h), rows ? 2 : line, rows ? line : 2);
    }
};

struct WideCase {
    const char* name;
    double dx, dy; // shift, pixels
    float angle;
    float scaling;
};

using WidePath = FrameResampler::WidePath;

const char* PathName(WidePath p)
{
    return p == WidePath::kAvx512 ? "AVX512" : p == WidePath::kAvx2 ? "AVX2" : "scalar";
}

// A case on one road of the wide registers.
struct WideRoad {
    WideCase c;
    WidePath path;
};

void PrintTo(const WideRoad& r, std::ostream* os) { *os << r.c.name << " " << PathName(r.path); }

// The road of the wide registers is a switch of the whole process: every
// test starts on the widest road the processor has, whatever a test before
// it chose or how it ended.
const EachTestReset widestRoadForEachTest([] { FrameResampler::LimitWidePath(WidePath::kAvx512); });

// Limits the runs to the road; false where the processor lacks it.
bool TakeRoad(WidePath path)
{
    FrameResampler::LimitWidePath(path);
    return FrameResampler::WidePathInUse() == path;
}

// The indices (i, j) of the top left neighbour of a pixel inside, as the
// scalar steps find them.
struct Corner {
    int32_t i = -1, j = -1;
};

// Whether eight lanes of corners follow one another along the line of the
// samples (the along index the first lane's plus the lane) while their
// lines differ: the lanes drift over to the next line part way.
bool DriftingLanes(const Corner* lanes, size_t step, bool alongRows)
{
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int k = 0; k < 8; ++k) {
        const Corner& c = lanes[k * step];
        const int32_t along = alongRows ? c.i : c.j, across = alongRows ? c.j : c.i;
        const int32_t first = alongRows ? lanes[0].i : lanes[0].j;
        if (along != first + k)
            return false;
        lo = std::min(lo, across);
        hi = std::max(hi, across);
    }
    return hi == lo + 1;
}

class FrameResamplerWide : public ::testing::TestWithParam<WideRoad> {};

TEST_P(FrameResamplerWide, RunsGiveTheSamplesOfTheScalarSteps)
{
    const WideCase& c = GetParam().c;
    const bool scalarRoad = GetParam().path == WidePath::kScalar;
    if (!TakeRoad(GetParam().path)) {
        GTEST_SKIP() << "the processor has no " << PathName(GetParam().path);
    }
    constexpr int kW = 173, kH = 121, kOutW = 180, kOutH = 116;
    const std::vector<uint16_t> values = SkyValues(kW, kH, 7);
    for (Layout layout : {Layout::GreyRows, Layout::GreyColumns, Layout::Packed}) {
        SCOPED_TRACE(LayoutName(layout));
        const Source src(layout, kW, kH, values, 3);
        ImageListEntry e;
        e.X = float(c.dx * 256.0);
        e.Y = float(c.dy * 256.0);
        e.Angle = c.angle;
        e.Scaling = c.scaling;
        FrameResampler r;
        r.Init(e, 1.0, false);
        r.SetSourceIter(src.it, double(e.X) / 256.0, double(e.Y) / 256.0, src.grey);
        r.SetTarget(kOutW / 2.0, kOutH / 2.0, true);
        ASSERT_TRUE(r.MapsInside());
        if (!scalarRoad && !r.WideRuns()) {
            GTEST_SKIP() << "the processor has no AVX2";
        }
        std::vector<double> colG(kOutW), colF(kOutW);
        r.TurnColumns(kOutW, colG.data(), colF.data());
        uint64_t compared = 0, carried = 0, blocked = 0, drifting = 0;
        std::vector<std::vector<int32_t>> wanted(kOutH);
        std::vector<Corner> corners(size_t(kOutW) * kOutH);
        std::vector<int> runFirst(kOutH, -1), runLast(kOutH, -1);
        for (int y = 0; y < kOutH; ++y) {
            double rowG, rowF;
            r.TurnRow(y, rowG, rowF);
            // The scalar steps at every pixel inside, and the run they form.
            std::vector<int32_t> want(kOutW, -1);
            int first = -1, last = -1;
            for (int x = 0; x < kOutW; ++x) {
                double g, f;
                r.TurnedPosition(x, rowG, rowF, g, f);
                if (!r.MapInside(g, f))
                    continue;
                ASSERT_TRUE(last < 0 || last == x - 1) << "the pixels inside row " << y << " form one run";
                if (first < 0)
                    first = x;
                last = x;
                ResampleAxis a = r.ax, b = r.ay;
                a.PointAt(g);
                b.PointAt(f);
                carried += (g - std::floor(g)) * 65536.0 + 0.5 >= 65536.0 || (f - std::floor(f)) * 65536.0 + 0.5 >= 65536.0;
                want[x] = r.SampleGrey();
                corners[size_t(y) * kOutW + x] = Corner{a.i, b.i};
            }
            wanted[y] = want;
            runFirst[y] = first;
            runLast[y] = last;
            if (first < 0)
                continue;
            // From every lane of a group of eight, to the run's end.
            for (int start = first; start < std::min(last + 1, first + 9); ++start) {
                const uint32_t n = uint32_t(last + 1 - start);
                std::vector<int32_t> got(n + 8, -7);
                uint32_t done = n;
                if (scalarRoad) {
                    r.SampleTurnedPixels(start, n, rowG, rowF, colG.data(), colF.data(), got.data());
                } else {
                    done = r.SampleTurnedRun(start, n, rowG, rowF, colG.data(), colF.data(), got.data());
                    ASSERT_EQ(done, n / 8 * 8);
                }
                for (uint32_t k = 0; k < done; ++k)
                    ASSERT_EQ(got[k], want[start + k]) << "row " << y << " column " << start + k;
                for (uint32_t k = 0; k < done && layout == Layout::GreyRows; k += 8)
                    drifting += DriftingLanes(&corners[size_t(y) * kOutW + start + k], 1, true);
                EXPECT_EQ(got[done], -7) << "nothing written past the groups";
                compared += done;
            }
        }
        // Eight rows at once, from every row, over the columns all eight
        // runs share, and from a few columns later (every count of columns).
        for (int y = 0; !scalarRoad && y + 8 <= kOutH; ++y) {
            int from = 0, to = kOutW - 1;
            double rowG[8], rowF[8];
            for (int t = 0; t < 8; ++t) {
                if (runFirst[y + t] < 0) {
                    from = kOutW;
                    break;
                }
                from = std::max(from, runFirst[y + t]);
                to = std::min(to, runLast[y + t]);
                r.TurnRow(y + t, rowG[t], rowF[t]);
            }
            for (int start = from; start <= std::min(to, from + 3); ++start) {
                const uint32_t n = uint32_t(to + 1 - start), stride = n + 5;
                std::vector<int32_t> got(size_t(stride) * 8, -7);
                r.SampleTurnedBlock(start, n, rowG, rowF, colG.data(), colF.data(), got.data(), stride);
                for (uint32_t k = 0; k < n && layout == Layout::GreyColumns; ++k)
                    drifting += DriftingLanes(&corners[size_t(y) * kOutW + start + k], kOutW, false);
                for (int t = 0; t < 8; ++t) {
                    for (uint32_t k = 0; k < n; ++k)
                        ASSERT_EQ(got[size_t(t) * stride + k], wanted[y + t][start + k])
                            << "rows from " << y << ", row " << y + t << " column " << start + k;
                    EXPECT_EQ(got[size_t(t) * stride + n], -7) << "nothing written past the columns";
                }
                blocked += 8 * n;
            }
        }
        if (!scalarRoad) {
            EXPECT_GT(blocked, uint64_t(kOutW) * kOutH);
        }
        EXPECT_GT(compared, uint64_t(kOutW) * kOutH / 2);
        if (std::string(c.name).find("Carry") != std::string::npos) {
            EXPECT_GT(carried, 0u) << "fractions that round to the next pixel";
        }
        // A small turn moves a group's lanes over to the next line of
        // samples part way: runs of the grey rows (lanes along a row) and
        // blocks of the grey columns (lanes down a column) meet such groups.
        const double turn = std::abs(std::sin(double(c.angle)));
        if (!scalarRoad && layout != Layout::Packed && turn > 0.01 && turn < 0.5 && std::cos(double(c.angle)) > 0.0) {
            EXPECT_GT(drifting, 0u) << "groups whose lanes drift over to the next line";
        }
    }
}

const WideCase kWideCases[] = {WideCase{"Small", 0.37, -0.61, 0.05f, 1.0f},
                                WideCase{"SmallNegative", -2.9, 1.3, -0.03f, 1.0f},
                                WideCase{"Degrees", 1.25, 0.5, 0.07f, 1.0f}, WideCase{"Tiny", 2.3, 1.6, 2e-7f, 1.0f},
                                // Positions just below a whole pixel: their
                                // fractions round up to the next one.
                                WideCase{"CarryBelowWholePixel", 3.0 - 1e-6, -2.0 - 1e-6, 3e-7f, 1.0f},
                                WideCase{"CarryHalfStep", 1.0 - 0.4 / 65536.0, 4.0 - 0.3 / 65536.0, 1e-7f, 1.0f},
                                WideCase{"NearlyRightAngle", 0.5, 0.25, 1.55f, 1.0f},
                                WideCase{"RightAngle", -0.5, 0.75, 1.5707964f, 1.0f},
                                WideCase{"NearlyHalfTurn", -0.75, 1.125, 3.1f, 1.0f},
                                WideCase{"ScaledWithinUnity", 0.21, 0.83, 0.03f, 1.002f},
                                WideCase{"ScaledDrifting", -1.4, 2.2, -0.12f, 1.002f}};

std::vector<WideRoad> WideRoads()
{
    std::vector<WideRoad> roads;
    for (WidePath path : {WidePath::kScalar, WidePath::kAvx2, WidePath::kAvx512})
        for (const WideCase& c : kWideCases)
            roads.push_back(WideRoad{c, path});
    return roads;
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameResamplerWide, ::testing::ValuesIn(WideRoads()), PrintedCaseName());

// An unturned frame held by columns, shifted by fractions that round to the
// next pixel, by half pixels and along one axis alone: eight rows at once give
// SampleGrey's values word for word on each road, from every column of the
// stretch inside and at every count of columns.
TEST(FrameResamplerWideSeparable, BlocksGiveTheSamplesOfTheScalarSteps)
{
    constexpr int kW = 173, kH = 121, kOutW = 180, kOutH = 116;
    const std::vector<uint16_t> values = SkyValues(kW, kH, 11);
    const Source src(Layout::GreyColumns, kW, kH, values, 5);
    const double shifts[][2] = {{0.37, -0.61}, {-2.9, 1.3}, {3.0 - 1e-6, -2.0 - 1e-6},
                                {1.0 - 0.4 / 65536.0, 4.0 - 0.3 / 65536.0}, {0.5, 0.0}, {0.0, -0.25}};
    int roads = 0;
    for (WidePath path : {WidePath::kAvx2, WidePath::kAvx512}) {
        if (!TakeRoad(path))
            continue;
        ++roads;
        for (const auto& shift : shifts) {
            SCOPED_TRACE(testing::Message() << PathName(path) << ", shift " << shift[0] << ", " << shift[1]);
            ImageListEntry e;
            e.X = float(shift[0] * 256.0);
            e.Y = float(shift[1] * 256.0);
            FrameResampler r;
            r.Init(e, 1.0, false);
            r.SetSourceIter(src.it, double(e.X) / 256.0, double(e.Y) / 256.0, true);
            r.SetTarget(kOutW / 2.0, kOutH / 2.0, true);
            ASSERT_TRUE(r.WideSeparable());
            StackScanPlan plan;
            ASSERT_TRUE(plan.Build(r, kOutW, kOutH, 7, false));
            auto inside = [](const ResampleAxis& a, int32_t length) {
                return a.i >= 0 && a.i <= length - 2 && a.frac < 65536;
            };
            int xa = 0;
            while (xa < kOutW && !(plan.colOk[xa] && inside(plan.cols[xa], kW)))
                ++xa;
            int xb = xa;
            while (xb < kOutW && plan.colOk[xb] && inside(plan.cols[xb], kW))
                ++xb;
            ASSERT_GT(xb - xa, 100);
            uint64_t compared = 0;
            for (int y = 0; y + 8 <= kOutH; ++y) {
                bool group = true;
                for (int t = 0; t < 8; ++t)
                    group = group && plan.rowOk[y + t] && inside(plan.rows[y + t], kH) &&
                            plan.rows[y + t].i == plan.rows[y].i + t;
                if (!group)
                    continue;
                for (int start = xa; start <= std::min(xb - 1, xa + 9); ++start) {
                    const uint32_t n = uint32_t(xb - start), stride = n + 3;
                    std::vector<int32_t> got(size_t(stride) * 8, -7);
                    r.SampleSeparableBlock(plan.cols.data() + start, n, plan.rows.data() + y, got.data(), stride);
                    for (int t = 0; t < 8; ++t) {
                        r.ay = plan.rows[y + t];
                        for (uint32_t k = 0; k < n; ++k) {
                            r.ax = plan.cols[start + k];
                            ASSERT_EQ(got[size_t(t) * stride + k], r.SampleGrey())
                                << "rows from " << y << ", row " << y + t << " column " << start + k;
                        }
                        EXPECT_EQ(got[size_t(t) * stride + n], -7) << "nothing written past the columns";
                    }
                    compared += 8 * n;
                }
            }
            EXPECT_GT(compared, uint64_t(kOutW) * kOutH);
        }
    }
    if (roads == 0) {
        GTEST_SKIP() << "the processor has no AVX2";
    }
}

// The road the stack takes: two sigma passes of frames, turned and not,
// added through the accumulator give the same sums, weights and squares on
// each road of the wide runs as with the scalar steps alone, with and without
// a sample limit that leaves the hot pixels out.
TEST(FrameResamplerWideStack, SameSumsWithAndWithoutTheWideRuns)
{
    constexpr int kW = 211, kH = 157;
    if (![] {
            const std::vector<uint16_t> v = SkyValues(8, 8, 1);
            const Source s(Layout::GreyRows, 8, 8, v, 1);
            FrameResampler r;
            r.SetSourceIter(s.it, 0.0, 0.0, true);
            return r.WideRuns();
        }()) {
        GTEST_SKIP() << "the processor has no AVX2";
    }
    std::vector<Arry> frames;
    for (unsigned f = 0; f < 4; ++f) {
        const std::vector<uint16_t> v = SkyValues(kW, kH, 20 + f);
        frames.push_back(MakeFrame(kW, kH, [&](int x, int y) {
            const uint16_t s = v[size_t(y) * kW + x];
            return dRGB16Pixel(s, s, s);
        }));
    }
    struct Held {
        std::vector<uint32_t> sum, weight, ref;
        std::vector<double> squares;
    };
    auto stack = [&](WidePath path, bool greySource, int type, uint16_t limit) {
        FrameResampler::LimitWidePath(path);
        StackAccumulator acc;
        acc.SetSize(kW - 3, kH + 2, 1.0);
        StackCombineSettings cs;
        cs.Begin(type, acc);
        cs.SetKappa(1.5f);
        if (type == 0)
            cs.SetDeviationLimits(0.1, -0.1);
        Held h;
        for (int pass = 0; pass < 2; ++pass) {
            for (int f = 0; f < 4; ++f) {
                ImageListEntry e;
                e.X = float((0.31 + 1.7 * f - 3.0) * 256.0);
                e.Y = float((-0.47 + 0.6 * f) * 256.0);
                // The first frame unturned, as a stack's reference frame.
                e.Angle = f == 0 ? 0.0f : 0.004f + 0.021f * float(f) * (f & 1 ? -1.0f : 1.0f);
                ImageFileIter it;
                if (greySource) {
                    it.greyFrames = true;
                    EXPECT_TRUE(it.AdoptGreyCopy(frames[size_t(f)]));
                } else {
                    EXPECT_TRUE(it.SetArray(&frames[size_t(f)]));
                }
                EXPECT_TRUE(acc.AddFrame(it, e, nullptr, limit, &cs)) << it.ErrorText();
            }
            if (pass == 0 && type == 2)
                cs.Unpack();
            for (uint32_t y = 0; y < acc.Height(); ++y)
                for (uint32_t x = 0; x < acc.Width(); ++x) {
                    h.sum.push_back(acc.Colour()->Sum(x, y, 0));
                    h.weight.push_back(acc.Colour()->Weight(x, y, 0));
                    if (pass == 0 && type == 2)
                        h.squares.push_back(cs.Squares(uint64_t(y) * acc.Width() + x)[0]);
                }
            cs.Finish();
            for (uint64_t k = 0; k < uint64_t(acc.Width()) * acc.Height(); ++k)
                h.ref.push_back(acc.Ref(k, 0));
            if (pass == 0)
                cs.NextPass();
        }
        return h;
    };
    int roads = 0;
    for (WidePath path : {WidePath::kAvx2, WidePath::kAvx512}) {
        if (!TakeRoad(path))
            continue;
        ++roads;
        for (int type : {2, 0})
            for (bool greySource : {true, false})
                for (uint16_t limit : {uint16_t(0), uint16_t(60000)}) {
                    SCOPED_TRACE(testing::Message() << PathName(path) << ", "
                                                    << (greySource ? "grey samples" : "packed pixels") << ", combiner "
                                                    << type << ", sample limit " << limit);
                    const Held scalar = stack(WidePath::kScalar, greySource, type, limit);
                    const Held wide = stack(path, greySource, type, limit);
                    EXPECT_TRUE(wide.sum == scalar.sum);
                    EXPECT_TRUE(wide.weight == scalar.weight);
                    EXPECT_TRUE(wide.squares == scalar.squares);
                    EXPECT_TRUE(wide.ref == scalar.ref);
                    uint64_t reached = 0;
                    for (uint32_t w : scalar.weight)
                        reached += w != 0;
                    EXPECT_GT(reached, scalar.weight.size() / 2);
                }
    }
    EXPECT_GT(roads, 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
