// The matcher's star: a position in centred coordinates with its brightness
// key (smaller = brighter), its id and the rank and list position the
// matcher gives it.
#pragma once

#include <cstdint>
#include <vector>

class StarList;

struct MatchStar {
    int32_t id = 0;
    int32_t matchId = -1; // rank by brightness once the matcher sorted the stars
    double x = 0.0;
    double y = 0.0;
    double mag = 0.0;     // the star's sortKey: ascending order puts the brightest first
    int32_t index = -1;   // position in the list the matcher was handed
    // The variance of the star's centre as its profile fit tells it, pixels
    // squared (0 without a fit).
    double centreVariance = 0.0;
    // The variance a fit takes for the star's centre (0 when not known): a
    // fit weighs each pair by the inverse of its two stars' sum when every
    // star of the fit has one, else all pairs alike.
    double spread = 0.0;
};

// The stars of a list that pass its section filter, brightest first, with
// ids 0, 1, ... in that order.
std::vector<MatchStar> MatchStarsFromStarList(const StarList& list);
