// The printable diagram window's plot windows: the client is asked for them
// through its typed queries.
#include "plotwin/DiagPrnWidget.h"

#include "plotwin/PlotWidget.h"
#include "shell/DMDIChild.h"
#include "shell/WindowQueries.h"

PlotWindow* DiagPrnWidget::FindPlotWindow(int32_t id, int32_t& foundId)
{
    // The client of the document window this view lives in.
    DMDIChild* own = nullptr;
    for (QWidget* w = parentWidget(); w && !own; w = w->parentWidget())
        own = AsDMDIChild(w);
    ClientQueries* client = own ? ClientQueriesOf(own->Client()) : nullptr;
    DMDIChild* child = client ? client->PlotWindowById(id) : nullptr;
    auto* view = child ? dynamic_cast<PlotWidget*>(child->View()) : nullptr;
    if (!view)
        return nullptr;
    foundId = child->WindowId();
    return view;
}
