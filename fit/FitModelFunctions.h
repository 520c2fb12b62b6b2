// The point, curve, limit and count functions of the built-in fit models
// (see FitModelDesc.h for their contracts). The descriptor table refers to
// them; tests and benchmarks call them directly.
#pragma once

#include <cstdint>

class Arry;

// Polynomial (linear: no point function, the engine's power basis).
void PolynomialCurve(Arry& x, Arry& y, const double* a, int n, void* context);
int16_t PolynomialCount(int order, double* values, uint16_t* flags);

void BoltzmannPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void BoltzmannCurve(Arry& x, Arry& y, const double* a, int n, void* context);

void GaussPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void GaussCurve(Arry& x, Arry& y, const double* a, int n, void* context);
void GaussLimit(double* a, const int16_t* flags, int n, void* context);
void GaussPeaksPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void GaussPeaksCurve(Arry& x, Arry& y, const double* a, int n, void* context);
void GaussPeaksLimit(double* a, const int16_t* flags, int n, void* context);

void LorentzPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void LorentzCurve(Arry& x, Arry& y, const double* a, int n, void* context);
void LorentzLimit(double* a, const int16_t* flags, int n, void* context);
void LorentzPeaksPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void LorentzPeaksCurve(Arry& x, Arry& y, const double* a, int n, void* context);
void LorentzPeaksLimit(double* a, const int16_t* flags, int n, void* context);

// k peaks on a baseline: 3k + 3 parameters.
int16_t PeaksCount(int peaks, double* values, uint16_t* flags);

void SinePoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void SineCurve(Arry& x, Arry& y, const double* a, int n, void* context);
void TangentPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void TangentCurve(Arry& x, Arry& y, const double* a, int n, void* context);
void ArcTangentPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void ArcTangentCurve(Arry& x, Arry& y, const double* a, int n, void* context);
void ArcSinePoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void ArcSineCurve(Arry& x, Arry& y, const double* a, int n, void* context);

void ExponentialPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void ExponentialCurve(Arry& x, Arry& y, const double* a, int n, void* context);
int16_t ExponentialCount(int parts, double* values, uint16_t* flags);

// Diode characteristic (FitDiodeModel.cpp).
void DiodePoint(double x, const double* a, double* y, double* dyda, int n, void* context);
void DiodeCurve(Arry& x, Arry& y, const double* a, int n, void* context);
void DiodeLimit(double* a, const int16_t* flags, int n, void* context);
// The current at voltage x for the parameters a (9 entries).
double DiodeCurrent(double x, const double* a);

// User-defined model (FitUserModel.cpp): context is its UserFunctionCode.
void UserModelPoint(double x, const double* a, double* y, double* dyda, int n, void* context);
// The same with symmetric differences of the same steps, for the refinement
// of a converged fit.
void UserModelPointSymmetric(double x, const double* a, double* y, double* dyda, int n, void* context);
// The difference step of a parameter of value a: a millionth of it, or 1e-11
// when that is below 1e-100; and no less than floor (with the sign of a).
double UserModelStep(double a, double floor);
// UserModelPoint or UserModelPointSymmetric with the steps of UserModelStep
// for the parameters' floors (floors[k] for a[k]; null: none).
void UserModelPointFloors(double x, const double* a, double* y, double* dyda, int n, void* context, bool symmetric,
                          const double* floors);
void UserModelCurve(Arry& x, Arry& y, const double* a, int n, void* context);
