#include "align/PlaneMedian.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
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

const char* KernelName(MedianKernel kernel)
{
    switch (kernel) {
    case MedianKernel::Plain: return "plain";
    case MedianKernel::Avx2: return "AVX2";
    case MedianKernel::Avx512: return "AVX-512BW";
    }
    return "?";
}

std::vector<MedianKernel> AvailableKernels()
{
    std::vector<MedianKernel> kernels;
    for (const MedianKernel k : {MedianKernel::Plain, MedianKernel::Avx2, MedianKernel::Avx512})
        if (MedianKernelAvailable(k))
            kernels.push_back(k);
    return kernels;
}

// The filter limited to a kernel for the scope.
struct KernelLimit {
    explicit KernelLimit(MedianKernel k) { LimitMedianKernel(k); }
    ~KernelLimit() { LimitMedianKernel(MedianKernel::Widest); }
    KernelLimit(const KernelLimit&) = delete;
    KernelLimit& operator=(const KernelLimit&) = delete;
};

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
    // In every kernel the processor has, the narrow one every machine has
    // among them.
    for (const MedianKernel kernel : AvailableKernels()) {
        const KernelLimit limit(kernel);
        std::vector<uint16_t> out(in.size());
        MedianFilterPlane(in.data(), out.data(), c.width, c.height, c.radius);
        EXPECT_EQ(out, reference) << KernelName(kernel);
    }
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

TEST(PlaneMedianKernels, ThePlainOneIsEverywhere)
{
    ASSERT_TRUE(MedianKernelAvailable(MedianKernel::Plain));
    // A wider kernel implies the narrower ones.
    if (MedianKernelAvailable(MedianKernel::Avx512)) {
        EXPECT_TRUE(MedianKernelAvailable(MedianKernel::Avx2));
    }
}

namespace {

// Frames as the detection meets them, cut to a few rows and columns.
enum class Scene {
    SkyGradient,    // a sky rising across the frame with noise
    HotPixels,      // that sky with single hot and cold pixels and hot pairs
    SaturatedStars, // bright stars whose cores sit at 65535, beside faint ones
    AboutHalf,      // values about 32768 with many ties (the signed order flips there)
};

struct RowsCase {
    std::string name;
    Scene scene;
    int width, height;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint16_t> Frame(Scene scene, int w, int h)
{
    std::mt19937 rng(static_cast<unsigned>(w * 131 + h * 7 + static_cast<int>(scene)));
    std::normal_distribution<double> noise(0.0, 14.0);
    std::vector<double> v(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[static_cast<size_t>(y) * w + x] = 1200.0 + 3.0 * x + 5.0 * y + noise(rng);
    switch (scene) {
    case Scene::SkyGradient: break;
    case Scene::HotPixels:
        for (size_t i = 0; i < v.size(); ++i)
            if (rng() % 7 == 0)
                v[i] = rng() % 3 == 0 ? 0.0 : 65535.0;
        // Two hot pixels side by side and one above another: still fewer
        // than half of any window.
        v[0] = v[v.size() - 1] = 65535.0;
        if (w > 2)
            v[1] = 65535.0;
        break;
    case Scene::SaturatedStars: {
        std::uniform_real_distribution<double> place(0.0, 1.0);
        for (int s = 0; s < 1 + w * h / 40; ++s) {
            const double cx = place(rng) * w, cy = place(rng) * h;
            const double peak = s % 2 ? 400000.0 : 3000.0 * place(rng);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    v[static_cast<size_t>(y) * w + x] +=
                        peak * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2.0 * 1.5 * 1.5));
        }
        break;
    }
    case Scene::AboutHalf:
        for (double& d : v)
            d = 32764.0 + static_cast<double>(rng() % 9);
        break;
    }
    std::vector<uint16_t> frame(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        frame[i] = static_cast<uint16_t>(std::clamp(std::lround(v[i]), 0L, 65535L));
    return frame;
}

std::vector<RowsCase> RowsCases()
{
    const std::pair<Scene, const char*> scenes[] = {{Scene::SkyGradient, "Sky"},
                                                    {Scene::HotPixels, "HotPixels"},
                                                    {Scene::SaturatedStars, "SaturatedStars"},
                                                    {Scene::AboutHalf, "AboutHalf"}};
    // About the vector lengths (8, 16 and 32 values), and one wider than
    // the narrow kernel's blocks of columns.
    const int widths[] = {1, 2, 3, 15, 16, 17, 31, 33, 63, 64, 65, 1100};
    std::vector<RowsCase> cases;
    for (const auto& [scene, name] : scenes)
        for (const int w : widths)
            for (int h = 1; h <= 5; ++h)
                cases.push_back({std::string(name) + "_" + std::to_string(w) + "x" + std::to_string(h), scene, w, h});
    return cases;
}

class PlaneMedianRows : public testing::TestWithParam<RowsCase> {};

} // namespace

// Any run of rows, as the detection asks for them (a band with the rows
// above and below it, every second row on its own for the sky), in every
// kernel the processor has: the rows of the filtered plane, and nothing
// written beyond them.
TEST_P(PlaneMedianRows, AnyRunOfRowsMatchesTheSortedWindow)
{
    const RowsCase& c = GetParam();
    const std::vector<uint16_t> in = Frame(c.scene, c.width, c.height);
    const std::vector<uint16_t> reference = Reference(in, c.width, c.height, 1);
    constexpr uint16_t kUntouched = 4321;
    for (const MedianKernel kernel : AvailableKernels()) {
        const KernelLimit limit(kernel);
        for (int first = 0; first < c.height; ++first)
            for (int rows = 1; first + rows <= c.height; ++rows) {
                std::vector<uint16_t> out(static_cast<size_t>(c.width) * (rows + 1), kUntouched);
                MedianFilterRows(in.data(), c.width, c.height, 1, first, rows, out.data());
                const std::vector<uint16_t> expected(reference.begin() + static_cast<ptrdiff_t>(first) * c.width,
                                                     reference.begin() +
                                                         static_cast<ptrdiff_t>(first + rows) * c.width);
                const std::vector<uint16_t> got(out.begin(), out.begin() + static_cast<ptrdiff_t>(rows) * c.width);
                ASSERT_EQ(got, expected) << KernelName(kernel) << ", rows " << first << " to " << first + rows - 1;
                ASSERT_TRUE(std::all_of(out.begin() + static_cast<ptrdiff_t>(rows) * c.width, out.end(),
                                        [](uint16_t v) { return v == kUntouched; }))
                    << KernelName(kernel) << ", rows " << first << " to " << first + rows - 1;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Align, PlaneMedianRows, testing::ValuesIn(RowsCases()), NamedCaseName());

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
