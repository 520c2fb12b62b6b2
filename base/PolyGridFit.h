// Least squares of a two-dimensional polynomial over a complete grid of
// equally weighted samples, and the row-wise values of such a surface. On a
// full grid the normal matrix factors into the power sums of the two axes and
// the right-hand side into per-row moments, so a fit costs k + 1 products per
// sample instead of a matrix update per sample.
#pragma once

#include <cstdint>
#include <vector>

// The exponents of x (ax) and y (by) of the terms of an order-k polynomial
// in the order of Poly2DBasis.
void PolyTermExponents(int order, std::vector<int>& ax, std::vector<int>& by);

// The terms and their order are those of Poly2DBasis: 1, x, ..., x^k, y,
// xy, ..., y^k.
class PolyGridFit {
public:
    // Column coordinates xs (nx values), row coordinates ys (ny values),
    // order k (0 to kMaxOrder); the arrays are copied.
    void Init(const double* xs, uint32_t nx, const double* ys, uint32_t ny, int order);
    int Order() const { return order_; }
    // Number of coefficients, (k + 1)(k + 2) / 2.
    int Count() const { return (order_ + 1) * (order_ + 2) / 2; }

    // The k + 1 moments of one row of nx samples: m[a] = sum of z[x]·xs[x]^a,
    // summed from the first column on.
    void RowMoments(const double* z, double* m) const;
    // Moments of a row of 32-bit words, one every stride words.
    void RowMoments(const uint32_t* words, uint32_t stride, double* m) const;
    // Solves for the coefficients from the moments of all ny rows (k + 1 per
    // row, row after row), combined in row order. Throws MathError (the
    // singular-matrix text) when the grid cannot carry the order.
    void Solve(const double* moments, double* coeffs) const;

    // The largest order the fit takes.
    static constexpr int kMaxOrder = 16;

private:
    static constexpr int kMaxTerms1D = kMaxOrder + 1;
    template <class T>
    void RowMomentsOf(const T* z, uint32_t stride, double* m) const;
    template <int K, class T>
    void Moments(const T* z, uint32_t stride, double* m) const;

    int order_ = 0;
    uint32_t nx_ = 0;
    uint32_t ny_ = 0;
    std::vector<double> xPow_;  // xs[x]^a at x·(k + 1) + a
    std::vector<double> yPow_;  // ys[y]^b at y·(k + 1) + b
    std::vector<double> xSum_;  // sum of xs^p, p = 0 .. 2k
    std::vector<double> ySum_;
};

// Values of an order-k polynomial over fixed column coordinates, one row at
// a time, with the arithmetic of Poly2DValue (one Horner run in x per power
// of y, done once per column) so that the values are the same to the bit.
class PolyRowValues {
public:
    void Init(const double* xs, uint32_t nx, const double* coeffs, int order);
    // out[x] = the polynomial at (xs[x], y) for every column.
    void Row(double y, double* out) const;
    uint32_t Columns() const { return nx_; }

private:
    int order_ = -1;
    uint32_t nx_ = 0;
    std::vector<double> groups_;  // Horner value of the y^g group at column x: g·nx + x
};
