// Matrices and vectors addressed from index 1, as the fit engines use them,
// and the Gauss-Jordan solver of their normal equations. A matrix is one
// block of doubles with an array of row pointers: m[i][j], 1 <= i <= n,
// 1 <= j <= columns. A vector of n elements holds n + 1 doubles.
#pragma once

#include <cstddef>
#include <memory>

// The text of every singular system.
extern const char* const kSingularMatrixText;

// Allocation failures throw std::bad_alloc; n and m must not be negative.
double** AllocMatrix(int n, int m);
void FreeMatrix(double** matrix);
double* AllocVector(int n);
void FreeVector(double* vector);

struct FitMatrixDeleter {
    void operator()(double** m) const { FreeMatrix(m); }
};
struct FitVectorDeleter {
    void operator()(double* v) const { FreeVector(v); }
};
using FitMatrixPtr = std::unique_ptr<double*, FitMatrixDeleter>;
using FitVectorPtr = std::unique_ptr<double, FitVectorDeleter>;

// Solves a·x = b for the n x n matrix a in place by Gauss-Jordan elimination
// with full pivoting: b becomes the solution and a its inverse. Throws
// MathError with kSingularMatrixText when a is singular or holds a NaN.
void GaussJordan(double** a, int n, double* b);

// Turns one row of a least-squares system into the upper triangle r
// (row-major n x n, zero to start with) by Givens rotations: row[0 .. n-1]
// is used up, and rhs, when given, is rotated into z[0 .. n-1] with it. The
// triangle's condition is that of the rows' columns, where the normal
// equations square it.
void RotateRowIntoTriangle(double* r, double* row, size_t n, double* z = nullptr, double rhs = 0.0);

[[noreturn]] void ThrowMathError(const char* text);
