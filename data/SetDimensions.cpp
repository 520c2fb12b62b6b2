// The form and dimensions of a set (see SetDimensions.h).
#include "data/SetDimensions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataSetStore.h"
#include "data/MemoryBudget.h"
#include "data/QuelmoData.h"
#include "data/d2DSet.h"

namespace {

// The plan for one array: left as it is, emptied, or made of a new shape.
struct ArrayPlan {
    enum { Keep, Remove, Make } what = Keep;
    int rank = 1;
    int32_t extents[2] = {0, 0};
    // The extents are widened to 64 bits before they are multiplied, so a large matrix cannot wrap
    // to a small count. Keep and Remove count as 0 and so add nothing to the memory estimate in
    // ApplyDimensions.
    uint64_t Count() const
    {
        return what != Make ? 0 : rank == 1 ? uint64_t(uint32_t(extents[0])) : uint64_t(uint32_t(extents[0])) * uint32_t(extents[1]);
    }
};

// An array stays untouched only when it is already one-dimensional with n elements. A matrix that
// happens to hold n elements is made anew, and Build does not carry its values over. With n = 0 an
// array that is already empty is kept, so Remove stands only for real content that goes.
ArrayPlan OneD(const Arry& a, uint32_t n)
{
    ArrayPlan p;
    if (n == 0) {
        p.what = a.IsEmpty() ? ArrayPlan::Keep : ArrayPlan::Remove;
        return p;
    }
    const bool same = a.Rank() == 1 && a.GetElemCount() == n;
    p.what = same ? ArrayPlan::Keep : ArrayPlan::Make;
    p.extents[0] = static_cast<int32_t>(n);
    return p;
}

// A Z of b x d zeros; one of them 0 gives a one-dimensional Z of the other.
ArrayPlan Matrix(uint32_t b, uint32_t d)
{
    // Keep is never the outcome here: asking for the shape Z already has still gives a new array.
    ArrayPlan p;
    if (b == 0 && d == 0) {
        p.what = ArrayPlan::Remove;
        return p;
    }
    p.what = ArrayPlan::Make;
    if (b == 0 || d == 0) {
        p.extents[0] = static_cast<int32_t>(b ? b : d);
        return p;
    }
    p.rank = 2;
    p.extents[0] = static_cast<int32_t>(b);
    p.extents[1] = static_cast<int32_t>(d);
    return p;
}

// The new array: zeros, with the old array's values in front when both are
// one-dimensional (the values of a section as shown).
void Build(const Arry& old, const ArrayPlan& p, Arry& out)
{
    // The element type survives a resize; an array that was empty has none worth keeping and
    // becomes double.
    const ArryElemType type = old.IsEmpty() ? ArryElemType::Double : old.ElemType();
    out.InitN(type, p.rank, p.extents);
    const size_t bytes = static_cast<size_t>(p.Count()) * out.ElemSize();
    std::memset(out.Data(), 0, bytes);
    // The memory is already zeroed, so leaving here gives a complete array of zeros. This is the
    // way out for a matrix on either side and for an array that had no values.
    if (p.rank != 1 || old.Rank() != 1 || old.IsEmpty())
        return;
    // The copy lays the shown values side by side in the same element type, which the plain byte
    // copy below relies on.
    Arry compact;
    compact.InitCopy(old, type, 0);
    // The smaller byte count bounds the copy both ways. Growing 3 doubles to 5 copies 24 of 40
    // bytes and leaves two zeros at the end; shrinking 5 to 3 copies 24 and drops the last two
    // values.
    std::memcpy(out.Data(), compact.Data(),
                std::min(bytes, static_cast<size_t>(compact.GetElemCount()) * compact.ElemSize()));
}

}  // namespace

// The tests run from surface down to curve, so a shape with several bits set is reported as the
// first that matches. FormFree is what remains when none does.
SetForm FormOfSet(const QuelmoData& set)
{
    const uint32_t shape = GetSetShape(&set.X, &set.Y, &set.Z);
    if (shape & DSS_Grid)
        return Form3DSurface;
    if (shape & DSS_Points)
        return Form3DLine;
    if (shape & DSS_XYPairs)
        return Form2D;
    return FormFree;
}

// The limit is 536870911. For 100000 x 10000 the examples are 100000 x 5368 and 53687 x 10000,
// both rounded down and so within the limit. A zero count is guarded because it would otherwise be
// a divisor.
std::string MatrixLimitText(uint32_t b, uint32_t d)
{
    char text[200];
    std::snprintf(text, sizeof text, "Die maximale Zahl von Elementen eines Arrays beträgt %u:\n   z.B. %u x %u  oder  %u x %u.",
                  kMaxArrayElements, b, b ? kMaxArrayElements / b : kMaxArrayElements,
                  d ? kMaxArrayElements / d : kMaxArrayElements, d);
    return text;
}

// Works in four stages: plan each array, check the memory, build the new arrays aside, then
// exchange them. All refusals come before the last stage.
DimensionResult ApplyDimensions(QuelmoData& set, const DimensionEntry& e, std::string& error)
{
    error.clear();
    ArrayPlan plans[3];
    const Arry* arrays[3] = {&set.X, &set.Y, &set.Z};
    // Capping each count keeps it within int32_t, the type of the extents it is later cast to.
    const auto limited = [](uint32_t n) { return std::min(n, kMaxArrayElements); };
    switch (e.form) {
    case Form2D:
    case Form3DLine: {
        // A curve or 3-D line has at least one element, so an entry of 0 becomes 1. All its arrays
        // take their length from e.x; e.y and the changed flags play no part in this form.
        const uint32_t n = std::max<uint32_t>(1, limited(e.x));
        plans[0] = OneD(set.X, n);
        plans[1] = OneD(set.Y, n);
        if (e.form == Form3DLine)
            plans[2] = OneD(set.Z, n);
        else if (!set.Z.IsEmpty())
            plans[2].what = ArrayPlan::Remove;
        break;
    }
    case Form3DSurface: {
        const uint32_t b = std::max<uint32_t>(1, limited(e.x)), d = std::max<uint32_t>(1, limited(e.y));
        // The product is formed in 64 bits: 65536 x 65536 would be 0 in 32 bits and pass the test.
        if (uint64_t(b) * d > kMaxArrayElements) {
            error = MatrixLimitText(b, d);
            return DimensionResult::TooLarge;
        }
        plans[0] = OneD(set.X, b);
        plans[1] = OneD(set.Y, d);
        plans[2] = Matrix(b, d);
        break;
    }
    case FormFree:
    default:
        // A change to either count remakes Z from both, so the entry must hold the right z1 and z2
        // even when only one of them was edited.
        if (e.z1Changed || e.z2Changed) {
            const uint32_t b = limited(e.z1), d = limited(e.z2);
            if (uint64_t(b) * d > kMaxArrayElements) {
                error = MatrixLimitText(b, d);
                return DimensionResult::TooLarge;
            }
            plans[2] = Matrix(b, d);
        }
        if (e.xChanged)
            plans[0] = OneD(set.X, limited(e.x));
        if (e.yChanged)
            plans[1] = OneD(set.Y, limited(e.y));
        break;
    }
    // Every new array is built before any of the set's changes, so that a
    // failure leaves the set as it was.
    uint64_t bytes = 0;
    // Each element of a new array counts as at least 8 bytes, so narrower types are estimated too
    // high rather than too low.
    for (int k = 0; k < 3; ++k)
        bytes += plans[k].Count() * std::max<uint32_t>(8, arrays[k]->IsEmpty() ? 8 : arrays[k]->ElemSize());
    if (!MemoryAllows(bytes, 1)) {
        error = "Nicht ausreichend Speicher verfügbar!";
        return DimensionResult::NoMemory;
    }
    Arry built[3];
    try {
        for (int k = 0; k < 3; ++k)
            if (plans[k].what == ArrayPlan::Make)
                Build(*arrays[k], plans[k], built[k]);
    } catch (const std::bad_alloc&) {
        error = "Nicht ausreichend Speicher verfügbar!";
        return DimensionResult::NoMemory;
    } catch (const ArryError&) {
        error = "Nicht ausreichend Speicher verfügbar!";
        return DimensionResult::NoMemory;
    }
    Arry* targets[3] = {&set.X, &set.Y, &set.Z};
    for (int k = 0; k < 3; ++k) {
        // The old array moves into built and is released with it on return.
        if (plans[k].what == ArrayPlan::Make)
            targets[k]->Swap(built[k]);
        else if (plans[k].what == ArrayPlan::Remove)
            targets[k]->Free();
    }
    return DimensionResult::Applied;
}

bool CanFlattenGrid(const QuelmoData& set)
{
    // The rank is tested first, so the second dimension is asked for only when Z is a matrix.
    if (!(GetSetShape(&set.X, &set.Y, &set.Z) & DSS_Grid) || set.Z.Rank() != 2)
        return false;
    return set.Z.GetDimSize(1) == 1 || set.Z.GetDimSize(0) == 1;
}

bool FlattenGrid(DataSetStore& store, int32_t n)
{
    QuelmoData* set = n >= 0 ? store.GetSet(static_cast<uint32_t>(n)) : nullptr;
    if (!set || !CanFlattenGrid(*set))
        return false;
    // A 1 x 1 grid meets both conditions and is treated as a single Y: X stays and the Y value
    // goes into the name.
    const bool singleY = set->Z.GetDimSize(1) == 1;
    const Arry& gone = singleY ? set->Y : set->X;
    // The value must be read before the swaps below, since gone refers to an array of the set
    // itself.
    const double v = gone.GetDouble1D(0);
    Arry curve;
    try {
        // With one extent of 1 the compact values form a single run, so they can be copied as they
        // stand into the one-dimensional curve.
        Arry compact;
        compact.InitCopy(set->Z, set->Z.ElemType(), 0);
        const uint32_t count = static_cast<uint32_t>(compact.GetElemCount());
        curve.Init1D(compact.ElemType(), count);
        std::memcpy(curve.Data(), compact.Data(), static_cast<size_t>(count) * compact.ElemSize());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const ArryError&) {
        return false;
    }
    // The old Y has to move to X before the curve takes its place; the other order would put the
    // grid's values into X. The old X ends up in curve and goes with it.
    if (!singleY)
        set->X.Swap(set->Y);
    set->Y.Swap(curve);
    set->Z.Free();
    char text[64];
    std::snprintf(text, sizeof text, "%c=%lg", singleY ? 'Y' : 'X', v);
    // The name and the notice come last, when all three arrays already have their new form.
    store.AppendToSetName(n, text);
    store.MarkChangedAndNotify(n, true);
    return true;
}
