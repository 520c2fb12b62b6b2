// The mouse of the diagram control: the release after a click, a rectangle
// or a drag, and the double click that undoes a zoom.
#include <algorithm>

#include "plot/DiagControlCore.h"
#include "diagram/Diagram.h"
#include "plot/PlotMouse.h"

void DiagControlCore::EndMouseAction(uint32_t keys, DevPoint p, int state)
{
    // The state names the mouse action that just ended: 1 a click, 2 a rectangle, 5 a move, 6 a
    // resize; other values do nothing.
    DiagWindow& w = window_;
    switch (state) {
    case 1: {
        if (w.KeepMarkingOnClick())
            break;
        const int i = DiagramAt(p.x, p.y, -2);
        if (i >= 0 && SetCurrent(i, false) && w.StartTracker()) {
            w.Tracker().ref.Set(DOK_Frame, 0, 0);
            w.Tracker().ref.handles = 0x9B;
            w.BuildMarking(false);
        }
        break;
    }
    case 2: {
        Diagram* d = GetCurrentDiagram();
        // The current diagram has priority over the rectangle. Only when it misses is the list
        // searched from the front, and the first diagram touched becomes current. With no hit the
        // break also skips DiagramChanged.
        if (!w.SelectionInBox(d) && diagrams.Count() > 0) {
            int found = -1;
            for (int i = 0; i < diagrams.Count() && found < 0; ++i)
                if (w.SelectionInBox(diagrams.GetDiagram(i)))
                    found = i;
            if (found < 0)
                break;
            currentOnly_ = false;
            if (diagrams.SetCurrent(found) >= 0)
                w.Invalidate(true);
            d = GetCurrentDiagram();
            w.SetCurrentDiagram(d);
        }
        if (d) {
            // Without keys g is 1, with Control 2, with Shift 3, with both 4. The cap is the
            // diagram's group count, so Shift with two groups gives 2.
            int g = 1 + ((keys & TK_Control) ? 1 : 0) + ((keys & TK_Shift) ? 2 : 0);
            ZoomAxesToBand(w, *d, std::min(g, d->Groups().Count()));
        }
        w.DiagramChanged(nullptr);
        break;
    }
    case 5: w.ApplyMove(keys); break;
    case 6: w.ApplyResize(keys); break;
    default: break;
    }
}

void DiagControlCore::OnDoubleClick(DevPoint p)
{
    DiagWindow& w = window_;
    DiagObjRef ref;
    w.HitObject(p, &ref, 1);
    if (ref.kind == DOK_Box)
        w.Tracker().End();
    if (w.Tracker().IsMarked())
        return;
    const int i = DiagramAt(p.x, p.y, -1);
    if (i < 0)
        return;
    currentOnly_ = false;
    if (diagrams.SetCurrent(i) >= 0)
        w.Invalidate(true);
    w.SetCurrentDiagram(GetCurrentDiagram());
    // FitAllAxes returns an error text, so an empty one means the zoom was undone and the window
    // must repaint.
    if (Diagram* d = GetCurrentDiagram())
        if (d->FitAllAxes(true).empty())
            w.Invalidate(true);
}
