// The data view's live redraw: ten sets of 10^5 points each in one 2D view.
// The repaint alone against the rebuild that notice 2 (a shown set changed)
// starts plus the repaint, measured in the same run; the curves refer to the
// sets' arrays, so the rebuild copies nothing and stays small beside the
// paint. The counter "ratio" gives (rebuild + repaint) / repaint.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "bench/BenchDiagramImage.h"
#include "data/ColorPalette.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "plot/DataWindow.h"
#include "plot/DiagPrnWin.h"

namespace {

class Host : public DataViewHost {
public:
    const ColorPalette& ClientPalette() const override { return palette; }
    void SetViewPalette(const ColorPalette& p) override { palette = p; }
    void NotifyDisplayChanged(int32_t) override {}
    void SelectSet(int32_t, bool) override {}
    void SetSetName(int32_t, const std::string&) override {}
    void MarkModified() override {}
    void SetCaption(const std::string&) override {}
    std::string Caption() const override { return {}; }
    ColorPalette palette;
};

void FillStore(DataSetStore& store, int sets, uint32_t points)
{
    for (int s = 0; s < sets; ++s) {
        store.EnsureSet(s);
        QuelmoData* set = store.GetSet(static_cast<uint32_t>(s));
        set->X.Init1D(ArryElemType::Double, points);
        set->Y.Init1D(ArryElemType::Double, points);
        for (uint32_t i = 0; i < points; ++i) {
            const double x = i * 1e-3;
            const double y = std::sin(x * (s + 1)) + 0.1 * s;
            std::memcpy(set->X.Elem1D(i), &x, sizeof x);
            std::memcpy(set->Y.Elem1D(i), &y, sizeof y);
        }
        set->Set2D(true);
        set->flags |= kDataViewMarkFlag;
    }
}

void BM_DataViewRebuildAndRepaint(benchmark::State& state)
{
    BenchGuiApp();
    DataSetStore store;
    FillStore(store, 10, 100000);
    Host host;
    BenchImageWindow w;
    DiagPrnWin prn(w);
    DataWindow view(prn, &store, host, kDataViewMarkFlag);
    view.Setup();
    using Clock = std::chrono::steady_clock;
    double paintOnly = 0, rebuildAndPaint = 0, rebuildOnly = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        w.Paint(prn.diagram);
        auto t1 = Clock::now();
        store.GetSet(3)->flags |= DSF_Changed;
        view.Notice(2, 0, 0, nullptr);
        store.GetSet(3)->flags &= ~DSF_Changed;
        auto tr = Clock::now();
        w.Paint(prn.diagram);
        auto t2 = Clock::now();
        rebuildOnly += std::chrono::duration<double>(tr - t1).count();
        paintOnly += std::chrono::duration<double>(t1 - t0).count();
        rebuildAndPaint += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(w.image.constBits());
    }
    state.counters["ratio"] = paintOnly > 0 ? rebuildAndPaint / paintOnly : 0;
    state.counters["rebuild_ms"] = 1e3 * rebuildOnly / static_cast<double>(state.iterations());
    state.counters["repaint_ms"] = 1e3 * paintOnly / static_cast<double>(state.iterations());
    state.counters["rebuild_repaint_ms"] = 1e3 * rebuildAndPaint / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DataViewRebuildAndRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
