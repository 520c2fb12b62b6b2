// The image list as the list dialog's check list, without a window: rows of
// a 10,000-entry list filled into a sink, 1,000 pending moves with every
// mark changed written back, and every entry rated.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "stack/ImageList.h"
#include "stack/ImageListRows.h"

namespace {

// The benchmarks run list work on a generated list, with this sink in place of a check list
// control. FillListBox passes each row to AddRow, and the summed lengths give the row texts a use.
// The move benchmark records its moves in an ImageListChanges and applies them with the row states
// to a copy of the list. The rating benchmark rates one and the same list on every pass.
class CountingSink : public CheckListSink {
public:
    uint32_t ViewFlags() const override { return ListRowsIndex; }
    void AddRow(const std::string& text, bool checked, bool master) override
    {
        // The flags count as 0 or 1: a checked row of 30 characters that is not the master adds
        // 31.
        bytes += text.size() + checked + master;
    }
    size_t bytes = 0;
};

ImageList MakeList(int32_t n)
{
    ImageList list;
    for (int32_t p = 0; p < n; ++p) {
        list.SetEntry(p, "/data/night/frame_" + std::to_string(p) + ".fits");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.X = static_cast<float>(p % 97) * 3.0f;
        e.Trans.order = 1;
        e.Trans.nr = 20;
        e.Trans.id = 40;
        e.Trans.nm = 35;
        // Gives 13 different values from 0 to 1.2; p = 100 leaves 9 and so gets 0.9.
        e.Trans.sig = (p % 13) * 0.1;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    return list;
}

void BM_FillListBox(benchmark::State& state)
{
    const ImageList list = MakeList(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        CountingSink sink;
        list.FillListBox(sink, 0);
        benchmark::DoNotOptimize(sink.bytes);
    }
}
BENCHMARK(BM_FillListBox)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ApplyMovesAndMarks(benchmark::State& state)
{
    const int32_t n = 10000;
    const ImageList original = MakeList(n);
    std::vector<ListRowState> rows(static_cast<size_t>(n), ListRowState{true, false});
    // Agrees with the Master_Index of 0 that MakeList sets.
    rows[0].master = true;
    for (auto _ : state) {
        // Copying the list and recording the moves stay outside the time, and each pass applies
        // its moves to an unchanged list.
        state.PauseTiming();
        ImageList list = original;
        ImageListChanges changes;
        // Both factors are coprime to 10000, so no source and no target position comes twice in
        // 1000 moves: i = 1 gives 7919 and 4729, i = 2 gives 5838 and 9458.
        for (int32_t i = 0; i < state.range(0); ++i)
            changes.Record((i * 7919) % n, (i * 104729) % n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(changes.Apply(list, rows));
    }
}
BENCHMARK(BM_ApplyMovesAndMarks)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RateAll(benchmark::State& state)
{
    ImageList list = MakeList(static_cast<int32_t>(state.range(0)));
    const double weights[6] = {0.5, 1.0, 0.1, 0.2, 0.1, 1.0};
    for (auto _ : state) {
        // Cleared on every pass, so no count carries over from the pass before.
        int32_t counts[6] = {};
        list.RateAll(false, weights, 3, counts);
        benchmark::DoNotOptimize(counts[1]);
    }
}
BENCHMARK(BM_RateAll)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
