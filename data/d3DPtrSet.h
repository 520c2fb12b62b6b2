// Pointer triples through which curves, grids and dialogs refer to the X, Y
// and Z arrays of a set: each slot either owns its array (and deletes it when
// released) or only refers to an array that someone else owns.
#pragma once

#include <cstdint>

class Arry;
class d2DSet;

class d3DPtrSet {
public:
    // How SetArray fills a slot.
    enum Mode : int32_t {
        CopyAsDouble = 0,   // a new compact Double copy (owned)
        HandOver = 1,       // the given array object itself (owned)
        ShareView = 2,      // a new array sharing the storage, a view (owned)
        Refer = 3,          // the given array, not owned (kept even if empty)
        TakeOver = 4,       // shared storage: a Double copy; else the contents
                            // move into a new array, leaving the given one empty
    };

    d3DPtrSet() = default;
    d3DPtrSet(Arry* x, Arry* y, Arry* z, int32_t mode);
    d3DPtrSet(const d3DPtrSet&) = delete;
    d3DPtrSet& operator=(const d3DPtrSet&) = delete;
    virtual ~d3DPtrSet();

    void SetArray(int i, Arry* array, int32_t mode);
    void SetArrays(Arry* x, Arry* y, Arry* z, int32_t mode);
    // Takes a store set's arrays (HandOver counts as TakeOver: a set's arrays
    // are members and cannot be handed over).
    void SetFromSet(d2DSet& set, int32_t mode);
    void Release(int i);
    void ReleaseAll();
    // The pointer of slot i, which the caller now owns; the slot is cleared.
    Arry* Detach(int i);
    void SetOwned(int i, uint8_t on);

    Arry* Get(int i) const { return (i >= 0 && i < 3) ? arrays_[i] : nullptr; }
    bool Is2D() const { return twoD_ != 0; }
    uint32_t OwnedBits() const { return owned_; }
    bool HasZ() const;
    bool HasArray(int i) const;
    bool OwnsArray(int i) const;
    uint32_t GetShape() const;
    int GetShapeKind() const;

protected:
    Arry* arrays_[3] = {nullptr, nullptr, nullptr};
    uint8_t twoD_ = 0;
    uint32_t owned_ = 0;
};

// A pointer set shared by the curves that refer to it; the diagram model
// keeps its reference count.
class CurveData : public d3DPtrSet {
public:
    using d3DPtrSet::d3DPtrSet;

    // Forgets the three pointers and both flag words without deleting.
    void Clear();
    // True when another curve holds this object too, or an array is only
    // referred to (owned by someone else): editors copy before writing.
    bool IsShared() const;

    int32_t refCount = 0;
    // The data set to bind later (a curve read without its arrays), else -1.
    int32_t dataSetNumber = -1;
};
