// What the program's OpenMP threads cost while it waits between two
// parallel steps: a frame's samples are packed on all cores (the FITS
// reader's kernel), the program pauses for two seconds as between two steps
// of a job, and packs again. Prints the CPU time the process used during the
// pause (the main thread sleeps, so it is the pool's) against the goal of
// 0.1 s, with the wait policy in force. Started plainly, it is started as a
// user starts the program (the program's own start sets the policy); with
// OMP_WAIT_POLICY=active or GOMP_SPINCOUNT in its environment it shows what
// the policy saves.
//   omp_idle_wait [--pause SECONDS]
#include <omp.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "base/ompwait/OmpWaitPolicy.h"
#include "image/FitsPlaneReader.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr double kGoalSeconds = 0.1;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string Variable(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "(not set)";
}

void ParallelStep(std::vector<uint16_t>& samples, std::vector<double>& frame)
{
    const uint16_t* planes[4] = {samples.data(), nullptr, nullptr, nullptr};
    PackFitsRows(frame.data(), size_t(kHeight), 0, kHeight, kWidth, 1, planes);
}

} // namespace

int main(int argc, char** argv)
{
    double pause = 2.0;
    if (argc == 3 && std::string(argv[1]) == "--pause")
        pause = std::atof(argv[2]);
    else if (argc != 1) {
        std::fprintf(stderr, "usage: omp_idle_wait [--pause SECONDS]\n");
        return 2;
    }
    if (!(pause > 0.0 && pause <= 600.0))
        pause = 2.0;
    std::vector<uint16_t> samples(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t(i * 2654435761u >> 16);
    std::vector<double> frame(samples.size());

    ParallelStep(samples, frame);
    const double cpu0 = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    const double used = CpuSeconds() - cpu0;
    ParallelStep(samples, frame);

    std::printf("threads              %d\n", omp_get_max_threads());
    std::printf("environment          OMP_WAIT_POLICY %s, GOMP_SPINCOUNT %s%s\n", Variable("OMP_WAIT_POLICY").c_str(),
                Variable("GOMP_SPINCOUNT").c_str(), OrvOmpWaitChosen() ? "" : " (libgomp's default: spinning)");
    std::printf("CPU during the pause %.3f s in %.1f s (goal under %.1f s): %s\n", used, pause, kGoalSeconds,
                used < kGoalSeconds ? "met" : "missed");
    return used < kGoalSeconds ? 0 : 1;
}
