// The polynomial transform from master-star coordinates to image coordinates
// found by the star matcher (linear, quadratic or third order), and the
// mapping of points and matcher stars through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MatchStar;

struct TRANS {
    int32_t id = 0;    // serial number of the matcher run (later: master star count)
    int32_t order = 1; // 1 linear, 2 quadratic, 3 third order, 4 distortion of a list entry
    // x' = A + B x + C y + D x^2 + E x y + F y^2 + G x r2 + H y r2
    double A = 0.0, B = 1.0, C = 0.0, D = 0.0, E = 0.0, F = 0.0, G = 0.0, H = 0.0;
    // y' = I + J x + K y + L x^2 + M x y + N y^2 + O x r2 + P y r2
    double I = 0.0, J = 0.0, K = 1.0, L = 0.0, M = 0.0, N = 0.0, O = 0.0, P = 0.0;
    int32_t nr = 0;   // pairs kept by the last fit
    int32_t nm = 0;   // pairs found within the match radius
    double sig = 0.0; // squared pair distance at the 68.3 % rank, pixels^2
    double sx = 0.0;  // rms residuals in x and y
    double sy = 0.0;
};

// Maps (x, y) in place by the transform's order 1..3. Another order leaves
// the point alone, sets the message and returns false.
bool calc_trans_coords(const TRANS& trans, double& x, double& y, std::string& message);
// Maps one star, or every star of an array, in place.
bool calc_trans_coords(const TRANS& trans, MatchStar& star, std::string& message);
bool calc_trans_coords(const TRANS& trans, std::vector<MatchStar>& stars, std::string& message);
