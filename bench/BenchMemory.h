// The process's peak resident memory, which the benchmarks of whole jobs
// report beside their speed.
#pragma once

#include <sys/resource.h>

// Megabytes of the largest resident set so far.
inline double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}
