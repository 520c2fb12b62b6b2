// The client's router of the plot requests: PLOT makes or names a plot
// window, every other code goes to the port of the addressed plot window,
// found in the client's window registry.
#include "app/Quelmo.h"

#include <exception>
#include <new>

#include "app/ProductBoxes.h"
#include "data/QuelmoData.h"
#include "plot/PlotWindow.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "script/PlotWindowRequests.h"
#include "script/WindowRegistry.h"

namespace {

// PLOT's modes: a file name (loaded into the new window), a window number,
// an empty window.
enum : int64_t { kOpenFile = 0, kOpenNumber = 1, kOpenEmpty = 2 };

int32_t OpenPlot(Quelmo& client, const CmdPanelRequest& r)
{
    const int64_t mode = r.argC.value;
    if (mode == kOpenNumber)
        return static_cast<int32_t>(r.argB.value) + PlotWindow::kFirstWindowId;
    if (mode != kOpenFile && mode != kOpenEmpty)
        return 0;
    int32_t id = 0;
    PlotFrame* frame = client.NewPlotWindow(nullptr, nullptr, &id);
    if (!frame)
        return 0;
    const auto* name = r.argB.Ref<const char>();
    if (mode == kOpenFile && name && *name)
        frame->PlotView()->LoadPlot(name, -2);
    return id;
}

}  // namespace

void RoutePlotRequest(Quelmo& client, CmdPanelRequest& r)
{
    const int32_t code = r.status;
    try {
        if (code == static_cast<int32_t>(PlotOperation::Open)) {
            r.status = OpenPlot(client, r);
            return;
        }
        WindowRegistry* windows = client.Windows();
        if (!windows) {
            r.status = 0;
            r.argA = CmdRequestArg{};
            return;
        }
        const DataSetStore& sets = client.Sets();
        CmdServePlotWindowRequest(r, *windows, [&sets](int32_t index) {
            return index >= 0 ? sets.GetSet(static_cast<uint32_t>(index)) : nullptr;
        });
    } catch (const std::exception&) {
        // Any failure of a request ends it as a lack of memory.
        ReportSetCreationError(&client, nullptr);
        r.status = 0;
        r.argA = CmdRequestArg{};
    }
}
