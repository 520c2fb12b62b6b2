// The parts of a diagram as objects of the mouse: their handles, names and
// rectangles, deleting them, and whether a page point lies in the box or
// in what the last draw covered.
#include <algorithm>
#include <cstdio>

#include "diagram/Axis.h"
#include "diagram/ColorRefPainter.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramHitTest.h"
#include "diagram/DiagramLegend.h"
#include "diagram/PageMapping.h"

namespace {

// Answers what can be done with an object reference and where the object lies, partly from the
// diagram's settings and partly from the rectangles of the last drawing. SetObjectRef fills a
// reference and its handles, which the move and resize code reads later. Deleting mostly switches
// an object off or empties its text, and also clears the drawn rectangles of texts, so that a
// click before the next drawing no longer finds them.
bool Positive(const DiagRect& r)
{
    return r.x1 > r.x0 && r.y1 > r.y0;
}

// Unlike Positive this accepts swapped corners, so a box with negative width or height still
// contains its points. The edges count as inside.
bool ObjectContains(const DiagRect& r, double x, double y)
{
    return x >= std::min(r.x0, r.x1) && x <= std::max(r.x0, r.x1) && y >= std::min(r.y0, r.y1) &&
           y <= std::max(r.y0, r.y1);
}

}  // namespace

void DiagramHitTest::SetObjectHandles(DiagObjRef& ref) const
{
    const bool is3D = d_.s.type == DT_3D;
    // A kind not listed keeps the handles the reference already had.
    switch (ref.kind) {
    case DOK_Frame:
    case DOK_Box:
    case DOK_Legend: ref.handles = 0x9B; break;
    case DOK_Axis: {
        const Axis* a = d_.GetAxis(ref.index);
        if (!a) {
            ref.handles = 0;
            break;
        }
        const int d = ref.index % 3;
        // In 3D the bit 0x04 is added, as these axes can then also move in depth: 0x8A becomes
        // 0x8E and 0x91 becomes 0x95.
        if (d == 0)
            ref.handles = is3D ? 0x8E : 0x8A;
        else if (d == (d_.s.type == DT_2D ? 1 : 2))
            ref.handles = is3D ? 0x95 : 0x91;
        else
            ref.handles = is3D ? 0xDB : 0x91;
        break;
    }
    case DOK_AxisText:
        // One direction only, matching MoveObject, which uses just dy for direction 0 and just dx
        // for the others.
        ref.handles = d_.GetAxis(ref.index) ? (ref.index % 3 == 0 ? 0x82 : 0x81) : 0;
        break;
    case DOK_Curve:
    case DOK_Polynomial: ref.handles = 0x80; break;
    case DOK_CurveText: ref.handles = 0x83; break;
    case DOK_Title:
    case DOK_Caption: ref.handles = 0x82; break;
    case DOK_ColorRef: ref.handles = is3D ? 0x9D : 0x9B; break;
    default: break;
    }
}

bool DiagramHitTest::SetObjectRef(DiagObjRef* ref, int kind, int index, int sub) const
{
    if (!ref)
        return false;
    ref->kind = kind, ref->index = index, ref->sub = sub;
    SetObjectHandles(*ref);
    return true;
}

// Builds the name shown to the user and answers false with an empty one when the object is absent
// or not shown. A negative number leaves out the diagram's number, and a negative maxLength means
// 30 bytes.
bool Diagram::GetObjectName(const DiagObjRef& ref, std::string& out, int maxLength, int number,
                            const PageMapping* page) const
{
    out.clear();
    char buf[320] = "";
    // Only for these kinds is the index a curve number; for the others c stays null.
    const Curve* c = (ref.kind & (DOK_Curve | DOK_CurveText | DOK_ColorRef | DOK_Polynomial)) ? GetCurve(ref.index)
                                                                                                 : nullptr;
    switch (ref.kind) {
    case DOK_Frame:
    case DOK_Box:
        if (number >= 0)
            std::snprintf(buf, sizeof buf, "Diagramm %d", number);
        else
            std::snprintf(buf, sizeof buf, "Diagramm");
        break;
    case DOK_Legend:
        if (s.legendShown > 0 && drawn_.legendLines > 0)
            std::snprintf(buf, sizeof buf, "Legende");
        break;
    case DOK_Axis:
    case DOK_AxisText:
        if (const Axis* a = GetAxis(ref.index))
            std::snprintf(buf, sizeof buf, "%s%s", ref.kind == DOK_AxisText ? "Beschriftung " : "", a->name.c_str());
        break;
    case DOK_Curve:
        if (c && c->style.colorNumber > 0) {
            const CurveData* data = c->Data();
            // Both numbers are counted from 0 inside and from 1 in the name: index 0 with data set
            // 4 reads "Kurve 1 (DS 5)".
            if (c->dataSet && data && data->dataSetNumber >= 0)
                std::snprintf(buf, sizeof buf, "Kurve %d (DS %d)", ref.index + 1, data->dataSetNumber + 1);
            else
                std::snprintf(buf, sizeof buf, "Kurve %d", ref.index + 1);
        }
        break;
    case DOK_CurveText:
        if (c && ref.sub >= 0 && ref.sub <= 2 && FreeTextsShown(*this, *c, page))
            std::snprintf(buf, sizeof buf, "Text %d, Kurve %d", ref.sub + 1, ref.index + 1);
        break;
    case DOK_Title: std::snprintf(buf, sizeof buf, "Titel"); break;
    case DOK_Caption: std::snprintf(buf, sizeof buf, "Unterschrift"); break;
    case DOK_ColorRef:
        if (c && c->HasColorRef())
            std::snprintf(buf, sizeof buf, "Farbreferenz Kurve %d", ref.index + 1);
        break;
    case DOK_Polynomial:
        if (c && PolynomialColor(*c) > 0)
            std::snprintf(buf, sizeof buf, "Polynom %d", ref.index + 1);
        break;
    default: break;
    }
    out = buf;
    const size_t limit = maxLength < 0 ? 30 : static_cast<size_t>(maxLength);
    // The limit counts bytes, not characters. Cutting "Maß" to 3 bytes would split the two-byte ß,
    // so n steps back to 2 and "Ma" remains.
    if (out.size() > limit) {
        size_t n = limit;
        // Never inside a UTF-8 sequence.
        while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80)
            --n;
        out.resize(n);
    }
    return !out.empty();
}

// Answers whether the object is there with a rectangle of positive size. Curves and polynomials
// are the exception: they answer true when shown but leave out empty, so the caller must not rely
// on the rectangle for them.
bool DiagramHitTest::GetObjectRect(const DiagObjRef& ref, DiagRect& out)
{
    out = DiagRect();
    switch (ref.kind) {
    case DOK_Frame: out = drawing_.extent; break;
    // Computed from the current settings, so it is right even before a redraw, unlike the extent
    // above.
    case DOK_Box: out = {d_.s.boxX, d_.s.boxY, d_.s.boxX + d_.s.boxWidth, d_.s.boxY + d_.Projection().height}; break;
    case DOK_Legend:
        if (!DiagramLegend::GetLegendRect(d_, out))
            return false;
        break;
    case DOK_Axis:
    case DOK_AxisText: {
        const Axis* a = d_.GetAxis(ref.index);
        // Type 0 is an axis switched off, as DeleteObject leaves it; its old rectangles must not
        // count.
        if (!a || a->type == 0)
            return false;
        out = ref.kind == DOK_Axis ? drawing_.Axis(ref.index).line : drawing_.Axis(ref.index).text;
        break;
    }
    case DOK_CurveText: {
        const Curve* c = d_.GetCurve(ref.index);
        if (!c || ref.sub < 0 || ref.sub > 2)
            return false;
        out = drawing_.CurveText(ref.index, ref.sub);
        break;
    }
    case DOK_Title: out = drawing_.titleRect; break;
    case DOK_Caption: out = drawing_.captionRect; break;
    case DOK_Curve: {
        const Curve* c = d_.GetCurve(ref.index);
        return c && c->style.colorNumber > 0;
    }
    case DOK_Polynomial: {
        const Curve* c = d_.GetCurve(ref.index);
        return c && PolynomialColor(*c) > 0;
    }
    case DOK_ColorRef: {
        const Curve* c = d_.GetCurve(ref.index);
        if (!c || !ColorRefPainter::GetColorRefRect(d_, *c, out))
            return false;
        break;
    }
    default: return false;
    }
    return Positive(out);
}

bool DiagramObjEdit::DeleteObject(const DiagObjRef& ref)
{
    switch (ref.kind) {
    // The box itself cannot be deleted, only its curves; without curves there is nothing to do.
    case DOK_Box:
        if (d_.CurveCount() == 0)
            return false;
        d_.DeleteCurve(-1);
        return true;
    case DOK_Legend:
        // Only the switch is cleared, so the legend's other settings remain for showing it again.
        d_.s.legendShown = 0;
        return true;
    case DOK_Axis:
    case DOK_AxisText: {
        Axis* a = d_.GetAxis(ref.index);
        if (!a)
            return false;
        if (ref.kind == DOK_Axis) {
            // The axis object stays in its slot, which keeps the indexes of the other axes valid.
            a->type = 0;
        } else {
            a->SetText("");
            // The drawing has a fixed number of axis slots, so the index is checked before
            // writing.
            if (ref.index >= 0 && ref.index < DiagramDrawing::kAxisSlots)
                drawing_.axes[static_cast<size_t>(ref.index)].text = DiagRect();
        }
        return true;
    }
    case DOK_Curve:
        if (!d_.GetCurve(ref.index))
            return false;
        d_.DeleteCurve(ref.index);
        return true;
    case DOK_CurveText: {
        Curve* c = d_.GetCurve(ref.index);
        // Texts drawn in no colour cannot be seen and are therefore not deleted either.
        if (!c || ref.sub < 0 || ref.sub > 2 || !FreeTextsShown(d_, *c, Page()))
            return false;
        c->SetTextString(ref.sub, "");
        // The drawing's list may be shorter than the list of curves, so the index is checked
        // against it.
        if (static_cast<size_t>(ref.index) < drawing_.curveTexts.size())
            drawing_.curveTexts[static_cast<size_t>(ref.index)].texts[ref.sub] = DiagRect();
        return true;
    }
    case DOK_Title:
        d_.SetTitle("");
        drawing_.titleRect = DiagRect();
        return true;
    case DOK_Caption:
        d_.SetCaption("");
        drawing_.captionRect = DiagRect();
        return true;
    case DOK_ColorRef: {
        Curve* c = d_.GetCurve(ref.index);
        if (!c)
            return false;
        c->ShowColorRef(false);
        d_.MarkLayoutDirty();
        return true;
    }
    case DOK_Polynomial: {
        Curve* c = d_.GetCurve(ref.index);
        if (!c)
            return false;
        // Only the polynomial is switched off; the curve keeps its data and style.
        c->poly.mode = 0;
        return true;
    }
    default: return false;
    }
}

// Free texts take either their curve's colour or the common text colour, and are hidden when that
// is no colour. Hit test, moving, naming and deleting all ask here, so they agree on which texts
// exist.
bool FreeTextsShown(const Diagram& d, const Curve& c, const PageMapping* page)
{
    return (d.s.textsInCurveColor ? ColorOnPage(page, c.style.colorNumber) : d.s.textColor) != kDiagNoColor;
}

bool DiagramHitTest::IsInBox(double x, double y) const
{
    // The projection's height is used rather than boxHeight because a contour diagram takes its
    // height from spaceLength.
    return ObjectContains({d_.s.boxX, d_.s.boxY, d_.s.boxX + d_.s.boxWidth, d_.s.boxY + d_.Projection().height}, x, y);
}

bool DiagramHitTest::IsInExtent(double x, double y) const
{
    // An empty extent contains nothing, so the answer is false after a resize has cleared it,
    // until a drawing fills it again.
    return Positive(drawing_.extent) && ObjectContains(drawing_.extent, x, y);
}
