// The program's large lists: the data-set list box filled from 100,000 sets,
// and a checked drag list of 10,000 rows losing its 5,000 unchecked ones,
// after which every remaining row is traced back to its first index.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "data/DDtIterator.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "ui/ChkDragList.h"
#include "ui/DListBox.h"
#include "ui/DragListData.h"

namespace {

// Creates the one QApplication on the first call and keeps it to the end of the process, since
// widgets can't be built without it and Qt allows one instance at a time.
void EnsureApplication()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static instead of locals of the call.
    static int argc = 1;
    static char name[] = "lists_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        // The final 0 keeps a platform already set in the environment; the variable has to be in
        // place before the constructor below picks the platform.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

void BM_DListBoxFill(benchmark::State& state)
{
    EnsureApplication();
    const int n = static_cast<int>(state.range(0));
    DataSetStore store;
    store.EnsureSet(n - 1);
    DDtIterator it(&store);
    const int32_t extent = 8;
    int i = 0;
    // The iterator walks the sets in order while i numbers their titles. This happens before the
    // timed loop, so only the list box is measured.
    for (QuelmoData* set = it.MoveTo(0); set; set = it.Next(), ++i) {
        set->X.InitN(ArryElemType::Double, 1, &extent);
        set->Y.InitN(ArryElemType::Double, 1, &extent);
        set->twoD = 1;
        set->SetTitle(("Messreihe " + std::to_string(i)).c_str());
    }
    for (auto _ : state) {
        // The box is built and destroyed within the timed loop, so its own cost counts along with
        // Fill.
        DListBox list(nullptr, 1400, &store);
        benchmark::DoNotOptimize(list.Fill(1, -1, true, true, 60));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DListBoxFill)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

class Rows : public DragListData {
public:
    void Fill(HDragList& list) override
    {
        // The cast is unchecked: this model may only be attached to a ChkDragList.
        auto& chk = static_cast<ChkDragList&>(list);
        // Even rows are checked and odd ones are not, so kept and removed rows alternate: 0, 2, 4
        // and so on to 9998 stay.
        for (int i = 0; i < 10000; ++i)
            chk.AddStringData("Licht_" + std::to_string(i) + ".fits", i % 2 ? 0 : DLR_CHECKED);
    }
};

void BM_ChkDragListRemoveUnchecked(benchmark::State& state)
{
    EnsureApplication();
    for (auto _ : state) {
        // The removal uses up the list, so each pass fills a new one with the clock stopped. The
        // model is declared first and so outlives the list that points to it.
        state.PauseTiming();
        Rows model;
        ChkDragList list(nullptr, 1305, DLF_CHECKBOXES | DLF_DRAG, &model);
        list.Refill();
        state.ResumeTiming();
        list.RemoveItem(-2);
        int64_t sum = 0;
        // With the kept rows tracing back to 0, 2, ..., 9998, the sum is 24,995,000. Handing it to
        // DoNotOptimize keeps the lookups from being dropped.
        for (int r = 0; r < list.count(); ++r)
            sum += model.PriorIndex(r);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ChkDragListRemoveUnchecked)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
