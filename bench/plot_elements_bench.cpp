// Taking all diagrams of a plot file of 10^6 points into a page as loaded
// elements (the options kept from a batch, so no dialog), against loading
// the same file as the whole page: what the elements road adds to reading
// the diagrams.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/DiagList.h"
#include "diagram/Diagram.h"
#include "plot/DiagWindow.h"
#include "plot/PlotPageFile.h"
#include "plot/PlotWindow.h"

namespace {

// Writes one plot file on first use and times two ways of reading it back. Both benchmarks fetch
// the path before their timed loop, so building and saving the data stays out of the figures.
// Every pass then starts from a new window: one takes the diagrams through LoadElementsFromFile,
// with BatchPlot answering the choice of diagrams, and the other calls LoadPlot. Both check the
// diagram count and report the same number of items, so their rates compare directly.
constexpr uint32_t kPointsPerDiagram = 500000;
constexpr int kDiagrams = 2;

std::unique_ptr<Arry> Ramp(double scale)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, kPointsPerDiagram);
    auto* v = reinterpret_cast<double*>(a->Data());
    // The sawtooth of period 7 outweighs a small slope, so the values do not simply rise: with
    // scale 0.001, element 6 is 0.756 and element 7 is 0.007.
    for (uint32_t i = 0; i < kPointsPerDiagram; ++i)
        v[i] = scale * i + (i % 7) * 0.125;
    return a;
}

const std::string& FilePath()
{
    // The initialiser runs on the first call only; later calls return the stored path. The process
    // id in the name keeps runs at the same time from writing to one file.
    static const std::string path = [] {
        const std::string p = "/tmp/orvanex-elements-bench-" + std::to_string(::getpid()) + ".dgm";
        DiagWindow w("Messung");
        DiagList list;
        for (int k = 0; k < kDiagrams; ++k) {
            auto d = std::make_unique<Diagram>(DT_2D);
            for (int dir = 0; dir < 2; ++dir) {
                AxisSpec s;
                s.Init(dir, 0);
                d->AddAxis(s);
            }
            // The slope of y depends on k, so the two curves differ: 0.5 in the first diagram and
            // 1.5 in the second.
            d->AddCurve(Ramp(0.001).release(), Ramp(0.5 + k).release(), nullptr, 1, true, false);
            list.Insert(d.release(), true, "Kurve", -1);
        }
        if (const char* error = SavePlotFile(p.c_str(), w, list)) {
            std::fprintf(stderr, "Writing the benchmark file failed: %s\n", error);
            std::exit(1);
        }
        std::atexit([] { ::unlink(FilePath().c_str()); });
        return p;
    }();
    return path;
}

// A page that takes every diagram of the file without asking.
class BatchPlot : public PlotWindow {
public:
    BatchPlot() : PlotWindow("Plot 1")
    {
        PlotLoadOptions& o = LoadOptions();
        o.multiState = kLaterFileOfBatch;
        o.sameForFollowing = 1;
        o.mode = kLoadDiagrams;
    }
    // Indices count from 0, so a file of 2 diagrams gives {0, 1} and a count of 0 gives an empty
    // choice.
    std::vector<int32_t> ChooseFileDiagrams(int32_t count, const std::string&) override
    {
        std::vector<int32_t> all;
        for (int32_t i = 0; i < count; ++i)
            all.push_back(i);
        return all;
    }
};

void BM_LoadAllDiagramsAsElements(benchmark::State& state)
{
    const std::string& path = FilePath();
    for (auto _ : state) {
        // Making and destroying the window, with the points it holds, is part of the timed pass
        // here and in BM_LoadPlot.
        BatchPlot w;
        if (w.LoadElementsFromFile(path, -1) != 1 || w.diagrams.Count() != kDiagrams)
            state.SkipWithError("load");
        benchmark::DoNotOptimize(w.diagrams.GetDiagram(0)->FirstCurve()->PointCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDiagrams * kPointsPerDiagram);
}
BENCHMARK(BM_LoadAllDiagramsAsElements)->Unit(benchmark::kMillisecond);

void BM_LoadPlot(benchmark::State& state)
{
    const std::string& path = FilePath();
    for (auto _ : state) {
        PlotWindow w("Plot 1");
        // LoadPlot reports success by a null pointer, unlike LoadElementsFromFile above, where 1
        // is the expected result.
        if (w.LoadPlot(path.c_str(), -2) != nullptr || w.diagrams.Count() != kDiagrams)
            state.SkipWithError("load");
        benchmark::DoNotOptimize(w.diagrams.GetDiagram(0)->FirstCurve()->PointCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDiagrams * kPointsPerDiagram);
}
BENCHMARK(BM_LoadPlot)->Unit(benchmark::kMillisecond);

}  // namespace
