// The stacking pipeline measured end to end, as a plain program beside the
// kernel benchmarks:
//   stack_pipeline --generate DIR [--frames N]   writes the frames, list and truth
//   stack_pipeline LIST [--threads T]            aligns, stacks, prints the figures
// Generation runs as its own process, so it counts toward no figure.
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/pipeline/PipelineFrames.h"
#include "bench/pipeline/PipelineRun.h"

namespace {

int Usage()
{
    std::cerr << "usage: stack_pipeline --generate DIR [--frames N]\n"
                 "       stack_pipeline LIST [--threads T]\n";
    return 2;
}

// A whole positive number within limit, else 0.
int PositiveNumber(const std::string& text, int limit)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return (end && *end == '\0' && v > 0 && v <= limit) ? int(v) : 0;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return in ? one + " " + five + " " + fifteen : "unknown";
}

int Generate(const std::string& dir, int frames)
{
    PipelineFrames generator(dir, frames);
    const std::string error = generator.Generate();
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << frames << " frames of " << PipelineFrames::kWidth << " x " << PipelineFrames::kHeight << " in "
              << dir << "\nlist  " << PipelineFrames::ListPath(dir) << "\ntruth "
              << PipelineFrames::TruthPath(PipelineFrames::ListPath(dir)) << "\n";
    return 0;
}

int Run(const std::string& list)
{
    PipelineFigures f;
    const std::string load = LoadAverage();
    const std::string error = PipelineRun(list).Run(f);
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    std::printf("threads          %d (load average before: %s)\n", f.threads, load.c_str());
    std::printf("frames           %d, aligned %d, stacked %d\n", f.frames, f.aligned, f.stacked);
    std::printf("marked           %d of %d aligned; rating mean %.2f, worst %.2f\n", f.marked, f.aligned,
                f.meanRating, f.worstRating);
    std::printf("star shape       drift %.3f px, eccentricity %.3f, FWHM %.3f px, match sigma %.4f px\n",
                f.meanDrift, f.meanEccentricity, f.meanFwhm, f.meanSigma);
    std::printf("alignment        %.3f s\n", f.alignSeconds);
    std::printf("stack pass 1     %.3f s\n", f.passSeconds[0]);
    std::printf("stack pass 2     %.3f s\n", f.passSeconds[1]);
    std::printf("result           %.3f s (%s)\n", f.resultSeconds, f.resultPath.c_str());
    std::printf("total            %.3f s\n", f.totalSeconds);
    std::printf("result hash      %016llx\n", static_cast<unsigned long long>(f.resultHash));
    std::printf("peak memory      %.1f MB\n", f.peakMegabytes);
    if (f.hasTruth)
        std::printf("alignment error  mean %.5f px, worst %.5f px over %d frames (%d not aligned)\n", f.meanError,
                    f.worstError, f.measured, f.unmatched);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string first = argv[1];
    if (first == "--generate") {
        if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--frames"))
            return Usage();
        const int frames = argc == 5 ? PositiveNumber(argv[4], 10000) : 20;
        return frames ? Generate(argv[2], frames) : Usage();
    }
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--threads"))
        return Usage();
    if (argc == 4) {
        const int threads = PositiveNumber(argv[3], 1024);
        if (!threads)
            return Usage();
        omp_set_num_threads(threads);
    }
    return Run(first);
}
