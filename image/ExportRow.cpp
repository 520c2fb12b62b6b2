// Packing of image rows for the writers.
#include "image/ExportRow.h"

#include <cstring>

#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

// Turns an image into packed rows, one per call, all written to the same buffer, so a returned row
// lasts only until the next call. SetFormat and SetImage both rewind to the first row and discard
// a buffer that has become too small, so layout and image can change independently. NextRow gets
// the source row from BeginRow, which allocates the buffer when there is none, and has PackRow
// write the samples at the width the format asks for.
void ExportRow::SetFormat(uint32_t bytes, bool alpha, bool grey, bool bottomUp)
{
    format_ = bytes + (alpha ? kAlpha : 0) + (grey ? kGrey : 0) + (bottomUp ? kBottomUp : 0);
    samplesPerPixel_ = (grey ? 1u : 3u) + (alpha ? 1u : 0u);
    CheckBuffer();
}

void ExportRow::CheckBuffer()
{
    if (buffer_ && bufferSize_ < RowBytes()) {
        buffer_.reset();
        bufferSize_ = 0;
    }
    rowIndex_ = -1;
}

int64_t ExportRow::BeginRow()
{
    const uint32_t rows = RowCount();
    // The index stops at the row count, so calls after the last row keep returning -1.
    if (rowIndex_ < static_cast<int32_t>(rows))
        ++rowIndex_;
    if (rowIndex_ >= static_cast<int32_t>(rows) || PixelsPerRow() == 0)
        return -1;
    if (!buffer_) {
        // Three spare bytes, as the writers may read a whole word at the end.
        bufferSize_ = RowBytes() + 3;
        buffer_.reset(new uint8_t[bufferSize_]);
    }
    // With 5 rows read bottom-up, index 0 gives row 4 and index 4 gives row 0.
    return (format_ & kBottomUp) ? static_cast<int64_t>(rows) - 1 - rowIndex_ : rowIndex_;
}

void dRGB16ExportIter::SetImage(const Arry& image)
{
    cursor_.Init(&image);
    // Each pixel is read as the 8 bytes of a double: narrower elements would
    // run past the array.
    bound_ = !image.IsEmpty() && image.Data() != nullptr && image.ElemType() == ArryElemType::Double;
    if (!bound_)
        cursor_.Clear();
    // Has to follow the cursor changes, because RowBytes takes its width from the cursor.
    CheckBuffer();
}

namespace {

template <typename Sample>
void PackRow(uint8_t* out, const uint8_t* element, int64_t step, uint32_t n, bool grey, bool alpha)
{
    Sample* s = reinterpret_cast<Sample*>(out);
    for (uint32_t i = 0; i < n; ++i, element += step) {
        uint64_t bits;
        // The element is copied as raw bits, never interpreted as a number; word(0) is then the
        // lowest 16 bits.
        std::memcpy(&bits, element, sizeof bits);
        const auto word = [bits](int k) { return static_cast<uint16_t>(bits >> (16 * k)); };
        if constexpr (sizeof(Sample) == 1) {
            *s++ = static_cast<Sample>(word(0) >> 8);
            if (!grey) {
                *s++ = static_cast<Sample>(word(1) >> 8);
                *s++ = static_cast<Sample>(word(2) >> 8);
            }
            if (alpha)
                *s++ = static_cast<Sample>(word(3) >> 8);
        } else {
            *s++ = word(0);
            if (!grey) {
                *s++ = word(1);
                *s++ = word(2);
            }
            if (alpha)
                *s++ = word(3);
        }
    }
}

}  // namespace

const uint8_t* dRGB16ExportIter::NextRow()
{
    if (!bound_)
        return nullptr;
    const int64_t row = BeginRow();
    if (row < 0)
        return nullptr;
    const uint8_t* first = cursor_.SetPos(0, static_cast<uint32_t>(row));
    // Counted in bytes, as neighbouring pixels of a row need not be adjacent in memory.
    const int64_t step = cursor_.Lane(0).byteStep;
    const uint32_t n = PixelsPerRow();
    const bool grey = Format() & kGrey;
    const bool alpha = Format() & kAlpha;
    switch (BytesPerSample()) {
    case 1:
        PackRow<uint8_t>(Buffer(), first, step, n, grey, alpha);
        break;
    case 4:
        PackRow<uint32_t>(Buffer(), first, step, n, grey, alpha);
        break;
    default:
        PackRow<uint16_t>(Buffer(), first, step, n, grey, alpha);
        break;
    }
    return Buffer();
}
