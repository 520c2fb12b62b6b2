// Curves styled by a program through the plot built-ins against the same
// changes made by the page's operations directly, measured in the same run:
// 20000 rounds of selecting one of a page's 8 curves, setting its symbol,
// line style and colour and reading the selection back. The program's calls
// reach the page through the plot window's typed port, found in the window
// registry its host hands out. The counter "ratio" gives built-ins / direct.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "script/CmdContext.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdValue.h"
#include "tests/support/DiagramFixtures.h"
#include "tests/support/PagePlotPort.h"
#include "tests/support/RegistryCmdHost.h"

namespace {

constexpr int kRounds = 20000;
constexpr int32_t kCurves = 8;
constexpr int32_t kWindowId = 15303;

void AddCurves(plot_fake::PagePort& port)
{
    port.AddNewDiagram(2);
    auto x = ValuesArry({0, 1, 2, 3, 4, 5, 6, 7});
    for (int32_t k = 0; k < kCurves; ++k) {
        auto y = ValuesArry({0.0 + k, 1.0 + k, 4.0 + k, 9.0 + k, 16.0 + k, 25.0 + k, 36.0 + k, 49.0 + k});
        PlotCurveSource source;
        source.x = x.get();
        source.y = y.get();
        port.AddCurve(PlotAddress{1, 0}, source);
    }
}

double DirectSeconds(plot_fake::PagePort& port, int32_t& selected)
{
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kRounds; ++k) {
        const PlotAddress t{1, 1 + k % kCurves};
        port.SetSymbol(t, 5, 40);
        port.SetLineStyle(t, PlotLineStyle{1, -1, 3, -1});
        PlotCurveColors colors;
        colors.color = 4;
        port.SetColors(t, colors);
        selected = port.Selection(t).curve;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CurveStylesThroughBuiltIns(benchmark::State& state)
{
    plot_fake::QuietPage page;
    plot_fake::PagePort port(page);
    AddCurves(port);
    window_fake::RegistryCmdHost host;
    host.windows.AddPlotWindow(kWindowId, port);
    CmdContext context;
    window_fake::SetHandleVariable("P", CmdValueKind::Plot, kWindowId);
    std::string programs[kCurves];
    for (int32_t k = 0; k < kCurves; ++k)
        programs[k] = "P.SELECT(1, " + std::to_string(k + 1) +
                      "), P.SETSYMBOL(5, 40), P.SETCURVESTYLE(1, , 3), P.SETCURVECOLOR(4), P.GETSEL(2)";
    std::string message;
    double builtIns = 0, direct = 0;
    int32_t selected = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kRounds; ++k)
            if (CmdRunText(programs[k % kCurves].c_str(), &context, &host, false, &message) != CMD_RUN_OK) {
                state.SkipWithError(message.c_str());
                break;
            }
        builtIns = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        direct = DirectSeconds(port, selected);
    }
    state.counters["builtins_ms"] = builtIns * 1e3;
    state.counters["direct_ms"] = direct * 1e3;
    state.counters["ratio"] = direct > 0 ? builtIns / direct : 0;
    // Both ways changed the page.
    state.counters["symbol"] = page.diagrams.GetDiagram(0)->GetCurve(0)->style.symbol;
    state.counters["selected"] = selected;
    CmdClearAll();
}
BENCHMARK(BM_CurveStylesThroughBuiltIns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
