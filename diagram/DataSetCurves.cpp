// A data set shown in a diagram: one curve over a pair or a grid, or one
// curve per array over the index values of its dimensions.
#include <cstring>

#include "base/Arry.h"
#include "data/ColorPalette.h"
#include "data/CurveLayoutX.h"
#include "data/d2DSet.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDefaults.h"
#include "diagram/PageMapping.h"

namespace {

// A new double array 0, 1, ..., n - 1.
Arry* IndexValues(uint32_t n)
{
    auto* a = new Arry();
    a->Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i) {
        const double v = i;
        std::memcpy(a->Elem1D(i), &v, sizeof v);
    }
    return a;
}

Arry* DoubleCopy(const Arry& source)
{
    auto* a = new Arry();
    a->InitCopy(source, ArryElemType::Double, 0);
    return a;
}

// The curve of one array of rank 1 or 2 over index values, its arrays
// adopted; null for other ranks or when the curve could not be made.
Curve* AddArrayCurve(Diagram& d, const Arry& a, int mask)
{
    Arry* xyz[3] = {};
    if (a.Rank() == 1) {
        xyz[0] = IndexValues(a.GetDimSize(0));
        xyz[1] = DoubleCopy(a);
    } else if (a.Rank() == 2) {
        xyz[0] = IndexValues(a.GetDimSize(0));
        xyz[1] = IndexValues(a.GetDimSize(1));
        xyz[2] = DoubleCopy(a);
    } else {
        return nullptr;
    }
    return d.AddCurve(xyz[0], xyz[1], xyz[2], mask, true, false);
}

}  // namespace

int AddDataSetToDiagram(Diagram* d, d2DSet& set, const CurveLayoutX* layout, const char* title,
                        const PageMapping* page)
{
    if (!d)
        return 0;
    Arry* arrays[3] = {&set.X, &set.Y, &set.Z};
    const int kind = ShapeKindOf(GetSetShape(&set.X, &set.Y, set.HasZ() ? &set.Z : nullptr));
    int made = 0;
    if (kind >= 2) {
        Curve* c = d->AddCurve(&set.X, &set.Y, kind == 3 ? &set.Z : nullptr, 1, false, false);
        if (c) {
            ++made;
            if (layout) {
                c->ApplyLayout(*layout);
                if (layout->line.density <= 0)
                    c->SetSurfaceMode(0, true);
                if (layout->HasDataLabels())
                    c->SetDataLabelParams(*layout->DataLabels());
            }
            if (title && *title)
                c->SetLegendText(title, 2);
        }
        if (kind == 3)
            return made;
    }
    static const char* const kNames[3] = {"X", "Y", "Z"};
    for (int i = kind; i < 3; ++i) {
        const int mask = kind == 2 ? 2 : 1;
        Curve* c = AddArrayCurve(*d, *arrays[i], mask);
        if (!c)
            continue;
        ++made;
        c->SetLegendText(kNames[i], 2);
        c->SetTexts(kNames[i]);
        c->SetColor(i + 2);
        if (page)
            c->colors.meshColor = ScaleColor(page->Settings().GetColor(i + 2), 0.625);
        if (kind == 2) {
            // The index values get their own scale.
            if (Axis* x = d->GetAxisAt(0, 1)) {
                x->SetType(AT_Linear, 0);
                x->link = 0;
            }
        }
    }
    return made;
}
