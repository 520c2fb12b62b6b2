// The band of file rows stored into a frame column by column.
#include "image/FrameRowBand.h"

#include "image/ImageFrame.h"
#include "image/dRGB16Pixel.h"

FrameRowBand::FrameRowBand(ImageFrame& frame, int32_t width) : frame_(frame), width_(width)
{
    pixels_.resize(static_cast<size_t>(kRows) * static_cast<size_t>(width > 0 ? width : 0));
}

uint64_t* FrameRowBand::Next(int32_t y)
{
    if (count_ == kRows)
        Flush();
    if (count_ == 0)
        top_ = y;
    return pixels_.data() + static_cast<size_t>(count_++) * static_cast<size_t>(width_);
}

void FrameRowBand::Flush()
{
    const size_t w = static_cast<size_t>(width_);
    for (int32_t x = 0; x < width_; ++x) {
        double* column = frame_.Element(x, top_);
        const uint64_t* in = pixels_.data() + static_cast<size_t>(x);
        for (int32_t r = 0; r < count_; ++r)
            SetElementBits(column - r, in[static_cast<size_t>(r) * w]);
    }
    count_ = 0;
}
