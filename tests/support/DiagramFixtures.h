// Small fixtures of the diagram tests: an array of given values, a
// diagram's plain axes (group 0, limits 0..1 in five steps, no grid), and
// one axis of a slot with its default or a given name.
#pragma once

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
            a->grid1 = 0;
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
