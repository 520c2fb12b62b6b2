// Packing the cells of a stack accumulator into file rows: the channel words
// copied as they are (32 bits) or held at 65535 (16 bits), the weight word
// last when alpha is asked for.
#include "stack/HiResExportIter.h"

#include "calib/FrameAccumulator.h"

#include <algorithm>

namespace {

template <typename Sample>
void PackCells(uint8_t* out, const uint32_t* cell, uint32_t n, bool grey, bool alpha)
{
    Sample* s = reinterpret_cast<Sample*>(out);
    const auto sample = [](uint32_t v) {
        if constexpr (sizeof(Sample) == 2)
            return static_cast<Sample>(std::min(v, 65535u));
        else
            return static_cast<Sample>(v);
    };
    for (uint32_t i = 0; i < n; ++i, cell += 4) {
        *s++ = sample(cell[0]);
        if (!grey) {
            *s++ = sample(cell[1]);
            *s++ = sample(cell[2]);
        }
        if (alpha)
            *s++ = sample(cell[3]);
    }
}

}  // namespace

void HiResExportIter::SetAccumulator(const FrameAccumulator& accumulator)
{
    accumulator_ = accumulator.HasBuffer() ? &accumulator : nullptr;
    CheckBuffer();
}

uint32_t HiResExportIter::PixelsPerRow() const
{
    return accumulator_ ? accumulator_->Width() : 0;
}

uint32_t HiResExportIter::RowCount() const
{
    return accumulator_ ? accumulator_->Height() : 0;
}

const uint8_t* HiResExportIter::NextRow()
{
    const int64_t row = BeginRow();
    if (row < 0)
        return nullptr;
    const uint32_t* cells = accumulator_->Cell(0, static_cast<uint32_t>(row));
    const bool grey = Format() & kGrey;
    const bool alpha = Format() & kAlpha;
    if (BytesPerSample() == 4)
        PackCells<uint32_t>(Buffer(), cells, PixelsPerRow(), grey, alpha);
    else
        PackCells<uint16_t>(Buffer(), cells, PixelsPerRow(), grey, alpha);
    return Buffer();
}
