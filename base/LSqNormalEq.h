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
};

extern const char* const kLinFitNoParamsText;
extern const char* const kLinFitNoDataText;
