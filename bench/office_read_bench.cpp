// Reading a 1000 x 1000 numeric range through the office: the office's read
// of the range (its data array, copied into cell values), the conversion of
// those cells into a double array by the read cursor alone, and both in one
// go, in the same run. Starts a headless office on a profile in a temporary
// folder (the first start on a new profile takes some seconds).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "bench/BenchOffice.h"
#include "platform/office/OpenOfficeCalc.h"
#include "platform/office/UnoOffice.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/pSA.h"

namespace {

constexpr int kSide = 1000;

struct OfficeRange : BenchOffice {
    bool ready = false;

    OfficeRange() : BenchOffice("office-bench")
    {
        if (!calc || !calc->Start("", 0, 0))
            return;
        calc->BindSheets();
        calc->SheetByIndex(0);
        Arry m;
        const int32_t extents[2] = {kSide, kSide};
        m.InitN(ArryElemType::Double, 2, extents);
        double* d = reinterpret_cast<double*>(m.Data());
        for (int i = 0; i < kSide * kSide; ++i)
            d[i] = 0.25 * i;
        calc->WriteMatrix(m, 0, 0);
        calc->BindCellRange(0, 0, kSide - 1, kSide - 1);
        ready = true;
    }
    ~OfficeRange()
    {
        if (calc && ready)
            calc->Close();
    }
};

OfficeRange& Range()
{
    static OfficeRange range;
    return range;
}

void BM_OfficeReadRange(benchmark::State& state)
{
    if (!Range().ready) {
        state.SkipWithError("no office");
        return;
    }
    for (auto _ : state) {
        CellValue cells;
        benchmark::DoNotOptimize(Range().calc->ReadRange(cells, 0));
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_OfficeReadRange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Read2DOfOfficeCells(benchmark::State& state)
{
    if (!Range().ready) {
        state.SkipWithError("no office");
        return;
    }
    CellValue cells;
    Range().calc->ReadRange(cells, 0);
    for (auto _ : state) {
        pSA cursor(cells);
        Arry values;
        benchmark::DoNotOptimize(cursor.Read2D(values));
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Read2DOfOfficeCells)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OfficeReadRangeAndRead2D(benchmark::State& state)
{
    if (!Range().ready) {
        state.SkipWithError("no office");
        return;
    }
    for (auto _ : state) {
        CellValue cells;
        Range().calc->ReadRange(cells, 0);
        pSA cursor(cells);
        Arry values;
        benchmark::DoNotOptimize(cursor.Read2D(values));
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_OfficeReadRangeAndRead2D)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
