// A set of 10^5 cells (50000 points of X and Y, as a measured series with a
// title) exported through the office into an xlsx and an xls workbook, and
// each workbook read back by the whole-sheet import, in the same run.
// Starts a headless office on a profile in a temporary folder; its start is
// not measured here.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "base/Arry.h"
#include "bench/BenchOffice.h"
#include "data/d2DSet.h"
#include "platform/office/OpenOfficeCalc.h"
#include "platform/office/UnoOffice.h"
#include "spreadsheet/SheetExport.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/SheetWholeImport.h"

namespace {

constexpr uint32_t kPoints = 50000;  // two columns: 10^5 cells

struct Transfer : BenchOffice {
    d3DSet set;
    bool ready = false;

    Transfer() : BenchOffice("transfer-bench")
    {
        if (!office)
            return;
        set.X.Init1D(ArryElemType::Double, kPoints);
        set.Y.Init1D(ArryElemType::Double, kPoints);
        double* x = reinterpret_cast<double*>(set.X.Elem1D(0));
        double* y = reinterpret_cast<double*>(set.Y.Elem1D(0));
        for (uint32_t i = 0; i < kPoints; ++i) {
            x[i] = 0.01 * i;
            y[i] = 1000.0 * std::exp(-x[i] / 130.0) + 3.0 * std::sin(x[i]);
        }
        set.Set2D(true);
        ready = office->Ensure();
    }
    std::string Path(const std::string& ext) const { return folder + "/transfer." + ext; }
};

Transfer& TheTransfer()
{
    static Transfer transfer;
    return transfer;
}

const char* const kFormats[] = {"xlsx", "xls"};

void BM_ExportSet100kCells(benchmark::State& state)
{
    Transfer& t = TheTransfer();
    if (!t.ready) {
        state.SkipWithError("no office");
        return;
    }
    const std::string ext = kFormats[state.range(0)];
    state.SetLabel(ext);
    SheetImport item(&t.set);
    item.AppendText("Datensatz1");
    item.AppendText("Entladekurve");
    for (auto _ : state) {
        std::string error;
        if (!ExportToSpreadsheet(*t.calc, t.Path(ext), false, &item, 1, error))
            state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_ExportSet100kCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportSheet100kCells(benchmark::State& state)
{
    Transfer& t = TheTransfer();
    if (!t.ready) {
        state.SkipWithError("no office");
        return;
    }
    const std::string ext = kFormats[state.range(0)];
    state.SetLabel(ext);
    SheetRequest request;
    request.sheetName.Assign("Datensatz1");
    request.flags = SheetLinePerArray | SheetFillX | SheetFillY;
    for (auto _ : state) {
        d3DSet back;
        SheetImport import(&back);
        std::string error;
        if (ImportWholeSheet(*t.calc, t.Path(ext), import, error, request, nullptr) != 0 ||
            back.X.GetSize1D() != kPoints)
            state.SkipWithError(error.empty() ? "short read" : error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_ImportSheet100kCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
