// The base of every fit engine: the caller's parameter array and free flags,
// the cursors over the bound data arrays and the normal-matrix workspace.
// Also the callbacks of the engines and the parameter block through which a
// user function of the command language hands its parameters to a fit.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/Arr1DIter.h"
#include "base/Arr2DIter.h"
#include "base/FitMatrix.h"

class Arry;

// What a fit needs of a user function of the command language. The arrays
// stay owned by the function and must outlive the engine.
struct UserFunctionParams {
    double* values = nullptr;      // start values, overwritten with the results
    int16_t* freeFlags = nullptr;  // one per parameter, non-zero = free; null = all free
    int32_t count = 0;
    void* evalBlock = nullptr;     // passed unchanged as user data to the callbacks
};

// One-dimensional model: on entry *value holds the measured y; the model
// subtracts f(x; a) so that it holds the residual, and writes df/da_i into
// derivatives[0 .. count - 1].
using FitModelFn = void (*)(double x, const double* params, double* value, double* derivatives,
                            int count, void* user);
// The same for z = f(x, y; a).
using FitModel2DFn = void (*)(double x, double y, const double* params, double* value,
                              double* derivatives, int count, void* user);
// Called with every trial parameter vector before it is evaluated; may adjust it.
using FitConstraintFn = void (*)(double* params, const int16_t* freeFlags, int count, void* user);
// Linear bases: the values of count basis functions at x (or (x, y)).
using FitBasisFn = void (*)(double x, double* values, int count);
using FitBasis2DFn = void (*)(double x, double y, double* values, int count);

class CoeffFit {
public:
    // Stores the three (nothing is copied) and marks a restart pending. A
    // negative count raises ArryError BadSize.
    CoeffFit(double* params, int count, int16_t* freeFlags);
    explicit CoeffFit(const UserFunctionParams& function);
    virtual ~CoeffFit();
    CoeffFit(const CoeffFit&) = delete;
    CoeffFit& operator=(const CoeffFit&) = delete;

    // Binds x, y and the optional weights (Double arrays, not copied). A null x
    // unbinds all data. y must have at least as many elements as x, the
    // weights at least as many as there are points (ArryError otherwise).
    void SetData(const Arry* x, const Arry* y, const Arry* weights);
    // Stores the flags (null = all free), marks a restart pending and returns
    // the number of free parameters.
    int SetFreeFlags(int16_t* freeFlags);

    // False when no x array is bound, else rewinds the cursors.
    virtual bool Rewind();

    int Count() const { return count_; }
    // Number of free parameters (negative while a restart is pending).
    int FreeCount() const { return freeCount_; }
    double* Params() const { return params_; }
    const int16_t* FreeFlags() const { return freeFlags_; }
    bool IsFree(int i) const { return !freeFlags_ || freeFlags_[i] != 0; }

protected:
    int CountFree() const;
    // Binds the weight cursor and checks it covers the given number of points.
    void BindWeights(const Arry* weights, uint64_t points);
    // Reads the weight under the cursor and steps it.
    double NextWeight();

    FitMatrixPtr normal_;
    int freeCount_ = 0;
    int count_ = 0;
    int16_t* freeFlags_ = nullptr;
    double* params_ = nullptr;
    Arr1DIter xIter_;
    Arr1DIter yIter_;
    Arr2DIter weightIter_;
};

// Reads the double under a cursor pointer.
inline double FitLoad(const uint8_t* p)
{
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Element count of a two-lane cursor (count0 x count1, a single lane counting as one row).
uint64_t FitCursorElems(const Arr2DIter& it);
// ArryError BadType unless the array holds doubles.
void FitRequireDouble(const Arry* array);
