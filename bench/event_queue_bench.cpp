// Queuing data-set events while a handler runs: 10^4 changes of distinct
// sets for a handler that queues each set once, against inserting the same
// 10^4 keys into a std::unordered_map in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>

#include "data/EventQueue.h"

namespace {

constexpr int32_t kChanges = 10000;

void QueueDistinctSetsWhileRunning(benchmark::State& state)
{
    UserButtonSet handlers;
    handlers.Define(-1, TriggerDescription{0, {UserButtonSet::kSetTrigger}}, "A=1", 2);
    for (auto _ : state) {
        EventQueue queue;
        queue.AddSetEvent(1, 1, true);
        queue.RunNext(handlers, [&](const UserButtonSet::Entry&) {
            for (int32_t s = 1; s <= kChanges; ++s)
                queue.AddSetEvent(s, 1, true);
        });
        benchmark::DoNotOptimize(queue.Size());
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(QueueDistinctSetsWhileRunning)->Unit(benchmark::kMicrosecond);

void UnorderedMapOfTheSameKeys(benchmark::State& state)
{
    for (auto _ : state) {
        std::unordered_map<uint64_t, uint32_t> map;
        for (int32_t s = 1; s <= kChanges; ++s)
            ++map[(uint64_t{1} << 32) | static_cast<uint32_t>(s)];
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(UnorderedMapOfTheSameKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
