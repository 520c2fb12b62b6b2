// The parameters of one matcher run derived from the alignment settings:
// transform order, pair minima, mode word and scale limits.
#include "align/MatchSettings.h"

#include <algorithm>

#include "align/TransFit.h"

// Turns the alignment settings into one run's parameters: the flags pick the order, the order
// fixes the least pair count, and that count scales the match minimum.
int RequiredPairs(int order)
{
    switch (order) {
    case 1:
        return 3;
    case 2:
        return 6;
    case 3:
        return 8;
    default:
        return 0;
    }
}

MatchParams MatchParams::FromSettings(const MatchSettings& settings)
{
    MatchParams p;
    p.order = (settings.flags & MatchFlagThirdOrder) ? 3 : 1;
    p.minStars = settings.minStars;
    p.minPairs = RequiredPairs(p.order);
    // minStars is meant for a linear fit, so it grows with the pairs the order needs: 6 stars give
    // 6 at order 1 and 6 * 8 / 3 = 16 at order 3. Multiplying first keeps the integer division
    // from losing stars.
    p.minMatches = std::max(p.minPairs, settings.minStars * p.minPairs / 3);
    p.matchRadius = settings.matchRadius != 0 ? settings.matchRadius : 5.0;
    switch (settings.scalingMode) {
    case 0:
        p.mode = MatchModeRoundScale | MatchModeSimilarity;
        if (p.order == 1) {
            p.minScale = 0.95;
            p.maxScale = 1.05;
        }
        break;
    case 1:
        p.mode = MatchModeSimilarity;
        break;
    case 2:
        p.mode = MatchModeRoundScale | MatchModeSimilarity;
        break;
    default:
        p.mode = 0;
        break;
    }
    // Must follow the switch, whose cases assign mode outright and would wipe this bit.
    if ((settings.flags & MatchFlagDistortionStep) && (settings.flags & MatchFlagThirdOrder))
        p.mode |= MatchModeFixedLinear;
    return p;
}
