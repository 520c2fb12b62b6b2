// The built-in fit models: one constant descriptor per model with its
// parameters, start values, names, texts and the four functions it gives the
// fit engines (point, curve, limit, count), and the table of all of them in
// the order of the model list.
#pragma once

#include <cstdint>

#include "base/CoeffFit.h"

class Arry;

enum FitModelId : int16_t {
    FitModelNone = -1,
    FitModelPolynomial = 1,
    FitModelBoltzmann = 2,
    FitModelGauss = 3,
    FitModelGaussPeaks = 4,
    FitModelLorentz = 5,
    FitModelLorentzPeaks = 6,
    FitModelSine = 7,
    FitModelTangent = 9,
    FitModelArcTangent = 10,
    FitModelArcSine = 11,
    FitModelExponential = 12,
    FitModelDiode = 14,
    FitModelUser = 15,
};

// Y = f(X; a) element by element; context is the user function's code.
using FitCurveFn = void (*)(Arry& x, Arry& y, const double* params, int count, void* context);
// Start values and free flags for a chosen count; the new parameter count.
using FitCountFn = int16_t (*)(int count, double* values, uint16_t* flags);

// Initial flag bits of a parameter.
constexpr uint16_t kFitParamFree = 1;
constexpr uint16_t kFitParamSetting = 2;
// The most parameters a model holds (the parameter block and the stored head).
constexpr int kFitMaxParams = 30;
// Exponentials of the exponential and diode models are capped at this value
// from this argument on.
constexpr double kFitExpCapArg = 709.78;
constexpr double kFitExpCap = 1.797693e+308;

struct FitModelDesc {
    int16_t id;
    int16_t paramCount;      // fixed count (variable models: a start count)
    int16_t nonlinear;       // 0: LSqLinearFit, else LevenMarqFit
    const double* defaults;
    const uint16_t* initialFlags;
    int16_t tableLength;     // entries of defaults and initialFlags
    FitModelFn point;        // null: the linear engine's default basis
    FitCurveFn curve;
    FitConstraintFn limit;   // may be null
    const char* const* paramNames;  // null for the user-defined model
    int16_t maxParams;
    const char* formula;     // lines separated by CR LF
    const char* cmdFormula;  // may be null
    const char* name;
    const char* labels;      // may be null
    const char* countPrompt; // null: the count is fixed
    int16_t minCount;
    int16_t maxCount;
    FitCountFn countFn;      // null: the count is fixed
    uint16_t helpTopic;
};

// The models in the order of the model list, ended by null.
extern const FitModelDesc* const FitModelTable[];

// The descriptor of a model id, or null.
const FitModelDesc* FindFitModel(int id);

// exp(z), or kFitExpCap from z = kFitExpCapArg on.
double FitCappedExp(double z);
