// Filter matrices: weights of a chosen shape normalised to sum 1, and their
// application to an array of the same rank (a correlation, the product, the
// median of the weighted window, or its minimum or maximum), with the edges
// of the data replicated.
#pragma once

class Arry;

// Fills the Double filter array with weights summing to 1. Kind 0: equal
// weights; kind 1: a cone, max(0.5 - r, 0) with r² = Σ((p_d + 1)/(n_d + 1)
// - 0.5)²; kinds 2 and up with r² = Σ(p_d/(n_d - 1) - 0.5)²: 2 Gauss
// exp(-8r²), 3 r, others r². A dimension of count 1 adds nothing to r², and
// weights that sum to 0 become equal weights.
void MakeFilterWeights(Arry& filter, int kind);

// result (Double, given the data's shape if it differs; may be the data)
// gets for every element the window of the filter's shape starting half the
// filter's width before it. Modes: 0 (and unknown modes) sum of products,
// 1 product of products, 2 trimmed median (see the source), 3 minimum,
// 4 maximum (NaN skipped). MathError for a rank mismatch, a filter wider than
// the data or an empty dimension; the result is then unchanged.
void ApplyFilterMatrix(const Arry& data, const Arry& filter, Arry& result, int mode, int trim);
