// The band of file rows stored into a frame column by column.
#include "image/FrameRowBand.h"

#include <algorithm>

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
    // Eight columns at a time: one cache line of each collected row feeds
    // eight runs of contiguous frame elements.
    constexpr int32_t kColumns = 8;
    const size_t w = static_cast<size_t>(width_);
    for (int32_t x0 = 0; x0 < width_; x0 += kColumns) {
        const int32_t n = std::min(kColumns, width_ - x0);
        double* column[kColumns];
        for (int32_t k = 0; k < n; ++k)
            column[k] = frame_.Element(x0 + k, top_);
        for (int32_t r = 0; r < count_; ++r) {
            const uint64_t* in = pixels_.data() + static_cast<size_t>(r) * w + static_cast<size_t>(x0);
            for (int32_t k = 0; k < n; ++k)
                SetElementBits(column[k] - r, in[k]);
        }
    }
    count_ = 0;
}
