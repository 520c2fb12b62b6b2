// Levenberg-Marquardt fit of a two-dimensional model z = f(x, y; a) whose
// measured values form a grid over an x array (first grid dimension, running
// fastest) and a y array (second grid dimension). Star profiles are fitted
// with it.
#pragma once

#include "base/LevenMarqFit.h"

class LevenMarq2DFit : public LevenMarqFit {
public:
    LevenMarq2DFit(double* params, int count, int16_t* freeFlags, FitModel2DFn model,
                   FitConstraintFn constraint, void* user);

    // Binds x, y, the grid of measured values and the optional weights (a grid
    // of the same size). x must have as many elements as the grid's first
    // dimension and y at least as many as its second (ArryError otherwise);
    // a one-dimensional value array is one row. A null x unbinds all data.
    void SetData(const Arry* x, const Arry* y, const Arry* values, const Arry* weights);

    // Declares the model free of state and exceptions and writing every
    // derivative: large unweighted grids are then summed in bands of lines on
    // all cores, the bands added in order: the same sums on any number of
    // threads, equal to the point walk's but for rounding.
    void SetPureModel(bool pure) { pure_ = pure; }

    bool Rewind() override;
    FitPointCode NextPoint(double* value, double* derivatives, const double* params,
                           double* weight2) override;

protected:
    bool SumInBlocks(const double* params, const int* idx, int nf, double** matrix, double* vector,
                     double& chi, uint64_t& points) override;

private:
    Arr2DIter valueIter_;
    bool pure_ = false;
};
