// The curve display dialog offscreen: opening it (its six pages, the curve
// list and the first curve) on a diagram of 1000 curves against one of one
// curve, and switching the curve in its list (storing the curve left and
// showing the next, no widgets made) against the same opening on one curve.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/CurveDialog.h"

namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "curve_dialog_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

Arry* Values(int n, double scale)
{
    auto* a = new Arry;
    a->Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        const double v = i * scale;
        std::memcpy(a->Elem1D(static_cast<uint32_t>(i)), &v, sizeof v);
    }
    return a;
}

std::unique_ptr<Diagram> Sample(int curves)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    for (int dir = 0; dir < 2; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        d->AddAxis(s);
    }
    for (int c = 0; c < curves; ++c)
        if (Curve* curve = d->AddCurve(Values(50, 1), Values(50, 0.5 + c), nullptr, 1, true, false))
            curve->legend.text = "Kurve " + std::to_string(c + 1);
    return d;
}

void OpenCurveDialog(benchmark::State& state, int curves)
{
    EnsureApplication();
    std::unique_ptr<Diagram> d = Sample(curves);
    for (auto _ : state) {
        KurvenDialog dialog(nullptr, d.get(), 0, 0, "Kurvendarstellung");
        dialog.Create();
        benchmark::DoNotOptimize(dialog.CurrentCurve());
        dialog.Destroy(IDCANCEL);
    }
}

void BM_CurveDialogOpenOneCurve(benchmark::State& state)
{
    OpenCurveDialog(state, 1);
}

void BM_CurveDialogOpen1000Curves(benchmark::State& state)
{
    OpenCurveDialog(state, 1000);
}

void BM_CurveDialogSwitchCurve(benchmark::State& state)
{
    EnsureApplication();
    std::unique_ptr<Diagram> d = Sample(1000);
    KurvenDialog dialog(nullptr, d.get(), 0, 0, "Kurvendarstellung");
    dialog.Create();
    auto* list = FindCtrlAs<QListWidget>(&dialog, CurveDialog::kList);
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 1000;
        list->setCurrentRow(row);
        benchmark::DoNotOptimize(dialog.CurrentCurve());
    }
    dialog.Destroy(IDCANCEL);
}

}  // namespace

BENCHMARK(BM_CurveDialogOpenOneCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveDialogOpen1000Curves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveDialogSwitchCurve)->Unit(benchmark::kMillisecond);
