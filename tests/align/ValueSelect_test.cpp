#include "align/ValueSelect.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Values such as the star fit selects among: n of them from a generator
// given the place and a random source.
struct SelectCase {
    const char* name;
    std::function<double(size_t k, size_t n, std::mt19937_64& rng)> value;
    std::vector<size_t> sizes;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class ValueSelect : public testing::TestWithParam<SelectCase> {};

std::vector<size_t> SizesUpTo(size_t last)
{
    std::vector<size_t> sizes;
    for (size_t n = 1; n <= last; ++n)
        sizes.push_back(n);
    return sizes;
}

// Fit residuals: noise, a star's misfit in the middle and a hot pixel.
double Residual(size_t k, size_t n, std::mt19937_64& rng)
{
    std::normal_distribution<double> noise(0.0, 9.0);
    const size_t side = std::max<size_t>(1, static_cast<size_t>(std::sqrt(static_cast<double>(n))));
    const size_t i = k % side, j = k / side;
    double v = noise(rng);
    if (i * 3 >= side && i * 3 < 2 * side && j * 3 >= side && j * 3 < 2 * side)
        v += 35.0 - 0.5 * static_cast<double>(i + j);
    return k == n / 3 ? v + 4000.0 : v;
}

// A border's 16-bit values on a sky rising across the window, with a
// neighbour's wing on a few and a saturated star's plateau on others: many
// ties.
double BorderValue(size_t k, size_t n, std::mt19937_64& rng)
{
    std::normal_distribution<double> noise(0.0, 4.0);
    if (k % 13 == 5)
        return 65535.0;
    const double wing = k < n / 5 ? 300.0 / (1.0 + static_cast<double>(k)) : 0.0;
    return std::round(1200.0 + 0.8 * static_cast<double>(k) + wing + noise(rng));
}

} // namespace

// Every place k of every size: the value std::nth_element selects, to the
// bit; the values before it not above it, those after not below; the same
// values as given.
TEST_P(ValueSelect, SelectsWhatNthElementSelects)
{
    const SelectCase& c = GetParam();
    std::mt19937_64 rng(29);
    for (const size_t n : c.sizes) {
        std::vector<double> given(n);
        for (size_t k = 0; k < n; ++k)
            given[k] = c.value(k, n, rng);
        std::vector<double> sorted = given;
        std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < n; ++k) {
            std::vector<double> reference = given;
            std::nth_element(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(k), reference.end());
            std::vector<double> v = given;
            const double got = SelectValue(v.data(), n, k);
            ASSERT_EQ(std::memcmp(&got, &reference[k], sizeof got), 0)
                << "n " << n << ", k " << k << ": " << got << " against " << reference[k];
            ASSERT_EQ(std::memcmp(&v[k], &got, sizeof got), 0) << "n " << n << ", k " << k;
            for (size_t i = 0; i < k; ++i)
                ASSERT_LE(v[i], got) << "n " << n << ", k " << k << ", before at " << i;
            for (size_t i = k + 1; i < n; ++i)
                ASSERT_GE(v[i], got) << "n " << n << ", k " << k << ", after at " << i;
            std::sort(v.begin(), v.end());
            ASSERT_EQ(v, sorted) << "n " << n << ", k " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Align, ValueSelect,
    testing::Values(
        SelectCase{"FitResiduals", Residual, {1, 2, 3, 12, 13, 25, 49, 81, 120, 121, 169, 225}},
        SelectCase{"BorderValuesWithTies", BorderValue, {8, 16, 24, 40, 56, 72}},
        SelectCase{"AllSizesRandom",
                   [](size_t, size_t, std::mt19937_64& rng) {
                       return std::uniform_real_distribution<double>(-1e3, 1e3)(rng);
                   },
                   SizesUpTo(70)},
        SelectCase{"AllSizesFewValues",
                   [](size_t, size_t, std::mt19937_64& rng) { return static_cast<double>(rng() % 3); },
                   SizesUpTo(70)},
        SelectCase{"AllEqual", [](size_t, size_t, std::mt19937_64&) { return 1000.0; }, {1, 5, 13, 40, 121}},
        SelectCase{"Ascending", [](size_t k, size_t, std::mt19937_64&) { return static_cast<double>(k); },
                   {13, 40, 121, 400}},
        SelectCase{"Descending", [](size_t k, size_t n, std::mt19937_64&) { return static_cast<double>(n - k); },
                   {13, 40, 121, 400}},
        // Rising then falling: each pivot of three lies near one end.
        SelectCase{"OrganPipe",
                   [](size_t k, size_t n, std::mt19937_64&) {
                       return static_cast<double>(std::min(k, n - 1 - k));
                   },
                   {14, 41, 121, 399}},
        SelectCase{"Sawtooth", [](size_t k, size_t, std::mt19937_64&) { return static_cast<double>(k % 7); },
                   {29, 121, 300}},
        // Zeros and infinities among the values.
        SelectCase{"ZerosAndInfinities",
                   [](size_t k, size_t, std::mt19937_64& rng) {
                       switch (k % 5) {
                       case 0: return 0.0;
                       case 1: return HUGE_VAL;
                       case 2: return -HUGE_VAL;
                       default: return std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
                       }
                   },
                   {5, 17, 121}},
        // More than a pass takes in its buffers: nth_element's work.
        SelectCase{"BeyondTheBuffers",
                   [](size_t, size_t, std::mt19937_64& rng) { return static_cast<double>(rng() % 5000); },
                   {401, 520}}),
    NamedCaseName());

}  // namespace ORV_UNITY_ID
