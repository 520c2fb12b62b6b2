// The data-entry dialog over a set of 10^6 X, Y and Z values, offscreen at
// 1280 x 800: opening it to its first paint, a full repaint, Ctrl+End with
// its repaint, the row-mode toggle, Ctrl+Ins at row 0 (which moves three
// arrays of a million elements) and the paste of 10^4 lines of three values
// at the last row (the rows it needs are inserted in one call).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridDialog.h"
#include "ui/grid/GridModel.h"

namespace {

// Has to run before the first widget is made. The application is created once and shared by the
// benchmarks, whichever of them runs first.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "grid_dialog_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

constexpr uint32_t kRows = 1000000;

// The values repeat after 9973 rows: a scale of 0.5 runs from -100 to 4886, and -0.125 from -100
// down to -1346.5.
Arry Values(double scale)
{
    Arry a;
    a.Init1D(ArryElemType::Double, kRows);
    double* p = reinterpret_cast<double*>(a.Data());
    for (uint32_t i = 0; i < kRows; ++i)
        p[i] = static_cast<double>(i % 9973) * scale - 100;
    return a;
}

// Grants whatever the dialog requests without doing any work, so the owner adds next to nothing to
// the times.
class Owner : public GridDialogOwner {
public:
    bool ObjectRequest(GridRequest, GridDataRecord&) override { return true; }
};

// The dialog is given pointers to these members, so a Data must outlive it. The benchmarks declare
// d before dialog, which destroys them in the right order.
struct Data {
    Arry x = Values(0.5), y = Values(0.25), z = Values(-0.125);
    Owner owner;
};

std::unique_ptr<GridDialog> Open(Data& d)
{
    auto dialog = std::make_unique<GridDialog>(nullptr, "Kurve 1", &d.owner, &d.x, &d.y, &d.z);
    dialog->resize(1280, 800);
    dialog->show();
    // Handles the events that follow show(), then paints once directly, so the caller gets a
    // dialog that has been drawn. BM_OpenToFirstPaint times all of this.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    dialog->Grid()->Cells()->repaint();
    return dialog;
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    EnsureApplication();
    Data d;
    for (auto _ : state) {
        auto dialog = Open(d);
        benchmark::DoNotOptimize(dialog->Grid()->Model().rowCount);
        // Closing the dialog and handling the events this leaves behind are kept out of the
        // opening time.
        state.PauseTiming();
        dialog.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Repaint(benchmark::State& state)
{
    EnsureApplication();
    Data d;
    auto dialog = Open(d);
    for (auto _ : state)
        dialog->Grid()->Cells()->repaint();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

void BM_CtrlEndAndRepaint(benchmark::State& state)
{
    EnsureApplication();
    Data d;
    auto dialog = Open(d);
    GridModel& m = dialog->Grid()->Model();
    for (auto _ : state) {
        // Returns to the top and paints there untimed; otherwise the second Ctrl+End would start
        // at the end and have nowhere to go.
        state.PauseTiming();
        m.SetCurrentCell(0, 0);
        dialog->Grid()->Cells()->repaint();
        state.ResumeTiming();
        m.HandleKey(GridKey::End, 1, true, false);
        dialog->Grid()->Cells()->repaint();
    }
}
BENCHMARK(BM_CtrlEndAndRepaint)->Unit(benchmark::kMillisecond);

void BM_ToggleRowWise(benchmark::State& state)
{
    EnsureApplication();
    Data d;
    auto dialog = Open(d);
    for (auto _ : state) {
        // The mode flips with each iteration, so the reported time is a mean over both directions.
        dialog->Grid()->ToggleRowWise();
        dialog->Grid()->Cells()->repaint();
    }
}
BENCHMARK(BM_ToggleRowWise)->Unit(benchmark::kMillisecond);

void BM_CtrlInsAtRow0(benchmark::State& state)
{
    EnsureApplication();
    Data d;
    auto dialog = Open(d);
    GridModel& m = dialog->Grid()->Model();
    for (auto _ : state) {
        state.PauseTiming();
        m.SetCurrentCell(0, 0);
        state.ResumeTiming();
        m.HandleKey(GridKey::Insert, 1, true, false);
        dialog->Grid()->Cells()->repaint();
    }
}
// The inserted rows stay in the set, so the fixed count limits its growth to about 20 rows in a
// million.
BENCHMARK(BM_CtrlInsAtRow0)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PasteLinesAtTheEnd(benchmark::State& state)
{
    EnsureApplication();
    Data d;
    auto dialog = Open(d);
    GridModel& m = dialog->Grid()->Model();
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += std::to_string(i) + "\t" + std::to_string(i * 0.5) + "\t" + std::to_string(-i) + "\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        // dataRows is read again for each paste, because the one before has lengthened the set and
        // moved its last row.
        m.SetCurrentCell(dialog->Grid()->dataRows - 1, 1);
        state.ResumeTiming();
        m.PasteBlockText(text);
        dialog->Grid()->Cells()->repaint();
    }
    // The row count after the last paste, which shows how far the set has grown.
    state.counters["rows"] = dialog->Grid()->dataRows;
}
BENCHMARK(BM_PasteLinesAtTheEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
