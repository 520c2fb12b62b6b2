// Fixtures of the grid-drawing tests: a 3D grid curve from a function of x
// and y, every curve drawn through a recording window, and the page points
// of a recorded call.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

// n values evenly from from to to (one value: from).
inline std::vector<double> EvenSteps(double from, double to, int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(n == 1 ? from : from + (to - from) * i / (n - 1));
    return v;
}

// The heights z = f(x, y) over columns xs and rows ys as a matrix.
inline Arry* GridArry(const std::vector<double>& xs, const std::vector<double>& ys,
                      const std::function<double(double, double)>& f)
{
    std::vector<double> z;
    for (double y : ys)
        for (double x : xs)
            z.push_back(f(x, y));
    auto* za = new Arry();
    VectorToMatrix(*za, z, static_cast<uint32_t>(xs.size()), static_cast<uint32_t>(ys.size()));
    return za;
}

// Adds a grid curve over columns xs and rows ys with z = f(x, y); null when
// the diagram refuses it.
inline Curve* AddGridCurve(Diagram& d, const std::vector<double>& xs, const std::vector<double>& ys,
                           const std::function<double(double, double)>& f)
{
    return d.AddCurve(ValuesArry(xs).release(), ValuesArry(ys).release(), GridArry(xs, ys, f), 1, true, false);
}

// The points of "move x y", "line x y" or "polygon x y x y ..." as logged
// in page coordinates.
inline std::vector<std::pair<double, double>> RecordedPoints(const std::string& call)
{
    std::vector<std::pair<double, double>> out;
    const size_t space = call.find(' ');
    if (space == std::string::npos)
        return out;
    const char* p = call.c_str() + space;
    double x = 0, y = 0;
    int used = 0;
    while (std::sscanf(p, " %lf %lf%n", &x, &y, &used) == 2) {
        out.emplace_back(x, y);
        p += used;
    }
    return out;
}

// Draws the diagram's curves (no axes) from the last to the first with an
// empty log and error record; the error record afterwards.
inline DiagError DrawAllCurves(RecordingWindow& window, Diagram& d)
{
    window.Attach(d);
    d.error.Clear();
    for (int i = d.CurveCount() - 1; i >= 0; --i)
        DrawDiagramCurve(d, &window.Page(), i, false);
    return d.error;
}
