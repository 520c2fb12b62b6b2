// The client's plot service: PLOT makes or names a plot window; the
// document requests that still come as requests go to the port of the
// addressed plot window, found in the client's window registry.
#include "app/Quelmo.h"

#include <exception>
#include <new>

#include "app/ProductBoxes.h"
#include "plot/PlotWindow.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "script/PlotPort.h"
#include "script/PlotWindowRequests.h"
#include "script/WindowRegistry.h"

int32_t ServePlotRequest(Quelmo& client, const PlotOpenForm& form)
{
    try {
        if (form.source == PlotOpenForm::Source::Number)
            return form.number + PlotWindow::kFirstWindowId;
        int32_t id = 0;
        PlotFrame* frame = client.NewPlotWindow(nullptr, nullptr, &id);
        if (!frame)
            return 0;
        if (form.source == PlotOpenForm::Source::File && !form.file.empty())
            frame->PlotView()->LoadPlot(form.file.c_str(), -2);
        return id;
    } catch (const std::exception&) {
        // Any failure of a request ends it as a lack of memory.
        ReportSetCreationError(&client, nullptr);
        return 0;
    }
}

void RoutePlotRequest(Quelmo& client, CmdPanelRequest& r)
{
    try {
        WindowRegistry* windows = client.Windows();
        if (!windows) {
            r.status = 0;
            r.argA = CmdRequestArg{};
            return;
        }
        CmdServePlotWindowRequest(r, *windows);
    } catch (const std::exception&) {
        // Any failure of a request ends it as a lack of memory.
        ReportSetCreationError(&client, nullptr);
        r.status = 0;
        r.argA = CmdRequestArg{};
    }
}
