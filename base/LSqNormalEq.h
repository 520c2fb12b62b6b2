// The normal equations that both linear least-squares engines build: per
// point the basis values f_i are added as N(j, l) += w²·f_j·f_l and
// r_j += w²·m·f_j over the free parameters, fixed ones being subtracted from
// the measured value m first; then N·a = r is solved by Gauss-Jordan.
#pragma once

#include <memory>

#include "base/CoeffFit.h"

class LSqNormalEq {
public:
    // Counts the free parameters of the fit (throws "LinFit: Keine Parameter
    // anzupassen!" when there is none) and zeroes its normal matrix.
    explicit LSqNormalEq(CoeffFit& fit, double** normal);

    // The buffer the basis writes into (count values, zero before the first call).
    double* Values() { return values_.get(); }
    // Adds one point with measured value m and squared weight w2 whose basis
    // values stand in Values().
    void Add(double m, double w2);
    // Solves and writes the free parameters; the parameter array is untouched
    // when the solver throws.
    void Solve();
    int FreeCount() const { return free_; }

    // Whether a diagonal sum of the free parameters overflowed or lost its
    // digits to underflow, down to 0 (basis values near 1e300 or 1e-170).
    bool SumsOutOfRange() const;
    // Empties the sums and scales the free parameters' basis values from now
    // on by powers of two, so that the largest of each (largest[j], in the
    // order of the free parameters) is near 1; Solve scales the solution
    // back. Fixed parameters are subtracted unscaled.
    void ScaleColumns(const double* largest);
    // The indices of the free parameters, in their order.
    const int* FreeIndices() const { return freeIdx_.get(); }

private:
    CoeffFit& fit_;
    double** normal_;
    int count_;
    int free_ = 0;
    std::unique_ptr<double[]> values_;
    std::unique_ptr<double[]> rhs_;
    std::unique_ptr<int[]> freeIdx_;
    std::unique_ptr<int[]> fixedIdx_;
    int fixed_ = 0;
    std::unique_ptr<double[]> scales_;  // per free parameter; null: none
};

extern const char* const kLinFitNoParamsText;
extern const char* const kLinFitNoDataText;
