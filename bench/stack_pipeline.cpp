// The stacking pipeline measured end to end, as a plain program beside the
// kernel benchmarks:
//   stack_pipeline --generate DIR [--frames N] [--rgb] [--sky KIND]
//                                                       writes the frames, list and truth; the
//                                                       kinds: real, plain, sparse, vignetted,
//                                                       vignetted-mild, glow, glow-strong, spikes,
//                                                       trails, binned, crowded (PipelineFrames.h)
//   stack_pipeline LIST [--threads T] [--cold] [--busy] aligns, stacks, prints the figures
//   stack_pipeline LIST --sweep [--repeat R] [--threads T|T1,T2,..] [--cold] [--busy] [--copies]
//                                                       runs on 1, 4 and T (8) threads, or on the
//                                                       counts listed, R times each in a fresh
//                                                       process: the speed-ups against the first
// With --copies each thread count T of the sweep is followed by T runs of
// one thread side by side: their CPU time against one such run alone is
// what the machine adds to a core's work when T cores are busy, beside the
// growth of the pipeline's own CPU time on T threads.
// With --busy a process of its own keeps one thread spinning per two cores
// the bench may run on
// while the pipeline runs, so that a figure under load can be repeated.
// Generation runs as its own process, so it counts toward no figure. With
// --cold the frames come from disk (put out of the system's cache before the
// alignment and before the stack), else from memory.
#include <omp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/pipeline/PipelineFrames.h"
#include "bench/pipeline/PipelineRun.h"

namespace {

extern "C" char** environ;

int Usage()
{
    std::cerr << "usage: stack_pipeline --generate DIR [--frames N] [--rgb] [--sky real|plain|sparse|vignetted|"
                 "vignetted-mild|glow|glow-strong|spikes|trails|binned|crowded]\n"
                 "       stack_pipeline LIST [--threads T] [--cold] [--busy]\n"
                 "       stack_pipeline LIST --sweep [--repeat R] [--threads T|T1,T2,..] [--cold] [--busy] "
                 "[--copies]\n";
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

double CpuSeconds(const rusage& u)
{
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) * 1e-6 + double(u.ru_stime.tv_sec) +
           double(u.ru_stime.tv_usec) * 1e-6;
}

int Generate(const std::string& dir, int frames, bool rgb, PipelineFrames::Kind kind)
{
    PipelineFrames generator(dir, frames, rgb, kind);
    const std::string error = generator.Generate();
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << frames << " frames of " << generator.Width() << " x " << generator.Height() << ", "
              << PipelineFrames::KindName(kind) << " sky, in " << dir << "\nlist  " << PipelineFrames::ListPath(dir) << "\ntruth "
              << PipelineFrames::TruthPath(PipelineFrames::ListPath(dir)) << "\n";
    return 0;
}

[[noreturn]] void Spin()
{
    volatile unsigned long n = 0;
    for (;;)
        n = n + 1;
}

// A child process spinning one thread per two cores until it is ended
// (the pipeline's own CPU time does not count it); its id, or 0.
pid_t StartBusyLoad()
{
    // The cores this process may run on (a taskset narrows them).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const unsigned usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? unsigned(CPU_COUNT(&allowed))
                                                                               : std::thread::hardware_concurrency();
    const unsigned cores = std::max(2u, usable);
    const pid_t pid = fork();
    if (pid != 0)
        return pid > 0 ? pid : 0;
    std::vector<std::thread> spinners;
    for (unsigned k = 1; k < cores / 2; ++k)
        spinners.emplace_back(Spin);
    Spin();
}

void StopBusyLoad(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int Run(const std::string& list, bool cold, bool busy)
{
    PipelineFigures f;
    const std::string load = LoadAverage();
    const pid_t spinner = busy ? StartBusyLoad() : 0;
    const std::string error = PipelineRun(list, cold).Run(f);
    StopBusyLoad(spinner);
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    std::printf("threads          %d (load average before: %s)%s%s\n", f.threads, load.c_str(),
                cold ? ", frames read from disk" : "", busy ? ", beside a spinning thread per two cores" : "");
    std::printf("frames           %d, aligned %d, stacked %d\n", f.frames, f.aligned, f.stacked);
    std::printf("marked           %d of %d aligned; rating mean %.2f, worst %.2f\n", f.marked, f.aligned,
                f.meanRating, f.worstRating);
    std::printf("star shape       drift %.3f px, eccentricity %.3f, FWHM %.3f px, match sigma %.4f px\n",
                f.meanDrift, f.meanEccentricity, f.meanFwhm, f.meanSigma);
    std::printf("master load      %.3f s, its stars %.3f s (default settings, %d stars; repeated: median %.3f s)\n",
                f.masterLoadSeconds, f.detectSeconds, f.capped, f.detectMedianSeconds);
    if (f.detectMedianSeconds > 0.0)
        std::printf("master repeated  load %.3f s as the frames are read (load and stars %.2f x the stars), "
                    "%.3f s through the document (%.2f x): medians\n",
                    f.loadMedianSeconds, (f.loadMedianSeconds + f.detectMedianSeconds) / f.detectMedianSeconds,
                    f.documentLoadMedianSeconds,
                    (f.documentLoadMedianSeconds + f.detectMedianSeconds) / f.detectMedianSeconds);
    std::printf("alignment        %.3f s (master load and stars included)\n", f.alignSeconds);
    std::printf("stack pass 1     %.3f s\n", f.passSeconds[0]);
    std::printf("stack pass 2     %.3f s\n", f.passSeconds[1]);
    std::printf("result           %.3f s (%s)\n", f.resultSeconds, f.resultPath.c_str());
    std::printf("total            %.3f s\n", f.totalSeconds);
    std::printf("result hash      %016llx\n", static_cast<unsigned long long>(f.resultHash));
    std::printf("peak memory      %.1f MB\n", f.peakMegabytes);
    std::printf("phase peaks     ");
    for (int k = 0; k < PipelineFigures::kPhases; ++k)
        std::printf("%s %.1f MB", k ? "," : "", f.phasePeak[k]);
    std::printf(" (master, alignment, pass 1, pass 2, result)\n");
    std::printf("phase cpu       ");
    for (int k = 0; k < PipelineFigures::kPhases; ++k)
        std::printf("%s %.3f s", k ? "," : "", f.phaseCpu[k]);
    std::printf(" (all threads)\nphase faults    ");
    for (int k = 0; k < PipelineFigures::kPhases; ++k)
        std::printf("%s %llu", k ? "," : "", static_cast<unsigned long long>(f.phaseFaults[k]));
    std::printf(" (minor page faults)\n");
    std::printf("parallel regions");
    const char* phases[PipelineFigures::kPhases] = {"master", "alignment", "pass 1", "pass 2", "result"};
    for (int k = 0; k < PipelineFigures::kPhases; ++k)
        std::printf("%s %s %llu (%llu teams)", k ? "," : "", phases[k],
                    static_cast<unsigned long long>(f.phaseRegions[k]), static_cast<unsigned long long>(f.phaseTeams[k]));
    unsigned long long regions = 0, teams = 0;
    for (int k = 0; k < PipelineFigures::kPhases; ++k)
        regions += f.phaseRegions[k], teams += f.phaseTeams[k];
    std::printf("\nregions in all   %llu (%llu teams)\n", regions, teams);
    // Alignment: one step per aligned frame; each stacking pass: one per
    // frame taken (the master included).
    const int steps = f.aligned + 2 * std::max(f.stacked, 1);
    std::printf("regions a frame  %.2f per frame and pass (alignment %.2f, pass 1 %.2f, pass 2 %.2f)\n",
                double(regions) / steps, double(f.phaseRegions[1]) / std::max(f.aligned, 1),
                double(f.phaseRegions[2]) / std::max(f.stacked, 1), double(f.phaseRegions[3]) / std::max(f.stacked, 1));
    std::printf("region threads   %llu different threads ran a region's work\n",
                static_cast<unsigned long long>(f.regionThreads));
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("run cpu time     %.3f s (all threads, the timed run)\n", f.cpuSeconds);
    std::printf("cpu time         %.3f s (all threads, the whole process with its measurements)\n", CpuSeconds(self));
    if (f.hasTruth) {
        std::printf("alignment error  mean %.5f px, worst %.5f px over %d frames (%d not aligned)\n", f.meanError,
                    f.worstError, f.measured, f.unmatched);
        std::printf("applied error    mean %.5f px, worst %.5f px (RMS per frame of resampled stars)",
                    f.meanApplied, f.worstApplied);
        if (f.withFigure < f.measured)
            std::printf(" over %d frames (%d without a figure)", f.withFigure, f.measured - f.withFigure);
        std::printf("\nresampling error worst %.5f px (RMS per frame against the entry's own transform)\n",
                    f.worstResampling);
        std::printf("  frame             turn deg   fit px   applied px  worst px  resampling px  stars\n");
        for (const PipelineFigures::FrameError& e : f.frameErrors)
            if (e.stars > 0)
                std::printf("  %-16s %9.4f  %8.5f  %8.5f  %8.5f  %13.5f  %5d\n", e.file.c_str(), e.degrees, e.fit,
                            e.applied, e.appliedWorst, e.resampling, e.stars);
            else
                std::printf("  %-16s %9.4f  %8.5f  no resampled star measured: no figure\n", e.file.c_str(),
                            e.degrees, e.fit);
    }
    if (f.detectionMeasured && !f.hasStarTruth) {
        std::printf("master stars     %d found with the cap lifted in %.3f s\n", f.detectedAll, f.detectAllSeconds);
        std::printf("capped list      %d stars, %d to %d in each of 4 x 4 cells\n", f.capped, f.cappedCellMin,
                    f.cappedCellMax);
        std::printf("star truth       none at hand (%s %s): no recall and no false stars counted\n",
                    f.hasTruth ? "no generated sky named in" : "no generator's truth", PipelineFrames::TruthPath(list).c_str());
    }
    if (f.detectionMeasured && f.hasStarTruth) {
        std::printf("master stars     %d found with the cap lifted in %.3f s; %d hot pixels and %d others "
                    "taken as stars\n",
                    f.detectedAll, f.detectAllSeconds, f.hotAsStars, f.unexplained);
        std::printf("capped list      %d stars, %d to %d in each of 4 x 4 cells\n", f.capped, f.cappedCellMin,
                    f.cappedCellMax);
        std::printf("recall SNR 20+   %d of %d isolated stars (%.1f%%), %d false (not a star or hot pixel)\n",
                    f.recallFound20, f.recallStars20,
                    f.recallStars20 ? 100.0 * f.recallFound20 / f.recallStars20 : 0.0, f.unexplained);
        std::printf("false stars      %d with the cap lifted (%d hot pixels, %d others), %d with the cap (%d hot "
                    "pixels, %d others)\n",
                    f.hotAsStars + f.unexplained, f.hotAsStars, f.unexplained, f.cappedHot + f.cappedUnexplained,
                    f.cappedHot, f.cappedUnexplained);
        if (f.hasMasterTrail)
            std::printf("master's trail   %d of %d stars of SNR 50+ 3 to 8 px beside it found (%.1f%%), %d of %d of "
                        "SNR 200+ on it\n",
                        f.besideTrailFound, f.besideTrailStars,
                        f.besideTrailStars ? 100.0 * f.besideTrailFound / f.besideTrailStars : 0.0, f.onTrailFound,
                        f.onTrailStars);
        std::printf("beside hot pixel %d of %d isolated stars above SNR 20 with a hot pixel within 2 FWHM (%.1f%%), "
                    "centroid RMS %.4f px\n",
                    f.besideHotFound, f.besideHotStars,
                    f.besideHotStars ? 100.0 * f.besideHotFound / f.besideHotStars : 0.0, f.besideHotRms);
        std::printf("  SNR (matched)   stars  found  recall  centroid px  Cramer-Rao px  ratio\n");
        for (const PipelineFigures::RecallBin& b : f.recall) {
            if (b.stars == 0)
                continue;
            char range[32];
            std::snprintf(range, sizeof range, b.high > 1e8 ? "%.0f+" : "%.0f-%.0f", b.low, b.high);
            std::printf("  %-14s %6d %6d  %5.1f%%  %11.5f  %13.5f  %5.2f\n", range, b.stars, b.found,
                        100.0 * b.found / b.stars, b.centroidRms, b.bound,
                        b.bound > 0.0 && b.found ? b.centroidRms / b.bound : 0.0);
        }
    }
    if (f.hasTrail) {
        auto yes = [](bool b) { return b ? "yes" : "no"; };
        std::printf("trail frame      %s: aligned %s, rating %.2f (mean of all %.2f), marked %s, stacked %s; "
                    "%d of its %d stars within 3 px of the trail\n",
                    f.trailFile.c_str(), yes(f.trailAligned), f.trailRating, f.meanRating, yes(f.trailMarked),
                    yes(f.trailStacked), f.trailStarsOnIt, f.trailStars);
        std::printf("stack on trail   %+.2f against 6 to 20 px beside it (means, %d pixels on it), noise %.2f on it, "
                    "%.2f beside\n",
                    f.trailExcess, f.trailPixels, f.trailNoiseOn, f.trailNoiseBeside);
    }
    return 0;
}

// One run of the pipeline in a fresh process on the given threads: its
// printed figures by their names, with the process's CPU time.
struct SweepRun {
    int threads = 0;
    double total = 0.0, peak = 0.0, cpu = 0.0, regionsPerStep = 0.0;
    long threadsSeen = 0, regions = 0;
    std::string hash;
    bool ok = false;
};

// The median of the values (the mean of the middle two of an even count).
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// A run started in a fresh process, its figures read once it ends.
struct StartedRun {
    pid_t pid = 0;
    int out = -1;
    int threads = 0;
};

StartedRun StartChild(const std::string& list, int threads, bool cold, bool busy)
{
    StartedRun started;
    started.threads = threads;
    int out[2];
    if (pipe(out) != 0)
        return started;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string count = std::to_string(threads);
    std::vector<const char*> args = {"stack_pipeline", list.c_str(), "--threads", count.c_str()};
    if (cold)
        args.push_back("--cold");
    if (busy)
        args.push_back("--busy");
    args.push_back(nullptr);
    const int spawned =
        posix_spawn(&started.pid, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(args.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        started.pid = 0;
        return started;
    }
    started.out = out[0];
    return started;
}

SweepRun FinishChild(const StartedRun& started)
{
    SweepRun run;
    run.threads = started.threads;
    if (started.pid <= 0)
        return run;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(started.out, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(started.out);
    int status = 0;
    rusage usage{};
    if (wait4(started.pid, &status, 0, &usage) != started.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.cpu = CpuSeconds(usage);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto value = [&](const char* name) {
            return line.compare(0, std::strlen(name), name) == 0 ? line.substr(std::strlen(name)) : std::string();
        };
        if (std::string v = value("total"); !v.empty())
            run.total = std::atof(v.c_str());
        if (std::string v = value("peak memory"); !v.empty())
            run.peak = std::atof(v.c_str());
        // The timed run's own CPU time: the process's usage as the parent
        // sees it would hold the busy loop's child and the measurements.
        if (std::string v = value("run cpu time"); !v.empty())
            run.cpu = std::atof(v.c_str());
        if (std::string v = value("regions a frame"); !v.empty())
            run.regionsPerStep = std::atof(v.c_str());
        if (std::string v = value("region threads"); !v.empty())
            run.threadsSeen = std::atol(v.c_str());
        if (std::string v = value("regions in all"); !v.empty())
            run.regions = std::atol(v.c_str());
        if (std::string v = value("result hash"); !v.empty())
            run.hash = v.substr(v.find_first_not_of(' '));
    }
    run.ok = run.total > 0.0 && !run.hash.empty();
    return run;
}

SweepRun RunChild(const std::string& list, int threads, bool cold, bool busy)
{
    return FinishChild(StartChild(list, threads, cold, busy));
}

// count runs of one thread each, side by side: the median of their CPU
// times shows what the machine itself adds to a core's work when count of
// them are busy (shared caches, memory, clocks, neighbours), with no
// waiting between threads; 0 when one failed.
double CopiesCpu(const std::string& list, int count, bool cold, bool busy)
{
    std::vector<StartedRun> started;
    for (int k = 0; k < count; ++k)
        started.push_back(StartChild(list, 1, cold, busy));
    std::vector<double> cpu;
    bool ok = true;
    for (const StartedRun& s : started) {
        const SweepRun run = FinishChild(s);
        ok = ok && run.ok;
        cpu.push_back(run.cpu);
    }
    return ok ? Median(cpu) : 0.0;
}


// The thread counts, each repeat times, interleaved so that a change of the
// machine's load meets every thread count; the median wall and CPU time of
// each, and the speed-ups of the medians against the first count.
int Sweep(const std::string& list, int repeat, bool cold, bool busy, bool copies, const std::vector<int>& counts)
{
    std::map<int, std::vector<double>> wall, cpu, regions, perStep, threads, copyCpu;
    double peak = 0.0;
    std::string hash;
    bool sameHash = true;
    std::printf("load average before: %s%s%s\n", LoadAverage().c_str(), cold ? " (frames read from disk)" : "",
                busy ? " (each run beside a spinning thread per two cores)" : "");
    std::printf("threads  wall s   cpu s   peak MB  result hash       regions  region threads  load average before the run\n");
    for (int r = 0; r < repeat; ++r)
        for (int t : counts) {
            const std::string load = LoadAverage();
            const SweepRun run = RunChild(list, t, cold, busy);
            if (!run.ok) {
                std::cerr << "the run on " << t << " threads failed\n";
                return 1;
            }
            std::printf("%7d %7.3f %7.3f %9.1f  %s  %7ld  %14ld  %s\n", t, run.total, run.cpu, run.peak,
                        run.hash.c_str(), run.regions, run.threadsSeen, load.c_str());
            std::fflush(stdout);
            sameHash = sameHash && (hash.empty() || hash == run.hash);
            hash = run.hash;
            wall[t].push_back(run.total);
            cpu[t].push_back(run.cpu);
            regions[t].push_back(double(run.regions));
            perStep[t].push_back(run.regionsPerStep);
            threads[t].push_back(double(run.threadsSeen));
            peak = std::max(peak, run.peak);
            if (copies) {
                const double c = CopiesCpu(list, t, cold, busy);
                if (c <= 0.0) {
                    std::cerr << t << " one-thread runs side by side failed\n";
                    return 1;
                }
                std::printf("%7d one-thread runs side by side: cpu s %.3f each (median)\n", t, c);
                std::fflush(stdout);
                copyCpu[t].push_back(c);
            }
        }
    std::printf("load average after: %s\n", LoadAverage().c_str());
    // Medians of each thread count: wall and CPU time, the speed-up against
    // the first count, the wall time against the first count's CPU time
    // shared by the threads, and the run's parallel regions and threads.
    const int first = counts.front();
    const double one = Median(wall[first]), oneCpu = Median(cpu[first]);
    std::printf("threads  wall s  speed-up   cpu s  wall / (cpu of %d / threads)  regions  a frame and pass  threads "
                "(medians of %d)\n",
                first, repeat);
    for (const int t : counts) {
        const double w = Median(wall[t]);
        std::printf("%7d %7.3f %8.2fx %7.3f %25.2f %8.0f %17.2f %8.0f\n", t, w, one / w, Median(cpu[t]),
                    w / (oneCpu / t), Median(regions[t]), Median(perStep[t]), Median(threads[t]));
    }
    if (copies) {
        // The run's CPU time against first's, beside the CPU time of a
        // one-thread run among t of them against first's: the growth the
        // machine gives without any waiting between threads.
        std::printf("threads  cpu s of the run / of %d   cpu s of a one-thread run among t / of %d (medians)\n",
                    first, first);
        const double oneCopy = Median(copyCpu[first]);
        for (const int t : counts)
            std::printf("%7d %26.2f %44.2f\n", t, Median(cpu[t]) / oneCpu,
                        oneCopy > 0.0 ? Median(copyCpu[t]) / oneCopy : 0.0);
    }
    std::printf("peak memory      %.1f MB\n", peak);
    std::printf("result hash      %s (%s)\n", hash.c_str(), sameHash ? "the same on every run" : "DIFFERS");
    return sameHash ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string first = argv[1];
    if (first == "--generate") {
        if (argc < 3)
            return Usage();
        int frames = 20;
        bool rgb = false;
        PipelineFrames::Kind kind = PipelineFrames::Kind::Real;
        for (int k = 3; k < argc; ++k) {
            const std::string option = argv[k];
            if (option == "--rgb")
                rgb = true;
            else if (option == "--sky" && k + 1 < argc && PipelineFrames::KindNamed(argv[k + 1], kind))
                ++k;
            else if (option == "--frames" && k + 1 < argc)
                frames = PositiveNumber(argv[++k], 10000);
            else
                return Usage();
        }
        return frames ? Generate(argv[2], frames, rgb, kind) : Usage();
    }
    // LIST with its options in any order.
    bool sweep = false, cold = false, busy = false, copies = false;
    int repeat = 3, threads = 0;
    std::vector<int> counts; // --threads T1,T2,..
    for (int k = 2; k < argc; ++k) {
        const std::string option = argv[k];
        if (option == "--sweep")
            sweep = true;
        else if (option == "--cold")
            cold = true;
        else if (option == "--busy")
            busy = true;
        else if (option == "--copies")
            copies = true;
        else if (option == "--repeat" && k + 1 < argc && (repeat = PositiveNumber(argv[++k], 100)) > 0)
            continue;
        else if (option == "--threads" && k + 1 < argc && std::strchr(argv[k + 1], ',')) {
            std::istringstream items(argv[++k]);
            for (std::string item; std::getline(items, item, ',');) {
                const int t = PositiveNumber(item, 1024);
                if (t == 0 || std::find(counts.begin(), counts.end(), t) != counts.end())
                    return Usage();
                counts.push_back(t);
            }
        } else if (option == "--threads" && k + 1 < argc && (threads = PositiveNumber(argv[++k], 1024)) > 0)
            continue;
        else
            return Usage();
    }
    if (sweep)
        return Sweep(first, repeat, cold, busy, copies, !counts.empty() ? counts : std::vector<int>{1, 4, threads ? threads : 8});
    if (!counts.empty() || copies)
        return Usage();
    if (threads)
        omp_set_num_threads(threads);
    return Run(first, cold, busy);
}
