// Overhead of driving a stepped job through the progress dialog: steps per
// second of a job whose step does nothing (timer tick, step, bar update).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "base/SteppedJob.h"
#include "platform/WinDefs.h"
#include "ui/ProgressDialog.h"

namespace {

// Times a job whose step only counts, once driven by the dialog's Execute and once by RunJobLoop,
// so that the two item rates can be compared. The dialog benchmark first calls EnsureApplication,
// which creates the one QApplication and keeps it for the rest of the process; the bare loop does
// without that call.
void EnsureApplication()
{
    // Qt keeps references to argc and argv, so both must live as long as the application.
    static int argc = 1;
    static char name[] = "progress_step_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

class EmptyJob : public SteppedJob {
public:
    explicit EmptyJob(int steps) : steps_(steps) {}
    // Counts before it compares: with 3 steps the calls answer 1, 2 and StepFinished, so a job
    // takes exactly steps_ calls.
    StepResult Step() override { return ++done_ < steps_ ? done_ : StepFinished; }

private:
    int steps_;
    int done_ = 0;
};

void BM_ProgressDialogEmptyStep(benchmark::State& state)
{
    EnsureApplication();
    const int steps = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EmptyJob job(steps);
        ProgressDialog dlg(nullptr, 0, "Bench", &job);
        dlg.SetRange(0, steps);
        benchmark::DoNotOptimize(dlg.Execute());
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_ProgressDialogEmptyStep)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JobLoopEmptyStep(benchmark::State& state)
{
    const int steps = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EmptyJob job(steps);
        benchmark::DoNotOptimize(RunJobLoop(job));
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_JobLoopEmptyStep)->Arg(100000);

} // namespace
