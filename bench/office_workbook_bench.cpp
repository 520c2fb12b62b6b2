// A set of 10^6 points (X and Y) exported into an xlsx workbook through the
// office, beside the office storing the same sheet it holds already and
// making and storing it by its own calls; and the workbook read back by the
// whole-sheet import, beside the office loading it alone. Then a set of 10^5
// cells (50000 points with a title) exported into xlsx and xls and each read
// back. Starts a headless office on a profile in a temporary folder; its
// start is not measured.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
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

// The million-point benchmarks count one item per point, while the series benchmarks count two
// cells per point, so the two item rates do not compare directly.
constexpr uint32_t kPoints = 1000000;
constexpr uint32_t kSeriesPoints = 50000;  // two columns: 10^5 cells

// The state all benchmarks here share: two filled sets and one office. ready stays false when the
// base class has no office, and each benchmark tests it before it touches calc.
struct Office : BenchOffice {
    d3DSet set;
    d3DSet series;  // a measured decay with a ripple
    bool ready = false;

    Office() : BenchOffice("workbook-bench")
    {
        if (!office)
            return;
        // Both arrays get the Double type and their length before the raw pointers are taken,
        // because the loop writes through them as plain doubles.
        set.X.Init1D(ArryElemType::Double, kPoints);
        set.Y.Init1D(ArryElemType::Double, kPoints);
        double* x = reinterpret_cast<double*>(set.X.Elem1D(0));
        double* y = reinterpret_cast<double*>(set.Y.Elem1D(0));
        for (uint32_t i = 0; i < kPoints; ++i) {
            x[i] = 0.001 * i;
            // The divisor starts at 1, so the first point is 1 and the last, i = 999999, is
            // 0.000001 at x = 999.999.
            y[i] = 1.0 / (i + 1);
        }
        set.Set2D(true);
        series.X.Init1D(ArryElemType::Double, kSeriesPoints);
        series.Y.Init1D(ArryElemType::Double, kSeriesPoints);
        double* t = reinterpret_cast<double*>(series.X.Elem1D(0));
        double* u = reinterpret_cast<double*>(series.Y.Elem1D(0));
        for (uint32_t i = 0; i < kSeriesPoints; ++i) {
            t[i] = 0.01 * i;
            // The decay starts at 1000 and has fallen to about 21.4 at the last point (t =
            // 499.99). The ripple is at most 3, so the values stay positive.
            u[i] = 1000.0 * std::exp(-t[i] / 130.0) + 3.0 * std::sin(t[i]);
        }
        series.Set2D(true);
        // Set last, so ready is true only when both sets are filled and the office has answered.
        ready = office->Ensure();
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // The sheet as the export writes it, made by the office's own calls.
    void MakeSheet()
    {
        // The book stays open when MakeSheet returns, so the caller has to store it if wanted and
        // then close it.
        calc->Start("", 51, 0);
        calc->BindSheets();
        calc->SheetByIndex(0);
        calc->SetCellText(0, 0, "Datensatz1");
        calc->WriteLine(set.X, 0, 1, true);
        calc->WriteLine(set.Y, 1, 1, true);
    }
};

Office& TheOffice()
{
    // Built on the first call and kept until the program ends. Every benchmark asks for it before
    // its timed loop, so filling the sets and starting the office stay out of the times.
    static Office office;
    return office;
}

void BM_ExportToSpreadsheetXlsx(benchmark::State& state)
{
    Office& o = TheOffice();
    if (!o.ready) {
        state.SkipWithError("no office");
        return;
    }
    // The item points at the shared set, so building it outside the loop copies no points into the
    // measured time.
    SheetImport item(&o.set);
    item.AppendText("Datensatz1");
    for (auto _ : state) {
        std::string error;
        // The file export.xlsx stays in the folder and is the input of BM_ImportWholeSheetXlsx and
        // BM_OfficeLoadsXlsx. This benchmark is therefore registered before them and has to run
        // first.
        if (!ExportToSpreadsheet(*o.calc, o.Path("export.xlsx"), false, &item, 1, error))
            state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ExportToSpreadsheetXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OfficeMakesAndStoresXlsx(benchmark::State& state)
{
    Office& o = TheOffice();
    if (!o.ready) {
        state.SkipWithError("no office");
        return;
    }
    for (auto _ : state) {
        // Making the sheet is inside the timed loop, so each pass pays for the new book, both
        // columns, the storing and the closing.
        o.MakeSheet();
        o.calc->SaveAs(o.Path("own.xlsx"), 51);
        o.calc->Close();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_OfficeMakesAndStoresXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OfficeStoresXlsx(benchmark::State& state)
{
    Office& o = TheOffice();
    if (!o.ready) {
        state.SkipWithError("no office");
        return;
    }
    // The sheet is made once before the loop and only SaveAs is timed. The difference from
    // BM_OfficeMakesAndStoresXlsx is what making and closing the book costs.
    o.MakeSheet();
    for (auto _ : state)
        o.calc->SaveAs(o.Path("stored.xlsx"), 51);
    o.calc->Close();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_OfficeStoresXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ImportWholeSheetXlsx(benchmark::State& state)
{
    Office& o = TheOffice();
    if (!o.ready) {
        state.SkipWithError("no office");
        return;
    }
    SheetRequest request;
    request.flags = SheetLinePerArray | SheetFillX | SheetFillY | SheetKeepEmptyCells;
    for (auto _ : state) {
        // A fresh set for each pass, so the length tested below comes from this read and not from
        // an earlier one.
        d3DSet back;
        SheetImport import(&back);
        std::string error;
        // The length is looked at only after a return of 0. A wrong length with no error text is
        // reported as a short read.
        if (ImportWholeSheet(*o.calc, o.Path("export.xlsx"), import, error, request, nullptr) != 0 ||
            back.X.GetSize1D() != kPoints)
            state.SkipWithError(error.empty() ? "short read" : error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ImportWholeSheetXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OfficeLoadsXlsx(benchmark::State& state)
{
    Office& o = TheOffice();
    if (!o.ready) {
        state.SkipWithError("no office");
        return;
    }
    for (auto _ : state) {
        // No cell is fetched here, so the import's time above this one is the cost of bringing the
        // cells over into the set.
        o.calc->Start(o.Path("export.xlsx"), 51, SheetStartReadOnly);
        o.calc->Close();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_OfficeLoadsXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

const char* const kSeriesFormats[] = {"xlsx", "xls"};

void BM_ExportSet100kCells(benchmark::State& state)
{
    Office& o = TheOffice();
    if (!o.ready) {
        state.SkipWithError("no office");
        return;
    }
    // The benchmark's argument picks the format: Arg(0) is xlsx and Arg(1) is xls. The label puts
    // it beside the result.
    const std::string ext = kSeriesFormats[state.range(0)];
    state.SetLabel(ext);
    SheetImport item(&o.series);
    // The import below asks for a sheet of this name, so the two texts must stay the same.
    item.AppendText("Datensatz1");
    item.AppendText("Entladekurve");
    for (auto _ : state) {
        std::string error;
        if (!ExportToSpreadsheet(*o.calc, o.Path("series." + ext), false, &item, 1, error))
            state.SkipWithError(error.c_str());
    }
    // Two cells per point: 100000 items for each pass.
    state.SetItemsProcessed(state.iterations() * 2 * kSeriesPoints);
}
BENCHMARK(BM_ExportSet100kCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportSheet100kCells(benchmark::State& state)
{
    Office& o = TheOffice();
    if (!o.ready) {
        state.SkipWithError("no office");
        return;
    }
    // The same index and file name as in the export, so each format reads back the file that
    // BM_ExportSet100kCells wrote for it.
    const std::string ext = kSeriesFormats[state.range(0)];
    state.SetLabel(ext);
    SheetRequest request;
    request.sheetName.Assign("Datensatz1");
    request.flags = SheetLinePerArray | SheetFillX | SheetFillY;
    for (auto _ : state) {
        d3DSet back;
        SheetImport import(&back);
        std::string error;
        if (ImportWholeSheet(*o.calc, o.Path("series." + ext), import, error, request, nullptr) != 0 ||
            back.X.GetSize1D() != kSeriesPoints)
            state.SkipWithError(error.empty() ? "short read" : error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kSeriesPoints);
}
BENCHMARK(BM_ImportSheet100kCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
