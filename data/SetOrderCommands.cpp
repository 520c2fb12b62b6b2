// Calculus and order of the Filter menu: derivative, its inverse and the
// running integral of Y over X, exchanging X and Y, sorting by one array,
// reversing the order and cutting the arrays down to their sections.
#include <cstdint>
#include <new>

#include "base/Arry.h"
#include "base/DataSetSort.h"
#include "base/Errors.h"
#include "data/DataSetStore.h"
#include "data/SetCommands.h"

namespace {

// A compact Double copy of the visible elements.
Arry OrderDoublesOf(const Arry& a)
{
    Arry values;
    values.InitCopy(a, ArryElemType::Double, 0);
    return values;
}

double* Values(Arry& a)
{
    return reinterpret_cast<double*>(a.Data());
}

// n compact doubles, none of them hidden by a section.
bool CompactDoubles(const Arry& a, uint64_t n)
{
    return a.ElemType() == ArryElemType::Double && a.Rank() == 1 && a.RecordCount() == 1 && a.GetElemCount() == n &&
           a.CountNarrowedDims() == 0;
}

// The indices n - 1 .. 0.
Arry ReversedIndices(uint32_t n)
{
    Arry index;
    index.Init1D(ArryElemType::Int, n);
    auto* v = reinterpret_cast<int32_t*>(index.Data());
    for (uint32_t i = 0; i < n; ++i)
        v[i] = static_cast<int32_t>(n - 1 - i);
    return index;
}

// The arrays a reordering command works on: the set's own arrays, or, when
// one of them shows only a section, compact copies of what it shows, which
// WriteBack returns into the sections; the elements outside a section keep
// their values and places.
class SectionWork {
public:
    explicit SectionWork(Arry* const (&arrays)[3])
    {
        bool section = false;
        for (Arry* a : arrays)
            section = section || ShowsSection(*a);
        for (int i = 0; i < 3; ++i) {
            own_[i] = arrays[i];
            work_[i] = arrays[i];
            if (section && !arrays[i]->IsEmpty()) {
                copies_[i].InitCopy(*arrays[i], arrays[i]->ElemType(), 0);
                work_[i] = &copies_[i];
            }
        }
    }
    Arry& operator[](int i) { return *work_[i]; }
    void WriteBack()
    {
        for (int i = 0; i < 3; ++i)
            if (work_[i] != own_[i])
                own_[i]->CopyValues(copies_[i]);
    }

private:
    Arry* own_[3] = {};
    Arry* work_[3] = {};
    Arry copies_[3];
};

}  // namespace

bool ShowsSection(const Arry& a)
{
    return !a.IsEmpty() && (a.CountNarrowedDims() > 0 || a.GetFixedDimCount() > 0);
}

void ExchangeSetXY(d2DSet& set)
{
    set.SwapXY();
    if (set.Z.Rank() == 2) {
        Arry compact;
        compact.InitCopy(set.Z, set.Z.ElemType(), 0);
        set.Z.Swap(compact);
    }
}

void SetCommands::RewriteCurveY(int32_t set, void (*fn)(const double* x, double* y, uint32_t n))
{
    if (!CheckSetDims(set, 2))
        return;
    QuelmoData& s = *Set(set);
    if (s.X.GetSize1D() <= 1)
        return;
    host_.AnnounceSetChange(set);
    try {
        const uint64_t n = s.Y.GetElemCount();
        if (CompactDoubles(s.Y, n) && !s.Y.IsShared() && CompactDoubles(s.X, n)) {
            // Doubles of their own, all visible: rewritten where they are.
            fn(Values(s.X), Values(s.Y), static_cast<uint32_t>(n));
        } else {
            Arry x = OrderDoublesOf(s.X);
            Arry y = OrderDoublesOf(s.Y);
            fn(Values(x), Values(y), static_cast<uint32_t>(y.GetElemCount()));
            s.Y.CopyValues(y);
        }
    } catch (...) {
        host_.ReportSetCreationError(nullptr);
    }
    store_.ShowSet(set, true);
}

void SetCommands::DifferentiateSet(int32_t set)
{
    // Slopes s_i between neighbours; inner points take the mean of the
    // slopes on both sides, the ends their one slope.
    RewriteCurveY(set, [](const double* x, double* y, uint32_t n) {
        double prev = 0.0, yi = y[0];
        for (uint32_t i = 0; i + 1 < n; ++i) {
            const double slope = (y[i + 1] - yi) / (x[i + 1] - x[i]);
            yi = y[i + 1];
            y[i] = i == 0 ? slope : (prev + slope) / 2;
            prev = slope;
        }
        y[n - 1] = prev;
    });
}

void SetCommands::UndoDerivative(int32_t set)
{
    // c runs through the slopes: each old value is the mean of the slope
    // before and after it, so the next slope is 2 * old - c.
    RewriteCurveY(set, [](const double* x, double* y, uint32_t n) {
        double c = y[0];
        y[0] = 0.0;
        for (uint32_t i = 1; i < n; ++i) {
            const double old = y[i];
            y[i] = y[i - 1] + (x[i] - x[i - 1]) * c;
            c = 2 * old - c;
        }
    });
}

void SetCommands::IntegrateSet(int32_t set)
{
    // Cumulative trapezoids from 0, summed in double.
    RewriteCurveY(set, [](const double* x, double* y, uint32_t n) {
        double prev = y[0];
        y[0] = 0.0;
        for (uint32_t i = 1; i < n; ++i) {
            const double cur = y[i];
            y[i] = y[i - 1] + (x[i] - x[i - 1]) * (prev + cur) / 2;
            prev = cur;
        }
    });
}

void SetCommands::SwapXY(int32_t set)
{
    QuelmoData* s = Set(set);
    if (!s)
        return;
    host_.AnnounceSetChange(set);
    if (Guard([&] { ExchangeSetXY(*s); }))
        store_.ShowSet(set, false);
}

void SetCommands::SortSet(int32_t set, int key, bool ascending)
{
    QuelmoData* s = Set(set);
    if (!s || key < 0 || key > 2)
        return;
    const uint32_t shape = s->GetShape();
    host_.AnnounceSetChange(set);
    const bool sorted = Guard([&] {
        if (shape & DSS_Grid) {
            if (key < 2) {
                Arry none;
                SectionWork w({key == 0 ? &s->X : &s->Y, &s->Z, &none});
                SortWithMatrix(w[0], w[1], key, ascending);
                w.WriteBack();
            }
        } else {
            // The arrays that follow the key; the others sit out as empty
            // stand-ins.
            const bool points = (shape & DSS_Points) != 0;
            const bool pairs = (shape & DSS_XYPairs) != 0;
            const bool follow[3] = {
                key == 0 || (key == 1 && pairs) || (key == 2 && points),
                key == 1 || (key == 0 && pairs) || (key == 2 && points),
                key == 2 || (key < 2 && points),
            };
            Arry none[3];
            Arry* a[3] = {&s->X, &s->Y, &s->Z};
            for (int i = 0; i < 3; ++i)
                if (!follow[i])
                    a[i] = &none[i];
            SectionWork w(a);
            SortDataSetBy(w[0], w[1], w[2], key, ascending);
            w.WriteBack();
        }
    });
    if (sorted)
        store_.ShowSet(set, true);
}

void SetCommands::ReverseOrder(int32_t set)
{
    QuelmoData* s = Set(set);
    if (!s || !(s->GetShape() & DSS_XYPairs)) {
        CheckSetDims(set, 2);
        return;
    }
    const uint32_t shape = s->GetShape();
    host_.AnnounceSetChange(set);
    const bool reversed = Guard([&] {
        Arry none;
        SectionWork w({&s->X, &s->Y, (shape & (DSS_Points | DSS_Grid)) ? &s->Z : &none});
        const Arry index = ReversedIndices(w[0].GetSize1D());
        w[0].SelectInPlace(index, 0);
        w[1].SelectInPlace(index, 0);
        if (shape & DSS_Points) {
            w[2].SelectInPlace(index, 0);
        } else if (shape & DSS_Grid) {
            // Both axes turned round, so the matrix turns along both
            // dimensions to stay on its axes.
            w[2].SelectSlicesInPlace(index, 0, false);
            w[2].SelectSlicesInPlace(ReversedIndices(w[2].GetDimSize(1)), 1, false);
        }
        w.WriteBack();
    });
    if (reversed)
        store_.ShowSet(set, true);
}

void SetCommands::ReduceToSection(int32_t set)
{
    QuelmoData* s = Set(set);
    if (!s)
        return;
    bool replaced = false;
    for (Arry* a : {&s->Z, &s->Y, &s->X}) {
        if (a->IsEmpty() || (a->GetFixedDimCount() == 0 && a->CountNarrowedDims() == 0))
            continue;
        try {
            Arry compact;
            compact.InitCopy(*a, a->ElemType(), 0);
            if (!replaced)
                host_.AnnounceSetChange(set);
            a->Swap(compact);
            replaced = true;
        } catch (...) {
            host_.ReportSetCreationError(nullptr);
            break;
        }
    }
    if (replaced)
        store_.ShowSet(set, false);
}
