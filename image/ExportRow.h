// Row sources of the image writers: one row of an image packed into the
// byte layout of a file (8, 16 or 32 bits per sample, grey or R G B, with or
// without a fourth sample), top row first when reading bottom-up arrays.
// The stacking accumulator brings its own source derived from ExportRow.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Arr2DIter.h"

class Arry;

class ExportRow {
public:
    // Format bits: bytes per sample in bits 0-2 (1, 2 or 4).
    static constexpr uint32_t kBottomUp = 0x08;
    static constexpr uint32_t kAlpha = 0x10;
    static constexpr uint32_t kGrey = 0x20;

    virtual ~ExportRow() = default;

    virtual uint32_t PixelsPerRow() const = 0;
    virtual uint32_t RowCount() const = 0;
    // The next packed row (samples in the machine's byte order), or null once
    // every row was delivered.
    virtual const uint8_t* NextRow() = 0;

    // bytes 1, 2 or 4 per sample; the row buffer is dropped when it is too
    // small for the new layout; the rows start again.
    void SetFormat(uint32_t bytes, bool alpha, bool grey, bool bottomUp);

    uint32_t Format() const { return format_; }
    uint32_t BytesPerSample() const { return format_ & 7u; }
    uint32_t SamplesPerPixel() const { return samplesPerPixel_; }
    uint32_t RowBytes() const { return BytesPerSample() * samplesPerPixel_ * PixelsPerRow(); }
    int32_t RowIndex() const { return rowIndex_; }

protected:
    // Drops the buffer when it cannot hold a row of the current layout and
    // binding; the rows start again.
    void CheckBuffer();
    // Steps the row index; the source row to pack (bottom-up counted from
    // the last), or -1 when done. Allocates the buffer on the first row.
    int64_t BeginRow();
    uint8_t* Buffer() { return buffer_.get(); }

private:
    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t bufferSize_ = 0;
    uint32_t format_ = 2;
    int32_t rowIndex_ = -1;
    uint32_t samplesPerPixel_ = 3;
};

// Rows of an array of dRGB16Pixel: R, G, B (grey: R) and with alpha the
// fourth word (for stacking results the weight); 8-bit samples are the high
// bytes, 32-bit samples the words widened.
class dRGB16ExportIter : public ExportRow {
public:
    void SetImage(const Arry& image);

    uint32_t PixelsPerRow() const override { return cursor_.Lane(0).count; }
    uint32_t RowCount() const override { return cursor_.Lane(1).count; }
    const uint8_t* NextRow() override;

private:
    Arr2DIter cursor_;
    bool bound_ = false;
};
