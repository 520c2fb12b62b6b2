#pragma once

#include <omp.h>

// The thread count of the OpenMP calls made on this thread, restored at the end.
class OmpThreads {
public:
    explicit OmpThreads(int n) : kept_(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~OmpThreads() { omp_set_num_threads(kept_); }
    OmpThreads(const OmpThreads&) = delete;
    OmpThreads& operator=(const OmpThreads&) = delete;

private:
    int kept_;
};
