// The exponential factors the star profile fit's walks evaluated, kept by
// their parameters for the measures after a fit (see StarProfileWalks),
// and the fit's parameter count and start shape.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

constexpr int kProfileParams = 5;
// Every fit starts centred on the candidate pixel with this width.
constexpr double kStartShape[3] = {0.0, 0.0, 3.0};

// The exponential factors e = exp(-g) the profile fit's walks evaluated, at
// every place of the window's point walk (x fastest: j·side + i), for the
// last kKept parameter vectors walked: the same parameters give the same
// factors to the bit, so the measures after a fit read them instead of
// evaluating them again. NaN where a walk passed over a left-out value.
struct StarProfileWalks {
    static constexpr int kKept = 4;
    double radius = 0.0; // the constraint's
    double params[kKept][kProfileParams] = {};
    std::vector<double> factors[kKept];
    int next = 0;
    // A set of factors is NaN where no walk has evaluated it for the set's
    // parameters. A walk writes every place but those of left-out values, so
    // a set taken for new parameters is cleared only when values were left
    // out since it was last cleared (the left-out values otherwise are those
    // of then or fewer, still NaN): each leaving out starts another count
    // (leftOut), and each set keeps the count it was last cleared under.
    uint64_t leftOut = 0;
    uint64_t cleared[kKept] = {};
    // The factors of the start's centre and width (which alone they depend
    // on), the same for every fit of the window's grid: each place's taken
    // the first time a walk there needs it. NaN where none has yet.
    std::vector<double> startFactors;

    explicit StarProfileWalks(size_t points) : startFactors(points, std::numeric_limits<double>::quiet_NaN())
    {
        for (int k = 0; k < kKept; ++k) {
            factors[k].assign(points, std::numeric_limits<double>::quiet_NaN());
            std::fill(params[k], params[k] + kProfileParams, std::numeric_limits<double>::quiet_NaN());
        }
    }
    // The factors of the walks at p, or null.
    const double* Find(const double* p) const
    {
        for (int k = 0; k < kKept; ++k)
            if (std::memcmp(params[k], p, sizeof params[k]) == 0)
                return factors[k].data();
        return nullptr;
    }
    // The start's factors when p holds the start's centre and width, or null.
    double* Start(const double* p)
    {
        return std::memcmp(p + 2, kStartShape, sizeof kStartShape) == 0 ? startFactors.data() : nullptr;
    }
    // The factors at p to write, taking the oldest place for new parameters.
    double* Take(const double* p)
    {
        if (const double* kept = Find(p))
            return const_cast<double*>(kept);
        const int k = next;
        next = (next + 1) % kKept;
        std::memcpy(params[k], p, sizeof params[k]);
        if (cleared[k] != leftOut) {
            std::fill(factors[k].begin(), factors[k].end(), std::numeric_limits<double>::quiet_NaN());
            cleared[k] = leftOut;
        }
        return factors[k].data();
    }
};
