// The client's plot windows: creating them (also for the window-factory
// registry) and opening plot files in new plot windows.
#include "app/Quelmo.h"

#include <memory>
#include <string>

#include "diagram/Diagram.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "shell/WindowFactory.h"

PlotFrame* Quelmo::NewPlotWindow(Diagram* first, const char* title, int32_t* outId)
{
    std::unique_ptr<Diagram> diagram(first);
    auto* view = new PlotWidget(nullptr, title);
    if (diagram)
        view->AddDiagram(diagram.release(), true, nullptr, -1);
    auto* frame = new PlotFrame(this, IdCounter(WK_PLOT), view);
    const int32_t id = frame->WindowId();
    if (!title)
        view->SetName("Plot " + std::to_string(id - PlotWindow::kFirstWindowId + 1));
    frame->SetupWindow();
    int32_t width = 0, height = 0;
    PlotFrameSize(view->paperWidth, view->paperHeight, width, height);
    frame->CreateInLayer(width, height, CurrentLayerIndex());
    view->UpdateCaption(nullptr);
    if (currentPlotId_ >= 0)
        currentPlotId_ = id;
    if (outId)
        *outId = id;
    return frame;
}

PlotFrame* Quelmo::OpenPlotFile(const std::string& name)
{
    PlotFrame* frame = NewPlotWindow(nullptr, nullptr, nullptr);
    if (frame)
        frame->PlotView()->LoadPlotFile(name);
    return frame;
}

DMDIChild* Quelmo::PlotWindowById(int32_t id)
{
    DMDIChild* w = FindTargetWindow(id);
    return w && w->Kind() == WK_PLOT ? w : nullptr;
}

void Quelmo::RegisterPlotWindows()
{
    TheWindowFactory().Register(WK_PLOT, [](QWidget* client, const WindowRequest& request) -> DMDIChild* {
        Quelmo* quelmo = TheClient();
        if (!quelmo || client != quelmo)
            return nullptr;
        if (request.newWindow) {
            PlotFrame* frame =
                quelmo->NewPlotWindow(nullptr, request.title.empty() ? nullptr : request.title.c_str(), nullptr);
            if (frame && !request.file.empty())
                frame->PlotView()->LoadPlotFile(request.file);
            return frame;
        }
        // Restored from a project: the stored id, the page read afterwards.
        auto* view = new PlotWidget(nullptr, request.title.empty() ? nullptr : request.title.c_str());
        PlotFrame* frame = request.id != 0 ? new PlotFrame(quelmo, request.id, view)
                                           : new PlotFrame(quelmo, quelmo->IdCounter(WK_PLOT), view);
        frame->SetupWindow();
        return frame;
    });
}
