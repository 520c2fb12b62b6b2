// The polynomial transform from master-star coordinates to image coordinates
// found by the star matcher (linear, quadratic, third order, or linear with a
// distortion correction), its algebra, and the mapping of points and matcher
// stars through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Arry;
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

    // Order-1 transform with shift (pixels), rotation (radians) and scale;
    // an order-4 transform keeps its distortion, others lose D..H, L..P.
    void SetRotScale(double xShift, double yShift, double rotation, double scale);
    // The inverse of the linear part, order 1; false (nothing changed) when
    // the linear part has no inverse.
    bool Invert();
    // Maps a point in place by orders 1..4 (4: the distortion alone).
    void MapPoint(double& x, double& y, int mapOrder) const;
    // Takes the distortion of source (see TransCopyDistortion).
    void CopyDistortion(const TRANS& source, bool onlyIfPresent);
    // Order 4 with D..H and L..P of a distortion template (see
    // TransSetDistortion), over an identity linear part when the transform
    // held none (order 0); a template of another shape drops the distortion.
    void FromDistortionTemplate(const Arry& distortionTemplate);
    // Order 4 only: the distortion terms cleared, order 1 (TransDropDistortion).
    void ClearDistortion();
};

// Orders 1..3: the polynomial up to that order; order 4: x + the distortion
// terms D..H (y + L..P), without the linear part. Other orders: no change.
void TransApply(const TRANS& trans, double& x, double& y, int order);
// Replaces the linear part by its inverse and sets order 1; the distortion
// terms stay stored. A singular (or not finite) linear part has no inverse:
// the transform is left as it is and false returned.
bool TransInvertLinear(TRANS& trans);
// One rotation and one common scale within 1e-6 and 1e-4 rad; false for NaN.
bool TransIsSimilarity(const TRANS& trans);
// A = xShiftPx, I = yShiftPx, rotation angle and scale in B, C, J, K; nr 2.
void TransSetSimilarity(TRANS& trans, double xShiftPx, double yShiftPx, double scale, double angle);
// Order 4 only: clears D..H and L..P and sets order 1.
void TransDropDistortion(TRANS& trans);
// With onlyIfPresent and a template not of order 4, the target only drops
// its distortion; else D..H, L..P come from the template and order is 4.
void TransCopyDistortion(TRANS& target, const TRANS& source, bool onlyIfPresent);
// Stores a matcher result into a held transform: an order-1 (or lower)
// result replaces the linear coefficients and id, nr, nm, sig, sx, keeping
// an order-4 distortion already held; a higher order replaces everything.
// sy is taken in both cases.
void MergeTrans(TRANS& target, const TRANS& source);

// Maps (x, y) in place by the transform's order 1..3. Another order leaves
// the point alone, sets the message and returns false.
bool calc_trans_coords(const TRANS& trans, double& x, double& y, std::string& message);
// Maps one star, or every star of an array, in place.
bool calc_trans_coords(const TRANS& trans, MatchStar& star, std::string& message);
bool calc_trans_coords(const TRANS& trans, std::vector<MatchStar>& stars, std::string& message);
