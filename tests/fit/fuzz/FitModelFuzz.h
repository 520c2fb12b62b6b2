// One fuzz input for the fit models, shared by the corpus test and the
// libFuzzer entry point: the first 898 bytes (zero-padded) are a stored fit
// model head handed to FromRecord; what loads is fitted, evaluated,
// formatted and stored again. The bytes after the head are compiled as the
// text of a user-defined fit function, which is then evaluated and fitted.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "fit/FitModel.h"

// Aborts on a broken invariant so that both gtest and libFuzzer report it.
inline void FitFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

inline Arry FitFuzzVector(const std::vector<double>& values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    std::memcpy(a.Data(), values.data(), values.size() * sizeof(double));
    return a;
}

// A short fit, an evaluation and the display of whatever the model holds.
inline void FitFuzzExercise(FitModel& model, uint8_t seed)
{
    std::vector<double> xs(12);
    std::vector<double> ys(12);
    for (size_t i = 0; i < xs.size(); ++i) {
        xs[i] = -1.0 + 0.25 * static_cast<double>(i) + seed / 256.0;
        ys[i] = std::sin(xs[i] * (1 + seed % 5)) + 0.1 * static_cast<double>(i);
    }
    Arry x = FitFuzzVector(xs);
    Arry y = FitFuzzVector(ys);
    try {
        model.Fit(3 + seed % 4, x, y, nullptr, 1e-10);
    } catch (const AnyError&) {
    }
    try {
        Arry out;
        model.Evaluate(x, out);
    } catch (const AnyError&) {
    }
    FitFuzzCheck(model.Count() >= 0 && model.Count() <= kFitMaxParams);
    std::string text;
    model.FormatParametersInto(text, nullptr);
    char small[64];
    const int32_t n = model.FormatParameters(small, sizeof small, nullptr);
    FitFuzzCheck(n < static_cast<int32_t>(sizeof small) && std::strlen(small) < sizeof small);
    for (int i = 0; i <= model.Count(); ++i) {
        std::string item;
        model.GetFormatItem(i, item);
        model.ParamName(i);
    }
    FitFuzzCheck(model.Restore() >= 0);
}

inline void FitFuzzModel(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> head(FitModelHead::kSize, 0);
    std::memcpy(head.data(), data, std::min(size, head.size()));
    const uint8_t seed = size > 0 ? data[size - 1] : 0;
    FitModel model;
    if (model.FromRecord(head.data(), head.size()) == nullptr) {
        FitFuzzCheck(FindFitModel(model.Id()) != nullptr);
        FitFuzzExercise(model, seed);
        std::vector<uint8_t> again(FitModelHead::kSize);
        if (model.ToRecord(again.data(), again.size(), 0) == nullptr) {
            FitModel back;
            FitFuzzCheck(back.FromRecord(again.data(), again.size()) == nullptr);
            FitFuzzCheck(back.Count() == model.Count());
        }
    }
    if (size > FitModelHead::kSize) {
        const std::string text(reinterpret_cast<const char*>(data) + FitModelHead::kSize,
                               size - FitModelHead::kSize);
        FitModel user(text.c_str());
        FitFuzzCheck(user.Id() == FitModelUser);
        FitFuzzCheck(user.Count() >= 0 && user.Count() < 30);
        FitFuzzExercise(user, seed);
    }
}
