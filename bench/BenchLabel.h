// What a run counted or measured beside its speed, given as the run's label
// ("squares 1234", "peak_MiB 812.4") rather than as a counter: the CSV report
// stops at a counter the first run did not have.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

// The label "name value" with the value to the given decimals.
inline void SetFigureLabel(benchmark::State& state, const std::string& name, double value, int decimals = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    state.SetLabel(name + " " + text);
}
