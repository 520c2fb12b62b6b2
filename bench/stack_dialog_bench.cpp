// A stack run through the stack dialog offscreen against the same job in a
// plain loop: megapixels per second over seeded 6000 x 4000 FITS frames, so
// that what the dialog adds per frame (timer tick, bar, caption) shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/StackJob.h"
#include "imagewin/StackProgressDialog.h"
#include "stack/StackOptions.h"
#include "tests/support/ListEntries.h"

namespace {

// Stacks the same frames once through the progress dialog and once through a bare loop. Frames
// writes the test files and caches their list, and Prepared turns a copy of that list into a job
// with its reference and master set, all while the clock is paused. The two runs then differ only
// in what drives the job, and SetRate converts their rounds into megapixels.
constexpr int kW = 6000, kH = 4000, kFrames = 4;

void EnsureApplication()
{
    // Static because QApplication holds references to the arguments for as long as it lives.
    static int argc = 1;
    static char name[] = "stack_dialog_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

// Seeded texture frames with whole-pixel shifts, written once.
const ImageList& Frames()
{
    static ImageList list;
    if (list.Count() > 0)
        return list;
    const char* dir = std::getenv("TMPDIR");
    for (int f = 0; f < kFrames; ++f) {
        const std::string path = std::string(dir ? dir : "/tmp") + "/stack_dialog_bench_" + std::to_string(f) + ".fits";
        uint32_t seed = 11u + static_cast<uint32_t>(f);
        const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
            auto* s = static_cast<uint16_t*>(samples);
            for (int k = 0; k < kW * kH; ++k) {
                // A linear congruential step that wraps at 32 bits. The shift keeps the top 10
                // bits, 0 to 1023, so samples run from 1000 to 2023.
                seed = seed * 1664525u + 1013904223u;
                s[k] = static_cast<uint16_t>(1000 + (seed >> 22));
            }
        }, nullptr);
        if (error) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error);
            std::exit(1);
        }
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        // X counts 256 to the pixel, so frames 0 to 3 are shifted by 0, 1, 2 and 3 pixels.
        e.X = static_cast<float>(256 * f);
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;
    return list;
}

std::unique_ptr<StackJob> Prepared(ImageList& list, PlainPassEnds& ends)
{
    static ImageViewParams view;
    auto job = std::make_unique<StackJob>(list, view);
    // The job keeps only a pointer, so ends must outlive it; the callers declare ends before the
    // job.
    job->passEnds = &ends;
    job->BuildFrameList();
    job->SetReference(job->list->GetEntry(job->list->Master_Index), false);
    job->accumulator.SetSizeUnit(kW, kH);
    ImageFileIter it;
    Arry master;
    if (it.Open(list.Name(0).c_str(), 0, true, FileKindUnknown) && it.ReadInto(master))
        job->PrepareMaster(master);
    return job;
}

void SetRate(benchmark::State& state)
{
    // The master is not counted, which leaves three frames of 24 megapixels, or 72 per round.
    const double megapixels = static_cast<double>(state.iterations()) * (kFrames - 1) * kW * kH / 1e6;
    state.counters["Mpx/s"] = benchmark::Counter(megapixels, benchmark::Counter::kIsRate);
}

void BM_StackThroughDialog(benchmark::State& state)
{
    EnsureApplication();
    for (auto _ : state) {
        state.PauseTiming();
        // A copy, so nothing a run does to its list reaches the cached one.
        ImageList list = Frames();
        PlainPassEnds ends;
        auto job = Prepared(list, ends);
        state.ResumeTiming();
        StackProgressDialog dlg(nullptr, job.get(), false);
        benchmark::DoNotOptimize(dlg.Execute());
    }
    SetRate(state);
}
// Wall time is measured because the dialog works from timer ticks, and waiting for them would not
// show as processor time.
BENCHMARK(BM_StackThroughDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StackInLoop(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ImageList list = Frames();
        PlainPassEnds ends;
        auto job = Prepared(list, ends);
        state.ResumeTiming();
        // Preparation has to precede the loop and is part of the measured time.
        job->Prepare();
        benchmark::DoNotOptimize(RunJobLoop(*job));
    }
    SetRate(state);
}
BENCHMARK(BM_StackInLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
