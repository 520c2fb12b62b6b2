/*
 * Turns the fit document's data, model and difference arrays into styled curves and delivers them
 * to an existing diagram, a new diagram or a new plot window. MakeFitPlot drives this: it settles
 * the target, has PrepareFitCurves bring the model arrays up to date, then has AddFitCurves build
 * the curves, and hands the result to the host. The options record is shared state:
 * ApplyAddToPlotWord fills it from a packed command, and MakeFitPlot writes back where the plot
 * went, so that a following call can add to the same place.
 */
#include "fit/FitPlots.h"

#include <cstdio>

#include "base/Arry.h"
#include "base/TextFuncs.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagChange.h"
#include "diagram/Diagram.h"
#include "base/Errors.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/FitParameterText.h"

namespace {

constexpr size_t kSimulationLegendSize = 100;
constexpr size_t kPlotTitleSize = 256;

// A curve over copies of x and y in the style kept for plots: the style
// first, since taking a style drops a curve's data.
Curve* AddStyledCurve(Diagram& d, const Curve& style, const Arry& x, const Arry& y, const std::string& legend)
{
    auto* c = new Curve(d.Type());
    c->CopySettings(style);
    c->SetData(new Arry(FitCompactCopy(x)), new Arry(FitCompactCopy(y)), nullptr, true, false);
    c->form.dimension = 2;
    c->SetLegendText(legend, 0);
    // A style without a positive group mask falls back to mask 1.
    return d.AddPrepared(c, style.form.groupMask > 0 ? style.form.groupMask : 1, false);
}

}  // namespace

FitPlotOptions& TheFitPlotOptions()
{
    static FitPlotOptions options;
    return options;
}

// For example, word 0x0201 has low byte 1, which becomes curve bit 2 (data), and 2 in the next 16
// bits, which selects diagram 2. The top eight bits are ignored.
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
        // Without a model there is only data to plot, so this overrides whatever curves the word
        // asked for or kept.
        r.enabled = kFitPlotData;
        r.curves = kFitPlotData;
    }
    return ask;
}

bool PrepareFitCurves(FitDocument& doc, uint32_t curves, std::string& error)
{
    error.clear();
    // Data alone needs neither a model nor an evaluation.
    if (!(curves & (kFitPlotSimulation | kFitPlotDifference)))
        return true;
    if (!doc.Model()) {
        error = kFitPlotNoModel;
        return false;
    }
    const bool wantDiff = (curves & kFitPlotDifference) != 0;
    // The existing arrays are reused only if the model is displayed, no update is pending and,
    // when the difference is wanted, that is displayed too.
    const bool current = (doc.Display().displayFlags & FitDisplay::kShowModel) && doc.Curves().updateFlags == 0 &&
                         (!wantDiff || (doc.Display().displayFlags & FitDisplay::kShowDiff));
    // A failed evaluation has shown its error.
    return current || doc.EvaluateModel(wantDiff);
}

std::string AddFitCurves(FitDocument& doc, uint32_t curves, Diagram& d, bool fresh)
{
    if (fresh) {
        // The default axes of groups 0 and 1, none with grid lines.
        for (int g = 0; g < 2; ++g)
            for (int dir = 0; dir < 2; ++dir) {
                AxisSpec axis;
                axis.InitDefault(dir, g);
                axis.grid1 = 0;
                axis.grid2 = 0;
                d.AddAxis(axis);
            }
    }
    const FitModel* model = doc.Model();
    int made = 0;
    if (curves & kFitPlotData) {
        std::string legend = doc.Files().description;
        const FitModelDesc* desc = model ? model->Desc() : nullptr;
        // A description that is empty or merely repeats the model's name says nothing about the
        // data, so the document title replaces it, unless that is empty as well.
        if (legend.empty() || (desc && desc->name && legend == desc->name)) {
            const std::string title = doc.UpdateTitle();
            if (!title.empty())
                legend = title;
        }
        Curve* c = AddStyledCurve(d, *doc.Curves().plotCurves[0], doc.Data().dataX, doc.Data().dataY, legend);
        made += c != nullptr;
        // The parameter text goes on the data curve only when no simulation is requested;
        // otherwise the simulation carries it, so it appears once. Option bit 2 is needed here,
        // while bit 1 or 2 suffices for the simulation.
        if (c && model && (doc.Display().plotOptions & 2) && !(curves & kFitPlotSimulation))
            AddFitParameterText(*model, *c, d);
    }
    if ((curves & kFitPlotSimulation) && model) {
        std::string legend = "Simulation " + doc.Files().description;
        if (legend.size() > kSimulationLegendSize)
            legend.resize(Utf8PrefixLength(legend.c_str(), kSimulationLegendSize));
        Curve* c = AddStyledCurve(d, *doc.Curves().plotCurves[1], doc.Curves().modelX, doc.Curves().modelY, legend);
        made += c != nullptr;
        if (c && (doc.Display().plotOptions & 3))
            AddFitParameterText(*model, *c, d);
    }
    if ((curves & kFitPlotDifference) && model)
        made += AddStyledCurve(d, *doc.Curves().plotCurves[2], doc.Data().dataX, doc.Curves().diffY, "Differenz") !=
                nullptr;
    // CurveCount includes curves the target already held, so adding one curve to an occupied
    // diagram also turns the legend on.
    d.ShowLegend(made > 0 && d.CurveCount() > 1 ? 1 : 0);
    if (fresh)
        if (Diagram* view = doc.View().ViewDiagram()) {
            std::string title = view->s.title;
            // The limit includes a terminator, so at most 255 bytes remain.
            if (title.size() >= kPlotTitleSize)
                title.resize(Utf8PrefixLength(title.c_str(), kPlotTitleSize - 1));
            d.SetTitle(title);
        }
    return d.FitAxisGroup(0, true);
}

int32_t MakeFitPlot(FitDocument& doc, FitPlotOptions& r, FitPlotHost& host)
{
    const uint32_t curves = r.curves & (kFitPlotSimulation | kFitPlotData | kFitPlotDifference);
    if (!curves)
        return 0;
    // A vanished window is not a failure: after the message the plot goes to a new window, and the
    // call can still return 1.
    if (r.plot > 0 && !host.PlotExists(r.plot)) {
        doc.ShowError(kFitPlotTargetGone);
        r.plot = 0;
    }
    // A diagram number means something only within a window, so it is dropped along with it.
    if (r.plot <= 0)
        r.diagram = 0;
    std::string error;
    try {
        if (!PrepareFitCurves(doc, curves, error)) {
            doc.ShowError(error.c_str());
            return 0;
        }
        Diagram* target = r.plot > 0 && r.diagram >= 1 ? host.PlotDiagram(r.plot, r.diagram) : nullptr;
        // If the window exists but lacks that diagram, a new one is appended to the window.
        if (!target)
            r.diagram = 0;
        if (target) {
            // Tried on a copy first, so that a failure leaves the plot's
            // diagram as it was.
            Diagram trial(*target, true);
            error = AddFitCurves(doc, curves, trial, false);
            if (error.empty()) {
                AddFitCurves(doc, curves, *target, false);
                host.CurvesAdded(r.plot);
            }
        } else {
            auto d = std::make_unique<Diagram>(DT_2D);
            error = AddFitCurves(doc, curves, *d, true);
            if (error.empty() && r.plot > 0) {
                r.diagram = host.AddDiagram(r.plot, std::move(d));
                if (r.diagram <= 0)
                    error = kFitPlotNoWindow;
            } else if (error.empty()) {
                r.plot = host.NewPlot(std::move(d));
                // The new window holds just this diagram, hence number 1.
                r.diagram = r.plot ? 1 : 0;
                if (!r.plot)
                    error = kFitPlotNoWindow;
            }
        }
    } catch (const AnyError& e) {
        // An exception without text is reported as lack of memory.
        error = e.What() && *e.What() ? e.What() : kFitPlotNoMemory;
    } catch (...) {
        error = kFitPlotNoMemory;
    }
    if (error.empty())
        return 1;
    doc.ShowError(error.c_str());
    return 0;
}

std::string FitPlotTitle(uint32_t number, const std::string& caption)
{
    char head[32];
    // The longest head, with a ten-digit number, takes 24 bytes with its terminator. The caption
    // is appended outside the buffer, so its length is not limited.
    std::snprintf(head, sizeof head, "Fit-Plot (%u): ", number);
    return head + caption;
}
