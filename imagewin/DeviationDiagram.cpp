// The deviation histogram's diagram (see DeviationDiagram.h).
#include "imagewin/DeviationDiagram.h"

#include "base/ArryDoubles.h"
#include "data/CurveLayout.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "plot/DiagControlCore.h"
#include "diagram/Diagram.h"
#include "plot/PreviewDiagram.h"
#include "stack/DeviationHistogram.h"

namespace {

// Axis index of the y axis of the second axis group.
constexpr int kIntegralAxis = 4;
// Handed to AddDataSetCurve so that the running sum is scaled by the second axis group instead of
// sharing the bars' y axis.
constexpr int kIntegralGroupMask = 2;
constexpr int kBarColor = 9;
constexpr int kIntegralColor = 4;

}  // namespace

// The old diagrams go first because their curves refer to points_ and integral_, which are
// overwritten below. A mode other than kDiffHistoBins draws the course along the list.
Diagram* DeviationDiagram::Recompute(DiagControlCore& control, const ImageList& list, uint16_t options, int mode)
{
    control.DeleteDiagrams();
    const DeviationValues values = CollectDeviations(list, options);
    const DeviationCurve curve =
        mode == kDiffHistoBins ? DeviationHistogram(values.mismatch) : DeviationCourse(values);
    // With nothing to draw, the arrays get the single point (0, 0) and the preview carries the
    // note text. The caller still receives a diagram, and the axis, bar and integral steps are
    // skipped.
    if (!curve.Drawable()) {
        AssignDoubles(points_.X, {0.0});
        AssignDoubles(points_.Y, {0.0});
        return MakePreviewDiagram(control, points_, nullptr, kDiffHistoNoDistribution);
    }
    AssignDoubles(points_.X, curve.x);
    AssignDoubles(points_.Y, curve.y);
    Diagram* d = MakePreviewDiagram(control, points_, nullptr, nullptr);
    if (!d)
        return nullptr;
    // The y axis starts at 0; its upper end and tick step are computed together from the drawn
    // values, so both have to be set from the same result.
    if (Axis* y = d->GetAxisAt(1, 0)) {
        const DeviationAxisLimits limits = DeviationYAxis(curve.y);
        y->SetLimits(0.0, limits.upper, 1);
        y->scale.step = limits.tickStep;
        y->SetText(mode == kDiffHistoBins ? kDiffHistoAxisBins : kDiffHistoAxisCourse);
    }
    const int32_t points = static_cast<int32_t>(curve.x.size());
    // Short curves are shown as bars whose width follows from the point count. From
    // kDeviationBarLimit points on, the curve keeps the line MakePreviewDiagram gave it.
    if (points < kDeviationBarLimit) {
        if (Curve* c = d->GetValidCurve(0)) {
            Bars bars;
            bars.width = DeviationBarWidth(points);
            bars.on = 1;
            c->SetBars(bars);
            LineStyle line;
            line.penWidth = 0;
            c->SetLineStyle(line);
            c->SetColor(kBarColor);
        }
    }
    // Comes after the bar styling, since AddIntegral puts its own curve at index 0, where the
    // styling above expects the deviation curve. The course ignores the integral option.
    if (mode == kDiffHistoBins && (options & kDiffHistoWithIntegral))
        AddIntegral(*d);
    return d;
}

void DeviationDiagram::AddIntegral(Diagram& d)
{
    // The sum needs an x array of its own beside its y values. Both live in the member integral_
    // because the new curve refers to them after this call.
    integral_.X.InitCopy(points_.X, ArryElemType::Double, 0);
    AssignDoubles(integral_.Y, RunningSum(ArryDoubles1D(points_.Y)));
    if (Axis* y2 = d.NewAxis(1, 1, "Y2", 1.0))
        y2->SetText(kDiffHistoAxisIntegral);
    Curve* c = d.AddDataSetCurve(integral_, kIntegralGroupMask, true, false);
    if (!c)
        return;
    c->SetColor(kIntegralColor);
    // The fit supplies the upper end from the data; the lower end is then pulled to 0 with that
    // upper end kept, so the order matters.
    d.FitAxis(kIntegralAxis, true, false);
    if (Axis* y2 = d.GetAxis(kIntegralAxis))
        y2->SetBounds(0.0, y2->scale.upper);
    // Room for the second axis on the right.
    d.ScaleSize(0.9, 1, 1);
    // The curve just added is the last one. It moves to index 0, and the deviation curve shifts
    // from 0 to 1.
    const int last = d.CurveCount() - 1;
    if (Curve* moved = d.DetachCurve(last))
        d.InsertCurve(moved, 0);
}
