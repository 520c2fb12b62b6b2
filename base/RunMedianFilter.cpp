// The running median: each band keeps every ring column sorted (a new line
// replaces one value per column by a shift) and the window sorted; the window
// is sorted once per output line, and each slide drops the leaving column's
// sorted values and merges the entering column's in one pass. Plain medians
// of integers in 16-bit range count the window in a histogram instead.
#include "base/RunMedianFilter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"

using namespace runfilter;

namespace {

template <class T>
struct MedianKernel {
    uint32_t w;
    int trim;
    int tie;
    uint32_t h = 0;
    std::vector<T> cols;  // every ring column, sorted
    std::vector<T> win;
    std::vector<T> next;

    const T* Col(uint32_t c) const { return cols.data() + static_cast<size_t>(c) * h; }

    void Start(const Ring<T>& ring)
    {
        h = ring.height;
        cols = ring.values;
        for (uint32_t c = 0; c < ring.width; ++c)
            std::sort(cols.begin() + static_cast<size_t>(c) * h, cols.begin() + static_cast<size_t>(c + 1) * h);
        win.resize(static_cast<size_t>(w) * h);
        next.resize(win.size());
    }

    // The value leaving slot s is found by equality and the new one shifted in.
    void Replace(const Ring<T>& ring, uint32_t s, const T* line)
    {
        for (uint32_t c = 0; c < ring.width; ++c) {
            const T old = ring.values[static_cast<size_t>(c) * h + s];
            const T v = line[c];
            if (old == v)
                continue;
            T* col = cols.data() + static_cast<size_t>(c) * h;
            uint32_t i = static_cast<uint32_t>(std::find(col, col + h, old) - col);
            if (v > old) {
                for (; i + 1 < h && col[i + 1] < v; ++i)
                    col[i] = col[i + 1];
            } else {
                for (; i > 0 && col[i - 1] > v; --i)
                    col[i] = col[i - 1];
            }
            col[i] = v;
        }
    }

    void Slide(uint32_t leaving, uint32_t entering)
    {
        const T* out = Col(leaving);
        const T* in = Col(entering);
        uint32_t li = 0, ei = 0;
        size_t o = 0;
        for (const T v : win) {
            if (li < h && v == out[li]) {
                ++li;
                continue;
            }
            while (ei < h && in[ei] < v)
                next[o++] = in[ei++];
            next[o++] = v;
        }
        while (ei < h)
            next[o++] = in[ei++];
        win.swap(next);
    }

    T Pick() const
    {
        const size_t n = win.size();
        if (trim > 1) {
            const size_t t = std::min<size_t>(static_cast<size_t>(trim), n - 1);
            const size_t first = (n - t) / 2;
            if constexpr (std::is_floating_point_v<T>) {
                double sum = 0.0;
                for (size_t i = first; i < first + t; ++i)
                    sum += win[i];
                return sum / static_cast<double>(t);
            } else {
                uint64_t sum = 0;
                for (size_t i = first; i < first + t; ++i)
                    sum += win[i];
                return static_cast<T>(sum / t);
            }
        }
        if (n % 2)
            return win[n / 2];
        return win[tie >= 1 ? n / 2 : n / 2 - 1];
    }

    void Line(const Ring<T>& ring, uint32_t, T* out)
    {
        const uint32_t last = ring.width - 1;
        size_t o = 0;
        for (uint32_t i = 0; i < w; ++i) {
            const uint32_t c = i < w - After(w) ? 0 : std::min(i - (w - After(w)) + 1, last);
            std::copy(Col(c), Col(c) + h, win.begin() + o);
            o += h;
        }
        std::sort(win.begin(), win.end());
        for (uint32_t x = 0; x <= last; ++x) {
            out[x] = Pick();
            if (x == last)
                break;
            const uint32_t leaving = x > Before(w) ? x - Before(w) : 0;
            const uint32_t entering = std::min(x + 1 + After(w), last);
            if (leaving != entering)
                Slide(leaving, entering);
        }
    }
};

// The plain median of integers below 65536 from a three-level histogram of
// the window (16-bit values, groups of 16, groups of 256): a slide is 2h
// count updates, and the median is found by moving a pointer over the
// coarse groups that keeps the count below it, then at most 16 + 16 steps.
// It picks the same element as the sorted window.
template <class T>
struct HistogramKernel {
    uint32_t w;
    int tie;
    std::vector<uint16_t> fine = std::vector<uint16_t>(65536);
    std::vector<uint16_t> mid = std::vector<uint16_t>(4096);
    std::vector<uint16_t> coarse = std::vector<uint16_t>(256);
    uint32_t group = 0;  // coarse group of the last median
    uint32_t below = 0;  // values in the coarse groups before it

    void Start(const Ring<T>&) {}
    void Replace(const Ring<T>&, uint32_t, const T*) {}

    void Add(const T* col, uint32_t h)
    {
        for (uint32_t k = 0; k < h; ++k) {
            const uint32_t v = col[k];
            ++fine[v];
            ++mid[v >> 4];
            ++coarse[v >> 8];
            below += (v >> 8) < group;
        }
    }
    void Remove(const T* col, uint32_t h)
    {
        for (uint32_t k = 0; k < h; ++k) {
            const uint32_t v = col[k];
            --fine[v];
            --mid[v >> 4];
            --coarse[v >> 8];
            below -= (v >> 8) < group;
        }
    }
    // The value of rank k (from 0) in the window.
    T Rank(uint32_t k)
    {
        while (below > k)
            below -= coarse[--group];
        while (below + coarse[group] <= k)
            below += coarse[group++];
        uint32_t acc = below, m = group * 16;
        while (acc + mid[m] <= k)
            acc += mid[m++];
        uint32_t f = m * 16;
        while (acc + fine[f] <= k)
            acc += fine[f++];
        return static_cast<T>(f);
    }

    void Line(const Ring<T>& ring, uint32_t, T* out)
    {
        const uint32_t h = ring.height, last = ring.width - 1;
        const uint32_t n = w * h;
        const uint32_t k = n % 2 ? n / 2 : (tie >= 1 ? n / 2 : n / 2 - 1);
        for (uint32_t i = 0; i < w; ++i)
            Add(ring.Column(i < w - After(w) ? 0 : std::min(i - (w - After(w)) + 1, last)), h);
        for (uint32_t x = 0; x <= last; ++x) {
            out[x] = Rank(k);
            if (x == last)
                break;
            const uint32_t leaving = x > Before(w) ? x - Before(w) : 0;
            const uint32_t entering = std::min(x + 1 + After(w), last);
            if (leaving != entering) {
                Remove(ring.Column(leaving), h);
                Add(ring.Column(entering), h);
            }
        }
        // Taking out the window of the line's end leaves the histogram empty
        // for the next line.
        for (uint32_t i = 0; i < w; ++i) {
            const int64_t pos = int64_t(last) - Before(w) + i;
            Remove(ring.Column(uint32_t(std::clamp<int64_t>(pos, 0, last))), h);
        }
    }
};

// Integers all below 65536 (the histogram's range).
template <class T>
bool Below16Bit(const Plane& p)
{
    if constexpr (sizeof(T) <= 2) {
        return true;
    } else {
        bool above = false;
#pragma omp parallel for reduction(|| : above) if (static_cast<uint64_t>(p.width) * p.lines >= 65536)
        for (int64_t y = 0; y < static_cast<int64_t>(p.lines); ++y) {
            const uint8_t* q = p.At(0, static_cast<uint32_t>(y));
            for (uint32_t x = 0; x < p.width; ++x, q += p.step0)
                above = above || Load<T>(q) > 65535;
        }
        return !above;
    }
}

template <class T>
bool RunMedian(const RunWindowFilter::Walk& walk, int trim, int tie)
{
    // The histogram takes plain medians of integers in 16-bit range with
    // windows small enough for its 16-bit counts.
    if constexpr (std::is_integral_v<T>) {
        if (trim <= 1 && uint64_t(walk.width) * walk.height < 65536 && Below16Bit<T>(walk.plane)) {
            RunBands<T>(walk.plane, walk.height, [&] { return HistogramKernel<T>{walk.width, tie}; });
            return true;
        }
    }
    RunBands<T>(walk.plane, walk.height, [&] { return MedianKernel<T>{walk.width, trim, tie, 0, {}, {}, {}}; });
    return true;
}

bool HasNaN(const Plane& p)
{
    bool found = false;
#pragma omp parallel for reduction(|| : found) if (static_cast<uint64_t>(p.width) * p.lines >= 65536)
    for (int64_t y = 0; y < static_cast<int64_t>(p.lines); ++y) {
        const uint8_t* q = p.At(0, static_cast<uint32_t>(y));
        for (uint32_t x = 0; x < p.width; ++x, q += p.step0)
            found = found || std::isnan(Load<double>(q));
    }
    return found;
}

}  // namespace

void RunMedianFilter16::Init(uint32_t halfWidth, Arry& array, int channel)
{
    RequireChannel(array, channel);
    SetPlaneOf(array, 2 * static_cast<int64_t>(channel));
    SetWindow(2 * halfWidth + 1, 2 * halfWidth + 1);
}

void RunMedianFilter16::Init(uint32_t width, uint32_t height, const Arr2DIter& cursor, int64_t offset)
{
    SetPlane(cursor, 2 * offset);
    SetWindow(width, height);
}

bool RunMedianFilter16::Run(int trim, int tie)
{
    return CanRun() && RunMedian<uint16_t>(Walked(), trim, tie);
}

void RunMedianFilter32::Init(uint32_t width, uint32_t height, const Arr2DIter& cursor, int64_t offset)
{
    SetPlane(cursor, 4 * offset);
    SetWindow(width, height);
}

bool RunMedianFilter32::Run(int trim, int tie)
{
    return CanRun() && RunMedian<uint32_t>(Walked(), trim, tie);
}

void RunMedianFilter::Init(uint32_t width, uint32_t height, Arry& array, int64_t offset)
{
    RequireDouble(array);
    SetPlaneOf(array, 8 * offset);
    SetWindow(width, height);
}

bool RunMedianFilter::Run(int trim, int tie)
{
    return CanRun() && !HasNaN(plane_) && RunMedian<double>(Walked(), trim, tie);
}
