// Copying the printable window's diagram into a plot window, and finding the
// plot window it goes to.
#include <cmath>
#include <memory>

#include "plot/DiagPrnWin.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"

// A positive id that no longer resolves is zeroed, so the search goes on to the current window,
// whose 0-based index becomes a number from 1. Without a window a positive diagram number is kept
// and others become 1.
void DiagPrnWin::GetPlotTarget(PlotTarget& target)
{
    int32_t found = 0;
    if (target.id > 0) {
        if (FindPlotWindow(target.id, found)) {
            if (target.diagram <= 0)
                target.diagram = 1;
            return;
        }
        target.id = 0;
    }
    if (PlotWindow* current = FindPlotWindow(0, found)) {
        target.id = found;
        target.diagram = current->diagrams.GetCurrentIndex() + 1;
    } else if (target.diagram <= 0) {
        target.diagram = 1;
    }
}

PlotWindow* DiagPrnWin::FindPlotTarget(PlotTarget& target)
{
    if (target.id > 0) {
        int32_t found = 0;
        if (PlotWindow* w = FindPlotWindow(target.id, found))
            return w;
        ShowError("Ziel-Plot nicht gefunden - es wird ein neuer Plot erzeugt!", "Fehler");
        target.id = 0;
    }
    target.diagram = 0;
    return nullptr;
}

Diagram* DiagPrnWin::CopyToPlot(PlotWindow* target, bool copyData)
{
    if (!target)
        return nullptr;
    auto copy = std::make_unique<Diagram>(diagram, !copyData);
    // The copy keeps its text sizes on the target's page font and paper.
    const double ft = target->Page().GetPageFont(2).height;
    const double fs = window_.Page().GetPageFont(2).height;
    const double k = diagram.s.textSize;
    // A target font of 12, an own font of 10 and a text size of 1.2 give c = 1; a zero font or
    // text size also falls back to 1.
    const double c = fs > 0 && k > 0 ? ft / (fs * k) : 1;
    const double paperRatio = target->Page().Settings().paperHeight > 0 ? target->Page().Settings().paperWidth / target->Page().Settings().paperHeight : 1;
    const double d = c / paperRatio * window_.Page().Mapping().Aspect();
    const double x = copy->s.boxX, y = copy->s.boxY;
    const double w = copy->s.boxWidth, h = copy->s.boxHeight;
    copy->SetPosition(d * x + 0.025, c * y + 0.025);
    // Margins scale while the box takes the rest: with d = 1, x = 0.1 and w = 0.8 the left edge
    // lands at 0.125 and the width is 0.75, so both side margins grow from 0.1 to 0.125.
    copy->SetSize(0.95 - (1 - w) * d, 0.95 - (1 - h) * c, 0.3);
    if (copy->Type() == DT_3D || copy->Type() == DT_Contour) {
        copy->ScaleSize(0.9, 0.85, 1);
        // A space axis pointing left or down stays on the page.
        diagram.ComputeProjection();
        const double a = diagram.Projection().angle;
        copy->Shift(std::cos(a) < 0 ? -0.3 * std::cos(a) : 0, std::sin(a) < 0 ? -0.3 * std::sin(a) : 0);
    }
    // The old text size is already part of c, so keeping it here would count it twice.
    copy->s.textSize = 1;
    Diagram* placed = copy.get();
    if (target->AddDiagram(copy.release(), true, nullptr, -1) < 0)
        return nullptr;
    target->Page().Settings().SetPalette(&window_.Page().Settings().Palette());
    return placed;
}
