// Pair and grid cursors.
#include "base/ArrXYIter.h"

uint8_t* ArrXYIter::ElemAddress(int k) const
{
    if (k == 0)
        return x_.Ptr();
    if (k == 1)
        return y_.Ptr();
    return nullptr;
}

void ArrXYZIter::Init(const Arry* x, const Arry* y, const Arry* z)
{
    x_.Init(x);
    y_.Init(y);
    if (z)
        z_.Init(z);
    else
        z_.Clear();
}

namespace {

// Advances fast; when it reaches its count it goes back to 0 and slow
// advances. A grid of a single line moves both together.
void StepPair(Arr1DIter& fast, Arr1DIter& slow, bool singleLine)
{
    fast.Advance();
    if (singleLine) {
        slow.Advance();
    } else if (fast.AtEnd()) {
        fast.Rewind();
        slow.Advance();
    }
}

}  // namespace

bool ArrXYZIter::Next()
{
    StepPair(x_, y_, z_.Lane(1).byteStep == 0);
    return z_.Done() ? false : z_.Step();
}

bool ArrXYZIter::NextYFirst()
{
    StepPair(y_, x_, z_.Lane(1).byteStep == 0);
    return z_.Done() ? false : z_.StepYFirst();
}

void ArrXYZIter::Rewind()
{
    x_.Rewind();
    y_.Rewind();
    z_.Rewind();
}
