// Colour lookup of the pixel under a DIB cursor for every bitmap depth.
#include "image/DibCursor.h"

#include "image/Dib.h"

void DibCursor::InitDib(const Dib* dib)
{
    dib_ = dib;
    if (!dib) {
        Clear();
        return;
    }
    // The bits are only read through this cursor; the DIB's owner decides
    // whether a writer may use the same cursor type.
    InitRaw(const_cast<uint8_t*>(dib->Bits()), static_cast<uint32_t>(dib->Width()),
            static_cast<uint32_t>(dib->Height()), static_cast<uint32_t>(dib->BitCount() / 8),
            dib->RowBytes());
}

void DibCursor::InitArray(const Arry* array)
{
    dib_ = nullptr;
    Init(array);
}

uint32_t DibCursor::GetDibColor() const
{
    const uint8_t* p = Ptr();
    if (!dib_ || !p)
        return 0;
    const uint32_t x = static_cast<uint32_t>(Lane(0).pos);
    switch (dib_->BitCount()) {
    case 1:
        return dib_->PaletteColour((p[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        return dib_->PaletteColour((x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4));
    case 8:
        return dib_->PaletteColour(p[0]);
    case 16: {
        const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return dib_->rgb565 ? Colour565(v) : Colour555(v);
    }
    default:
        return PackColour(p[2], p[1], p[0]);
    }
}
