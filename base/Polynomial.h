// One- and two-dimensional polynomials: least-squares fits through the linear
// fit engines, values by Horner's scheme at points, on arrays and on grids,
// derivative and integral. A polynomial of degree d keeps c_0 .. c_d; one of
// order k in x and y keeps (k + 1)(k + 2)/2 coefficients ordered by the power
// of y, then of x: 1, x, ..., x^k, y, xy, ..., y^k. A radial polynomial is
// evaluated at r = sqrt(x² + y²) truncated to an integer.
#pragma once

#include <cstdint>

class Arry;

// Least squares over the 1-D arrays x and y with all d + 1 coefficients free;
// the fit engine's MathError on failure (coefficients then unchanged).
void FitPolynomial(const Arry& x, const Arry& y, int degree, double* coeffs);
// The same into an array resized to d + 1 doubles.
void FitPolynomialArray(const Arry& x, const Arry& y, int degree, Arry& coeffs);
// Least squares of z over x and y (z a grid over x and y, or a list parallel to them).
void FitPoly2D(const Arry& x, const Arry& y, const Arry& z, int order, double* coeffs);
void FitPoly2DArray(const Arry& x, const Arry& y, const Arry& z, int order, Arry& coeffs);

// Order k of a two-dimensional polynomial with n coefficients:
// floor((floor(sqrt(8n + 1)) - 3) / 2).
int Poly2DOrder(int count);

// d_i = (i + 1)·c_{i+1} (a constant gives the single value 0).
void PolyDerivative(const Arry& coeffs, Arry& result);
// 0, then c_{i-1}/i.
void PolyIntegral(const Arry& coeffs, Arry& result);

double PolyValue(double x, const double* coeffs, int degree);
// Value at every element of x; the degree is the coefficient count - 1.
void EvalPolynomialArray(const Arry& coeffs, const Arry& x, Arry& result);
// result takes the shape of x: c_d, then d times multiplied by x and increased
// by the next lower coefficient, element by element.
void EvalPolynomialOn(const Arry& x, const double* coeffs, int degree, Arry& result);

// One value of an order-k polynomial, or with radial set of the radial one of degree k.
double Poly2DValue(double x, double y, const double* coeffs, int order, bool radial);
// result becomes (or stays) the Double grid of x count by y count holding the
// value at every node; the order follows from the coefficient count (radial:
// the degree is count - 1).
void EvalPolynomial(const Arry& x, const Arry& y, Arry& result, const Arry& coeffs, bool radial);
void EvalPolynomialGrid(const Arry& x, const Arry& y, Arry& result, const double* coeffs, int order,
                        bool radial);
// result becomes 1-D of the length of x, the value at every pair (x_i, y_i).
void EvalPoly2DPairs(const Arry& x, const Arry& y, Arry& result, const double* coeffs, int order);
void EvalPoly2DList(const Arry& x, const Arry& y, Arry& result, const double* coeffs, int order);
