// The counting entry of a parallel region (see RegionCount.h). GCC turns
// each `omp parallel` into a call of GOMP_parallel with the region's body as
// a function; this definition wraps that body in one that notes its thread
// and team, and hands it to libgomp's own GOMP_parallel.
#include "bench/pipeline/RegionCount.h"

#include <dlfcn.h>
#include <omp.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

using Body = void (*)(void*);
using Entry = void (*)(Body, void*, unsigned, unsigned);

std::atomic<uint64_t> regions{0}, teams{0}, threads{0};

struct Wrapped {
    Body body;
    void* data;
};

void Counted(void* data)
{
    thread_local bool seen = false;
    if (!seen) {
        seen = true;
        threads.fetch_add(1, std::memory_order_relaxed);
    }
    if (omp_get_thread_num() == 0 && omp_get_num_threads() > 1)
        teams.fetch_add(1, std::memory_order_relaxed);
    const Wrapped* w = static_cast<const Wrapped*>(data);
    w->body(w->data);
}

Entry RealEntry()
{
    static const Entry entry = reinterpret_cast<Entry>(dlsym(RTLD_NEXT, "GOMP_parallel"));
    return entry;
}

// With ORV_REGION_SITES set, the regions are also counted by their body
// function and listed on stderr at the end (addresses for addr2line).
struct Sites {
    std::mutex lock;
    std::map<void*, uint64_t> count;
    const bool on = std::getenv("ORV_REGION_SITES") != nullptr;
    ~Sites()
    {
        for (const auto& [body, n] : count)
            std::fprintf(stderr, "region body %p: %llu\n", body, static_cast<unsigned long long>(n));
    }
};

Sites& TheSites()
{
    static Sites sites;
    return sites;
}

} // namespace

extern "C" void GOMP_parallel(Body body, void* data, unsigned threadCount, unsigned flags)
{
    regions.fetch_add(1, std::memory_order_relaxed);
    if (Sites& sites = TheSites(); sites.on) {
        std::lock_guard<std::mutex> hold(sites.lock);
        ++sites.count[reinterpret_cast<void*>(body)];
    }
    Wrapped w{body, data};
    RealEntry()(Counted, &w, threadCount, flags);
}

RegionCount CountedRegions()
{
    return {regions.load(), teams.load(), threads.load()};
}
