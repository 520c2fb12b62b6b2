// Data-set holders: shape classification and the whole-array operations of
// a set (sizing, assigning, taking over, exchanging X and Y, narrowing).
#include "data/d2DSet.h"

#include <memory>

#include "base/Errors.h"
#include "data/d3DPtrSet.h"

namespace {

bool Present(const Arry* a)
{
    return a && a->RecordCount() > 0;
}

uint64_t Count1D(const Arry& a)
{
    return a.GetElemCount();
}

}  // namespace

// The result mixes presence, rank and relation bits, so several can hold at once. X of 3, Y of 4
// and Z of 3 by 4 give 0x25F: all three present, X and Y of rank 1, Z of rank 2, and DSS_Grid. A
// rank other than those tested leaves just the presence bit.
uint32_t GetSetShape(const Arry* x, const Arry* y, const Arry* z)
{
    uint32_t bits = 0;
    if (Present(x)) {
        bits |= DSS_X;
        if (x->Rank() == 1)
            bits |= DSS_X1D;
    }
    if (Present(y)) {
        bits |= DSS_Y;
        if (y->Rank() == 1)
            bits |= DSS_Y1D;
    }
    if (Present(z)) {
        bits |= DSS_Z;
        if (z->Rank() == 1)
            bits |= DSS_Z1D;
        else if (z->Rank() == 2)
            bits |= DSS_Z2D;
    }
    // Pairs need X and Y of one count; a grid needs one-dimensional X and Y
    // of any counts that Z's two dimensions match.
    const uint32_t xy = DSS_X | DSS_Y | DSS_X1D | DSS_Y1D;
    // Past this test x and y are known to be non-null and of rank 1, so they may be dereferenced.
    // z may still be null, which is why its uses below first test a rank bit of Z.
    if ((bits & xy) != xy)
        return bits;
    const bool equal = Count1D(*x) == Count1D(*y);
    if (equal)
        bits |= DSS_XYPairs;
    if ((bits & DSS_Z2D) && z->GetDimSize(0) == Count1D(*x) && z->GetDimSize(1) == Count1D(*y))
        bits |= DSS_Grid;
    if (equal && (bits & DSS_Z1D) && Count1D(*z) == Count1D(*x))
        bits |= DSS_Points;
    return bits;
}

int ShapeKindOf(uint32_t shape)
{
    // Grids are tested before pairs because a grid with equal counts, such as 3 by 3, carries
    // DSS_XYPairs as well and would otherwise be reported as 2.
    if (shape & (DSS_Grid | DSS_Points))
        return 3;
    return (shape & DSS_XYPairs) ? 2 : 0;
}

d2DSet::~d2DSet() = default;

void d2DSet::ClearArrays()
{
    X.Free();
    Y.Free();
    Z.Free();
}

bool d2DSet::HasZ() const
{
    return twoD == 0 && Z.RecordCount() > 0;
}

uint32_t d2DSet::GetShape() const
{
    return GetSetShape(&X, &Y, &Z);
}

int d2DSet::GetShapeKind() const
{
    return ShapeKindOf(GetShape());
}

void d2DSet::SetSize(int32_t n, int32_t m)
{
    // Checked before the first Reshape, so a refused size leaves all three arrays as they were.
    if (n <= 0 || m < 0)
        throw AnyError("Ungültige Dimensionsgröße!");
    X.Reshape(1, &n);
    if (m > 0) {
        Y.Reshape(1, &m);
        const int32_t extents[2] = {n, m};
        Z.Reshape(2, extents);
        twoD = 0;
    } else {
        Y.Reshape(1, &n);
        Z.Free();
    }
}

void d2DSet::SetArrays(const Arry* x, const Arry* y, const Arry* z, uint32_t flags)
{
    Arry* targets[3] = {&X, &Y, &Z};
    const Arry* sources[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (sources[i])
            targets[i]->Assign(*sources[i], flags);
        else
            targets[i]->Free();
    }
    // The pointer decides, not the contents: an empty Z that is given clears the flag, and HasZ
    // still answers false because it also asks for records.
    twoD = z ? 0 : 1;
}

void d2DSet::CopyXY(const d2DSet& source, uint32_t flags)
{
    X.Assign(source.X, flags);
    Y.Assign(source.Y, flags);
}

void d2DSet::CopyFrom(const d2DSet& source, uint32_t flags)
{
    CopyXY(source, flags);
    // HasZ also looks at the flag, so Z values left in a source marked two-dimensional are not
    // copied.
    if (source.HasZ())
        Z.Assign(source.Z, flags);
    else
        Z.Free();
    twoD = source.twoD;
}

void d2DSet::TakeArrays(Arry* arrays[3])
{
    Arry* targets[3] = {&X, &Y, &Z};
    for (int i = 0; i < 3; ++i) {
        // Freed before the swap, so the object deleted below carries away an empty array. That
        // object must come from new.
        targets[i]->Free();
        if (arrays[i]) {
            targets[i]->Swap(*arrays[i]);
            delete arrays[i];
            arrays[i] = nullptr;
        }
    }
}

void d2DSet::TakeFromPtrSet(d3DPtrSet& source)
{
    Arry* targets[3] = {&X, &Y, &Z};
    for (int i = 0; i < 3; ++i) {
        targets[i]->Free();
        if (!source.HasArray(i))
            continue;
        if (source.OwnsArray(i)) {
            // The detached pointer has no other owner now; the unique_ptr deletes the object once
            // its contents have been swapped out.
            std::unique_ptr<Arry> owned(source.Detach(i));
            targets[i]->Swap(*owned);
        } else {
            // An array the pointer set only refers to stays its owner's: the
            // set shares its storage instead of emptying it.
            targets[i]->Assign(*source.Get(i), ArryCopyMode::Share);
        }
    }
    // Drops what the loop left in the slots: owned arrays without records are deleted, referred
    // ones merely forgotten.
    source.ReleaseAll();
}

void d2DSet::SwapXY()
{
    X.Swap(Y);
    if (!HasZ() || Z.Rank() != 2)
        return;
    // The ranges are read before ResetDims and put back crosswise. With (start 1, count 3) on
    // dimension 0 and (0, 5) on dimension 1, the transposed Z gets (0, 5) on 0 and (1, 3) on 1.
    uint32_t start[2], count[2], step[2];
    for (int d = 0; d < 2; ++d)
        step[d] = Z.GetDimRange(d, &start[d], &count[d]);
    Z.ResetDims();
    Z.Transpose();
    Z.NarrowDimArgs(start[1], count[1], step[1], 0);
    Z.NarrowDimArgs(start[0], count[0], step[0], 1);
}

void d2DSet::NarrowX(uint32_t start, uint32_t count, uint32_t step)
{
    X.NarrowDimArgs(start, count, step, 0);
    // Z's dimension 0 runs along X, so a grid is cut there and Y keeps its length. Without Z, X
    // and Y are pairs and must be cut alike.
    if (HasZ())
        Z.NarrowDimArgs(start, count, step, 0);
    else
        Y.NarrowDimArgs(start, count, step, 0);
}

void d2DSet::NarrowY(uint32_t start, uint32_t count, uint32_t step)
{
    // In a set of pairs Y has no range of its own; NarrowX cuts both.
    if (!HasZ())
        return;
    Y.NarrowDimArgs(start, count, step, 0);
    Z.NarrowDimArgs(start, count, step, 1);
}
