// The three-peak Gauss model the fit benchmarks measure: a quadratic base
// line and three peaks {height, centre, width}.
#pragma once

#include <algorithm>
#include <memory>

#include "fit/FitModel.h"

inline const double kBenchPeaks[12] = {0.5, 0.1, 0.0, 3.0, -2.0, 0.6, 2.0, 0.5, 0.8, 1.5, 2.5, 0.4};

inline std::unique_ptr<FitModel> BenchPeaksModel()
{
    auto model = std::make_unique<FitModel>(FindFitModel(FitModelGaussPeaks));
    model->ResetToDefaults();
    model->SetCount(3);
    model->ResetToDefaults();
    std::copy(kBenchPeaks, kBenchPeaks + 12, model->Values());
    return model;
}
