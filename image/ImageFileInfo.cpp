// The frame description's reset to the state of a new, unopened frame.
#include "image/ImageFileInfo.h"

ImageFileInfo::~ImageFileInfo() = default;

void ImageFileInfo::ResetFormat()
{
    hasAlpha = 0;
    channels = 3;
    bits = 8;
    pattern = -1;
    width = height = 0;
    cropLeft = cropRight = cropTop = cropBottom = 0;
    for (int i = 0; i < 4; ++i) {
        wbMul[i] = 1.0f;
        rawBlack[i] = 0.0f;
    }
}
