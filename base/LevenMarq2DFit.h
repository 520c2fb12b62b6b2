// Levenberg-Marquardt fit of a two-dimensional model z = f(x, y; a) whose
// measured values form a grid over an x array (first grid dimension, running
// fastest) and a y array (second grid dimension). Star profiles are fitted
// with it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/LevenMarqFit.h"

// The model on n points of the grid at once: x[m] and y[m] their
// coordinates, at[m] their place in the point walk (x fastest, from 0),
// values[m] the measured value on entry and the residual on return (as
// FitModel2DFn); the derivative by parameter k into derivs[k][m].
using FitModel2DBlockFn = void (*)(const double* x, const double* y, const uint32_t* at, int n,
                                   const double* params, double* values, double* const* derivs, void* user);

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

    // The same model a block of points at a time (to the bit what the point
    // model gives): unweighted walks evaluate their points through it in
    // blocks. Null (the default) walks point by point.
    void SetBlockModel(FitModel2DBlockFn model) { blockModel_ = model; }

    bool Rewind() override;
    FitPointCode NextPoint(double* value, double* derivatives, const double* params,
                           double* weight2) override;

protected:
    bool SumInBlocks(const double* params, const int* idx, int nf, double** matrix, double* vector,
                     double& chi, uint64_t& points) override;
    int NextBlock(const double* params, const int* idx, int nf, double* residuals, double* derivs) override;

private:
    // The grid's x values (columns) and y values (rows), read through the
    // cursors from their start.
    void ReadGrid(uint32_t columns, uint32_t rows, std::vector<double>& xs, std::vector<double>& ys);

    Arr2DIter valueIter_;
    bool pure_ = false;
    FitModel2DBlockFn blockModel_ = nullptr;
    // The block walk: the grid's x and y values and the next point's place,
    // read when a walk starts (walked_ 0); the points of one block.
    uint64_t walked_ = 0;
    std::vector<double> gridX_, gridY_;
    std::vector<double> blockX_, blockY_, spareDerivs_;
    std::vector<uint32_t> blockAt_;
    std::vector<double*> blockColumns_;
};
