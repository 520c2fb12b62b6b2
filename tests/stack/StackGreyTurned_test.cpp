// A turned grey frame at scale 1 is sampled without the edge rules wherever
// a pixel's four neighbours lie on the frame: the combiner's sums, weights
// and squares are exactly those of MapPixel and SampleGrey at every output
// pixel, over the frame's edges, at tiny, right and large angles, at shifts
// whose fractions round to the next pixel, and in every pass's form.
#include "stack/StackAccumulator.h"

#include "StackImages.h"
#include "image/ImageFileIter.h"
#include "stack/FrameResampler.h"
#include "stack/ImageListEntry.h"
#include "stack/StackCombineSettings.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The frames are smaller than the output in one direction and larger in the
// other, so that each of their edges runs through it.
constexpr int kFrameW = 37, kFrameH = 29;
constexpr int kOutW = 45, kOutH = 26;

Arry NoiseFrame(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 65535);
    return MakeFrame(kFrameW, kFrameH, [&](int, int) {
        const uint16_t v = uint16_t(d(rng));
        return dRGB16Pixel(v, v, v);
    });
}

struct TurnCase {
    const char* name;
    double dx, dy; // shift of the first frame, pixels
    float angle;
    float scaling;
    bool edge;         // every covered pixel counts, not only whole ones
    int interpolation; // 0 bilinear, 1 bilinear unless enlarged
    int type;          // the combiner: 0 deviation band, 2 sigma clipping
    uint16_t limit;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

// Frame f lies f whole pixels from the first one, turned f + 1 times the
// angle.
ImageListEntry Placement(const TurnCase& c, int frame)
{
    ImageListEntry e;
    e.X = float((c.dx + frame) * 256.0);
    e.Y = float((c.dy - frame) * 256.0);
    e.Angle = c.angle * float(1 + frame);
    e.Scaling = c.scaling;
    return e;
}

// What the combiner's cells hold after one pass.
struct Sums {
    std::vector<uint32_t> sum, weight;
    std::vector<double> squares;
};

// The pass through MapPixel and SampleGrey at every output pixel, as the
// accumulator sets the frame up; limits (null in the first pass) are the
// reference words of each cell.
void AddReference(const StackAccumulator& acc, const TurnCase& c, const Arry& frame, const ImageListEntry& e,
                  const std::vector<uint32_t>* limits, float b, Sums& out)
{
    FrameResampler r;
    r.Init(e, acc.scale, false);
    r.interpolation = (acc.interpolation == 1 && !(acc.scale > 1.0)) ? 0 : acc.interpolation;
    r.SetSource(&frame, double(e.X) / 256.0, double(e.Y) / 256.0);
    r.SetTarget(acc.cx, acc.cy, true);
    const int threshold = acc.edgeFlag ? 1 : 7;
    for (int y = 0; y < kOutH; ++y)
        for (int x = 0; x < kOutW; ++x) {
            if (r.MapPixel(x, y) < threshold)
                continue;
            const int32_t v = r.SampleGrey();
            if (c.limit != 0 && v > c.limit)
                continue;
            const size_t k = size_t(y) * kOutW + x;
            if (limits) {
                const int32_t l = int32_t((*limits)[k]);
                if (!(v < l && (c.type != 0 || float(v) > float(l) * b)))
                    continue;
            }
            out.sum[k] += uint32_t(v);
            out.weight[k] += 256;
            if (c.type == 2 && !limits)
                out.squares[k] += double(v) * v;
        }
}

Sums Held(StackAccumulator& acc, const StackCombineSettings& cs, bool squares)
{
    Sums s;
    for (uint32_t y = 0; y < kOutH; ++y)
        for (uint32_t x = 0; x < kOutW; ++x) {
            s.sum.push_back(acc.Colour()->Sum(x, y, 0));
            s.weight.push_back(acc.Colour()->Weight(x, y, 0));
            s.squares.push_back(squares ? cs.Squares(uint64_t(y) * kOutW + x)[0] : 0.0);
        }
    return s;
}

class StackGreyTurned : public ::testing::TestWithParam<TurnCase> {};

TEST_P(StackGreyTurned, SameSumsAsTheEdgeRulesAtEveryPixel)
{
    const TurnCase& c = GetParam();
    const Arry frames[3] = {NoiseFrame(11), NoiseFrame(12), NoiseFrame(13)};
    // Grey samples and packed pixels take the same path.
    for (bool greySource : {true, false}) {
        SCOPED_TRACE(greySource ? "grey samples" : "packed pixels");
        StackAccumulator acc;
        acc.SetSize(kOutW, kOutH, 1.0);
        acc.edgeFlag = c.edge;
        acc.interpolation = c.interpolation;
        StackCombineSettings cs;
        cs.Begin(c.type, acc);
        cs.SetKappa(1.5f);
        if (c.type == 0)
            cs.SetDeviationLimits(0.1, -0.1);
        std::vector<uint32_t> limits;
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            const size_t n = size_t(kOutW) * kOutH;
            Sums want{std::vector<uint32_t>(n), std::vector<uint32_t>(n), std::vector<double>(n)};
            for (int f = 0; f < 3; ++f) {
                const ImageListEntry e = Placement(c, f);
                ImageFileIter it;
                if (greySource) {
                    it.greyFrames = true;
                    ASSERT_TRUE(it.AdoptGreyCopy(frames[f]));
                } else {
                    ASSERT_TRUE(it.SetArray(&frames[f]));
                }
                ASSERT_TRUE(acc.AddFrame(it, e, nullptr, c.limit, &cs)) << it.ErrorText();
                AddReference(acc, c, frames[f], e, pass == 0 ? nullptr : &limits, cs.B, want);
            }
            ASSERT_EQ(acc.Colour()->Channels(), 1);
            const Sums got = Held(acc, cs, c.type == 2 && pass == 0);
            uint64_t reached = 0;
            for (uint32_t w : want.weight)
                reached += w != 0;
            // Each case reaches some cells and misses others.
            EXPECT_GT(reached, 0u);
            EXPECT_LT(reached, n);
            EXPECT_TRUE(got.sum == want.sum);
            EXPECT_TRUE(got.weight == want.weight);
            EXPECT_TRUE(got.squares == want.squares);
            cs.Finish();
            if (pass == 0) {
                cs.NextPass();
                limits.clear();
                for (uint64_t k = 0; k < n; ++k)
                    limits.push_back(acc.Ref(k, 0));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StackGreyTurned,
    ::testing::Values(TurnCase{"Small", 0.37, -0.61, 0.05f, 1.0f, false, 0, 2, 0},
                      TurnCase{"SmallEdges", 0.37, -0.61, 0.05f, 1.0f, true, 0, 2, 0},
                      // The cosine snaps to 1, the sine does not.
                      TurnCase{"Tiny", 2.3, 1.6, 2e-7f, 1.0f, true, 0, 2, 0},
                      // Positions just below a whole pixel: their fractions
                      // round up to the next pixel, the last one at an edge.
                      TurnCase{"TinyBelowWholePixel", 3.0 - 1e-6, -2.0 - 1e-6, 3e-7f, 1.0f, true, 0, 2, 0},
                      TurnCase{"TinyBelowWholePixelInner", 3.0 - 1e-6, -2.0 - 1e-6, 3e-7f, 1.0f, false, 0, 2, 0},
                      // Both snap: a shift walked pixel by pixel.
                      TurnCase{"SnapsToNoTurn", 1.45, -0.8, 5e-8f, 1.0f, true, 0, 2, 0},
                      TurnCase{"Large", -3.3, 2.7, 0.6f, 1.0f, true, 0, 2, 0},
                      TurnCase{"LargeNegative", 4.1, -1.9, -0.45f, 1.0f, false, 0, 2, 0},
                      TurnCase{"RightAngle", 0.5, 0.25, 1.5707964f, 1.0f, true, 0, 2, 0},
                      TurnCase{"NearlyHalfTurn", -0.75, 1.125, 3.1f, 1.0f, true, 0, 2, 0},
                      TurnCase{"HalfTurn", 1.5, -0.5, 3.1415927f, 1.0f, false, 0, 2, 0},
                      TurnCase{"ScaledWithinUnity", 0.21, 0.83, 0.03f, 1.002f, true, 0, 2, 0},
                      TurnCase{"LimitedInterpolation", 0.21, 0.83, 0.03f, 0.997f, true, 1, 2, 0},
                      TurnCase{"SampleLimit", 0.64, -0.33, 0.2f, 1.0f, true, 0, 2, 40000},
                      TurnCase{"MostlyOutside", 30.2, -20.7, 0.1f, 1.0f, true, 0, 2, 0},
                      TurnCase{"DeviationBand", 0.37, -0.61, 0.05f, 1.0f, true, 0, 0, 0},
                      TurnCase{"DeviationBandLimit", -1.2, 0.4, -0.3f, 1.0f, false, 0, 0, 50000}),
    PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
