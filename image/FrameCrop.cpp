// Crop geometry of an opened frame from the bad-pixel map's margins, and the
// hand-over of raw frames and decoded images to the map's repair.
#include "image/FrameCrop.h"

#include "base/Arry.h"
#include "image/RawFrameIter.h"

// Turns the bad-pixel map's margins into a crop window and records the margins taken from that
// window in the crop fields. Raw frames and decoded images differ in row order, so top and bottom
// swap ends of the y axis between them. A method of -2 or below sets the block size, -3 giving 3;
// other values give 1.
int32_t FrameCrop::BlockSize(int method)
{
    return method <= -2 ? -method : 1;
}

bool FrameCrop::MapCrops(CropMargins& margins) const
{
    if (!badPixelMap)
        return false;
    margins = BadPixelCursor(*badPixelMap).GetCrop();
    return !margins.IsZero();
}

int FrameCrop::ApplyCrop(CropWindow& target, int32_t minSize, bool rowsInFileOrder)
{
    target.SetWhole(target.width, target.height);
    CropMargins m;
    if (MapCrops(m))
        target.SetMargins(m.left, m.right, m.bottom, m.top, rowsInFileOrder, minSize);
    // Read back from the window, so the fields match the crop in force.
    cropLeft = target.x0;
    cropRight = target.width - target.x1;
    if (rowsInFileOrder) {
        cropTop = target.y0;
        cropBottom = target.height - target.y1;
    } else {
        cropTop = target.height - target.y1;
        cropBottom = target.y0;
    }
    // Bit 1 is set for an odd first row, bit 0 for an odd first column: x0 = 3, y0 = 2 gives 1.
    return ((target.y0 & 1) << 1) | (target.x0 & 1);
}

bool FrameCrop::PrepareCropOnly(int32_t width, int32_t height, bool rowsInFileOrder)
{
    window.SetWhole(width, height);
    CropMargins m;
    // A map that lists bad pixels gives false too, with the window left whole.
    if (!MapCrops(m) || BadPixelCount(*badPixelMap) > 0)
        return false;
    ApplyCrop(window, 1, rowsInFileOrder);
    return true;
}

int FrameCrop::ApplyRawCrop(croppedI& frame, int method)
{
    const int parity = ApplyCrop(frame.window, BlockSize(method), true);
    // Parity 1 with pattern 0 gives 1 ^ 0 ^ 2 = 3.
    return parity ^ frame.pattern ^ 2;
}

int32_t FrameCrop::CroppedSize(int axis, int32_t width, int32_t height, int method,
                               int32_t cursorColumns, int32_t cursorRows)
{
    // Only the requested axis is tested; the crop fields then stay unchanged.
    if ((axis == 0 ? width : height) == 0)
        return axis == 0 ? cursorColumns : cursorRows;
    const int32_t n = BlockSize(method);
    CropWindow w;
    w.SetWhole(width, height);
    CropMargins m;
    if (badPixelMap)
        m = BadPixelCursor(*badPixelMap).GetCrop();
    w.SetMargins(m.left, m.right, m.bottom, m.top, false, n);
    cropLeft = w.x0;
    cropRight = width - w.x1;
    cropBottom = w.y0;
    cropTop = height - w.y1;
    // Whole blocks only: a span of 100 with n = 3 gives 33.
    return axis == 0 ? (w.x1 - w.x0) / n : (w.y1 - w.y0) / n;
}

bool FrameCrop::RepairRawBadPixels(croppedI& frame, bool mono) const
{
    if (!badPixelMap)
        return false;
    BadPixelCursor cursor(*badPixelMap);
    // With no entries the frame is not touched.
    return cursor.Count() > 0 && cursor.RepairRaw(frame, mono);
}

bool FrameCrop::RepairBadPixels(const Arry& image) const
{
    if (!badPixelMap)
        return false;
    BadPixelCursor cursor(*badPixelMap);
    return cursor.Count() > 0 && cursor.RepairImage(image);
}
