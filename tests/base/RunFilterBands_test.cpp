// The bands of the running filters: a failure inside one band (an allocation
// that fails while its kernel is made, its ring filled or its lines filtered)
// leaves the parallel region and reaches the caller as that failure.
#include "base/RunFilterCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/RunWindowFilter.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace ORV_UNITY_ID {

namespace {

enum class FailAt { Make, Start, Line };

// A kernel that fails where the case says, in every band from the second
// on; the first band filters (copies its lines) normally.
struct FailingKernel {
    FailAt at;
    bool fails;
    void Start(const runfilter::Ring<double>&) const
    {
        if (fails && at == FailAt::Start)
            throw std::bad_alloc();
    }
    void Replace(const runfilter::Ring<double>&, uint32_t, const double*) const {}
    void Line(const runfilter::Ring<double>& ring, uint32_t slot, double* out) const
    {
        if (fails && at == FailAt::Line)
            throw std::bad_alloc();
        for (uint32_t c = 0; c < ring.width; ++c)
            out[c] = ring.Column(c)[slot];
    }
};

struct BandFailureCase {
    const char* name;
    FailAt at;
    bool memory;  // std::bad_alloc, else the program's MathError
};

class RunFilterBandFailure : public testing::TestWithParam<BandFailureCase> {};

TEST_P(RunFilterBandFailure, ReachesTheCaller)
{
    const BandFailureCase& c = GetParam();
    // 256 x 512 values: enough lines and elements for several bands.
    const uint32_t width = 256, lines = 512;
    std::vector<double> values(size_t(width) * lines, 1.0);
    runfilter::Plane p;
    p.ptr = reinterpret_cast<uint8_t*>(values.data());
    p.width = width;
    p.lines = lines;
    p.step0 = sizeof(double);
    p.step1 = int64_t(sizeof(double)) * width;
#ifdef _OPENMP
    const int threads = omp_get_max_threads();
    omp_set_num_threads(std::max(threads, 4));
#endif
    const int bands = runfilter::BandCount(p);
    std::atomic<int> made{0};
    const auto make = [&] {
        const bool fails = made++ > 0;
        if (fails && c.at == FailAt::Make) {
            if (c.memory)
                throw std::bad_alloc();
            throw MathError("Kernel");
        }
        return FailingKernel{c.at, fails};
    };
    bool caught = false;
    try {
        runfilter::RunBands<double>(p, 3, make);
    } catch (const std::bad_alloc&) {
        caught = c.memory;
    } catch (const MathError& e) {
        caught = !c.memory && std::string(e.Message()) == "Kernel";
    }
#ifdef _OPENMP
    omp_set_num_threads(threads);
#endif
    if (bands > 1) {
        EXPECT_TRUE(caught);
    } else {
        EXPECT_FALSE(caught);  // one band: its kernel never fails
    }
}

const BandFailureCase kBandFailures[] = {
    {"MakingTheKernel", FailAt::Make, true},
    {"FillingTheRing", FailAt::Start, true},
    {"FilteringALine", FailAt::Line, true},
    {"OtherErrorsToo", FailAt::Make, false},
};

INSTANTIATE_TEST_SUITE_P(Bands, RunFilterBandFailure, testing::ValuesIn(kBandFailures),
                         [](const testing::TestParamInfo<BandFailureCase>& info) { return info.param.name; });

}  // namespace

}  // namespace ORV_UNITY_ID
