// Removal of the points of a data set for which a test array satisfies a
// value class (NaN, infinite, zero, ...): from pairs and points in space
// point by point, from grids slice by slice, keeping optional index arrays
// of the original positions.
#pragma once

#include <cstdint>

class Arry;

// Result of a removal that would leave no point.
constexpr uint32_t kRemovedAll = 0xFFFFFFFFu;
// Mask bit asking to empty every array when no point would remain.
constexpr uint32_t kRemoveEmptyAll = 0x80000000u;

// arrays: b main arrays (X, Y, Z) followed by e extra arrays of the same
// points; bit i of mask (0..30) makes array i a test array. predicate is
// the class code of Arry::FindIndices (ArryUnaryOp::ClassMask + class).
// indexArrays (may be null): for arrays of equal length one index array,
// for a grid one per grid dimension; an empty one is first filled with
// 0, 1, 2, ... and then loses the same positions. Returns the mask of the
// test arrays that removed points, or kRemovedAll.
uint32_t RemoveMarkedPointsN(int32_t predicate, Arry** arrays, int b, uint32_t mask, int e, Arry** indexArrays);

// The form for a set: with Z, X and Y are tested (Z two-dimensional: a
// grid; one-dimensional: Z holds values of the points); without Z the arrays
// the mask selects among X and Y. indexArrays as above.
uint32_t RemoveMarkedPoints(int32_t predicate, Arry& x, Arry& y, Arry& z, uint32_t mask, Arry** indexArrays);
