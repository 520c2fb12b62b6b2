/*
 * Carries a fit into plot windows. PlotFit asks for target and curves, AddFitToPlot takes the
 * target from the window, and both end in the free function MakeFitPlot, which gets this object as
 * its host. Plots are looked up by window id on each call, so a window closed in between yields
 * null, not a stale pointer.
 */
#include "fit/win/FitPlotCommands.h"

#include <string>

#include "data/FileNames.h"
#include "diagram/DiagChange.h"
#include "diagram/Diagram.h"
#include "fit/FitDocument.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitPSelDialog.h"
#include "fit/win/FitWindow.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "shell/WindowFactory.h"
#include "shell/WindowQueries.h"

namespace {

// The name without the extension of its file-name part.
std::string WithoutExtension(const char* name)
{
    const char* ext = FileExtension(name);
    size_t n = static_cast<size_t>(ext - name);
    // If the extension starts behind the dot, the dot goes too: for "a.fit", n is 2, then 1,
    // leaving "a".
    if (n > 0 && name[n - 1] == '.')
        --n;
    return std::string(name, n);
}

}  // namespace

void FitPlotCommands::PlotFit()
{
    FitDocument& doc = frame_.Document();
    FitPlotOptions& options = TheFitPlotOptions();
    // The options are shared between calls. With a model the earlier curve choice stays; without
    // one it is replaced by the data curve.
    if (doc.Model()) {
        options.enabled = 0xFFFFFFFFu;
    } else {
        options.enabled = kFitPlotData;
        options.curves = kFitPlotData;
    }
    if (ChoosePlot(options))
        MakeFitPlot(options);
}

void FitPlotCommands::AddFitToPlot()
{
    FitPlotOptions& options = TheFitPlotOptions();
    PlotTarget target{options.plot, options.diagram};
    frame_.Window()->GetPlotTarget(target);
    options.plot = target.id;
    options.diagram = target.diagram;
    MakeFitPlot(options);
}

bool FitPlotCommands::ChoosePlot(FitPlotOptions& options)
{
    return FitPSelDialog(&frame_, options).Execute() == IDOK;
}

int32_t FitPlotCommands::MakeFitPlot(FitPlotOptions& options)
{
    // The :: is needed, as the member of the same name hides the free function.
    return ::MakeFitPlot(frame_.Document(), options, *this);
}

int32_t FitPlotCommands::NewFitPlot(std::unique_ptr<Diagram> diagram)
{
    FitDocument& doc = frame_.Document();
    WindowOpenRequest request;
    request.title = FitPlotTitle(doc.Curves().plotCount + 1, frame_.windowTitle().toStdString());
    request.newWindow = true;
    auto* plot = dynamic_cast<PlotFrame*>(TheWindowFactory().Create(WK_PLOT, frame_.DMDIChild::Client(), request));
    if (!plot || !plot->PlotView())
        return 0;
    // Counted only once the window exists, so a failed attempt uses up no number in the titles. On
    // that early return the diagram is freed by its unique_ptr.
    ++doc.Curves().plotCount;
    const char* fitName = doc.Files().fitFile.GetName();
    if (fitName && *fitName)
        plot->PlotView()->PlotFile().SetName(WithoutExtension(fitName).c_str(), 0);
    plot->PlotView()->AddDiagram(diagram.release(), true, nullptr, -1);
    return plot->WindowId();
}

PlotWidget* FitPlotCommands::Plot(int32_t id) const
{
    ClientQueries* client = id > 0 ? ClientQueriesOf(frame_.DMDIChild::Client()) : nullptr;
    DMDIChild* child = client ? client->PlotWindowById(id) : nullptr;
    return child ? dynamic_cast<PlotWidget*>(child->View()) : nullptr;
}

Diagram* FitPlotCommands::PlotDiagram(int32_t id, int32_t n)
{
    PlotWidget* plot = Plot(id);
    // Callers count diagrams from 1, the plot from 0.
    return plot && n >= 1 ? plot->diagrams.GetDiagram(n - 1) : nullptr;
}

int32_t FitPlotCommands::AddDiagram(int32_t id, std::unique_ptr<Diagram> diagram)
{
    PlotWidget* plot = Plot(id);
    if (!plot || !diagram)
        return 0;
    const int index = plot->AddDiagram(diagram.release(), true, nullptr, -1);
    CurvesAdded(id);
    // Returned counting from 1, as PlotDiagram expects, which leaves 0 for failure.
    return index + 1;
}

void FitPlotCommands::CurvesAdded(int32_t id)
{
    // The plot window redraws and counts as changed.
    DiagChange change{DC_CurvesAdded};
    if (PlotWidget* plot = Plot(id))
        plot->DiagramChanged(&change);
}
