// Alignment of one frame to the master through the matcher front end on
// seeded synthetic 1024 x 1024 frames (360 stars of peak SNR 50 to 400, the
// same sky and read noise in both): the time of the match from detected star
// lists, and as counters the mean position error of the recovered transform
// over a grid of the frame and the residual rms of the pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "align/MatchSettings.h"
#include "align/StarList.h"
#include "align/Trans.h"
#include "tests/align/StarField.h"

namespace {

struct Frames {
    StarList master, image;
    TRANS truth;
};

Frames MakeFrames()
{
    Frames f;
    f.truth.SetRotScale(-40.2, 25.6, -1.2 * M_PI / 180.0, 1.0);
    StarField master(1024, 1024, 1000.0, 5.0, 11), image(1024, 1024, 1000.0, 5.0, 12);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(-480.0, 480.0), unit(0.0, 1.0);
    std::vector<FieldStar> placed;
    while (placed.size() < 360) {
        FieldStar s{pos(rng), pos(rng), std::sqrt(1025.0) * 50.0 * std::pow(8.0, unit(rng)), 2.0};
        bool clear = true;
        for (const FieldStar& p : placed)
            clear = clear && std::hypot(p.x - s.x, p.y - s.y) >= 16.0;
        if (!clear)
            continue;
        placed.push_back(s);
        FieldStar m = s, i = s;
        TransApply(f.truth, i.x, i.y, 1);
        m.x += 512, m.y += 512, i.x += 512, i.y += 512;
        master.AddStar(m);
        if (i.x > 12 && i.x < 1012 && i.y > 12 && i.y < 1012)
            image.AddStar(i);
    }
    f.master.settings.threshold = f.image.settings.threshold = 3.0;
    f.master.Detect(master.Render(), false);
    f.image.Detect(image.Render(), false);
    return f;
}

void BM_MatchToMaster(benchmark::State& state)
{
    const int scalingMode = static_cast<int>(state.range(0));
    const Frames frames = MakeFrames();
    MatchSettings settings;
    for (auto _ : state) {
        StarList image = frames.image;
        settings = MatchSettings{};
        settings.scalingMode = static_cast<int16_t>(scalingMode);
        std::string message;
        if (image.MatchToMaster(frames.master, settings, message) != 0)
            state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(settings.result);
    }
    const TRANS& t = settings.result.trans;
    double sum = 0.0;
    int points = 0;
    for (double x = -512.0; x <= 512.0; x += 64.0)
        for (double y = -512.0; y <= 512.0; y += 64.0) {
            double fx = x, fy = y, tx = x, ty = y;
            TransApply(t, fx, fy, 1);
            TransApply(frames.truth, tx, ty, 1);
            sum += std::hypot(fx - tx, fy - ty);
            ++points;
        }
    state.counters["pairs"] = t.nm;
    state.counters["meanErrorPx"] = sum / points;
    state.counters["residualPx"] = std::sqrt((t.sx * t.sx + t.sy * t.sy) / 2.0);
}
// Scaling modes: 3 least-squares linear, 2 similarity snapped to 1x.
BENCHMARK(BM_MatchToMaster)->Arg(3)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
