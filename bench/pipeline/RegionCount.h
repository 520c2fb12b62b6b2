// Parallel regions and the threads that ran them, counted in this program:
// the pipeline bench defines libgomp's entry of a parallel region itself, so
// every region of the linked libraries passes through a counter before it
// reaches libgomp (no tool interface needed).
#pragma once

#include <cstdint>

struct RegionCount {
    uint64_t regions = 0;  // every region entered
    uint64_t teams = 0;    // regions that ran on more than one thread
    uint64_t threads = 0;  // different threads that ever ran a region's work
};

// The counts since the program started.
RegionCount CountedRegions();
