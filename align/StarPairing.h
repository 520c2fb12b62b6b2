// Once a transform is known: the pairing of two star lists within a radius
// and the residual scatter of the pairs in x and y.
#pragma once

#include <span>
#include <vector>

#include "align/MatchStar.h"

// The i-th stars of both lists form a pair.
struct StarPairs {
    std::vector<MatchStar> a;
    std::vector<MatchStar> b;
};

// For every star of A in list order, the nearest star of B within radius
// (the first of equal distances); one B star may serve several A stars.
StarPairs PairStarsWithinRadius(std::span<const MatchStar> listA, std::span<const MatchStar> listB,
                                double radius);

struct PairScatter {
    double sx = 0.0;
    double sy = 0.0;
};

// Rms of xB - xA and yB - yA over the pairs, leaving out pairs beyond three
// times the rms of all pairs on either axis.
PairScatter atCalcRMS(std::span<const MatchStar> pairsA, std::span<const MatchStar> pairsB);
