// Pointer triples over X, Y and Z arrays with per-slot ownership, and the
// shared curve data built on them.
#include "data/d3DPtrSet.h"

#include <memory>

#include "base/Arry.h"
#include "data/d2DSet.h"

namespace {

bool HasRecords(const Arry* a)
{
    return a && a->RecordCount() > 0;
}

}  // namespace

d3DPtrSet::d3DPtrSet(Arry* x, Arry* y, Arry* z, int32_t mode)
{
    SetArrays(x, y, z, mode);
}

d3DPtrSet::~d3DPtrSet()
{
    ReleaseAll();
}

// The slot's old array is released before the new one is looked at, so the array passed in must
// not be one this slot already owns. An index outside 0 to 2 does nothing, not even for HandOver.
void d3DPtrSet::SetArray(int i, Arry* array, int32_t mode)
{
    if (i < 0 || i > 2)
        return;
    Release(i);
    if (mode == Refer) {
        arrays_[i] = array;
    } else if (mode == HandOver && array && !HasRecords(array)) {
        // An empty array handed over is owned and dropped, never kept.
        delete array;
    } else if (HasRecords(array)) {
        // Holds the array until the slot takes it: if a copy throws, the new array is freed and
        // the slot stays empty with its owned bit clear. An unknown mode leaves this null and the
        // slot empty.
        std::unique_ptr<Arry> slot;
        switch (mode) {
        case CopyAsDouble:
            slot = std::make_unique<Arry>();
            slot->InitCopy(*array, ArryElemType::Double, 0);
            break;
        case HandOver:
            slot.reset(array);
            break;
        case ShareView:
            slot = std::make_unique<Arry>();
            slot->Assign(*array, ArryCopyMode::Share);
            break;
        case TakeOver:
            slot = std::make_unique<Arry>();
            if (array->IsShared())
                slot->InitCopy(*array, ArryElemType::Double, 0);
            else
                slot->Swap(*array);
            break;
        default:
            break;
        }
        if (slot) {
            arrays_[i] = slot.release();
            owned_ |= 1u << i;
        }
    }
    // Slot 2 alone decides the flag; a Z without records makes the triple two-dimensional.
    if (i == 2)
        twoD_ = HasRecords(arrays_[2]) ? 0 : 1;
}

void d3DPtrSet::SetArrays(Arry* x, Arry* y, Arry* z, int32_t mode)
{
    SetArray(0, x, mode);
    SetArray(1, y, mode);
    SetArray(2, z, mode);
}

void d3DPtrSet::SetFromSet(d2DSet& set, int32_t mode)
{
    if (mode == HandOver)
        mode = TakeOver;
    if (set.HasZ())
        SetArray(2, &set.Z, mode);
    else
        Release(2);
    SetArray(1, &set.Y, mode);
    SetArray(0, &set.X, mode);
    // Set last, because SetArray on slot 2 derives its own value; the set's flag takes precedence.
    twoD_ = set.twoD;
}

void d3DPtrSet::Release(int i)
{
    if (i < 0 || i > 2)
        return;
    // The pointer and the owned bit are cleared together, so a second Release of the same slot
    // deletes nothing.
    if (owned_ & (1u << i))
        delete arrays_[i];
    arrays_[i] = nullptr;
    owned_ &= ~(1u << i);
}

void d3DPtrSet::ReleaseAll()
{
    for (int i = 0; i < 3; ++i)
        Release(i);
    twoD_ = 0;
}

// Nothing is deleted. For an array that was only referred to, the real owner keeps its claim, so
// ask OwnsArray first, as d2DSet::TakeFromPtrSet does.
Arry* d3DPtrSet::Detach(int i)
{
    if (i < 0 || i > 2)
        return nullptr;
    Arry* array = arrays_[i];
    arrays_[i] = nullptr;
    owned_ &= ~(1u << i);
    return array;
}

void d3DPtrSet::SetOwned(int i, uint8_t on)
{
    if (i < 0 || i > 2)
        return;
    // Only the bit changes. Once it is on, Release deletes the array, which must then come from
    // new and have no other owner.
    if (on)
        owned_ |= 1u << i;
    else
        owned_ &= ~(1u << i);
}

bool d3DPtrSet::HasZ() const
{
    return twoD_ == 0 && HasRecords(arrays_[2]);
}

bool d3DPtrSet::HasArray(int i) const
{
    return HasRecords(Get(i));
}

bool d3DPtrSet::OwnsArray(int i) const
{
    // Get answers null for an index out of range, so the shift is never reached with a bad count.
    return Get(i) != nullptr && (owned_ & (1u << i)) != 0;
}

uint32_t d3DPtrSet::GetShape() const
{
    return GetSetShape(arrays_[0], arrays_[1], arrays_[2]);
}

int d3DPtrSet::GetShapeKind() const
{
    return ShapeKindOf(GetShape());
}

void CurveData::Clear()
{
    // refCount and dataSetNumber keep their values.
    arrays_[0] = arrays_[1] = arrays_[2] = nullptr;
    twoD_ = 0;
    owned_ = 0;
}

bool CurveData::IsShared() const
{
    if (refCount > 1)
        return true;
    // Empty slots do not count. With three arrays and owned bits 3, slot 2 (bit 4) is only
    // referred to, so the answer is true.
    for (int i = 0; i < 3; ++i) {
        if (arrays_[i] && !(owned_ & (1u << i)))
            return true;
    }
    return false;
}
