// See ValueSelect.h. Quickselect with a three-way partition into buffers on
// the stack: a value goes to all three buffers and the counts of the two
// it does not belong to stay, so no branch depends on the values. Ranges
// of a few values are finished by insertion; ranges beyond the buffers,
// and a run of bad pivots, by std::nth_element.
#include "align/ValueSelect.h"

#include <algorithm>
#include <cstring>

namespace {

// Values a pass can take (a fit window of half size 9 and less).
constexpr size_t kMaxValues = 400;
// Ranges this short are sorted by insertion.
constexpr size_t kInsertion = 12;
// Ranges this long take their pivot from nine values.
constexpr size_t kNinther = 48;

// The median of three values.
inline double MedianOf3(double a, double b, double c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

double SelectValue(double* v, size_t n, size_t k)
{
    if (n > kMaxValues) {
        std::nth_element(v, v + k, v + n);
        return v[k];
    }
    double below[kMaxValues], same[kMaxValues], above[kMaxValues];
    size_t lo = 0, hi = n;
    // Each pass leaves a range no larger than the last less the pivot's
    // values; pivots this bad this often leave the rest to nth_element.
    int passes = 0;
    while (hi - lo > kInsertion) {
        if (++passes > 24) {
            std::nth_element(v + lo, v + k, v + hi);
            return v[k];
        }
        const double* r = v + lo;
        const size_t m = hi - lo;
        // Of a long range the median of three such medians, spread over it:
        // a pivot nearer the middle, fewer passes.
        const double pivot =
            m >= kNinther ? MedianOf3(MedianOf3(r[0], r[m / 8], r[m / 4]), MedianOf3(r[3 * m / 8], r[m / 2], r[5 * m / 8]),
                                      MedianOf3(r[3 * m / 4], r[7 * m / 8], r[m - 1]))
                          : MedianOf3(r[0], r[m / 2], r[m - 1]);
        size_t nb = 0, ns = 0, na = 0;
        for (size_t i = 0; i < m; ++i) {
            const double x = r[i];
            const bool lt = x < pivot, gt = pivot < x;
            below[nb] = x;
            above[na] = x;
            same[ns] = x;
            nb += lt;
            na += gt;
            ns += !(lt || gt);
        }
        double* out = v + lo;
        std::memcpy(out, below, nb * sizeof(double));
        std::memcpy(out + nb, same, ns * sizeof(double));
        std::memcpy(out + nb + ns, above, na * sizeof(double));
        if (k < lo + nb) {
            hi = lo + nb;
        } else if (k < lo + nb + ns) {
            return v[k];
        } else {
            lo += nb + ns;
        }
    }
    for (size_t i = lo + 1; i < hi; ++i) {
        const double x = v[i];
        size_t j = i;
        for (; j > lo && x < v[j - 1]; --j)
            v[j] = v[j - 1];
        v[j] = x;
    }
    return v[k];
}
