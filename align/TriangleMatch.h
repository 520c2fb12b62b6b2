// The star-field matcher: triangles of the brightest stars of two lists,
// described by their side ratios (unchanged by shift, rotation and scale),
// vote for star correspondences; a transform is fitted to the best-voted
// pairs with iterative rejection of outliers.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "align/MatchSettings.h"
#include "align/MatchStar.h"
#include "align/Trans.h"

// A triangle of three ranked stars: a = |BC| the longest side, b = |AC| the
// middle one, c = |AB| the shortest; A is where the two shorter sides meet.
struct MatchTriangle {
    double a = 0.0;
    double ba = 1.0; // b / a
    double ca = 1.0; // c / a
    int vertexA = 0; // ranks of the three stars
    int vertexB = 0;
    int vertexC = 0;
    double side = 0.0; // direction of side c: atan2(yA - yB, xA - xB)
};

// One entry of the winner list: a pair of ranks and its votes.
struct MatchVote {
    int votes = 0;
    int rankA = 0;
    int rankB = 0;
};

// Finds the transform from list A to list B (order taken from trans) using
// the nobj brightest stars. 0 on success, 1 with the message set.
int atFindTrans(std::span<const MatchStar> listA, std::span<const MatchStar> listB, int nobj,
                const MatchParams& params, TRANS& trans, std::string& message);
// Refits from two lists whose i-th stars form a pair. 0 or 1.
int atRecalcTrans(std::span<const MatchStar> pairsA, std::span<const MatchStar> pairsB,
                  const MatchParams& params, TRANS& trans, std::string& message);
// Fits to the first nbright winner pairs and drops outliers round by round;
// sets the transform's nr and sig. 0 or 1.
int iter_trans(int nbright, std::span<const MatchStar> starsA, std::span<const MatchStar> starsB,
               std::span<const MatchVote> winners, bool recalc, const MatchParams& params,
               TRANS& trans, std::string& message);

// The stars sorted brightest first (matchId = rank, index = list position)
// and every triangle of the first min(count, n) of them.
std::vector<MatchTriangle> MakeTriangles(std::vector<MatchStar>& stars, int n);
// Sorts by b / a and drops the nearly equilateral ones (b / a above 0.9).
void PruneTriangles(std::vector<MatchTriangle>& triangles);
// n x n vote counts (row: rank in A, column: rank in B) from triangles of
// both lists that lie within radius of each other in (b/a, c/a).
std::vector<int> MakeVoteMatrix(std::span<const MatchTriangle> trianglesA,
                                std::span<const MatchTriangle> trianglesB, int n, double radius,
                                double minScale, double maxScale);
// The at most n best-voted pairs, best first, cut before the first with
// fewer than 2 votes.
std::vector<MatchVote> TopVotes(std::span<const int> votes, int n);
