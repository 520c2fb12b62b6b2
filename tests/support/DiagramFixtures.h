// Small fixtures of the diagram tests: an array of given values, a
// diagram's plain axes (group 0, limits 0..1 in five steps, no grid), one
// axis of a slot with its default or a given name, and a polynomial shown
// as its own curve.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"

inline std::unique_ptr<Arry> ValuesArry(const std::vector<double>& v)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    for (uint32_t i = 0; i < v.size(); ++i)
        std::memcpy(a->Elem1D(i), &v[i], sizeof(double));
    return a;
}

inline void AddPlainAxes(Diagram& d, int directions)
{
    for (int dir = 0; dir < directions; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        if (Axis* a = d.AddAxis(s)) {
            a->sides[0].grid = 0;
            a->SetLimits(0, 1, 5);
        }
    }
}

inline Axis* AddNamedAxis(Diagram& d, int direction, int group, const std::string& name = "")
{
    AxisSpec s;
    s.Init(direction, group);
    if (!name.empty())
        s.name = name;
    return d.AddAxis(s);
}

// The polynomial with the coefficients (of y(x), or of z(x, y) grouped by
// the power of y) over from .. to in both ranges, shown as its own curve in
// palette colour number color.
inline void ShowPolynomial(Curve& c, const std::vector<double>& coeffs, double from, double to, int color)
{
    c.poly.order = static_cast<int16_t>(coeffs.size() - 1);
    std::copy(coeffs.begin(), coeffs.end(), c.poly.coeffs);
    c.poly.rangeA[0] = c.poly.rangeB[0] = from;
    c.poly.rangeA[1] = c.poly.rangeB[1] = to;
    c.poly.mode = 1;
    c.poly.color = static_cast<int16_t>(color);
}
