// Fits made by a program through the fit built-ins against the same fits made
// by FitModel::Fit directly, measured in the same run: 1000 fits of a Gauss
// peak (3 parameters) to 200 points each, every fit from the model's start
// values. The built-ins call the fit window's typed port over a fit
// document, found in the client's window registry. The counter "ratio" gives
// built-ins / direct.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/FitScriptPort.h"
#include "script/CmdContext.h"
#include "script/CmdHost.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdValue.h"
#include "script/CmdPorts.h"
#include "script/WindowRegistry.h"
#include "tests/fit/fuzz/FitDocumentFuzz.h"

namespace {

constexpr int kFits = 1000;
constexpr int kPoints = 200;
constexpr int32_t kWindowId = 10303;

// The client as far as the fit built-ins go: its window registry, holding
// the one fit window.
class FitBenchHost : public CmdHost {
public:
    explicit FitBenchHost(FitPort& port) { windows_.AddFitWindow(kWindowId, port); }

    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.windows = &windows_;
        return ports;
    }

private:
    WindowRegistry windows_;
};

std::string Vector(const std::vector<double>& v)
{
    std::string s = "VECTOR(";
    char buffer[32];
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%.17g", i ? ", " : "", v[i]);
        s += buffer;
    }
    return s + ")";
}

void Peak(std::vector<double>& x, std::vector<double>& y)
{
    for (int i = 0; i < kPoints; ++i) {
        const double t = -3.0 + 6.0 * i / (kPoints - 1);
        x.push_back(t);
        y.push_back(2.0 * std::exp(-((t - 0.3) * (t - 0.3)) / 0.8) + 0.01 * std::sin(7.0 * t));
    }
}

std::unique_ptr<FitModel> StartModel()
{
    auto m = std::make_unique<FitModel>(FindFitModel(FitModelGauss));
    if (m->ResetToDefaults()) {
        m->SetCount(1);
        m->ResetToDefaults();
    }
    return m;
}

double DirectSeconds(const Arry& x, const Arry& y, double& chi)
{
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kFits; ++k) {
        auto m = StartModel();
        benchmark::DoNotOptimize(m->Fit(100, x, y, nullptr, 1e-8));
        chi = m->ChiSquare();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FitsThroughBuiltIns(benchmark::State& state)
{
    std::vector<double> xs, ys;
    Peak(xs, ys);
    const Arry x = FitArrayOf(xs);
    const Arry y = FitArrayOf(ys);
    fitdoc_fuzz::QuietView view;
    fitdoc_fuzz::YesQuestions questions;
    FitDocument doc(view, questions, -5);
    FitScriptPort port(doc, nullptr);
    FitBenchHost host(port);
    CmdContext context;
    const int32_t row = CmdDeclareVariable("F", CmdValueKind::Fit);
    CmdSymbolTable::Global().Row(row).value.SetHandle(CmdValueKind::Fit, kWindowId);
    const std::string setup = "XS = " + Vector(xs) + ", YS = " + Vector(ys);
    std::string message;
    CmdRunText("VAR XS, YS", &context, &host, false, &message);
    CmdRunText(setup.c_str(), &context, &host, false, &message);
    if (!message.empty())
        state.SkipWithError(message.c_str());
    const char* program = "F.SETDATA(XS, YS), F.SETMODEL(3, 1), F.ITERATE(100, 1e-8, 0), F.GETCHISQR()";
    double builtIns = 0, direct = 0, directChi = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kFits; ++k)
            if (CmdRunText(program, &context, &host, false, &message) != CMD_RUN_OK || !doc.Model() ||
                !(doc.Model()->ChiSquare() >= 0)) {
                state.SkipWithError(message.empty() ? "the fit did not run" : message.c_str());
                break;
            }
        builtIns = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        direct = DirectSeconds(x, y, directChi);
    }
    state.counters["builtins_ms"] = builtIns * 1e3;
    state.counters["direct_ms"] = direct * 1e3;
    // Both ways reach the same fit.
    state.counters["chi_builtins"] = doc.Model() ? doc.Model()->ChiSquare() : -1;
    state.counters["chi_direct"] = directChi;
    state.counters["ratio"] = direct > 0 ? builtIns / direct : 0;
    CmdClearAll();
}
BENCHMARK(BM_FitsThroughBuiltIns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
