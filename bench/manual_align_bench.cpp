// Speed of the manual alignment's comparison: one search value over a
// 1024 x 1024 section at a fractional place (megapixels of the section per
// second, one core), and a whole sub-pixel search (search radius 10, 1/8
// pixel, interpolation radius 2) on a textured frame shifted by a fraction.
#include "imagedoc/ImageComparison.h"

#include "stack/ImageListEntry.h"
#include "tests/calib/MasterImages.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Noise with a fixed seed, so every run compares the same pixels. One 32-bit draw supplies the
// three colour bytes of a pixel, and the fourth byte marks it as valid.
AlignPreview RandomPreview(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    AlignPreview p;
    p.Resize(w, h);
    for (size_t i = 0; i < p.px.size(); i += 4) {
        const uint32_t v = rng();
        p.px[i] = uint8_t(v), p.px[i + 1] = uint8_t(v >> 8), p.px[i + 2] = uint8_t(v >> 16);
        p.px[i + 3] = AlignPreview::kValid;
    }
    return p;
}

void SearchValueOfASection(benchmark::State& state)
{
    const AlignPreview master = RandomPreview(1024, 1024, 1);
    const AlignPreview frame = RandomPreview(1100, 1100, 2);
    const int method = static_cast<int>(state.range(0));
    // The offsets are in 1/256 pixel: 20 * 256 + 96 is 20.375 pixels and 30 * 256 + 160 is 30.625.
    // The frame is 76 pixels larger than the section each way to leave room for them.
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchValue(method, CompareSections(master, frame, 20 * 256 + 96, 30 * 256 + 160, 7u, method == 3)));
    state.counters["MP/s"] =
        benchmark::Counter(1024.0 * 1024.0 / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(SearchValueOfASection)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Evaluates a smooth pattern at (x - tx, y - ty), so a fractional shift is exact up to the
// rounding to whole counts and needs no resampling.
Arry Texture(int w, int h, double tx, double ty)
{
    return MasterImage(w, h, [&](int x, int y) {
        const double px = x - tx, py = y - ty;
        // The two terms add at most 12000 + 8000 to either side of 30000, so the value stays
        // within 10000 to 50000 and fits 16 bits without clamping.
        const double v = 30000 + 12000 * std::sin(px / 9.0) * std::cos(py / 13.0) +
                         8000 * std::sin((px + py) / 5.0) * std::sin(py / 7.0);
        const uint16_t g = static_cast<uint16_t>(v);
        return dRGB16Pixel(g, g, g);
    });
}

void SubPixelSearch(benchmark::State& state)
{
    ManualAlignSettings settings;
    settings.levels[0] = settings.levels[1] = settings.levels[2] = 1;
    settings.options = 0;
    settings.method = 2;
    // Three halvings of a pixel give the 1/8 step. The shift used below, 2.375 and -1.25, is 19
    // and -10 such steps, so it lies on the search grid and within the radius of 10 pixels.
    settings.resolution = 3;
    settings.searchRadius = 10;
    settings.interpRadius = 2;
    const Arry master = Texture(1200, 1200, 0, 0);
    const Arry frameImage = Texture(1200, 1200, 2.375, -1.25);
    ImageComparison cmp(settings);
    // The section starts at 88 and ends before 1112, which leaves 88 pixels on every side of the
    // 1200, more than the search and interpolation radii need together.
    const SubFieldRange section[2] = {{88, 1024, 1}, {88, 1024, 1}};
    cmp.Setup(master, section, nullptr, 1.0, BayerPhase{255, 0});
    AlignPreview frame;
    BuildPreview(frameImage, 0, 0, 1200, 1200, PreviewMapping(settings.levels, settings.backgrounds, 1.0),
                 BayerPhase{255, 0}, frame);
    cmp.SetFrame(std::move(frame));
    for (auto _ : state) {
        // Puts the window back to the master's place before each search; otherwise later passes
        // would start from the match already found and measure a different search.
        AlignWindow& w = cmp.Window(0);
        w.current[0] = w.masterStart[0];
        w.current[1] = w.masterStart[1];
        cmp.MoveBy(0, 0, 0, -1, false);
    }
    // The place found is reported so that a fast but wrong search shows up. The true shift in
    // these units is 608 and -320, from 2.375 * 256 and -1.25 * 256.
    ImageListEntry e;
    cmp.StoreEntry(e);
    state.counters["x/256"] = e.X;
    state.counters["y/256"] = e.Y;
}
BENCHMARK(SubPixelSearch)->Unit(benchmark::kMillisecond);

} // namespace
