// The crop and bad-pixel step of opening a frame: the window kept of the
// frame, the margins actually applied, and the attached bad-pixel map whose
// margins narrow the window and whose pixels are repaired.
#pragma once

#include "image/BadPixelMap.h"
#include "image/CropWindow.h"

#include <cstdint>

class Arry;
class croppedI;

struct FrameCrop {
    CropWindow window;
    // Margins applied at open, in the picture's orientation.
    int32_t cropLeft = 0;
    int32_t cropRight = 0;
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
    // Not owned; the map with its crop margins, or null.
    const Arry* badPixelMap = nullptr;

    // Block size of a decoding method: n for -n (n >= 2), else 1.
    static int32_t BlockSize(int method);

    // The window becomes the whole frame, narrowed by the map's margins when
    // they are not all 0 (widened to minSize); the applied margins are
    // stored. Returns the parity of the window origin: bit 0 x0, bit 1 y0.
    int ApplyCrop(CropWindow& target, int32_t minSize, bool rowsInFileOrder);

    // The window becomes the whole width x height frame; with a map that
    // crops but lists no pixels the crop is applied now (true). Otherwise
    // pixels are repaired on the whole frame first and the crop follows
    // later (false).
    bool PrepareCropOnly(int32_t width, int32_t height, bool rowsInFileOrder);

    // Crops a raw frame for a decoding method; returns the pattern the
    // decoded window has: parity XOR the frame's pattern XOR 2.
    int ApplyRawCrop(croppedI& frame, int method);

    // Size along an axis (0 x, 1 y) after crop and block reduction of a
    // width x height frame; a frame of unknown size (0) gives the cursor's
    // columns or rows.
    int32_t CroppedSize(int axis, int32_t width, int32_t height, int method,
                        int32_t cursorColumns, int32_t cursorRows);

    // Repair on the raw samples or on the decoded image when a map with at
    // least one pixel is attached.
    bool RepairRawBadPixels(croppedI& frame, bool mono) const;
    bool RepairBadPixels(const Arry& image) const;

private:
    bool MapCrops(CropMargins& margins) const;
};
