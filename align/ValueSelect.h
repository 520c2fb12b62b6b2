// Selection of an order statistic among a few hundred doubles (the window
// of a star's fit), without the mispredicted branches of a comparison per
// value: each pass sorts the values into those below, equal to and above a
// pivot by stores alone.
#pragma once

#include <cstddef>

// Puts the k-th smallest of v[0, n) (k < n; no NaN among them) at v[k], the
// values before it not above it and those after it not below it, as
// std::nth_element leaves them, and returns it. The value is the one any
// exact selection gives; only the order of the others may differ from
// std::nth_element's.
double SelectValue(double* v, size_t n, size_t k);
