// Weighted least-squares fits of a TRANS to star pairs: linear (general, similarity,
// with the inverse scale snapped to an integer), quadratic and third order
// (also with the identity as linear part), solved by Gaussian elimination.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "align/Trans.h"

struct MatchStar;

// Bits of the mode word that steers the fits.
enum MatchMode : int {
    MatchModeRoundScale = 1,  // snap the inverse common scale to an integer within 0.1 %
    MatchModeSimilarity = 2,  // one rotation and one common scale
    MatchModeFixedLinear = 8, // third order with the identity as linear part
};

// One star pair: (x, y) in master coordinates, (u, v) the image coordinates.
struct FitPair {
    double x = 0.0;
    double y = 0.0;
    double u = 0.0;
    double v = 0.0;
    double w = 1.0; // the pair's weight in the fit
};

// Fits by trans.order (1, 2 or 3) to the pairs (masters[winnersA[i]],
// images[winnersB[i]]), i < n, each weighed by the inverse of its two stars'
// spreads when every star has one, else all alike. 0 on success, 1 with the
// message set.
int calc_trans(int n, std::span<const MatchStar> masters, std::span<const MatchStar> images,
               std::span<const int> winnersA, std::span<const int> winnersB, TRANS& trans,
               int mode, std::string& message);

// The fits by order; each writes only its own coefficients. 0 or 1.
int calc_trans_linear(std::span<const FitPair> pairs, TRANS& trans, int mode, std::string& message);
int calc_trans_quadratic(std::span<const FitPair> pairs, TRANS& trans, std::string& message);
int calc_trans_cubic(std::span<const FitPair> pairs, TRANS& trans, int mode, std::string& message);

// Solves the size x size system (row-major) in place by elimination with
// scaled partial pivoting; the vector becomes the solution. 0 or 1.
int gauss_matrix(std::vector<double>& matrix, int size, std::vector<double>& vector,
                 std::string& message);

// Replaces (B, C) and (J, K) by one rotation and one inverse scale, the
// scale snapped to an integer within 0.1 % when asked.
void ForceSimilarity(double& B, double& C, double& J, double& K, bool round);
