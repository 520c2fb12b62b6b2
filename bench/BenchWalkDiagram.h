// A 2D diagram of a random walk of n points (fixed seed) with its axes
// fitted, for the benchmarks that draw large curves.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"

namespace bench_walk {

inline std::unique_ptr<Arry> Walk(uint32_t n, bool xs)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, n);
    std::mt19937_64 rng(42);
    std::normal_distribution<double> step(0, 1);
    double v = 0;
    for (uint32_t i = 0; i < n; ++i) {
        v = xs ? i : v + step(rng);
        *reinterpret_cast<double*>(a->Elem1D(i)) = v;
    }
    return a;
}

// A 2D diagram of one random walk with its axes fitted.
inline std::unique_ptr<Diagram> WalkDiagram(uint32_t n)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    for (int dir = 0; dir < 2; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        d->AddAxis(s);
    }
    Curve* c = d->AddCurve(Walk(n, true).release(), Walk(n, false).release(), nullptr, 1, true, false);
    c->line.pattern = 0;
    d->FitAllAxes(true);
    return d;
}

}  // namespace bench_walk
