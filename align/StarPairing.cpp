// Pairing of mapped master stars with image stars and the residual scatter
// of the pairs.
#include "align/StarPairing.h"

#include <algorithm>
#include <cmath>

StarPairs PairStarsWithinRadius(std::span<const MatchStar> listA, std::span<const MatchStar> listB,
                                double radius)
{
    StarPairs pairs;
    const double limit = radius * radius + 1e-5;
    for (const MatchStar& a : listA) {
        const MatchStar* best = nullptr;
        double bestD2 = 0.0;
        for (const MatchStar& b : listB) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            if (std::fabs(dx) > radius || std::fabs(dy) > radius)
                continue;
            const double d2 = dx * dx + dy * dy;
            if (d2 < limit && (best == nullptr || d2 < bestD2)) {
                best = &b;
                bestD2 = d2;
            }
        }
        if (best != nullptr) {
            pairs.a.push_back(a);
            pairs.b.push_back(*best);
        }
    }
    return pairs;
}

PairScatter atCalcRMS(std::span<const MatchStar> pairsA, std::span<const MatchStar> pairsB)
{
    const size_t n = std::min(pairsA.size(), pairsB.size());
    PairScatter s;
    if (n == 0)
        return s;
    double meanX = 0.0, meanY = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = pairsB[i].x - pairsA[i].x, dy = pairsB[i].y - pairsA[i].y;
        meanX += dx * dx;
        meanY += dy * dy;
    }
    // Pairs count when within 3 rms on both axes (9 times the mean square);
    // an axis without any scatter excludes nothing, else one exact axis
    // would leave no pair to measure the other.
    const double limitX = 9.0 * meanX / static_cast<double>(n);
    const double limitY = 9.0 * meanY / static_cast<double>(n);
    double sumX = 0.0, sumY = 0.0;
    size_t counted = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = pairsB[i].x - pairsA[i].x, dy = pairsB[i].y - pairsA[i].y;
        if ((dx * dx < limitX || limitX == 0.0) && (dy * dy < limitY || limitY == 0.0)) {
            sumX += dx * dx;
            sumY += dy * dy;
            ++counted;
        }
    }
    s.sx = sumX == 0.0 ? 0.0 : std::sqrt(sumX / static_cast<double>(counted));
    s.sy = sumY == 0.0 ? 0.0 : std::sqrt(sumY / static_cast<double>(counted));
    return s;
}
