// The data-set manager over a store of 10^6 sets, offscreen: opening it
// (the dialog, its pages and the list of every set) and the deferred refresh
// after one set changed elsewhere, each against filling a set list with the
// same rows directly. The counter "rows" is the list's length.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Quelmo.h"
#include "app/ZuwsDialog.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetManagerRules.h"
#include "platform/WinDefs.h"
#include "ui/DListBox.h"

namespace {

constexpr int kSets = 1000000;

Quelmo& Client()
{
    static int argc = 1;
    static char name[] = "set_manager_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    static Quelmo* client = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The settings of the run stay out of the user's own.
        static char folder[] = "/tmp/set_manager_benchXXXXXX";
        if (mkdtemp(folder))
            setenv("ORVANEX_CONFIG_DIR", folder, 1);
        app = new QApplication(argc, argv);
        client = new Quelmo;
        DataSetStore& store = client->Sets();
        store.EnsureSet(kSets - 1);
        int n = 0;
        for (QuelmoData* s = store.First(); s; s = static_cast<QuelmoData*>(s->next), ++n)
            if (n % 7 == 0) {
                s->SetSize(4, 0);
                s->Set2D(true);
                s->SetTitle("Messung");
            }
    }
    return *client;
}

void BM_FillSetListDirectly(benchmark::State& state)
{
    Quelmo& client = Client();
    DListBox list(nullptr, 11542, &client.Sets());
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Fill(1, 0, true, false, 95));
    state.counters["rows"] = list.count();
}
BENCHMARK(BM_FillSetListDirectly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenManager(benchmark::State& state)
{
    Quelmo& client = Client();
    int rows = 0;
    for (auto _ : state) {
        auto manager = std::make_unique<ZuwsDialog>(client, PackStart(0, 0), kNoPosition);
        manager->ShowModeless();
        rows = manager->SetList()->count();
        manager->Destroy(IDCANCEL);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenManager)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefreshAfterOneSetChanged(benchmark::State& state)
{
    Quelmo& client = Client();
    ZuwsDialog manager(client, PackStart(0, 0), kNoPosition);
    manager.ShowModeless();
    for (auto _ : state) {
        client.Sets().MarkChangedAndNotify(14, false);
        while (manager.PendingRefresh() != 0)
            QApplication::processEvents();
    }
    state.counters["rows"] = manager.SetList()->count();
    manager.Destroy(IDCANCEL);
}
BENCHMARK(BM_RefreshAfterOneSetChanged)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
