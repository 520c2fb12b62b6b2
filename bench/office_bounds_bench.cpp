// The whole-sheet import of a workbook whose used area reaches far beyond
// its data: four values and one stray value in Z1000000 (26 x 10^6 cells) or
// in XFD1048576 (17 x 10^9 cells), refused with their size; beside it the
// import of a dense 1000 x 1000 sheet of numbers (10^6 cells), and of the
// largest workbooks just under the read bounds: 4 x 10^6 cells of numbers,
// and 2000 texts of 32000 characters (64 x 10^6 bytes, under the text
// bound of 64 MiB) beside a column of numbers. Each reports
// the time and the peak growth of the program's resident memory over the
// run (the office's own memory is not counted). Starts a headless office on
// a profile in a temporary folder; its start is not measured.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/Arry.h"
#include "bench/BenchOffice.h"
#include "data/d2DSet.h"
#include "platform/office/OpenOfficeCalc.h"
#include "platform/office/UnoOffice.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/SheetWholeImport.h"

namespace {

constexpr int kSide = 1000;
// The workbooks at the bounds: 4 columns of this many rows, and this many
// texts of this length.
constexpr int kBoundRows = 1000000;
constexpr int kBoundTexts = 2000;
constexpr int kBoundTextLength = 32000;

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMegabytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(std::string(key) + ":", 0) == 0)
            return std::atof(line.c_str() + std::strlen(key) + 1) / 1024.0;
    return 0;
}

// The peak of the resident memory starts anew from the current one, after
// the memory freed before went back to the system.
void ResetPeak()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

Arry Matrix(int columns, int rows)
{
    Arry m;
    const int32_t extents[2] = {columns, rows};
    m.InitN(ArryElemType::Double, 2, extents);
    double* d = reinterpret_cast<double*>(m.Data());
    for (int i = 0; i < columns * rows; ++i)
        d[i] = 0.25 * i + 1e-3 * (i % 7);
    return m;
}

struct Workbooks : BenchOffice {
    bool ready = false;

    Workbooks() : BenchOffice("bounds-bench")
    {
        if (!calc || !office->Ensure())
            return;
        Make("dicht.xlsx", [&] { calc->WriteMatrix(Matrix(kSide, kSide), 0, 0); });
        Make("streu-z.xlsx", [&] {
            calc->WriteMatrix(Matrix(2, 2), 0, 0);
            calc->WriteMatrix(Matrix(1, 1), 25, 999999);
        });
        Make("zellgrenze.xlsx", [&] {
            for (int part = 0; part < 4; ++part)
                calc->WriteMatrix(Matrix(4, kBoundRows / 4), 0, part * (kBoundRows / 4));
        });
        Make("textgrenze.xlsx", [&] {
            const std::string text(kBoundTextLength, 'y');
            for (int r = 0; r < kBoundTexts; ++r)
                calc->SetCellText(0, r, text);
            calc->WriteMatrix(Matrix(1, kBoundTexts), 1, 0);
        });
        Make("streu-xfd.xlsx", [&] {
            calc->WriteMatrix(Matrix(2, 2), 0, 0);
            calc->WriteMatrix(Matrix(1, 1), 16383, 1048575);
        });
        ready = true;
    }
    template <class F>
    void Make(const char* name, F write)
    {
        calc->Start("", 51, 0);
        calc->BindSheets();
        calc->SheetByIndex(0);
        write();
        calc->SaveAs(Path(name), 51);
        calc->Close();
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
};

Workbooks& Books()
{
    static Workbooks books;
    return books;
}

// Imports the workbook as a program does (first sheet, Z only); whether it
// was read, and the peak growth of the resident memory in MB.
bool Import(const std::string& path, std::string& error, double& grownMb)
{
    SheetRequest request;
    request.sheetNumber = 1;
    request.flags = SheetFillZ;
    d3DSet set;
    SheetImport import(&set);
    ResetPeak();
    const double before = StatusMegabytes("VmRSS");
    const bool read = ImportWholeSheet(*Books().calc, path, import, error, request, nullptr) == 0;
    grownMb = std::max(grownMb, StatusMegabytes("VmHWM") - before);
    return read;
}

void BM_ImportDenseMillionCells(benchmark::State& state)
{
    if (!Books().ready) {
        state.SkipWithError("no office");
        return;
    }
    double grown = 0;
    for (auto _ : state) {
        std::string error;
        if (!Import(Books().Path("dicht.xlsx"), error, grown))
            state.SkipWithError(error.c_str());
    }
    state.counters["peak_growth_MB"] = grown;
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ImportDenseMillionCells)->Unit(benchmark::kMillisecond)->Iterations(3);

const char* const kAtBounds[] = {"zellgrenze.xlsx", "textgrenze.xlsx"};

// The largest workbooks the import takes: read whole, with the time and
// the program's peak growth.
void BM_ImportAtTheBounds(benchmark::State& state)
{
    if (!Books().ready) {
        state.SkipWithError("no office");
        return;
    }
    state.SetLabel(kAtBounds[state.range(0)]);
    double grown = 0;
    for (auto _ : state) {
        std::string error;
        if (!Import(Books().Path(kAtBounds[state.range(0)]), error, grown))
            state.SkipWithError(error.c_str());
    }
    state.counters["peak_growth_MB"] = grown;
    state.SetItemsProcessed(state.iterations() * (state.range(0) == 0 ? 4 * kBoundRows : 2 * kBoundTexts));
}
BENCHMARK(BM_ImportAtTheBounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

const char* const kStray[] = {"streu-z.xlsx", "streu-xfd.xlsx"};

void BM_ImportStrayCell(benchmark::State& state)
{
    if (!Books().ready) {
        state.SkipWithError("no office");
        return;
    }
    state.SetLabel(kStray[state.range(0)]);
    double grown = 0;
    for (auto _ : state) {
        std::string error;
        if (Import(Books().Path(kStray[state.range(0)]), error, grown))
            state.SkipWithError("the stray cell's sheet was read");
    }
    state.counters["peak_growth_MB"] = grown;
}
BENCHMARK(BM_ImportStrayCell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
