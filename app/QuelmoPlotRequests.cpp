// The client's plot service: PLOT makes or names a plot window.
#include "app/Quelmo.h"

#include <exception>
#include <new>

#include "app/ProductBoxes.h"
#include "plot/PlotWindow.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "script/CmdPorts.h"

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
