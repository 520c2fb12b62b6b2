// The plot window's port (see PlotScriptPort.h).
#include "plotwin/PlotScriptPort.h"

#include <memory>

#include "diagram/Diagram.h"
#include "platform/QtClipboardPort.h"
#include "plot/PlotClipboard.h"
#include "plotwin/DiagStyleDialog.h"
#include "plotwin/PlotWidget.h"
#include "ui/MessageBoxes.h"

// Carries out clipboard and new-diagram requests with the plot widget as both page and dialog
// parent; each clipboard call makes its own short-lived port.
PlotScriptPort::PlotScriptPort(PlotWidget& view) : PlotRequests(view), view_(view) {}

bool PlotScriptPort::Copy()
{
    QtClipboardPort port(&view_);
    return CopyPlotToClipboard(view_, port);
}

bool PlotScriptPort::Paste()
{
    QtClipboardPort port(&view_);
    return PlotPaste(view_, port, false);
}

int32_t PlotScriptPort::AddNewDiagram(int32_t type)
{
    Diagram* made = nullptr;
    if (type == 0) {
        DiagStyleDialog dialog(&view_, &made, DT_2D, nullptr, true);
        dialog.Execute();
    } else {
        // Type 3 gives a 3D diagram, 4 a contour, and every other value except 0 a 2D one.
        made = view_.NewDefaultDiagram(type == 3 ? DT_3D : type == 4 ? DT_Contour : DT_2D);
    }
    // Ownership passes on here; made is still null if the dialog delivered nothing.
    return AddDiagram(std::unique_ptr<Diagram>(made));
}

void PlotScriptPort::ReportError(std::exception_ptr)
{
    // Whatever ended the request, the user hears that memory ran out.
    ErrorBoxCaption(&view_, "Nicht ausreichend Speicher verfügbar!", "Fehler bei der Erzeugung eines Datensatzes:");
}
