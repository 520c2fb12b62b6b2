// The star lists of frames like users take, word for word: every figure of
// every record (to 17 digits), the list's bounds and its sky noise, as a
// digest that the detection gave before its work was rearranged for speed.
// Each frame is detected from a plane, from grey samples in the file's row
// order (as the alignment reads frames) and in column order, on one thread
// and on four, the frames one after another so that each detection follows
// another of a different size and kind (and, in turn, one without a sky mesh).
#include "align/StarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StarField.h"
#include "base/Arr2DIter.h"
#include "image/ColourPlaneIter.h"
#include "support/OmpThreads.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kSky = 1200.0;
constexpr double kReadNoise = 6.0;

uint64_t Mix(uint64_t h, const std::string& text)
{
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

uint64_t MixNumber(uint64_t h, double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g;", v);
    return Mix(h, text);
}

// The digest of everything a detection leaves in its list.
uint64_t Digest(const StarList& list)
{
    uint64_t h = 14695981039346656037ULL;
    h = MixNumber(h, list.Count());
    h = MixNumber(h, list.skyNoise);
    for (const double v : {list.minX, list.minY, list.maxX, list.maxY})
        h = MixNumber(h, v);
    for (int32_t k = 0; k < list.Count(); ++k) {
        const StarRecord& r = list.Star(k);
        for (const double v : {r.amplitude, r.fwhm, r.eccentricity, r.angle, r.deformation, r.x, r.y, r.sortKey})
            h = MixNumber(h, v);
    }
    return h;
}

struct Frame {
    const char* name;
    uint64_t digest; // what the list gave before
    int32_t least;   // stars it holds at least
    std::unique_ptr<StarField> field;
    StarPlane plane;
};

double Noise()
{
    return std::sqrt(kSky + kReadNoise * kReadNoise);
}

void AddCatalogue(StarField& f, uint32_t seed, size_t n, double blends)
{
    const double hw = 0.5 * (f.Width() - 30), hh = 0.5 * (f.Height() - 30);
    for (const FieldStar& s : RealisticCatalogue(seed, n, hw, hh, Noise(), 6.0, 600.0, blends))
        f.AddStar({s.x + 0.5 * (f.Width() - 1), s.y + 0.5 * (f.Height() - 1), s.amplitude, s.width});
}

void AddHotPixels(StarField& f, size_t n, uint32_t seed)
{
    for (const auto& [x, y] : HotPixelsBeside(f.stars, n, 0.0, 0.0, seed))
        if (x > 0 && y > 0 && x < f.Width() - 1 && y < f.Height() - 1)
            f.AddHotPixel(x, y, 25000.0);
}

// The frames in the order they are detected: a harsh one first.
std::vector<Frame>& Frames()
{
    static std::vector<Frame> frames = [] {
        std::vector<Frame> out;
        auto add = [&](const char* name, uint64_t digest, int32_t least, int32_t w, int32_t h, uint32_t seed) {
            out.push_back({name, digest, least, std::make_unique<StarField>(w, h, kSky, kReadNoise, seed), {}});
            return out.back().field.get();
        };
        // Saturated stars in a strong glow, and a satellite trail.
        StarField* f = add("SaturatedGlowTrail", 0xcbcd8c395c25e3ddULL, 200, 1201, 817, 3);
        f->AddCornerGlow(6000.0, 700.0);
        AddCatalogue(*f, 31, 500, 0.1);
        for (int k = 0; k < 25; ++k)
            f->AddStar({40.0 + 45.0 * k, 60.0 + 27.0 * k, 250000.0, 2.2});
        f->AddTrail(10.0, 700.0, 1190.0, 120.0, 900.0, 1.3);
        // A rich field on a rising sky: more candidates than the list keeps.
        f = add("GradientBlendsHotPixels", 0x3052e843c3fde787ULL, 900, 1003, 701, 5);
        f->AddSkyGradient(0.3, 0.6);
        AddCatalogue(*f, 52, 1500, 0.2);
        AddHotPixels(*f, 60, 53);
        // Vignetting without a flat, on an odd width.
        f = add("VignettedOddWidth", 0x63eef1b3fb342503ULL, 150, 997, 643, 7);
        f->Vignette(0.7);
        AddCatalogue(*f, 71, 400, 0.15);
        AddHotPixels(*f, 20, 72);
        // A small frame, searched on one thread.
        f = add("SmallOddFrame", 0x988bf50283d9fdfaULL, 20, 333, 251, 9);
        f->AddSkyGradient(0.15, 2.0);
        AddCatalogue(*f, 91, 60, 0.2);
        for (Frame& frame : out)
            frame.plane = frame.field->Render();
        return out;
    }();
    return frames;
}

// How the frame reaches the detection.
enum class Road { Plane, GreyRows, GreyColumns };

int32_t DetectOn(StarList& list, const StarPlane& plane, Road road, std::vector<uint16_t>& turned)
{
    if (road == Road::Plane)
        return list.Detect(plane, false);
    Arr2DIter samples;
    const uint32_t w = static_cast<uint32_t>(plane.width), h = static_cast<uint32_t>(plane.height);
    if (road == Road::GreyRows) {
        samples.InitRaw(const_cast<uint16_t*>(plane.pixels), w, h, 2, 2 * w);
    } else {
        turned.resize(static_cast<size_t>(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                turned[static_cast<size_t>(x) * h + y] = plane.pixels[static_cast<size_t>(y) * w + x];
        samples.InitRaw(turned.data(), w, h, 2 * h, 2);
    }
    return list.DetectInImage(PlaneSource::GreySamples(samples), 0, nullptr, false);
}

struct RoadCase {
    const char* name;
    Road road;
    int threads;
    // Before each frame another detection on the same thread: of the
    // frame before, without a median (no sky mesh) and with five stars.
    bool between = false;
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class StarDetectDigest : public testing::TestWithParam<RoadCase> {};

} // namespace

TEST_P(StarDetectDigest, EveryFrameGivesTheListItGaveBefore)
{
    const RoadCase& c = GetParam();
    OmpThreads threads(c.threads);
    std::vector<uint16_t> turned;
    const Frame* before = &Frames().back();
    for (const Frame& frame : Frames()) {
        if (c.between) {
            // The same detection on a thread of its own, which kept nothing
            // from detections before.
            auto other = [&](std::vector<uint16_t>& buffer) {
                StarList list;
                list.settings.medianRadius = 0;
                list.settings.maxStars = 5;
                DetectOn(list, before->plane, c.road, buffer);
                return Digest(list);
            };
            uint64_t fresh = 0;
            std::thread([&] {
                const OmpThreads own(c.threads);
                std::vector<uint16_t> buffer;
                fresh = other(buffer);
            }).join();
            EXPECT_EQ(other(turned), fresh) << "before " << frame.name;
        }
        before = &frame;
        StarList list;
        DetectOn(list, frame.plane, c.road, turned);
        EXPECT_GE(list.Count(), frame.least) << frame.name;
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llxULL", static_cast<unsigned long long>(Digest(list)));
        char want[32];
        std::snprintf(want, sizeof want, "0x%016llxULL", static_cast<unsigned long long>(frame.digest));
        EXPECT_STREQ(text, want) << frame.name << ": " << list.Count() << " stars, sky noise " << list.skyNoise;
    }
}

INSTANTIATE_TEST_SUITE_P(Align, StarDetectDigest,
                         testing::Values(RoadCase{"PlaneOneThread", Road::Plane, 1},
                                         RoadCase{"PlaneFourThreads", Road::Plane, 4},
                                         RoadCase{"GreyRowsOneThread", Road::GreyRows, 1},
                                         RoadCase{"GreyRowsFourThreads", Road::GreyRows, 4},
                                         RoadCase{"GreyColumnsOneThread", Road::GreyColumns, 1},
                                         RoadCase{"GreyColumnsFourThreads", Road::GreyColumns, 4},
                                         RoadCase{"GreyRowsBetweenOthers", Road::GreyRows, 4, true},
                                         RoadCase{"PlaneBetweenOthers", Road::Plane, 1, true}),
                         [](const testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
