// Physical memory from sysconf, with a limit tests can set.
#include "data/MemoryBudget.h"

#include <unistd.h>

namespace {

// Answers whether arrays fit under a limit looked up anew for each question, so a changed test
// limit counts at once.
uint64_t g_testLimit = 0;

}  // namespace

uint64_t MemoryLimitBytes()
{
    if (g_testLimit)
        return g_testLimit;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 when it cannot tell; memory then counts as unlimited.
    if (pages <= 0 || size <= 0)
        return UINT64_MAX;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

bool MemoryAllows(uint64_t count, uint64_t elemSize, uint64_t copies)
{
    const uint64_t limit = MemoryLimitBytes();
    if (elemSize == 0 || copies == 0)
        return true;
    // Dividing first keeps the product below from wrapping: limit 100, 8 bytes and 3 copies allow
    // 100 / 8 / 3 = 4 elements.
    if (count > limit / elemSize / copies)
        return false;
    return count * elemSize * copies <= limit;
}

void SetMemoryLimitForTests(uint64_t bytes)
{
    g_testLimit = bytes;
}
