// Helpers of the fit tests: Double vectors from values or a function, and
// models made ready for a fit.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "fit/FitModel.h"

inline Arry FitTestVector(const std::vector<double>& values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    if (!values.empty())
        std::memcpy(a.Data(), values.data(), values.size() * sizeof(double));
    return a;
}

inline std::vector<double> FitTestValues(const Arry& a)
{
    std::vector<double> v(a.GetSize1D());
    for (uint32_t i = 0; i < v.size(); ++i)
        v[i] = a.GetDouble1D(i);
    return v;
}

inline std::vector<double> FitTestRamp(double from, double to, int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = from + (to - from) * i / (n - 1);
    return v;
}

// A built-in model at its defaults; a variable model with the given count.
inline std::unique_ptr<FitModel> FitTestModel(int id, int count = 1)
{
    auto model = std::make_unique<FitModel>(FindFitModel(id));
    if (model->ResetToDefaults()) {
        model->SetCount(count);
        model->ResetToDefaults();
    }
    return model;
}

// y = f(x) of the model's curve function at its current values.
inline std::vector<double> FitTestCurve(FitModel& model, const std::vector<double>& x)
{
    Arry xs = FitTestVector(x);
    Arry ys;
    model.Evaluate(xs, ys);
    return FitTestValues(ys);
}
