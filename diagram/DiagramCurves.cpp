// The diagram's curve list, curves made from arrays and data sets, and the
// template curve whose style new curves take.
#include <cstdlib>

#include "data/d2DSet.h"
#include "diagram/Diagram.h"

Curve* Diagram::GetCurve(int i) const
{
    // A negative index would end the loop below at once and return the first curve.
    if (i < 0)
        return nullptr;
    Curve* c = first_;
    while (c && i-- > 0)
        c = c->next;
    return c;
}

// Returns a curve only if its data are valid too; otherwise the reason is left in error.
Curve* Diagram::GetValidCurve(int i)
{
    Curve* c = GetCurve(i);
    if (!c) {
        error.Set(410, 3, DA_AccessCurve, i, "Kurve nicht vorhanden", 0);
        return nullptr;
    }
    if (!c->IsValid()) {
        error.Set(410, 3, DA_AccessCurve, i, "Kurvendaten nicht gültig", 0);
        return nullptr;
    }
    return c;
}

int Diagram::IndexOfCurve(const Curve* curve) const
{
    int i = 0;
    for (const Curve* c = first_; c; c = c->next, ++i) {
        if (c == curve)
            return i;
    }
    return -1;
}

Curve* Diagram::FindCurveOfSet(const void* set) const
{
    for (Curve* c = first_; c; c = c->next) {
        // Curves without a data set hold null, so a null set must not match them.
        if (set && c->dataSet == set)
            return c;
    }
    return nullptr;
}

void Diagram::InsertCurve(Curve* curve, int i)
{
    if (!curve)
        return;
    // Any index outside the list means append. The list owns the curve from here on, since
    // DeleteCurve deletes it.
    if (i < 0 || i >= curveCount_)
        i = curveCount_;
    // Walking the pointers to the nodes, not the nodes, lets the head be changed like any other
    // link.
    Curve** link = &first_;
    while (i-- > 0)
        link = &(*link)->next;
    curve->next = *link;
    *link = curve;
    ++curveCount_;
}

Curve* Diagram::DetachCurve(int i)
{
    if (i < 0 || i >= curveCount_)
        return nullptr;
    Curve** link = &first_;
    while (i-- > 0)
        link = &(*link)->next;
    Curve* c = *link;
    *link = c->next;
    // The caller now owns the curve, and it must not lead back into the list.
    c->next = nullptr;
    --curveCount_;
    return c;
}

// A negative index deletes all curves, last one first.
void Diagram::DeleteCurve(int i)
{
    if (i >= 0) {
        delete DetachCurve(i);
        return;
    }
    while (curveCount_ > 0)
        delete DetachCurve(curveCount_ - 1);
}

// Common end of the Add methods. It owns the curve: one without a valid shape is deleted and null
// returned, so callers must not touch their pointer afterwards.
Curve* Diagram::AddPrepared(Curve* curve, int mask, bool style)
{
    if (!curve)
        return nullptr;
    // The sign of mask is not part of the groups: -3 and 3 both select groups 0 and 1.
    curve->form.groupMask = static_cast<int16_t>(std::abs(mask) & 0x7FFF);
    if (!curve->HasValidShape()) {
        delete curve;
        return nullptr;
    }
    if (style) {
        // The curve is not yet in the list, so first_ is an older curve or null, not the new one.
        const Curve* source = template_ ? template_.get() : first_;
        // A positive mask is set again over whatever the style brought; with a negative one the
        // style's result stands.
        if (curve->ApplyStyleOf(source) && mask > 0)
            curve->form.groupMask = static_cast<int16_t>(mask & 0x7FFF);
    }
    curve->next = nullptr;
    AppendCurve(curve);
    return curve;
}

Curve* Diagram::AddCurve(Arry* x, Arry* y, Arry* z, int mask, bool adopt, bool style)
{
    auto* c = new Curve(s.type);
    c->SetData(x, y, z, adopt, false);
    return AddPrepared(c, mask, style);
}

Curve* Diagram::AddDataSetCurve(d2DSet& set, int mask, bool share, bool style)
{
    auto* c = new Curve(s.type);
    if (!c->AttachDataSetArrays(set, share, false)) {
        delete c;
        return nullptr;
    }
    // Lets FindCurveOfSet find the curve by its set.
    c->dataSet = &set;
    return AddPrepared(c, mask, style);
}

Curve* Diagram::AddCurveCopy(d2DSet& set, int mask, bool style)
{
    auto* c = new Curve(s.type);
    if (!c->AttachDataSet(set, false)) {
        delete c;
        return nullptr;
    }
    return AddPrepared(c, mask, style);
}

// Skips AddPrepared, so neither the shape check nor the template style is applied to the copy.
Curve* Diagram::AppendCopyOf(const Curve& curve, bool share)
{
    auto* c = new Curve(curve, share);
    AppendCurve(c);
    return c;
}

void Diagram::SetTemplateCurve(std::unique_ptr<Curve> curve)
{
    template_ = std::move(curve);
    if (template_) {
        // The template serves for style only. It lives outside the list, so a next pointer copied
        // from a listed curve must go.
        template_->DropData(false);
        template_->next = nullptr;
    }
}

bool Diagram::MakeTemplateFrom(int i)
{
    const Curve* c = GetCurve(i);
    if (!c)
        return false;
    SetTemplateCurve(std::make_unique<Curve>(*c, true));
    return true;
}

bool Diagram::ApplyTemplateTo(Curve& curve, int i)
{
    // The index counts only while there is no template.
    const Curve* source = template_ ? template_.get() : GetCurve(i);
    return curve.ApplyStyleOf(source);
}

uint32_t Diagram::LogMaskFor(const Curve* curve, int d) const
{
    const Axis* a = FindAxisForCurve(d, curve);
    // Direction d sets bit d, so a log scaled axis of direction 1 gives 2.
    return (a && a->IsLogScaled()) ? (1u << d) : 0u;
}
