// The data-set list box filled from a large store: rows per second of
// DListBox::Fill over 100,000 sets of pairs with titles.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "data/DDtIterator.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "ui/DListBox.h"

namespace {

// Fills a list box from a store prepared once before timing. The application object must exist
// before the first widget, and it is created once with static arguments because Qt keeps referring
// to them. A platform already set in the environment is kept.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "set_lists_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

void BM_DListBoxFill(benchmark::State& state)
{
    EnsureApplication();
    const int n = static_cast<int>(state.range(0));
    DataSetStore store;
    // Takes the highest index, not a count: 100,000 sets end at 99,999.
    store.EnsureSet(n - 1);
    DDtIterator it(&store);
    const int32_t extent = 8;
    int i = 0;
    for (QuelmoData* set = it.MoveTo(0); set; set = it.Next(), ++i) {
        set->X.InitN(ArryElemType::Double, 1, &extent);
        set->Y.InitN(ArryElemType::Double, 1, &extent);
        set->twoD = 1;
        set->SetTitle(("Messreihe " + std::to_string(i)).c_str());
    }
    for (auto _ : state) {
        // A new list box each round means that its construction and destruction are timed together
        // with the filling.
        DListBox list(nullptr, 1400, &store);
        benchmark::DoNotOptimize(list.Fill(1, -1, true, true, 60));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DListBoxFill)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
