// A transform as numbers of an array: the 23-number transform vector of the
// data-set export and the command language, and the 2 x 6 distortion
// template (marker -3777.44, then the five distortion terms of each axis).
#pragma once

#include "align/Trans.h"

class Arry;

// The marker in the first element of a distortion template.
constexpr double kDistortionMarker = -3777.44;

// [0] order, [1..8] A..H, [9..16] I..P, [17] nr, [18] nm, [19] id, [20] sig,
// [21] sx, [22] sy. An array that is not one-dimensional raises ArryError
// 7; anything but a 23-element double vector becomes one first.
void TransToArray(const TRANS& trans, Arry& array);
// Reads the transform vector; missing elements count as 0, counts are taken
// as integers (saturating; NaN gives 0). ArryError 7 when not 1-D.
void TransFromArray(TRANS& trans, const Arry& array);
// The array becomes 2 x 6 doubles: marker, D..H; 0, L..P.
void TransDistortionToArray(const TRANS& trans, Arry& array);
// A two-dimensional template of at least 2 x 6: D..H from row 0, L..P from
// row 1 (columns 1..5), order 4; the marker is not checked. Anything else
// removes an order-4 distortion (TransDropDistortion).
void TransSetDistortion(TRANS& trans, const Arry* array);
