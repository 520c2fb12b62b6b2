// The diagram under a point (see DiagramAt.h).
#include "plot/DiagramAt.h"

#include "diagram/DiagList.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"

namespace {

// The borders belong to the extent, so a point on an edge shared by two diagrams lies in both, and
// the order of the search decides.
bool InExtent(const Diagram& d, double x, double y)
{
    const DiagRect& e = d.LastDrawing().extent;
    return x >= e.x0 && x <= e.x1 && y >= e.y0 && y <= e.y1;
}

}  // namespace

int DiagramAtPoint(const DiagList& diagrams, const DiagWindow& window, int32_t x, int32_t y, int mode)
{
    const int ci = diagrams.GetCurrentIndex();
    const Diagram* current = diagrams.GetDiagram(ci);
    // Without a current diagram the search is not even begun.
    if (!current)
        return -1;
    double px = 0, py = 0;
    window.Page().Mapping().DeviceToPage(x, y, px, py);
    if (mode == -1 && InExtent(*current, px, py))
        return ci;
    for (int i = 0; i < diagrams.Count(); ++i) {
        // With mode -1 the current diagram has already been tested, so a second look would be
        // wasted.
        if (i == ci && mode != 0)
            continue;
        const Diagram* d = diagrams.GetDiagram(i);
        if (d && InExtent(*d, px, py))
            return i;
    }
    return -1;
}
