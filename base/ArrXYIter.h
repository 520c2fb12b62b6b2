// Cursors over data pairs and grids: ArrXYIter walks an X and a Y vector side
// by side; ArrXYZIter walks a Z grid together with its X and Y vectors (X
// fastest, or Y fastest). The curve drawing reads its points through them.
#pragma once

#include <cstdint>

#include "base/Arr1DIter.h"
#include "base/Arr2DIter.h"

class Arry;

class ArrXYIter {
public:
    // Each vector as Arr1DIter::Init (null gives an empty cursor).
    void Init(const Arry* x, const Arry* y)
    {
        x_.Init(x);
        y_.Init(y);
    }
    void Rewind()
    {
        x_.Rewind();
        y_.Rewind();
    }
    // Each cursor advances unless it stands at its count; true while both
    // are below their counts.
    bool Next()
    {
        x_.Advance();
        y_.Advance();
        return InRange();
    }
    bool InRange() const { return !x_.AtEnd() && !y_.AtEnd(); }
    // The element pointer of the X (0) or Y (1) cursor; null for other k.
    uint8_t* ElemAddress(int k) const;
    const Arr1DIter& X() const { return x_; }
    const Arr1DIter& Y() const { return y_; }

private:
    Arr1DIter x_, y_;
};

class ArrXYZIter {
public:
    // X and Y as Arr1DIter::Init, Z as Arr2DIter::Init; null arrays give
    // empty cursors (Z done).
    void Init(const Arry* x, const Arry* y, const Arry* z);
    // Advances X; at its count X returns to 0 and Y advances (with every X
    // step when the grid has a single row). Then Z steps; false once Z is
    // done.
    bool Next();
    // The same with Y as the fast vector.
    bool NextYFirst();
    bool InRange() const { return !x_.AtEnd() && !y_.AtEnd() && !z_.Done(); }
    void Rewind();
    const Arr1DIter& X() const { return x_; }
    const Arr1DIter& Y() const { return y_; }
    const Arr2DIter& Z() const { return z_; }

private:
    Arr2DIter z_;
    Arr1DIter x_, y_;
};
