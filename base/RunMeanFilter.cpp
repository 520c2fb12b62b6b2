// The running mean: per output line the sum of the window is formed once,
// then every step subtracts the leaving column's h values and adds the
// entering column's. Lines start afresh, so bands of lines filtered in
// parallel give the same result as one pass.
#include "base/RunMeanFilter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"

using namespace runfilter;

namespace {

// S is the type of the running sum: double, or for integers an exact
// 64-bit sum where the double one is exact as well (the same means, without
// the latency of floating-point additions).
template <class T, class S>
struct MeanKernel {
    uint32_t w;
    int rounding;
    std::vector<uint32_t> order;  // ring slots, oldest line first

    void Start(const Ring<T>&) {}
    void Replace(const Ring<T>&, uint32_t, const T*) {}

    void Add(S& sum, const Ring<T>& ring, uint32_t c) const
    {
        const T* col = ring.Column(c);
        for (uint32_t s : order)
            sum += static_cast<S>(col[s]);
    }
    void Subtract(S& sum, const Ring<T>& ring, uint32_t c) const
    {
        const T* col = ring.Column(c);
        for (uint32_t s : order)
            sum -= static_cast<S>(col[s]);
    }

    S WindowSum(const Ring<T>& ring, uint32_t x) const
    {
        const uint32_t last = ring.width - 1;
        S sum = 0;
        for (uint32_t i = 0; i < w; ++i) {
            const int64_t c = static_cast<int64_t>(x) - Before(w) + i;
            Add(sum, ring, static_cast<uint32_t>(std::clamp<int64_t>(c, 0, last)));
        }
        return sum;
    }

    T Round(double mean) const
    {
        if (rounding < 0)
            mean = std::floor(mean);
        else if (rounding > 0)
            mean = std::ceil(mean);
        else if constexpr (!std::is_floating_point_v<T>)
            mean = std::trunc(mean);
        return static_cast<T>(mean);
    }

    void Line(const Ring<T>& ring, uint32_t oldest, T* out)
    {
        const uint32_t h = ring.height;
        const uint32_t last = ring.width - 1;
        order.resize(h);
        for (uint32_t k = 0; k < h; ++k)
            order[k] = (oldest + k) % h;
        const double count = static_cast<double>(w) * h;
        S sum = 0;
        for (uint32_t i = 0; i < w - After(w); ++i)
            Add(sum, ring, 0);
        for (uint32_t i = 1; i <= After(w); ++i)
            Add(sum, ring, std::min(i, last));
        for (uint32_t x = 0; x <= last; ++x) {
            if constexpr (std::is_floating_point_v<T>) {
                // A NaN or infinity stays in a running sum after it has left
                // the window: such a sum is formed afresh from the window.
                if (!std::isfinite(sum))
                    sum = WindowSum(ring, x);
            }
            out[x] = Round(static_cast<double>(sum) / count);
            if (x == last)
                break;
            const uint32_t leaving = x > Before(w) ? x - Before(w) : 0;
            const uint32_t entering = std::min(x + 1 + After(w), last);
            Subtract(sum, ring, leaving);
            Add(sum, ring, entering);
        }
    }
};

template <class T>
bool RunMean(const RunWindowFilter::Walk& walk, int rounding)
{
    // Sums of at most 2^21 values below 2^32 stay below 2^53, where every
    // integer is a double.
    if constexpr (std::is_integral_v<T>) {
        if (uint64_t(walk.width) * walk.height <= (uint64_t(1) << 21)) {
            RunBands<T>(walk.plane, walk.height, [&] { return MeanKernel<T, uint64_t>{walk.width, rounding, {}}; });
            return true;
        }
    }
    RunBands<T>(walk.plane, walk.height, [&] { return MeanKernel<T, double>{walk.width, rounding, {}}; });
    return true;
}

}  // namespace

void RunMeanFilter16::Init(uint32_t halfWidth, Arry& array, int channel)
{
    RequireChannel(array, channel);
    SetPlaneOf(array, 2 * static_cast<int64_t>(channel));
    SetWindow(2 * halfWidth + 1, 2 * halfWidth + 1);
}

bool RunMeanFilter16::Run(int rounding)
{
    return CanRun() && RunMean<uint16_t>(Walked(), rounding);
}

void RunMeanFilter32::Init(uint32_t width, uint32_t height, const Arr2DIter& cursor, int64_t offset)
{
    SetPlane(cursor, 4 * offset);
    SetWindow(width, height);
}

bool RunMeanFilter32::Run(int rounding)
{
    return CanRun() && RunMean<uint32_t>(Walked(), rounding);
}

void RunMeanFilter::Init(uint32_t width, uint32_t height, Arry& array, int64_t offset)
{
    RequireDouble(array);
    SetPlaneOf(array, 8 * offset);
    SetWindow(width, height);
}

bool RunMeanFilter::Run(int rounding)
{
    return CanRun() && RunMean<double>(Walked(), rounding);
}
