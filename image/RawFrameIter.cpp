// Raw-frame cursors: positioning, per-row colour lookup and the bottom-up
// walks over the crop window or the whole frame.
#include "image/RawFrameIter.h"

#include "image/ImageDataFormat.h"

// Leaves the colour tables unfilled: y = 0 would pass for a loaded row, so rowValid_ is cleared to
// make the first SetRow look the colours up, even for row 0.
void croppedI::Init(uint16_t* frameBase, int32_t width, int32_t height, int32_t rowStride,
                    int32_t bayerPattern)
{
    window.SetWhole(width, height);
    base = frameBase;
    rowStart = frameBase;
    stride = rowStride;
    pattern = bayerPattern;
    x = 0;
    y = 0;
    rowValid_ = false;
}

uint16_t* croppedI::SetRow(int32_t row, int32_t column)
{
    x = column;
    if (!rowValid_ || row != y) {
        y = row;
        rowValid_ = true;
        for (int parity = 0; parity < 2; ++parity) {
            colour[parity] = RawBayerColour(pattern, row, parity);
            // Folds the second green (3) into green (1), for use where both greens count as one
            // colour.
            plainColour[parity] = colour[parity] == 3 ? 1 : colour[parity];
        }
        // Widened before multiplying, so row times stride cannot overflow 32 bits in a large
        // frame.
        rowStart = base + static_cast<intptr_t>(row) * stride;
    }
    return Sample();
}

// k is not checked: it must stay below the window's height.
uint16_t* croppedI::StartBottom(int32_t k)
{
    return SetRow(window.y1 - 1 - k, window.x0);
}

bool croppedI::NextX()
{
    if (x + 1 >= window.x1)
        return false;
    ++x;
    return true;
}

// At the window's top row the cursor stays put; otherwise it restarts at the left edge.
bool croppedI::PrevRow()
{
    if (y <= window.y0)
        return false;
    SetRow(y - 1, window.x0);
    return true;
}

bool croppedI::NextXFull()
{
    if (x + 1 >= window.width)
        return false;
    ++x;
    return true;
}

bool croppedI::PrevRowFull()
{
    if (y <= 0)
        return false;
    SetRow(y - 1, 0);
    return true;
}
