#include "fit/FitPlots.h"

#include <cstdio>

#include "base/Arry.h"
#include "base/TextFuncs.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"

namespace {

constexpr size_t kSimulationLegendSize = 100;
constexpr size_t kPlotTitleSize = 256;

// A curve over copies of x and y in the style kept for plots.
Curve* AddStyledCurve(Diagram& d, const Curve& style, const Arry& x, const Arry& y, const std::string& legend)
{
    auto* cx = new Arry(FitCompactCopy(x));
    auto* cy = new Arry(FitCompactCopy(y));
    Curve* c = d.AddCurve(cx, cy, nullptr, 1, true, false);
    if (!c)
        return nullptr;
    c->CopySettings(style);
    c->dimension = 2;
    c->SetLegendText(legend, 0);
    return c;
}

}  // namespace

FitPlotOptions& TheFitPlotOptions()
{
    static FitPlotOptions options;
    return options;
}

bool ApplyAddToPlotWord(FitPlotOptions& r, int32_t plot, uint32_t word, bool hasModel)
{
    bool ask = plot == 0;
    if (plot != 0)
        r.plot = plot;
    const uint32_t c = word & 0xFF;
    if (c == 0)
        ask = true;
    else if (c != 0xFF)
        r.curves = (c & ~3u) | ((c & 1u) << 1) | ((c & 2u) >> 1);
    const uint32_t d = (word >> 8) & 0xFFFF;
    if (d == 0)
        ask = true;
    else if (d != 0xFFFF)
        r.diagram = static_cast<int32_t>(d);
    if (hasModel) {
        r.enabled = 0xFFFFFFFFu;
    } else {
        r.enabled = kFitPlotData;
        r.curves = kFitPlotData;
    }
    return ask;
}

uint32_t FitPlotCurvesShown(const FitDocument& doc)
{
    uint32_t curves = kFitPlotData;
    if (doc.Model()) {
        curves |= kFitPlotSimulation;
        if (doc.displayFlags & FitDocument::kShowDiff)
            curves |= kFitPlotDifference;
    }
    return curves;
}

std::unique_ptr<Diagram> MakeFitDiagram(FitDocument& doc, uint32_t curves, std::string& error)
{
    error.clear();
    curves &= kFitPlotSimulation | kFitPlotData | kFitPlotDifference;
    if (!curves)
        return nullptr;
    if (curves & (kFitPlotSimulation | kFitPlotDifference)) {
        if (!doc.Model()) {
            error = kFitPlotNoModel;
            return nullptr;
        }
        const bool wantDiff = (curves & kFitPlotDifference) != 0;
        const bool current = (doc.displayFlags & FitDocument::kShowModel) && doc.updateFlags == 0 &&
                             (!wantDiff || (doc.displayFlags & FitDocument::kShowDiff));
        if (!current && !doc.EvaluateModel(wantDiff)) {
            error = kFitPlotNoModel;
            return nullptr;
        }
    }
    auto d = std::make_unique<Diagram>(DT_2D);
    // The default axes of groups 0 and 1, none with grid lines.
    for (int g = 0; g < 2; ++g)
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec axis;
            axis.InitDefault(dir, g);
            axis.grid1 = 0;
            axis.grid2 = 0;
            d->AddAxis(axis);
        }
    int made = 0;
    if (curves & kFitPlotData) {
        std::string legend = doc.description;
        const FitModelDesc* desc = doc.Model() ? doc.Model()->Desc() : nullptr;
        if (legend.empty() || (desc && desc->name && legend == desc->name)) {
            const std::string title = doc.UpdateTitle();
            if (!title.empty())
                legend = title;
        }
        made += AddStyledCurve(*d, *doc.plotCurves[0], doc.dataX, doc.dataY, legend) != nullptr;
    }
    if (curves & kFitPlotSimulation) {
        std::string legend = "Simulation " + doc.description;
        if (legend.size() > kSimulationLegendSize)
            legend.resize(Utf8PrefixLength(legend.c_str(), kSimulationLegendSize));
        made += AddStyledCurve(*d, *doc.plotCurves[1], doc.modelX, doc.modelY, legend) != nullptr;
    }
    if (curves & kFitPlotDifference)
        made += AddStyledCurve(*d, *doc.plotCurves[2], doc.dataX, doc.diffY, "Differenz") != nullptr;
    d->ShowLegend(made > 0 && d->CurveCount() > 1 ? 1 : 0);
    if (Diagram* view = doc.View().ViewDiagram()) {
        std::string title = view->s.title;
        if (title.size() >= kPlotTitleSize)
            title.resize(Utf8PrefixLength(title.c_str(), kPlotTitleSize - 1));
        d->SetTitle(title);
    }
    error = d->FitAxisGroup(0, true);
    if (!error.empty())
        return nullptr;
    return d;
}

std::string FitPlotTitle(uint32_t number, const std::string& caption)
{
    char head[32];
    std::snprintf(head, sizeof head, "Fit-Plot (%u): ", number);
    return head + caption;
}
