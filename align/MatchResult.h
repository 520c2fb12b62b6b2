// The result of one alignment as the matcher leaves it for the image list:
// shift, rotation and scale of the similarity the user sees, beside the
// matcher's transform, and the conversions from a transform to that form.
#pragma once

#include "align/Trans.h"

// The linear part of a transform in the form of a list entry: shifts in
// 1/256 pixel, rotation in radians, scale (the frame's enlargement).
struct TransLinearPart {
    float xShift = 0.0f;
    float yShift = 0.0f;
    float rotation = 0.0f;
    float scale = 1.0f;
};

// The value as float; beyond the float range an infinity of its sign.
float ToFloatSaturated(double v);
// Exactly 1 within 1e-7 of it, else the value as float.
float SnapScale(double scale);
// 0 below 1e-12 in magnitude, else the value as float.
float SnapRotation(double rotation);
// Shift = A and I times 256; scale = 1 / sqrt(|(J, K)| |(B, C)|); rotation
// = the mean of the two axis angles, (atan2(J, K) - atan2(C, B)) / 2.
TransLinearPart LinearPartOf(const TRANS& trans);

struct MatchResult {
    TransLinearPart linear;
    TRANS trans;

    // Shift, rotation and scale from the linear part; the transform merged
    // as MergeTrans does (an order-4 distortion held survives a linear fit).
    void StoreTrans(const TRANS& source);
    // Only shift, rotation and scale from the transform's linear part.
    void TakeLinearPart(const TRANS& source) { linear = LinearPartOf(source); }
};
