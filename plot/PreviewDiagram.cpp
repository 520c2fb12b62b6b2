// The preview diagram of a data set.
#include "plot/PreviewDiagram.h"

#include <algorithm>

#include "base/Arry.h"
#include "data/d2DSet.h"
#include "diagram/Axis.h"
#include "plot/DiagControlCore.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDefaults.h"

// Builds the preview in a fixed order: measure the arrays, pick the diagram type, lay out the
// empty diagram, hand it to the control, then add the curves. Null is returned before anything is
// created when the set has neither a shape nor an array of rank 1 or 2.
Diagram* MakePreviewDiagram(DiagControlCore& control, d2DSet& set, const CurveLayoutX* style, const char* title)
{
    const Arry* arrays[3] = {&set.X, &set.Y, set.HasZ() ? &set.Z : nullptr};
    const int kind = ShapeKindOf(GetSetShape(arrays[0], arrays[1], arrays[2]));
    // r: the highest rank below 3; c, w: the largest sizes of the two
    // dimensions of the matrices.
    int r = 0;
    uint32_t c = 0, w = 0;
    for (const Arry* a : arrays) {
        if (!a || a->IsEmpty())
            continue;
        if (a->Rank() < 3)
            r = std::max(r, a->Rank());
        if (a->Rank() == 2) {
            c = std::max(c, a->GetDimSize(0));
            w = std::max(w, a->GetDimSize(1));
        }
    }
    if (kind == 0 && r == 0)
        return nullptr;
    // One rank-2 array is enough for 3D, even if the shape kind is not 3. If the kind is 3 but no
    // array is a matrix, c and w stay 0 and the size comes from the last branch below.
    const int type = (kind == 3 || r == 2) ? DT_3D : DT_2D;
    Diagram* d = NewDiagramFromProfile(type, ND_Standard, nullptr);
    const int gridGroup = kind == 3 ? 1 : 0;
    for (int dir = 0; dir < kind; ++dir)
        if (Axis* a = d->GetAxisAt(dir, gridGroup))
            a->sides[0].grid = -0.03;
    control.Window().Page().AutoLayout(*d, 0, 1 | 2 | 4 | 8);
    d->SetPosition(0.1, 0.07);
    if (type == DT_2D) {
        d->SetSize(0.88, 0.86, 0);
    } else if (w == 1) {
        d->ScaleSize(1.4, 1.3, 0.25);
    } else if (c == 1) {
        d->SetSize(0.1, 0.7, 0.8);
        d->SetSpaceAxisAngle(10);
    } else {
        d->ScaleSize(1.1, 1.1, 1);
    }
    control.AddDiagram(d, true, nullptr, 1);
    AddDataSetToDiagram(d, set, style, title, &control.Window().Page());
    // The axes are fitted once the curves are in the diagram, because their limits come from the
    // data. The single tick below is set after the fit, so the fit does not replace it.
    d->FitAllAxes(true);
    if (type == DT_3D) {
        // A matrix of one row or column: one labelled tick in the middle.
        Axis* single = w == 1 ? d->GetAxisAt(1, 0) : c == 1 ? d->GetAxisAt(0, 0) : nullptr;
        if (single)
            single->SetDivision(1, 0, 0, 0.5, 0, true);
    }
    d->ShowLegend(1);
    d->SetLegendPos(0.995, 0.995, 0x50);
    d->SetLegendOptions(3, 0, 0, 1, kDiagNoColor);
    return d;
}
