// The double grid in a 1920 x 1080 window, offscreen: a full repaint of the
// cells, and one Page Down with its repaint, over 10^3 and 10^6 rows of 20
// columns. The two sizes should cost the same: painting visits only the rows
// in view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <vector>

#include "ui/grid/DblGrid.h"

namespace {

void EnsureApplication()
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so they are static
    // rather than locals of the first call.
    static int argc = 1;
    static char name[] = "grid_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        // The last argument 0 keeps a platform already set in the environment. Qt reads the
        // variable while the application is constructed, so it has to be set before that.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

constexpr int kColumns = 20;

struct Shown {
    explicit Shown(int rows) : table(static_cast<size_t>(rows) * kColumns)
    {
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<double>(i % 9973) * 0.37 - 1000;
        window.resize(1920, 1080);
        grid = new DblGrid(&window, 100, table.data(), kColumns, rows, false, "Spalte %1d", "%1d");
        grid->setGeometry(0, 0, 1920, 1080);
        grid->SetDigits(-3);
        window.show();
        // Lets the show and layout events run here, so that they do not fall into the timed loop.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        grid->Cells()->repaint();
    }
    // Declared before window, so it is destroyed after it: the grid is given a pointer into this
    // vector and must not outlive it. Resizing the vector would leave that pointer dangling.
    std::vector<double> table;
    QWidget window;
    DblGrid* grid = nullptr;
};

void BM_FullRepaint(benchmark::State& state)
{
    EnsureApplication();
    Shown s(static_cast<int>(state.range(0)));
    // Starts half-way down, at row 500 or 500000, so a cost that grew with the row number would
    // show.
    s.grid->Model().SetCurrentCell(static_cast<int>(state.range(0)) / 2, 0);
    QApplication::processEvents();
    for (auto _ : state)
        s.grid->Cells()->repaint();
}
BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(20)
    ->ReportAggregatesOnly(true);

void BM_PageDownAndRepaint(benchmark::State& state)
{
    EnsureApplication();
    const int rows = static_cast<int>(state.range(0));
    Shown s(rows);
    GridModel& m = s.grid->Model();
    for (auto _ : state) {
        // Goes back to the top, untimed, once fewer than two pages remain. With 1000 rows and 40
        // visible, that happens from row 920 on, so a timed Page Down has a full page to move.
        if (m.CurrentRow() + 2 * m.visibleRows >= rows) {
            state.PauseTiming();
            m.SetCurrentCell(0, 0);
            s.grid->Cells()->repaint();
            state.ResumeTiming();
        }
        m.HandleKey(GridKey::PageDown, 1, false, false);
        s.grid->Cells()->repaint();
    }
}
BENCHMARK(BM_PageDownAndRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(20)
    ->ReportAggregatesOnly(true);

}  // namespace
