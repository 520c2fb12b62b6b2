// Linear least squares in two variables: fits z = sum a_i·f_i(x, y) over a
// grid of z values (x along its first dimension, y along its second) or over
// a list of points (z one row, parallel to x and y). The default basis is the
// polynomial of Poly2DBasis.
#pragma once

#include "base/CoeffFit.h"

// The terms of total degree up to k, k = (floor(sqrt(8·count + 1)) - 3) / 2,
// ordered by the power of y, then of x: 1, x, ..., x^k, y, xy, ...,
// x^(k-1)·y, y², ..., y^k; (k + 1)(k + 2) / 2 values are written.
void Poly2DBasis(double x, double y, double* values, int count);

class LSqLinear2DFit : public CoeffFit {
public:
    // A null basis selects Poly2DBasis.
    LSqLinear2DFit(double* params, int count, int16_t* freeFlags, FitBasis2DFn basis);

    // Binds x, y, the z values and the optional weights (as many as z). A grid
    // z needs x of its first and y of at least its second dimension; a
    // one-dimensional z needs x and y of at least its length (ArryError
    // otherwise). A null x unbinds all data.
    void SetData(const Arry* x, const Arry* y, const Arry* z, const Arry* weights);
    bool Rewind() override;

    // Fits and writes the free parameters; throws MathError as
    // LSqLinearFit::Solve does and then leaves the parameters unchanged.
    void Solve();

private:
    FitBasis2DFn basis_;
    Arr2DIter valueIter_;
};
