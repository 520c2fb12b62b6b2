// Linear least squares in one variable: fits y = sum a_i·f_i(x) over data
// arrays x and y with optional weights by the normal equations, honouring
// fixed parameters. The default basis is the power series 1, x, x², ...;
// with all its coefficients free it is solved in a centred and scaled x by
// an orthogonal method instead, which keeps its digits on x far from 0.
#pragma once

#include "base/CoeffFit.h"

class LSqNormalEq;

// Values 1, x, x², ..., x^(count - 1).
void PowerBasis(double x, double* values, int count);

class LSqLinearFit : public CoeffFit {
public:
    // A null basis selects PowerBasis.
    LSqLinearFit(double* params, int count, int16_t* freeFlags, FitBasisFn basis);
    LSqLinearFit(const UserFunctionParams& function, FitBasisFn basis);

    // Fits and writes the free parameters; throws MathError ("LinFit: Keine
    // Parameter anzupassen!", "LinFit: Keine Daten vorhanden!" or the
    // singular-matrix text) and then leaves the parameters unchanged.
    void Solve();
    // Chi-square at the current parameters: mode 1 per point used, mode 2 also
    // per parameter; -1.0 when no data are bound.
    double ChiSquare(int mode);
    // On, Solve refuses data with fewer usable points, or fewer distinct x
    // values among them, than free parameters (the singular-matrix text):
    // the system then has no single solution, whatever rounding leaves of
    // its pivots. Off (the default), only the solver decides. On, sums of
    // basis values far from 1 (x near 1e300) are also made again scaled.
    void SetRefuseUnderdetermined(bool on) { refuseUnderdetermined_ = on; }

private:
    // The next usable point; false at the end of the data.
    bool NextUsable(double* x, double* y, double* w2);
    // Sums the points again with every free basis value scaled to about 1.
    void SolveScaled(LSqNormalEq& eq);
    // The power series with every coefficient free, solved in a centred
    // and scaled abscissa by an orthogonal method (LSqCentredPowers.h);
    // false leaves the fit to the normal equations (another basis, fixed
    // coefficients, a single abscissa, or values out of range).
    bool SolveCentred(int freeCount);

    FitBasisFn basis_;
    bool refuseUnderdetermined_ = false;
};
