// The plot window's operations for requests (see PlotRequests.h).
#include "plot/PlotRequests.h"

#include <cmath>
#include <limits>
#include <memory>

#include "base/Arry.h"
#include "base/TextEncoding.h"
#include "data/ColorPalette.h"
#include "data/QuelmoData.h"
#include "data/d2DSet.h"
#include "diagram/AxisDialogRules.h"
#include "diagram/Axis.h"
#include "diagram/AxisGroup.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramFromFile.h"
#include "diagram/PlotFile.h"
#include "plot/PlotWindow.h"

namespace {

constexpr size_t kPageNameSize = 79;

// A double copy of a (copy mode 4 when asked); null for a null array.
Arry* DoubleCopy(const Arry* a, bool copy)
{
    if (!a)
        return nullptr;
    // The caller owns the returned copy; until then the smart pointer frees it if copying throws.
    auto c = std::make_unique<Arry>();
    c->InitCopy(*a, ArryElemType::Double, copy ? 4 : 0);
    return c.release();
}

// Double copies of the source's three arrays (z may stay null); false
// without x or y.
struct CopiedArrays {
    std::unique_ptr<Arry> x, y, z;
    explicit CopiedArrays(const PlotCurveSource& s)
        : x(DoubleCopy(s.x, s.copy)), y(DoubleCopy(s.y, s.copy)), z(DoubleCopy(s.z, s.copy))
    {
    }
    bool Complete() const { return x && y; }
};

bool Finite(double v)
{
    return std::isfinite(v);
}

// The set's arrays as the curve's data, referred to or copied, with the
// set's title as legend text and its curve layout, the area colour from the
// palette of the page.
void StyleFromSet(const Diagram& d, const PageMapping& page, Curve& c, const QuelmoData& set)
{
    c.SetLegendText(set.Title(), 0);
    c.ApplyLayout(set);
    // Follows ApplyLayout, because the colour number is read from the curve's style as it stands
    // at this point.
    c.SetAreaColor(2, ScaleColor(page.Settings().GetColor(c.style.colorNumber), 0.625));
    if (set.HasDataLabels())
        c.SetDataLabelParams(*set.DataLabels());
    // A contour diagram gets its contour set-up in place of the set's symbol.
    if (d.Type() == DT_Contour)
        c.InitContour(0);
    else
        c.SetSymbol(set.symbol, set.symbolSize);
}

// The axis of that index, made when missing; null when it cannot be.
Axis* AxisMade(Diagram& d, int32_t index)
{
    if (Axis* a = d.GetAxis(index))
        return a;
    // The remainder by 3 is the direction and the quotient the group, so index 7 is direction 1 of
    // group 2. A direction the diagram type does not have cannot be made.
    if (index % 3 >= d.ValidDirections())
        return nullptr;
    return AddAxisForType(d, index % 3, index / 3);
}

// The groups of the mask fitted to their data: 0 when one fit failed.
int32_t FitGroups(Diagram& d, uint32_t mask)
{
    int32_t answer = 1;
    // Bit g stands for group g: mask 5 fits groups 0 and 2. Groups that do not exist are skipped
    // without counting as a failure, and one failed fit does not keep the others from being
    // fitted.
    for (int g = 0; g < 31; ++g)
        if ((mask >> g & 1u) && d.Groups().HasGroup(g) && d.Groups().GetGroup(g))
            if (!d.FitAxisGroup(g, true).empty())
                answer = 0;
    return answer;
}

// The link operations of a type code below -2 on an existing axis.
int32_t LinkAxis(Diagram& d, int32_t index, int32_t code)
{
    if (!d.GetAxis(index))
        return 0;
    // Code -3 deletes the axis, -9 links it to itself, and codes below -9 link it to another axis.
    // The codes from -4 to -8 change nothing and still answer 1.
    if (code == -3) {
        d.DeleteAxis(index);
    } else if (code == -9) {
        d.SetAxisLink(index, index);
    } else if (code < -9) {
        // Code -10 means axis 0 and -14 means axis 4. The sum is done in 64 bits because the
        // smallest 32-bit number cannot be negated in 32.
        const int64_t target = -static_cast<int64_t>(code) - 10;
        if (target >= std::numeric_limits<int32_t>::max() || !d.GetAxis(static_cast<int32_t>(target)))
            return 0;
        d.SetAxisLink(index, static_cast<int32_t>(target));
    }
    return 1;
}

// Limits and steps of an axis as the change asks: 0 for values that are no
// numbers, or a fit that failed.
int32_t ScaleAxis(Diagram& d, Axis& a, int32_t index, PlotAxisChange& c)
{
    // Bits 2, 4 and 8 ask for the minimum, the maximum and the number of steps; bits 1 and 16 are
    // dealt with in SetAxis. Only values that are asked for are checked, so the others may hold
    // anything.
    const bool takeMin = c.options & 2, takeMax = c.options & 4, takeStep = c.options & 8;
    if ((takeMin && !Finite(c.min)) || (takeMax && !Finite(c.max)) || (takeStep && !Finite(c.n)))
        return 0;
    // Only two limits given and equal ask for the data's range; a missing
    // one keeps the axis's value ("start at 0" is one limit of 0).
    if (takeMin && takeMax && c.min == c.max) {
        if (!d.FitAxis(index, true, true).empty())
            return 0;
        // Equal limits that are not negative also keep the fitted axis from starting below zero.
        // With limits 0 and 0, a fit of -2 to 10 becomes 0 to 10, and 5 steps then give a step of
        // 2.
        if (c.min >= 0 && a.scale.lower < 0)
            a.scale.lower = 0;
        if (takeStep && c.n != 0)
            a.scale.step = std::fabs((a.scale.upper - a.scale.lower) / c.n);
        return 1;
    }
    // The missing limit is written back into the caller's change. A minimum of 0 alone on an axis
    // from 3 to 20 gives 0 to 20.
    if (!takeMin)
        c.min = a.scale.lower;
    if (!takeMax)
        c.max = a.scale.upper;
    // With no limit or step asked for, the scale is left alone, but the change now holds the
    // axis's limits, so such a call serves to read them.
    if (!(takeMin || takeMax || takeStep))
        return 1;
    a.SetLimits(c.min, c.max, 0);
    // The number of steps becomes a step width: 0 to 20 in 4 steps gives 5. The absolute value
    // keeps it positive when the limits run downwards, and a count of 0 is left out because it
    // would divide by zero.
    if (takeStep && c.n != 0)
        a.scale.step = std::fabs((c.max - c.min) / c.n);
    return 1;
}

}  // namespace

namespace {

// The axis-group mask of a new curve as the model takes it: its magnitude,
// of which only the 15 group bits count.
int GroupMask(int32_t mask)
{
    // The magnitude of the smallest 32-bit number does not fit an int, so it becomes 0, no group
    // at all. Other values go on unchanged, sign included.
    return mask == INT32_MIN ? 0 : mask;
}

}  // namespace

// Resolves the diagram part of an address: 0 is the current diagram, a negative number the first,
// and others count from 1, so 3 is list index 2. The other requests come through here, so a change
// of this rule reaches them too.
Diagram* PlotRequests::DiagramOf(const PlotAddress& t) const
{
    if (t.diagram == 0)
        return w_.GetCurrentDiagram();
    if (t.diagram < 0)
        return w_.diagrams.GetDiagram(0);
    return w_.diagrams.GetDiagram(t.diagram - 1);
}

// Curve numbers 0 and 1 both mean the first curve, and 3 means index 2. Negative numbers name no
// curve; Remove gives -1 and -2 a meaning of its own before it gets to curves.
Curve* PlotRequests::CurveOf(const PlotAddress& t) const
{
    Diagram* d = DiagramOf(t);
    if (!d || t.curve < 0)
        return nullptr;
    return d->GetCurve(t.curve == 0 ? 0 : t.curve - 1);
}

// Returns the previous state, so a caller can set the mark for a while and put it back.
bool PlotRequests::SetModified(bool on)
{
    const bool was = w_.Modified();
    w_.SetModified(on);
    return was;
}

bool PlotRequests::IsModified() const
{
    return w_.Modified();
}

std::string PlotRequests::Name() const
{
    return w_.Page().Settings().Name();
}

void PlotRequests::SetName(const std::string& name)
{
    w_.Page().Settings().SetName(FitStoredText(name, kPageNameSize));
    w_.Invalidate(true);
}

int32_t PlotRequests::LoadPlot(const std::string& path, int32_t index)
{
    return w_.LoadPlot(path.c_str(), index) == nullptr ? 1 : 0;
}

int32_t PlotRequests::AddCurve(const PlotAddress& t, const PlotCurveSource& source)
{
    // A page without a diagram first gets a plain 2-D one fitted to the
    // curve, so the curve is seen with its axes; it goes again when the
    // curve is refused.
    const bool fresh = w_.diagrams.Count() == 0 && t.diagram <= 1;
    // AddDiagram answers the new number of diagrams, so 0 can only mean that none was added.
    if (fresh && AddDiagram(std::unique_ptr<Diagram>(w_.NewDefaultDiagram(DT_2D))) == 0)
        return 0;
    Diagram* d = DiagramOf(t);
    const bool added = d && AddCurveTo(*d, source);
    // The fit has to wait until the curve is in the diagram, since it takes the limits from the
    // data.
    if (fresh && added)
        d->FitAllAxes(true);
    else if (fresh)
        w_.DeleteDiagram(0, false);
    // A refused curve on an existing diagram has nothing to report. On a fresh page a diagram came
    // and went, so the change is reported even then.
    if (!added && !fresh)
        return 0;
    w_.DiagramChanged(nullptr);
    // The answer is the number of curves after adding, so the first curve gives 1 and 0 is left
    // for failure.
    return added ? d->CurveCount() : 0;
}

// Adds either a curve on a data set, styled from that set, or one on double copies of loose
// arrays. It leaves fitting and reporting to AddCurve.
bool PlotRequests::AddCurveTo(Diagram& d, const PlotCurveSource& source)
{
    if (source.fromSet) {
        if (!source.set)
            return false;
        Curve* c = d.AddDataSetCurve(*source.set, GroupMask(source.groupMask), source.reference, false);
        if (!c)
            return false;
        // A curve that refers to its set keeps the set's number, by which ReadProjectPlot attaches
        // the arrays again. A copied curve drops its pointer to the set, as it has its own data.
        if (source.reference && c->Data())
            c->Data()->dataSetNumber = source.setIndex;
        else
            c->dataSet = nullptr;
        StyleFromSet(d, w_.Page(), *c, *source.set);
        return true;
    }
    CopiedArrays a(source);
    // Completeness is tested first, so nothing is released when x or y is missing and the copies
    // made so far are freed with a.
    return a.Complete() &&
           d.AddCurve(a.x.release(), a.y.release(), a.z.release(), GroupMask(source.groupMask), true, false) != nullptr;
}

// The axis number and the type code choose one of three jobs: fitting whole groups, a link
// operation, or changing a single axis, which is made if need be. The change is passed by
// reference because ScaleAxis writes limits back into it.
int32_t PlotRequests::SetAxis(const PlotAddress& t, PlotAxisChange& c)
{
    Diagram* d = DiagramOf(t);
    if (!d)
        return 0;
    int32_t answer = 1;
    if (c.axis < 0) {
        // A negative axis number is a group mask with its sign turned: -5 gives mask 5, groups 0
        // and 2. Negating in 64 bits keeps the smallest 32-bit number from overflowing.
        answer = FitGroups(*d, static_cast<uint32_t>(-static_cast<int64_t>(c.axis)));
    } else if (c.axis / 3 >= kPlotMaxAxisGroups) {
        return 0;
    } else if ((c.options & 1) && c.type < -2) {
        // Codes below -2 are operations and not axis types, so the limits and the label format of
        // the same change are not looked at.
        answer = LinkAxis(*d, c.axis, c.type);
    } else {
        Axis* a = AxisMade(*d, c.axis);
        if (!a)
            return 0;
        // The mask 15 covers type, minimum, maximum and steps. Each of these gives the axis a
        // scale of its own, so its link must go; a change of the label format alone keeps the
        // link.
        if (c.options & 15)
            a->link = 0;
        // The type comes before the scale, so that a fit in ScaleAxis works on the new type.
        if (c.options & 1)
            a->SetTypeCode(c.type);
        answer = ScaleAxis(*d, *a, c.axis, c);
        // The format is set only after the scale was accepted. A format that fails its check makes
        // the answer 0, but the type and limits set before it stay.
        if (answer && (c.options & 16)) {
            std::string error;
            if (c.format.empty())
                a->SetLabelFormat(nullptr);
            else if (a->CheckLabelFormat(c.format.c_str(), error))
                a->SetLabelFormat(c.format.c_str());
            else
                answer = 0;
        }
    }
    // Reported for an answer of 0 as well, because part of the change may have been made by then.
    w_.DiagramChanged(nullptr);
    return answer;
}

int32_t PlotRequests::SetAxisText(const PlotAddress& t, const std::string& text)
{
    Diagram* d = DiagramOf(t);
    // Here the curve field of the address carries an axis index counted from 0, unlike curve
    // numbers, which count from 1.
    Axis* a = d && t.curve >= 0 ? d->GetAxis(t.curve) : nullptr;
    // A missing axis is passed over and answers 1; only a missing diagram is a failure.
    if (!a)
        return d ? 1 : 0;
    a->SetText(text);
    w_.DiagramChanged(nullptr);
    return 1;
}

// A curve number of -2 removes whole diagrams, every one of them when the diagram is -1. A curve
// number of -1 empties the diagram of its curves, and other numbers remove a single curve.
int32_t PlotRequests::Remove(const PlotAddress& t)
{
    bool done = false;
    if (t.curve == -2) {
        if (t.diagram == -1) {
            done = w_.diagrams.Count() > 0;
            // Runs from the end, so each deletion takes the last diagram and no index has to
            // shift.
            while (w_.diagrams.Count() > 0)
                w_.DeleteDiagram(w_.diagrams.Count() - 1, true);
        } else if (t.diagram >= 0) {
            const int i = t.diagram == 0 ? w_.diagrams.GetCurrentIndex() : t.diagram - 1;
            // The range test also catches the case that no diagram is current.
            if (i >= 0 && i < w_.diagrams.Count()) {
                w_.DeleteDiagram(i, true);
                done = true;
            }
        }
    } else if (Diagram* d = DiagramOf(t)) {
        if (t.curve == -1) {
            done = d->CurveCount() > 0;
            while (d->CurveCount() > 0)
                d->DeleteCurve(d->CurveCount() - 1);
        } else if (t.curve >= 0) {
            const int i = t.curve == 0 ? 0 : t.curve - 1;
            if (i < d->CurveCount()) {
                d->DeleteCurve(i);
                done = true;
            }
        }
    }
    // One report covers all deletions, and there is none when nothing was removed.
    if (done)
        w_.DiagramChanged(nullptr);
    return done ? 1 : 0;
}

int32_t PlotRequests::SetLineStyle(const PlotAddress& t, const PlotLineStyle& style)
{
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    LineStyle s = c->GetLineStyle();
    // The two tables must keep the same order, since they are matched by position. Starting from
    // the curve's present style lets a value of -1 leave its field as it was.
    int16_t* fields[4] = {&s.pattern, &s.density, &s.penWidth, &s.connection};
    const int32_t values[4] = {style.pattern, style.density, style.width, style.connection};
    for (int i = 0; i < 4; ++i)
        if (values[i] != -1)
            *fields[i] = static_cast<int16_t>(values[i]);
    c->SetLineStyle(s);
    w_.DiagramChanged(nullptr);
    return 1;
}

int32_t PlotRequests::ReadColors(const PlotAddress& t, PlotCurveColors& colors) const
{
    const Curve* c = CurveOf(t);
    if (!c)
        return 0;
    const uint32_t stored[4] = {c->colors.fillColor, c->colors.colorA, c->colors.colorB, c->colors.meshColor};
    colors.color = c->style.colorNumber;
    // The 64-bit area values can hold any 32-bit colour and still leave -1 free for no colour.
    for (int i = 0; i < 4; ++i)
        colors.area[i] = stored[i] == kNoColor ? -1 : static_cast<int64_t>(stored[i]);
    return 1;
}

int32_t PlotRequests::SetColors(const PlotAddress& t, const PlotCurveColors& colors)
{
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    // The area colours in request order: 3, 0, 1, 2.
    static const int kAreas[4] = {3, 0, 1, 2};
    // The codes differ: for the colour number -1 means keep, while for an area -1 means no colour
    // and -2 means keep.
    if (colors.color != -1)
        c->SetColor(colors.color);
    for (int i = 0; i < 4; ++i)
        if (colors.area[i] != -2)
            c->SetAreaColor(kAreas[i], colors.area[i] == -1 ? kNoColor : static_cast<uint32_t>(colors.area[i]));
    w_.DiagramChanged(nullptr);
    return 1;
}

int32_t PlotRequests::SetColorCoding(const PlotAddress& t, const PlotColorCoding& k)
{
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    c->SetColorScale(k.use, k.source, k.start, k.end, k.hueTurns, k.saturation);
    w_.DiagramChanged(nullptr);
    return 1;
}

int32_t PlotRequests::SetColorRef(const PlotAddress& t, const PlotColorRef& ref)
{
    const uint32_t mask = ref.mask;
    const std::array<double, 6>& values = ref.values;
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    CurveColorRef r;
    // The present values are read first, so places the mask leaves out keep theirs.
    c->GetColorRef(r);
    double* places[3] = {&r.x, &r.y, &r.z};
    int16_t* sizes[3] = {&r.width, &r.length, &r.fields};
    for (int i = 0; i < 6; ++i) {
        // Bits 0 to 2 stand for x, y and z, bits 3 to 5 for width, length and fields: mask 9 sets
        // x and width. A value that is not finite is skipped and the rest still applied.
        if (!(mask >> i & 1u) || !Finite(values[i]))
            continue;
        // The sizes are limited to the 16-bit range before the cast, which would be undefined
        // outside it: 40000 becomes 32767, and 12.7 becomes 12.
        if (i < 3)
            *places[i] = values[i];
        else
            *sizes[i - 3] = static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, values[i])));
    }
    c->SetColorRef(r);
    w_.DiagramChanged(nullptr);
    return 1;
}

int32_t PlotRequests::SetSymbol(const PlotAddress& t, int32_t type, int32_t size)
{
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    int stored = c->style.symbol;
    // Types 1 to 17 are stored 3 higher, so 1 becomes 4 and 17 becomes 20, while 0 and types from
    // 18 on are stored as given. A negative type keeps the present symbol, so the size can be
    // changed alone.
    if (type >= 0)
        stored = type >= 1 && type <= 17 ? type + 3 : type;
    c->SetSymbol(stored > 32767 ? 32767 : stored, size);
    w_.DiagramChanged(nullptr);
    return 1;
}

int32_t PlotRequests::SetLegendText(const PlotAddress& t, const std::string& text)
{
    Curve* c = CurveOf(t);
    if (!DiagramOf(t) || !c)
        return 0;
    c->SetLegendText(text, 0);
    // A text that is not empty also switches the legend on, and ShowLegend then reports the
    // change. An empty text leaves the legend shown or hidden as it was.
    if (!text.empty())
        return ShowLegend(t, true);
    w_.DiagramChanged(nullptr);
    return 1;
}

int32_t PlotRequests::ShowLegend(const PlotAddress& t, bool shown)
{
    Diagram* d = DiagramOf(t);
    if (!d || !CurveOf(t))
        return 0;
    DiagLegend legend;
    // The legend belongs to the diagram and is written back as a whole, so it is read first to
    // keep its other settings.
    d->GetLegend(legend);
    legend.shown = shown ? 1 : 0;
    d->SetLegend(legend);
    w_.DiagramChanged(nullptr);
    return 1;
}

int32_t PlotRequests::CopyStyle(const PlotAddress& t, const Curve& source)
{
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    // The source may be the target curve itself; then there is nothing to copy and the request
    // still succeeds.
    if (c != &source)
        c->ApplyLayout(source.GetLayout());
    w_.DiagramChanged(nullptr);
    return 1;
}

int32_t PlotRequests::CopyStyle(const PlotAddress& t, const CurveLayoutX& source)
{
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    c->ApplyLayout(source);
    // Labels the source does not have are dropped, so that none from the old style remain.
    if (source.HasDataLabels())
        c->SetDataLabelParams(*source.DataLabels());
    else
        c->DropDataLabelParams();
    w_.DiagramChanged(nullptr);
    return 1;
}

// The low bits pick array 0, 1 or 2, and the store bit the direction: with it the array goes into
// the curve, without it the curve's array is copied out.
int32_t PlotRequests::CurveArray(const PlotAddress& t, uint32_t bits, Arry& array)
{
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    const int n = static_cast<int>(bits & kPlotArrayNumberMask);
    if (n > 2)
        return 0;
    if (bits & kPlotArrayStore) {
        Arry* arrays[3] = {};
        c->GetArrays(arrays);
        std::unique_ptr<Arry> copies[3];
        // Storing one array replaces all three: for number 1, x and z are copied from the curve
        // and y from the argument. The copies are complete before SetData gives the curve its new
        // data.
        for (int i = 0; i < 3; ++i)
            copies[i].reset(DoubleCopy(i == n ? &array : arrays[i], false));
        // A curve needs x and y, while z may be missing.
        if (!copies[0] || !copies[1])
            return 0;
        c->SetData(copies[0].release(), copies[1].release(), copies[2].release(), true, true);
        w_.DiagramChanged(nullptr);
        return 1;
    }
    const Arry* a = c->GetArray(n);
    if (!a)
        return 0;
    array.Assign(*a, 0);
    return 1;
}

int32_t PlotRequests::SetCurveData(const PlotAddress& t, const PlotCurveSource& source)
{
    Curve* c = CurveOf(t);
    if (!c)
        return 0;
    if (source.fromSet) {
        if (!source.set || !c->AttachDataSetArrays(*source.set, source.reference, true))
            return 0;
        // The pointer to the set is kept only while the curve refers to it; a curve with copied
        // arrays has none.
        c->dataSet = source.reference ? source.set : nullptr;
        if (source.reference && c->Data())
            c->Data()->dataSetNumber = source.setIndex;
        // Only data from a set renames the curve, as loose arrays bring no title.
        c->SetLegendText(source.set->Title(), 0);
    } else {
        CopiedArrays a(source);
        // Arrays that make no pairs, grid or points would leave a curve
        // the page cannot draw.
        if (!a.Complete() || ShapeKindOf(GetSetShape(a.x.get(), a.y.get(), a.z.get())) == 0)
            return 0;
        c->SetData(a.x.release(), a.y.release(), a.z.release(), true, true);
    }
    w_.DiagramChanged(nullptr);
    return 1;
}

PlotSelectionNumbers PlotRequests::Selection(const PlotAddress& t) const
{
    PlotSelectionNumbers n;
    if (!DiagramOf(t))
        return n;
    // Turns the address into numbers counted from 1: a current index of 0 gives 1, and so does a
    // negative number, which DiagramOf reads as the first diagram.
    n.diagram = t.diagram == 0 ? w_.diagrams.GetCurrentIndex() + 1 : t.diagram < 0 ? 1 : t.diagram;
    if (CurveOf(t))
        n.curve = t.curve == 0 ? 1 : t.curve;
    return n;
}

// Takes ownership of the diagram and answers how many the page now holds, which is never 0 on
// success; AddCurve relies on that.
int32_t PlotRequests::AddDiagram(std::unique_ptr<Diagram> diagram)
{
    if (!diagram)
        return 0;
    if (w_.AddDiagram(diagram.release(), true, nullptr, -1) < 0)
        return 0;
    w_.DiagramChanged(nullptr);
    return w_.diagrams.Count();
}

int32_t PlotRequests::AddDiagramFromFile(const std::string& path, int32_t number)
{
    // Any negative number is passed on as -2. A read error is shown in the window, and the page
    // stays unchanged.
    DiagramFromFile read = ReadDiagramFromFile(path.c_str(), PlotFile::kEverything, number < 0 ? -2 : number, {});
    if (!read.error.empty()) {
        w_.ShowFileError(path, read.error.c_str());
        return 0;
    }
    return AddDiagram(std::move(read.diagram));
}
