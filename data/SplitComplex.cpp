// Real and imaginary parts of a Complex array: one Double view of the real
// parts, moved forward by one double for the imaginary parts.
#include "data/SplitComplex.h"

#include "base/Arry.h"

namespace {

void Deliver(const Arry& view, Arry* target, int32_t mode)
{
    if (!target)
        return;
    if (mode == 2 || (mode == 1 && !target->SameShape(view)))
        target->Assign(view, 0);
    else
        target->CopyValues(view);
}

}  // namespace

void SplitComplex(const Arry& source, Arry* real, Arry* imag, int32_t mode)
{
    Arry view;
    view.InitCopy(source, ArryElemType::Double, ArryCopyMode::Share | ArryCopyMode::RealPart);
    Deliver(view, real, mode);
    // The imaginary part of each element is the double after its real part.
    ArryDim& inner = view.Records()[view.RecordCount() - 1];
    ++inner.start;
    if (inner.fixed)
        inner.fixed += 8;
    Deliver(view, imag, mode);
}
