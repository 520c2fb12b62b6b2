// Data for the fit-engine tests: Double arrays from values, a grid filled by
// a function of (x, y), a seeded noise source that gives the same numbers on
// every platform, and the five-parameter two-dimensional Gaussian star model.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/Arry.h"

inline Arry FitVector(const std::vector<double>& values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    double* p = reinterpret_cast<double*>(a.Data());
    for (size_t i = 0; i < values.size(); ++i)
        p[i] = values[i];
    return a;
}

// A w x h grid; element (i, j) holds fn(i, j). y is the contiguous dimension.
template <class Fn>
Arry FitGrid(int w, int h, Fn fn)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    double* p = reinterpret_cast<double*>(a.Data());
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
            p[i * h + j] = fn(i, j);
    return a;
}

inline std::vector<double> FitRamp(int n, double start = 0.0)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = start + i;
    return v;
}

// Uniform noise in [-amplitude, amplitude) from the raw 32-bit Mersenne
// twister output, whose sequence the standard fixes.
class FitNoise {
public:
    explicit FitNoise(uint32_t seed) : gen_(seed) {}
    double operator()(double amplitude)
    {
        return (static_cast<double>(gen_()) / 4294967296.0 - 0.5) * 2.0 * amplitude;
    }

private:
    std::mt19937 gen_;
};

// z = A·exp(-((x - x0)² + (y - y0)²) / (2 s²)) + B with a = {A, x0, y0, s, B}.
struct Gauss2D {
    static double Value(double x, double y, const double* a)
    {
        const double dx = x - a[1];
        const double dy = y - a[2];
        return a[0] * std::exp(-(dx * dx + dy * dy) / (2.0 * a[3] * a[3])) + a[4];
    }
    // The model callback of the fit engines.
    static void Model(double x, double y, const double* a, double* value, double* d, int,
                      void*)
    {
        const double dx = x - a[1];
        const double dy = y - a[2];
        const double s2 = a[3] * a[3];
        const double r2 = dx * dx + dy * dy;
        const double e = std::exp(-r2 / (2.0 * s2));
        const double ae = a[0] * e;
        *value -= ae + a[4];
        d[0] = e;
        d[1] = ae * dx / s2;
        d[2] = ae * dy / s2;
        d[3] = ae * r2 / (s2 * a[3]);
        d[4] = 1.0;
    }
};
