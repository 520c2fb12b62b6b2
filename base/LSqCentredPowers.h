// The power series 1, x, ..., x^(n - 1) fitted by least squares in a
// centred and scaled abscissa t = (x - c)/s, the rows of the weighted
// system turned into a triangle by Givens rotations as they come. Powers
// of x far from 0 (dates, years, wavelengths) are nearly the same column
// over a short range, and the normal equations square that: their answer
// can lie far above the least-squares optimum. The powers of t over
// -1 .. 1 are well apart, and the rotations keep their condition as it is.
// The coefficients are handed back as those of the powers of x.
#pragma once

#include <vector>

class CentredPowerFit {
public:
    // n coefficients (n >= 1); c the middle and s > 0 the half width of
    // the range of the abscissae.
    CentredPowerFit(int n, double c, double s);

    // Adds the point (x, y) with squared weight w2 > 0.
    void Add(double x, double y, double w2);
    // The coefficients of 1, x, ..., x^(n - 1) into coeffs; false (coeffs
    // untouched) when the system is singular or a coefficient is not a
    // finite number.
    bool Solve(double* coeffs) const;

private:
    int n_;
    double c_;
    double s_;
    std::vector<double> r_;    // upper triangle, row-major n x n
    std::vector<double> z_;    // the rotated right-hand side
    std::vector<double> row_;  // scratch: one weighted row
};
