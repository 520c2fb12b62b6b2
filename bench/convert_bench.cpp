// The convert job over 4 frames of 6000 x 4000 (16-bit grey FITS): each
// frame read, put through the accumulator and written as 16-bit TIFF or
// FITS, in megapixels per second, with the process's peak resident memory.
// Writing the source frames and clearing the target folder are not timed.
#include "imagedoc/ConvertJob.h"
#include "imagedoc/StackJob.h"

#include "bench/BenchMemory.h"

#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileType.h"
#include "image/ImageViewParams.h"
#include "stack/StackOptions.h"
#include "tests/support/ListEntries.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kW = 6000, kH = 4000, kFrames = 4;

std::filesystem::path Folder()
{
    return std::filesystem::temp_directory_path() / "orvanex_convert_bench";
}

// The source frames and their list, made once.
ImageList& Sources()
{
    // Filled on the first call and returned as it stands afterwards, so both benchmarks read the
    // same files. A non-zero Count() is the only mark that the frames are in place.
    static ImageList list;
    if (list.Count() > 0)
        return list;
    std::filesystem::create_directories(Folder());
    for (int f = 0; f < kFrames; ++f) {
        const std::string path = (Folder() / ("licht_" + std::to_string(f) + ".fits")).string();
        // Each frame starts from its own seed, 17 to 20, so the four frames differ from each other
        // but are the same in every run.
        unsigned seed = 17u + unsigned(f);
        const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
            auto* s = static_cast<uint16_t*>(samples);
            for (int64_t k = 0; k < int64_t(kW) * kH; ++k) {
                seed = seed * 1664525u + 1013904223u;
                // Only the top eight bits of the state are used, because the low bits of such a
                // generator repeat after short periods. They give 0 to 255, so the samples lie
                // between 1000 and 1255.
                s[k] = uint16_t(1000 + (seed >> 24));
            }
        }, nullptr);
        if (error)
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error);
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;
    list.ZeroOffset = 0;
    return list;
}

void Run(benchmark::State& state, int kind, const char* ext)
{
    ImageList& list = Sources();
    const std::filesystem::path out = Folder() / "ziel";
    ImageViewParams view;
    for (auto _ : state) {
        state.PauseTiming();
        // Only the subfolder is emptied. The source frames lie one level above it and must
        // survive, since Sources() does not write them a second time.
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        ConvertJob job(list, view);
        PlainPassEnds ends;
        job.fileErrors = &ends;
        job.target = (out / (std::string("x.") + ext)).string();
        job.targetKind = kind;
        job.SetScale(1.0, false);
        job.Prepare();
        // The clock restarts after Prepare(), so the job's set-up is left out and the loop over
        // the frames is measured.
        state.ResumeTiming();
        // Both conditions are needed: a job can reach its end with fewer than four frames
        // converted, and its speed would then be overstated.
        if (RunJobLoop(job) != StepFinished || job.Converted() != kFrames)
            state.SkipWithError("not every frame was converted");
    }
    state.counters["peak MB"] = PeakMegabytes();
    // One pass counts 6000 x 4000 x 4 / 1e6 = 96 megapixels; kIsRate divides the sum over all
    // passes by the measured time.
    state.counters["MP/s"] =
        benchmark::Counter(double(kW) * kH * kFrames / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ConvertToTiff16(benchmark::State& state) { Run(state, ImageFileType::Tiff16, "tif"); }
void BM_ConvertToFits(benchmark::State& state) { Run(state, ImageFileType::Fits, "fits"); }

BENCHMARK(BM_ConvertToTiff16)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_ConvertToFits)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace
