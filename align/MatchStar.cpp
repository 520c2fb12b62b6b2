// The matcher's star list built from a detected star list: stars inside the
// section filter, brightest first, numbered in that order.
#include "align/MatchStar.h"

#include "align/StarList.h"
#include "align/StarProfileFit.h"

std::vector<MatchStar> MatchStarsFromStarList(const StarList& list)
{
    // The faintest-first walk, each star put in front, leaves the brightest
    // at the head; the ids count down from the number of stars inside.
    std::vector<MatchStar> faintestFirst;
    int32_t position = list.Count();
    while (const StarRecord* star = list.NextStar(position)) {
        MatchStar m;
        m.x = star->x;
        m.y = star->y;
        m.mag = star->sortKey;
        m.centreVariance = StarProfileFit::CentreVariance(*star, list.settings.fitRadius);
        faintestFirst.push_back(m);
    }
    std::vector<MatchStar> stars(faintestFirst.rbegin(), faintestFirst.rend());
    for (size_t i = 0; i < stars.size(); ++i)
        stars[i].id = static_cast<int32_t>(i);
    return stars;
}
