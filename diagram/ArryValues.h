// Small bridges between arrays and plain vectors of doubles for the diagram
// model's range and section computations.
#pragma once

#include <cstdint>
#include <vector>

class Arry;

// Every visible element as a double (rank 1 or 2; in the vector, dimension
// 0 moves fastest).
std::vector<double> ArryToVector(const Arry& a);
// A new one-dimensional double array holding v.
void VectorToArry(Arry& out, const std::vector<double>& v);
// A new n0 x n1 double array holding v (dimension 0 fastest in v).
void VectorToMatrix(Arry& out, const std::vector<double>& v, uint32_t n0, uint32_t n1);
// The value at (i, j) of a rank-2 array.
double ArryAt2(const Arry& a, uint32_t i, uint32_t j);
// The fractional index at which a monotonic table reaches c, clamped to
// 0 .. n - 1.
double FractionalIndexOf(const std::vector<double>& table, double c);
