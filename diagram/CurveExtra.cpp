// The six extra-data slots of a curve (-X, +X, -Y, +Y, -Z, +Z): error bars or
// vector components, addressed in data order, as displayed (X and Y
// exchanged) or for a view of another dimension, and the range they add.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"

namespace {

bool ValidSlot(int slot)
{
    // Guards the indexing of extra_; it also rejects a slot of -1.
    return slot >= 0 && slot < 6;
}

int16_t DefaultKind(int slot)
{
    // A minus side follows its plus partner by default, so setting the plus side alone gives
    // symmetric bars.
    return (slot & 1) ? EK_None : EK_AsPartner;
}

std::unique_ptr<Arry> DoubleArrayOf(const Arry& source, bool share)
{
    auto a = std::make_unique<Arry>();
    // Sharing is possible only when the source already holds doubles; other element types go
    // through a converting copy even if share is asked.
    if (share && source.ElemType() == ArryElemType::Double)
        a->Assign(source, 4);
    else
        a->InitCopy(source, ArryElemType::Double, 0);
    return a;
}

}  // namespace

// Takes the slot in data order, without the mapping of ExtraSlotForAxes that the accessors below
// apply.
void Curve::ResetExtraSlot(int slot)
{
    if (!ValidSlot(slot))
        return;
    extra_[slot].values.reset();
    extra_[slot].value = 0;
    extra_[slot].kind = DefaultKind(slot);
}

void Curve::ClearAllExtraData()
{
    for (int s = 0; s < 6; ++s)
        ResetExtraSlot(s);
}

// The slot is as displayed. The curve keeps ownership, and the pointer ends with the slot's array,
// so it must not be held across a reset or replacement.
Arry* Curve::GetExtraData(int slot) const
{
    slot = ExtraSlotForAxes(slot);
    return ValidSlot(slot) ? extra_[slot].values.get() : nullptr;
}

double* Curve::ExtraValueRef(int slot)
{
    slot = ExtraSlotForAxes(slot);
    return ValidSlot(slot) ? &extra_[slot].value : nullptr;
}

int Curve::GetSlotKind(int slot) const
{
    slot = ExtraSlotForAxes(slot);
    return ValidSlot(slot) ? int{extra_[slot].kind} : int{EK_None};
}

void Curve::SetExtraKind(int slot, int kind)
{
    slot = ExtraSlotForAxes(slot);
    if (ValidSlot(slot))
        extra_[slot].kind = static_cast<int16_t>(kind);
}

void Curve::SetExtraData(int slot, const Arry* source, bool share, bool setKind)
{
    // Null leaves the slot as it is; passing a null array to PutExtraArray is what empties it.
    if (!source)
        return;
    PutExtraArray(slot, DoubleArrayOf(*source, share), setKind);
}

// Takes ownership and returns the slot in data order. On an invalid slot it returns -1 and the
// array is destroyed with the parameter.
int Curve::PutExtraArray(int slot, std::unique_ptr<Arry> array, bool setKind)
{
    slot = ExtraSlotForAxes(slot);
    if (!ValidSlot(slot))
        return -1;
    const bool has = array != nullptr;
    extra_[slot].values = std::move(array);
    if (setKind)
        extra_[slot].kind = has ? EK_Array : EK_None;
    return slot;
}

// Works in data order and leaves kind and value alone, so it does not disturb what
// RestoreExtraSlots sets, in whichever order the two are called.
void Curve::AttachExtraArray(int slot, std::unique_ptr<Arry> array)
{
    if (ValidSlot(slot))
        extra_[slot].values = std::move(array);
}

void Curve::CopyExtraData(const Curve& source, bool share)
{
    // Without this test, copying a curve onto itself would clear the data before reading it.
    if (&source == this)
        return;
    ClearAllExtraData();
    for (int shown = 0; shown < 6; ++shown) {
        // Both slots are mapped from the displayed one, each by its own curve, so an error shown
        // on X stays on X even if only one curve has its axes exchanged.
        const ExtraSlot& from = source.extra_[source.ExtraSlotForAxes(shown)];
        ExtraSlot& to = extra_[ExtraSlotForAxes(shown)];
        if (from.values) {
            to.values = DoubleArrayOf(*from.values, share);
            to.kind = EK_Array;
            to.value = from.value;
        }
        // Runs after the array was taken over, so an array that is present but not in use is
        // copied while the source's kind still wins. Kind EK_Array without an array leaves the
        // slot at its default.
        if (from.kind != EK_Array) {
            to.kind = from.kind;
            to.value = from.value;
        }
    }
}

void Curve::RestoreExtraSlots()
{
    for (int s = 0; s < 6; ++s) {
        extra_[s].value = extraData.storedValues[s];
        extra_[s].kind = static_cast<int16_t>(extraData.storedKinds[s]);
    }
}

uint32_t Curve::ExtraSlotMask() const
{
    uint32_t mask = 0, count = 0;
    for (int s = 0; s < 6; ++s) {
        if (extra_[s].values) {
            ++count;
            // The count, at most 6, fits below bit 4, where the slot bits begin: arrays in slots 1
            // and 3 give 32 + 128 + 2 = 162.
            mask |= 1u << (4 + s);
        }
    }
    return mask | count;
}

// Maps a slot of the view to one in data order, or -1 when the curve has no data for that
// direction. Results must not be mapped again.
int Curve::EffectiveExtraSlot(int slot, int viewDims) const
{
    if (!ValidSlot(slot))
        return -1;
    // A 2D view shows the Z data of a 3D curve on its vertical axis, so slots 2 and 3 become 4 and
    // 5.
    if (viewDims != 3 && form.dimension == 3) {
        if (slot == 2 || slot == 3)
            slot += 2;
    } else if (viewDims == 3 && form.dimension == 2) {
        // In a 3D view a 2D curve lacks one horizontal direction: Y, or X when exchanged. Slot 0
        // of an exchanged curve thus becomes direction 1 and gives -1.
        int r = slot / 2;
        if (form.exchanged && r < 2)
            r ^= 1;
        if (r == 1)
            return -1;
        // The curve's values stand on the Z axis here, so without exchange slot 5 reads slot 3.
        if (r == 2)
            slot -= 2;
    }
    return ExtraSlotForAxes(slot);
}

int Curve::GetExtraKind(int slot, int viewDims) const
{
    const int s = EffectiveExtraSlot(slot, viewDims);
    return s < 0 ? 0 : extra_[s].kind;
}

double Curve::GetExtraValue(int slot, int viewDims) const
{
    const int s = EffectiveExtraSlot(slot, viewDims);
    return s < 0 ? 0 : extra_[s].value;
}

int Curve::ResolveSymmetric(int slot, int viewDims) const
{
    const int s = EffectiveExtraSlot(slot, viewDims);
    // Returns the slot in the numbering of the view, not in data order; flipping the lowest bit
    // changes the side, 2 to 3 and back.
    return (s >= 0 && extra_[s].kind == EK_AsPartner) ? slot ^ 1 : slot;
}

bool Curve::HasExtraData(int slot, int viewDims) const
{
    if (extraData.mode < 0)
        return false;
    const int s = EffectiveExtraSlot(slot, viewDims);
    if (s < 0)
        return false;
    int kind = extra_[s].kind;
    // The partner is followed one step only, so two slots that refer to each other cannot loop.
    if (kind == EK_AsPartner)
        kind = extra_[s ^ 1].kind;
    return kind >= EK_Absolute && kind <= EK_Array;
}

bool Curve::GetExtraArrayForView(Arry& out, int slot, int viewDims) const
{
    const int s = EffectiveExtraSlot(slot, viewDims);
    if (s < 0 || extra_[s].kind != EK_Array || !extra_[s].values)
        return false;
    const Arry& a = *extra_[s].values;
    if (viewDims != 3 && a.Rank() == 2) {
        ExtractSection(out, a);
    } else if (viewDims == 3 && form.dimension == 3 && form.exchanged && a.Rank() == 2) {
        Arry t;
        t.Assign(a, 0);
        t.Transpose();
        out.InitCopy(t, ArryElemType::Double, 0);
    } else if (viewDims == 3 && form.dimension == 2 && s >= 4) {
        // The Z values of a 2D curve become a matrix one element wide, lying along the other
        // dimension when X and Y are exchanged.
        const std::vector<double> v = ArryToVector(a);
        const uint32_t n = static_cast<uint32_t>(v.size());
        if (form.exchanged)
            VectorToMatrix(out, v, 1, n);
        else
            VectorToMatrix(out, v, n, 1);
    } else {
        out.Assign(a, 4);
    }
    return true;
}

void Curve::ExtendByExtraData(int d, int side, Arry& v, int viewDims) const
{
    std::vector<double> values = ArryToVector(v);
    // The work is done on a copy of the values, so v stays unchanged on failure.
    if (!ExtendValues(d, side, values, v.Rank(), viewDims))
        return;
    if (v.Rank() == 2)
        VectorToMatrix(v, values, v.GetDimSize(0), v.GetDimSize(1));
    else
        VectorToArry(v, values);
}

int Curve::ExtendingSlot(int d, int side, int viewDims, int* raw) const
{
    const bool vectors = extraData.mode > 0;
    // Vectors take the plus slot for both sides: direction 1 gives slot 3. Error bars pick 2 or 3
    // by side, and a side that follows its partner moves over to it.
    int slot = vectors ? 2 * d + 1 : 2 * d + (side & 1);
    if (!vectors && GetExtraKind(slot, viewDims) == EK_AsPartner)
        slot ^= 1;
    // The slot before mapping is handed out for GetExtraArrayForView, which maps it itself.
    if (raw)
        *raw = slot;
    return EffectiveExtraSlot(slot, viewDims);
}

// Moves each value to the end of its bar or vector on the given side. Every path that returns
// false leaves the values untouched.
bool Curve::ExtendValues(int d, int side, std::vector<double>& values, int rank, int viewDims) const
{
    const bool vectors = extraData.mode > 0;
    int slot = 0;
    const int s = ExtendingSlot(d, side, viewDims, &slot);
    if (s < 0)
        return false;
    const ExtraSlot& e = extra_[s];
    const bool minus = (side & 1) == 0;
    switch (e.kind) {
    case EK_Absolute: {
        const double c = e.value;
        if (!vectors) {
            for (double& x : values)
                x = minus ? x - c : x + c;
        } else if (minus == (c < 0)) {
            // A vector extends only the side it points to: a component of -3 lowers the minus side
            // by 3 and leaves the plus side alone.
            for (double& x : values)
                x += c;
        }
        break;
    }
    case EK_Relative: {
        const double f = e.value;
        for (double& x : values) {
            if (!vectors) {
                const double g = minus ? -f : f;
                // The sign makes the error a share of the magnitude: -10 with 0.1 gives -11 on the
                // minus side and -9 on the plus side.
                const double sign = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
                x = x * (1 + g * sign);
            } else {
                // The far end of the vector counts only if it lies further out: -10 with 0.5 ends
                // at -15, which the minus side takes while the plus side keeps -10.
                const double w = (1 + f) * x;
                x = minus ? std::min(x, w) : std::max(x, w);
            }
        }
        break;
    }
    case EK_Array: {
        Arry shaped;
        const Arry* a = e.values.get();
        if (!a)
            return false;
        if (viewDims != form.dimension && GetExtraArrayForView(shaped, slot, viewDims))
            a = &shaped;
        std::vector<double> ev;
        if (a->Rank() == 2 && rank == 1) {
            // Reduced along the inner dimension: the maximum per row (the
            // minimum for vectors on the minus side).
            Arry t;
            t.Assign(*a, 0);
            // The loop below reduces dimension 0, so direction 1 has to be turned first to get one
            // result per index of the other dimension.
            if (d == 1)
                t.Transpose();
            const uint32_t n0 = t.GetDimSize(0), n1 = t.GetDimSize(1);
            const bool useMin = vectors && minus;
            for (uint32_t j = 0; j < n1; ++j) {
                double r = ArryAt2(t, 0, j);
                for (uint32_t i = 1; i < n0; ++i) {
                    const double x = ArryAt2(t, i, j);
                    r = useMin ? std::min(r, x) : std::max(r, x);
                }
                ev.push_back(r);
            }
        } else {
            ev = ArryToVector(*a);
        }
        if (ev.size() != values.size())
            return false;
        // The slot's value scales the array; 0 counts as no scaling, so it does not wipe out the
        // errors.
        if (e.value != 0 && e.value != 1) {
            for (double& x : ev)
                x *= e.value;
        }
        for (size_t i = 0; i < values.size(); ++i) {
            if (!vectors) {
                // Negative errors count as 0, so a bar cannot shrink the range.
                const double err = std::max(0.0, ev[i]);
                values[i] = minus ? values[i] - err : values[i] + err;
            } else {
                values[i] += minus ? std::min(0.0, ev[i]) : std::max(0.0, ev[i]);
            }
        }
        break;
    }
    default:
        return false;
    }
    return true;
}
