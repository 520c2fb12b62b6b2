// Rows of a stack's sums for the image writers: R, G, B (grey: the first
// word) and with alpha the weight word of every cell, as 32-bit samples or
// as 16-bit samples held at 65535, top row first when reading bottom-up.
#pragma once

#include "image/ExportRow.h"

class FrameAccumulator;

class HiResExportIter : public ExportRow {
public:
    void SetAccumulator(const FrameAccumulator& accumulator);

    uint32_t PixelsPerRow() const override;
    uint32_t RowCount() const override;
    const uint8_t* NextRow() override;

private:
    const FrameAccumulator* accumulator_ = nullptr;
};
