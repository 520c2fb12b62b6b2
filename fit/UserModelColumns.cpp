// Whole-array evaluation of a user-defined fit model for one pass over the
// data. The point-by-point model (FitUserModel.cpp) gives each point a y slot
// that starts at 0 and keeps the last result through the point's steps; one
// working array does the same for every point at once, so a function that
// reads y sees what it saw there.
#include "fit/UserModelColumns.h"

#include <cmath>
#include <cstring>

#include "base/Arry.h"
#include "base/Errors.h"
#include "fit/FitModelFunctions.h"
#include "script/UserFunction.h"

namespace {

// Above this many values (256 MiB of columns) the points are evaluated one by one.
constexpr size_t kMaxCells = size_t{1} << 25;

const double* Doubles(const Arry& a)
{
    return reinterpret_cast<const double*>(a.Data());
}

}  // namespace

void UserModelColumns::Clear()
{
    ready_ = false;
}

bool UserModelColumns::Fill(UserFunctionCode& code, const std::vector<double>& x, double* params, int count,
                            bool symmetric, const double* floors)
{
    ready_ = false;
    const size_t n = x.size();
    if (n == 0 || n > UINT32_MAX || count < 0 || !code.IsCompiled() || !code.IsElementwise())
        return false;
    if ((static_cast<size_t>(count) + 1) > kMaxCells / n)
        return false;
    const auto points = static_cast<uint32_t>(n);
    try {
        Arry xs;
        xs.Init1D(ArryElemType::Double, points);
        std::memcpy(xs.Data(), x.data(), n * sizeof(double));
        Arry work;
        work.Init1D(ArryElemType::Double, points);
        std::memset(work.Data(), 0, n * sizeof(double));
        // One evaluation into the working array; its values stay there.
        auto run = [&]() {
            code.ClearError();
            return code.EvalArray(xs, work) && code.Error().empty() && work.Rank() == 1 &&
                   work.ElemType() == ArryElemType::Double && work.GetSize1D() == points;
        };
        if (!run())
            return false;
        values_.assign(Doubles(work), Doubles(work) + n);
        derivatives_.resize(static_cast<size_t>(count) * n);
        std::vector<double> above;
        for (int k = 0; k < count; ++k) {
            const double keep = params[k];
            const double h = UserModelStep(keep, floors ? floors[k] : 0.0);
            params[k] = keep + h;
            bool ok = run();
            double* column = derivatives_.data() + static_cast<size_t>(k) * n;
            if (ok && symmetric) {
                above.assign(Doubles(work), Doubles(work) + n);
                params[k] = keep - h;
                ok = run();
                if (ok)
                    for (size_t i = 0; i < n; ++i)
                        column[i] = (above[i] - Doubles(work)[i]) / (2.0 * h);
            } else if (ok) {
                for (size_t i = 0; i < n; ++i)
                    column[i] = (Doubles(work)[i] - values_[i]) / h;
            }
            params[k] = keep;
            if (!ok)
                return false;
        }
    } catch (const AnyError&) {
        code.ClearError();
        return false;
    }
    code.ClearError();
    points_ = n;
    ready_ = true;
    return true;
}
