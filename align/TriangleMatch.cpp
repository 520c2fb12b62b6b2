// Triangle voting between two star lists and the iterative fit on the
// winning pairs.
#include "align/TriangleMatch.h"

#include <algorithm>
#include <cmath>

#include "align/MatchMessage.h"
#include "align/TransFit.h"

namespace {

// Squared pair distance beyond which a pair is always dropped (50 pixels).
constexpr double kFarPair = 2500.0;

// The triangle of stars i, j, k: the vertex opposite the longest side is A,
// opposite the middle side B, opposite the shortest C (equal sides keep the
// order of the vertices).
MatchTriangle MakeTriangle(std::span<const MatchStar> s, const std::vector<double>& dist, int n,
                           int i, int j, int k)
{
    // Carries the opposite vertex along with each length, so that sorting the sides also puts the
    // vertices in their roles.
    struct Side {
        double length;
        int opposite;
    };
    Side sides[3] = {{dist[static_cast<size_t>(j * n + k)], i},
                     {dist[static_cast<size_t>(i * n + k)], j},
                     {dist[static_cast<size_t>(i * n + j)], k}};
    // Longest side first. With side lengths 3, 5 and 4 the order becomes 5, 4, 3, giving ba = 0.8
    // and ca = 0.6; these two ratios do not change when the star field is shifted, rotated or
    // scaled. Stability is what keeps equal sides in vertex order.
    std::stable_sort(sides, sides + 3, [](const Side& l, const Side& r) { return l.length > r.length; });
    MatchTriangle t;
    t.a = sides[0].length;
    // A longest side of zero means the three stars share one position; the ratios then stay at
    // their defaults instead of becoming 0/0.
    if (t.a != 0.0) {
        t.ba = sides[1].length / t.a;
        t.ca = sides[2].length / t.a;
    }
    t.vertexA = sides[0].opposite;
    t.vertexB = sides[1].opposite;
    t.vertexC = sides[2].opposite;
    const MatchStar& A = s[static_cast<size_t>(t.vertexA)];
    const MatchStar& B = s[static_cast<size_t>(t.vertexB)];
    // Direction of the vector from vertex B to vertex A in radians, within -pi to pi.
    t.side = std::atan2(A.y - B.y, A.x - B.x);
    return t;
}

} // namespace

// Sorts the caller's list in place and builds one triangle for each choice of three among its
// first n stars. Vertex numbers are ranks in the sorted list, so whoever uses the triangles must
// look them up in this same reordered vector, not in the list as it was before the call.
std::vector<MatchTriangle> MakeTriangles(std::vector<MatchStar>& stars, int n)
{
    // The position before sorting has to be stored first, because the comparison below falls back
    // on it for equal keys.
    for (size_t i = 0; i < stars.size(); ++i)
        stars[i].index = static_cast<int32_t>(i);
    // Brightest first, equal keys in list order; a key that is not a number
    // goes last, so the order stays strict.
    std::sort(stars.begin(), stars.end(), [](const MatchStar& l, const MatchStar& r) {
        // A NaN compares false with everything, which would make it look equal to all keys and
        // violate the strict weak ordering std::sort requires. When just one side is NaN, the
        // other one goes first.
        const bool ln = std::isnan(l.mag), rn = std::isnan(r.mag);
        if (ln != rn)
            return rn;
        if (!ln && l.mag != r.mag)
            return l.mag < r.mag;
        return l.index < r.index;
    });
    // After the sort, matchId is the brightness rank, the same number the triangles use as a
    // vertex.
    for (size_t i = 0; i < stars.size(); ++i)
        stars[i].matchId = static_cast<int32_t>(i);
    const int m = std::min(static_cast<int>(stars.size()), n);
    // Both halves of the symmetric m x m table are filled, so MakeTriangle can read a side without
    // caring which index is smaller.
    std::vector<double> dist(static_cast<size_t>(m * m), 0.0);
    for (int i = 0; i < m; ++i)
        for (int j = i + 1; j < m; ++j) {
            const double dx = stars[static_cast<size_t>(i)].x - stars[static_cast<size_t>(j)].x;
            const double dy = stars[static_cast<size_t>(i)].y - stars[static_cast<size_t>(j)].y;
            dist[static_cast<size_t>(i * m + j)] = dist[static_cast<size_t>(j * m + i)] =
                std::sqrt(dx * dx + dy * dy);
        }
    std::vector<MatchTriangle> triangles;
    // The number of ways to pick 3 of m stars: m = 20 gives 20 * 19 * 18 / 6 = 1140.
    if (m >= 3)
        triangles.reserve(static_cast<size_t>(m * (m - 1) * (m - 2) / 6));
    for (int i = 0; i < m; ++i)
        for (int j = i + 1; j < m; ++j)
            for (int k = j + 1; k < m; ++k)
                triangles.push_back(MakeTriangle(stars, dist, m, i, j, k));
    return triangles;
}

// Leaves the triangles in ascending order of ba, which the binary search in MakeVoteMatrix depends
// on. Those with ba above 0.9 go: their two longest sides are so alike that a small position error
// can swap them, and with them the roles of vertices A and B. Sides 10, 9.5, 4 (ba 0.95) are
// removed, 10, 8, 5 (ba 0.8) stay.
void PruneTriangles(std::vector<MatchTriangle>& triangles)
{
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const MatchTriangle& l, const MatchTriangle& r) { return l.ba < r.ba; });
    const auto end = std::find_if(triangles.begin(), triangles.end(),
                                  [](const MatchTriangle& t) { return t.ba > 0.9; });
    triangles.erase(end, triangles.end());
}

// Each triangle of B picks its nearest triangle of A in the (ba, ca) plane, and each triangle of A
// keeps only the nearest B that picked it. The surviving matches then vote for their three vertex
// pairs. trisA must be sorted by ba; the order of trisB matters only for ties. The result is n x
// n, with A ranks as rows and B ranks as columns.
std::vector<int> MakeVoteMatrix(std::span<const MatchTriangle> trisA,
                                std::span<const MatchTriangle> trisB, int n, double radius,
                                double minScale, double maxScale)
{
    const double r2 = radius * radius;
    // Per triangle of A: its best triangle of B and their squared distance.
    std::vector<int> matchedTo(trisA.size(), -1);
    std::vector<double> matchedD2(trisA.size(), 0.0);
    // Vertex ranks index the vote matrix, so a rank of n or more would write to a wrong cell or
    // past the end.
    const auto inRange = [n](const MatchTriangle& t) {
        return t.vertexA < n && t.vertexB < n && t.vertexC < n;
    };
    for (size_t ib = 0; ib < trisB.size(); ++ib) {
        const MatchTriangle& t = trisB[ib];
        if (!inRange(t))
            continue;
        // A triangle whose ba alone differs by more than the radius cannot lie within it, so only
        // a window of trisA is scanned: ba 0.5 with radius 0.002 covers 0.498 to 0.502.
        auto it = std::lower_bound(trisA.begin(), trisA.end(), t.ba - radius,
                                   [](const MatchTriangle& s, double v) { return s.ba < v; });
        int best = -1;
        double bestD2 = 0.0;
        for (; it != trisA.end() && it->ba <= t.ba + radius; ++it) {
            const MatchTriangle& s = *it;
            if (!inRange(s))
                continue;
            const double d2 = (s.ba - t.ba) * (s.ba - t.ba) + (s.ca - t.ca) * (s.ca - t.ca);
            // The limit is exclusive, so a radius of 0 matches nothing, not even identical
            // triangles.
            if (d2 >= r2)
                continue;
            // A minScale of -1 turns off both scale limits. The negated test also rejects a NaN
            // ratio, which two triangles of zero size would give.
            if (minScale != -1.0) {
                const double ratio = s.a / t.a;
                if (!(ratio >= minScale && ratio <= maxScale))
                    continue;
            }
            // On equal distances the later triangle of A wins here, while the strict test further
            // down keeps the earlier triangle of B.
            if (best < 0 || d2 <= bestD2) {
                best = static_cast<int>(it - trisA.begin());
                bestD2 = d2;
            }
        }
        if (best < 0)
            continue;
        const size_t ia = static_cast<size_t>(best);
        // A triangle of B that loses this contest, or is displaced later, does not fall back to
        // its second choice.
        if (matchedTo[ia] < 0 || bestD2 < matchedD2[ia]) {
            matchedTo[ia] = static_cast<int>(ib);
            matchedD2[ia] = bestD2;
        }
    }
    std::vector<int> votes(static_cast<size_t>(n * n), 0);
    for (size_t ia = 0; ia < trisA.size(); ++ia) {
        if (matchedTo[ia] < 0)
            continue;
        const MatchTriangle& s = trisA[ia];
        const MatchTriangle& t = trisB[static_cast<size_t>(matchedTo[ia])];
        // Vertices are paired by role, A with A and so on. With n = 20, ranks 3 and 7 add to
        // element 3 * 20 + 7 = 67.
        ++votes[static_cast<size_t>(s.vertexA * n + t.vertexA)];
        ++votes[static_cast<size_t>(s.vertexB * n + t.vertexB)];
        ++votes[static_cast<size_t>(s.vertexC * n + t.vertexC)];
    }
    return votes;
}

// Collects up to n cells of the vote matrix by insertion into a list kept in descending order;
// equal counts stay in scan order. One star may appear in several winners, as nothing here makes
// the pairs exclusive.
std::vector<MatchVote> TopVotes(std::span<const int> votes, int n)
{
    std::vector<MatchVote> top;
    if (n <= 0)
        return top;
    // One extra place, because a new entry is inserted before the last one is removed.
    top.reserve(static_cast<size_t>(n) + 1);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const int count = votes[static_cast<size_t>(a * n + b)];
            // Until the list is full, any count above 0 enters; after that a count must beat the
            // last entry. With n = 3 and counts 9, 5, 4, another 4 is skipped, while another 5
            // goes behind the first 5 and pushes the 4 out.
            const int smallest = static_cast<int>(top.size()) < n ? 0 : top.back().votes;
            if (count <= smallest)
                continue;
            const auto at = std::find_if(top.begin(), top.end(),
                                         [count](const MatchVote& v) { return v.votes < count; });
            top.insert(at, MatchVote{count, a, b});
            if (static_cast<int>(top.size()) > n)
                top.pop_back();
        }
    // A pair with a single vote rests on one triangle match, which chance easily produces, so it
    // is cut off the end of the sorted list.
    const auto cut = std::find_if(top.begin(), top.end(), [](const MatchVote& v) { return v.votes < 2; });
    top.erase(cut, top.end());
    return top;
}

// Fits trans to the winning pairs, then alternates between measuring the pairs, dropping outliers
// and fitting again until no pair goes, the scatter is small enough or maxIter is reached. The
// caller sets trans.order beforehand, and winners must hold at least nbright entries whose ranks
// index starsA and starsB. On success trans also receives nr and sig.
int iter_trans(int nbright, std::span<const MatchStar> starsA, std::span<const MatchStar> starsB,
               std::span<const MatchVote> winners, bool recalc, const MatchParams& params,
               TRANS& trans, std::string& message)
{
    const int required = RequiredPairs(trans.order);
    if (required == 0) {
        SetMatchMessage(message, "iter_trans: invalid trans->order %d \n", trans.order);
        return 1;
    }
    if (nbright < required)
        return 1;
    std::vector<int> pairA, pairB;
    for (int i = 0; i < nbright; ++i) {
        pairA.push_back(winners[static_cast<size_t>(i)].rankA);
        pairB.push_back(winners[static_cast<size_t>(i)].rankB);
    }
    // Winners from voting come strongest first, so the first fit uses just the top minMatches of
    // them: with 40 winners and minMatches 6 it takes 6, and the first round then measures all 40.
    // Recalculated pairs have no such ranking and all take part at once.
    const int first = (params.minMatches < nbright && !recalc) ? params.minMatches : nbright;
    const auto fit = [&](int count) {
        if (calc_trans(count, starsA, starsB, pairA, pairB, trans, params.mode, message) == 0)
            return true;
        SetMatchMessage(message, "iter_trans: calc_trans returns with error");
        return false;
    };
    if (!fit(first))
        return 1;

    // Squared distances of the kept pairs under the present fit, and the
    // same in the pair's own centre variance when every star has one (the
    // fit weighs them so): a bright pair a hot pixel or a blend moved stands
    // out there, while in pixels the faint pairs' scatter hides it.
    bool weighed = true;
    for (size_t i = 0; i < pairA.size(); ++i)
        weighed = weighed && starsA[static_cast<size_t>(pairA[i])].spread > 0.0 &&
                  starsB[static_cast<size_t>(pairB[i])].spread > 0.0;
    // d2 and q run parallel to pairA and pairB and must shrink with them; sorted is a snapshot of
    // d2 from the latest measurement and is not shortened when pairs are dropped.
    std::vector<double> d2, q, sorted, ranked;
    const auto distances = [&]() {
        d2.resize(pairA.size());
        q.resize(pairA.size());
        for (size_t i = 0; i < pairA.size(); ++i) {
            // Works on a copy, since the mapped position replaces the star's own and later rounds
            // need the original coordinates.
            MatchStar a = starsA[static_cast<size_t>(pairA[i])];
            if (!calc_trans_coords(trans, a, message)) {
                SetMatchMessage(message, "iter_trans: calc_trans_coords fails");
                return false;
            }
            const MatchStar& b = starsB[static_cast<size_t>(pairB[i])];
            d2[i] = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
            q[i] = weighed ? d2[i] / (starsA[static_cast<size_t>(pairA[i])].spread + b.spread) : d2[i];
        }
        sorted = d2;
        std::sort(sorted.begin(), sorted.end());
        return true;
    };
    // Keeps the pairs whose distance (in pixels or in their spread) is at
    // most limit; true when one went.
    const auto keepWithin = [&](bool inSpread, double limit) {
        // Compacts the four parallel vectors in place; kept never runs ahead of i, so no unread
        // entry is overwritten, and the pair order survives. A NaN distance fails the comparison
        // and its pair is dropped.
        size_t kept = 0;
        for (size_t i = 0; i < pairA.size(); ++i)
            if ((inSpread ? q[i] : d2[i]) <= limit) {
                pairA[kept] = pairA[i];
                pairB[kept] = pairB[i];
                d2[kept] = d2[i];
                q[kept] = q[i];
                ++kept;
            }
        const bool dropped = kept < pairA.size();
        pairA.resize(kept);
        pairB.resize(kept);
        d2.resize(kept);
        q.resize(kept);
        return dropped;
    };

    bool measured = false;
    for (int round = 1; round <= params.maxIter; ++round) {
        if (!distances())
            return 1;
        measured = true;
        // Far pairs leave before the ranking, so that gross mismatches do not inflate the
        // threshold derived from it.
        bool dropped = keepWithin(false, kFarPair);
        const size_t o = pairA.size();
        if (o == 0)
            return 1;
        // The distance at the 70 % rank of the near pairs. Weighed, a pair
        // goes beyond 9 times that (about 4.7 sigma, as the variances are
        // themselves estimates and blends err more widely than they tell).
        ranked = q;
        std::sort(ranked.begin(), ranked.end());
        // For 10 pairs the index is floor(7 + 0.5) = 7, the eighth smallest value. The values are
        // squared distances, or squared distances over variance when weighed, and haltSigma is
        // compared with them in that form.
        const double t = o == 1 ? 0.0
                                : ranked[std::min(static_cast<size_t>(std::floor(0.7 * static_cast<double>(o) + 0.5)), o - 1)];
        if (params.haltSigma >= t)
            break;
        // keepWithin stands to the left of the || because it has to run even if far pairs were
        // already dropped. Unweighed, the factor 3 applies to squared distances, so it means about
        // 1.73 times the distance.
        dropped = keepWithin(true, (weighed ? 9.0 : 3.0) * t) || dropped;
        // With the same pairs another fit would only repeat the present one.
        if (!dropped)
            break;
        if (static_cast<int>(pairA.size()) < required)
            return 1;
        if (!fit(static_cast<int>(pairA.size())))
            return 1;
    }
    // With maxIter below 1 no round ran, and the distances are still needed for sig.
    if (!measured && !distances())
        return 1;
    const size_t nr = pairA.size();
    trans.nr = static_cast<int32_t>(nr);
    // Like the entries of sorted, sig is a squared distance in pixels, taken at the 68.3 % rank:
    // for nr = 10 the index is floor(6.83 + 0.5) = 7. If the loop ended right after far pairs were
    // dropped, those sit at the end of sorted, beyond the ranks used here.
    trans.sig = sorted.empty() ? 0.0
                               : sorted[std::min(static_cast<size_t>(std::floor(0.683 * static_cast<double>(nr) + 0.5)),
                                                 nr > 0 ? nr - 1 : 0)];
    return 0;
}

int atFindTrans(std::span<const MatchStar> listA, std::span<const MatchStar> listB, int nobj,
                const MatchParams& params, TRANS& trans, std::string& message)
{
    std::vector<MatchStar> starsA(listA.begin(), listA.end());
    std::vector<MatchStar> starsB(listB.begin(), listB.end());
    int n = static_cast<int>(std::min(starsA.size(), starsB.size()));
    if (n < params.minMatches) {
        SetMatchMessage(message, "atFindTrans: only %d stars in list(s), require at least %d", n,
                        params.minMatches);
        return 1;
    }
    // Limits the stars used for triangles, whose number grows with the cube of n, but not below
    // minMatches: for 100 stars and minMatches 6, nobj 20 gives 20 and nobj 4 gives 6. Shorter
    // lists are used whole.
    if (n >= nobj)
        n = nobj < params.minMatches ? params.minMatches : nobj;

    std::vector<MatchTriangle> trisA = MakeTriangles(starsA, n);
    std::vector<MatchTriangle> trisB = MakeTriangles(starsB, n);
    // Pruning has to come before the vote, as it also puts trisA in the order the search needs.
    PruneTriangles(trisA);
    PruneTriangles(trisB);
    const std::vector<int> votes = MakeVoteMatrix(trisA, trisB, n, params.triangleRadius,
                                                  params.minScale, params.maxScale);
    const std::vector<MatchVote> winners = TopVotes(votes, n);
    if (iter_trans(static_cast<int>(winners.size()), starsA, starsB, winners, false, params, trans,
                   message) != 0) {
        SetMatchMessage(message, "atFindTrans: iter_trans unable to create a valid TRANS");
        return 1;
    }
    return 0;
}

// Fits again from pairs that are already known: entry i of pairsA belongs to entry i of pairsB, so
// there is no sorting or voting, and surplus entries of the longer list are ignored.
int atRecalcTrans(std::span<const MatchStar> pairsA, std::span<const MatchStar> pairsB,
                  const MatchParams& params, TRANS& trans, std::string& message)
{
    const int required = RequiredPairs(trans.order);
    if (required == 0) {
        SetMatchMessage(message, "atRecalcTrans: invalid trans->order %d ", trans.order);
        return 1;
    }
    MatchParams p = params;
    // Raised in a local copy, so the caller's parameters stay as they are and the check below also
    // covers what the order needs.
    p.minMatches = std::max(p.minMatches, required);
    const int n = static_cast<int>(std::min(pairsA.size(), pairsB.size()));
    if (n < p.minMatches) {
        SetMatchMessage(message, "atRecalcTrans: only %d stars in list(s), require at least %d", n,
                        p.minMatches);
        return 1;
    }
    // iter_trans reads only the two ranks, so the vote count of 100 has no influence on the fit.
    std::vector<MatchVote> winners(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        winners[static_cast<size_t>(i)] = MatchVote{100, i, i};
    if (iter_trans(n, pairsA, pairsB, winners, true, p, trans, message) != 0) {
        SetMatchMessage(message, "atRecalcTrans: iter_trans unable to create a valid TRANS");
        return 1;
    }
    return 0;
}
