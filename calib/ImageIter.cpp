// The two computed-image cursors: a 24-bit DIB walked with its padded row
// stride, and a packed-pixel array whose words are read as integers.
#include "calib/ImageIter.h"

#include "base/Arry.h"
#include "calib/PackedBits.h"
#include "image/Dib.h"

void Dib24ImageIter::InitDib(const Dib* dib)
{
    if (!dib || dib->BitCount() != 24 || dib->Width() <= 0 || dib->Height() <= 0) {
        Clear();
        return;
    }
    InitRaw(const_cast<uint8_t*>(dib->Bits()), uint32_t(dib->Width()), uint32_t(dib->Height()), 3,
            dib->RowBytes());
}

void dRGB16ImageIter::InitArray(const Arry* array)
{
    if (array && array->ElemSize() != 8) {
        Clear();
        return;
    }
    Init(array);
}

uint16_t dRGB16ImageIter::Word(int c) const
{
    return uint16_t(Field(LoadBits(Ptr()), c));
}
