// Data-set holders: the X, Y and (for three-dimensional data) Z arrays of a
// set, the classification of their shapes that decides how a set is stored,
// plotted and listed, and the operations that change a set's arrays as a
// whole: sizing, assigning, taking over, exchanging X and Y and narrowing.
#pragma once

#include <cstdint>

#include "base/Arry.h"

class d3DPtrSet;

// Shape bits of a set's arrays (an array counts as present when it has
// dimension records).
enum DSetShapeBits : uint32_t {
    DSS_X = 0x1,
    DSS_Y = 0x2,
    DSS_Z = 0x4,
    DSS_X1D = 0x8,
    DSS_Y1D = 0x10,
    DSS_Z1D = 0x20,
    DSS_Z2D = 0x40,
    DSS_XYPairs = 0x100,   // X and Y one-dimensional with equal counts
    DSS_Grid = 0x200,      // and Z of counts (count of X, count of Y)
    DSS_Points = 0x400,    // and Z one-dimensional of the same count
};

uint32_t GetSetShape(const Arry* x, const Arry* y, const Arry* z);
// 3 for grids and points in space, 2 for pairs, otherwise 0.
int ShapeKindOf(uint32_t shape);

class d2DSet {
public:
    d2DSet() = default;
    d2DSet(const d2DSet&) = delete;
    d2DSet& operator=(const d2DSet&) = delete;
    virtual ~d2DSet();

    void ClearArrays();
    // The two-dimensional flag is clear and Z has dimension records.
    bool HasZ() const;
    bool Is2D() const { return twoD != 0; }
    uint32_t GetShape() const;
    int GetShapeKind() const;

    // X of n elements; m > 0: Y of m and Z of n by m, m = 0: Y of n, no Z.
    // Element types stay, values are not kept. AnyError for n <= 0, m < 0.
    void SetSize(int32_t n, int32_t m);
    // Each given array assigned with the copy flags, each null one emptied;
    // the set is two-dimensional when z is null.
    void SetArrays(const Arry* x, const Arry* y, const Arry* z, uint32_t flags);
    void CopyXY(const d2DSet& source, uint32_t flags);
    void CopyFrom(const d2DSet& source, uint32_t flags);
    // Moves the contents of each given array into the set and deletes the
    // array object (its pointer is cleared); a null pointer empties the array.
    void TakeArrays(Arry* arrays[3]);
    // Takes the arrays of a pointer set, which is left with no pointers.
    void TakeFromPtrSet(d3DPtrSet& source);
    // Exchanges X and Y; a two-dimensional Z is transposed, keeping its
    // visible ranges with the dimensions exchanged.
    void SwapXY();
    void NarrowX(uint32_t start, uint32_t count, uint32_t step);
    void NarrowY(uint32_t start, uint32_t count, uint32_t step);

    // Coordinate list (X, Y, Z of one length) to grid: null on success, else
    // the message (the set unchanged). Nodes no point reaches hold NaN.
    const char* MakeGrid();
    // Grid to coordinate list: points X by X with all Y each (byY clear) or
    // Y by Y with all X each; null, or the message when Z is no grid over X, Y.
    const char* MakeLine(bool byY);

    Arry X;
    Arry Y;
    Arry Z;
    // Set when the set consists of X and Y only. Every holder keeps it, so
    // that the operations above can maintain it.
    uint8_t twoD = 0;
};

// The holder of the store's sets, which may be two- or three-dimensional.
class d3DSet : public d2DSet {
public:
    void Set2D(bool on) { twoD = on ? 1 : 0; }
};
