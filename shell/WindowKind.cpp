// Window kinds by id range and the per-kind id counters (see WindowKind.h).
#include "shell/WindowKind.h"

#include <iterator>

namespace {

struct KindRange {
    int32_t first;
    int32_t last;
    WindowKind kind;
    int32_t base;
};

// The base of a kind is the lowest id of its range; counters start there.
const KindRange kRanges[] = {
    {100, 5098, WK_DATAVIEW, 100},     {15302, 20301, WK_PLOT, 15302},
    {5102, 5201, WK_DATAINPUT, 5102},  {5202, 5301, WK_EDITOR, 5202},
    {5302, 10301, WK_OPTICS, 5302},    {10302, 15301, WK_FIT, 10302},
    {5099, 5100, WK_CMDLINE, 5099},    {5101, 5101, WK_PROJECTDESCR, 5101},
    {20302, 25301, WK_IMAGE, 20302},
};

// Last id of each counted range and the base it falls back to.
struct Wrap {
    int32_t last;
    int32_t base;
};
const Wrap kWraps[] = {{5098, 100},     {5201, 5102},   {5301, 5202},   {10301, 5302},
                       {15301, 10302},  {20301, 15302}, {25301, 20302}, {30301, 25302}};

} // namespace

WindowKind WindowKindOf(int32_t id)
{
    for (const KindRange& r : kRanges)
        if (id >= r.first && id <= r.last)
            return r.kind;
    return WK_OTHER;
}

int32_t KindBaseId(int32_t id)
{
    for (const KindRange& r : kRanges)
        if (id >= r.first && id <= r.last)
            return r.base;
    return 0;
}

uint32_t KindMask(WindowKind kind)
{
    return 1u << static_cast<unsigned>(kind);
}

int32_t RecentListOf(int32_t id)
{
    static const int32_t kThresholds[] = {100, 5099, 5101, 5102, 5202, 5302, 10302, 15302, 20302, 25302};
    static const int32_t kLists[] = {-1, 0, 1, -1, 0, 2, 3, 4, 5, 6, -1};
    size_t n = 0;
    for (int32_t t : kThresholds)
        if (t <= id)
            ++n;
    int32_t list = kLists[n];
    return list < 0 ? 0 : list;
}

int32_t NextWindowId(int32_t& counter)
{
    for (const Wrap& w : kWraps)
        if (counter == w.last) {
            counter = w.base;
            break;
        }
    // Unsigned step: a counter restored from a damaged project at INT_MAX
    // must not overflow.
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
    return counter;
}
