/*
 * Keeps a dialog at an offset from the fit window's top-right corner, so it can follow that
 * window. Remember turns two rectangles into the offset and Place turns it back into a screen
 * position; while kPlacing is set, both Remember and Dock leave the offsets alone. The pack and
 * unpack functions carry options, curve style and offset through eight little-endian bytes.
 */
#include "fit/FitDialogPlace.h"

#include <algorithm>

#include "base/LeBytes.h"

void FitDialogPlace::Remember(const FitDialogRect& fit, const FitDialogRect& dialog)
{
    if (options & kPlacing)
        return;
    prevX = x;
    prevY = y;
    x = dialog.left - fit.right;
    y = dialog.top - fit.top;
}

bool FitDialogPlace::Place(bool force, const FitDialogRect& fit, const FitDialogRect& dialog, int32_t screenWidth,
                           int32_t screenHeight, int32_t& toX, int32_t& toY)
{
    if (!force && !(options & (kFixed | kHidden))) {
        Remember(fit, dialog);
        return false;
    }
    const int32_t w = dialog.Width(), h = dialog.Height();
    int32_t px = x + fit.right;
    if (px < 0)
        px = w <= fit.right ? 0 : std::max(px, fit.right - w);
    // With a 1000 wide screen, a 200 wide dialog and a fit window from 100 to 900, offset 0 gives
    // 900, which is pulled back to 800.
    if (px > screenWidth - w)
        px = screenWidth - w > fit.left ? screenWidth - w : std::min(px, fit.left);
    int32_t py = std::max(y + fit.top, 0);
    if (py > screenHeight - h)
        py = screenHeight - h >= fit.top ? screenHeight - h : std::min(py, fit.top);
    toX = px;
    toY = py;
    return true;
}

void FitDialogPlace::Dock()
{
    if (!(options & kPlacing)) {
        prevX = x;
        prevY = y;
        x = 0;
        y = 0;
    }
    options |= kFixed;
}

void PackFitDialogState(uint8_t out[8], const FitDialogPlace* place, bool windowExists, int curveStyle)
{
    uint32_t word = (static_cast<uint32_t>(curveStyle) & 3u) << 16;
    int16_t y = 0, x = 0;
    if (place) {
        word |= place->options & FitDialogPlace::kOptionMask;
        if (windowExists || (place->options & FitDialogPlace::kHidden))
            word |= 0x80000000u;
        y = static_cast<int16_t>(place->y);
        x = static_cast<int16_t>(place->x);
    }
    PutU32LE(out, word);
    PutU16LE(out + 4, static_cast<uint16_t>(y));
    PutU16LE(out + 6, static_cast<uint16_t>(x));
}

bool UnpackFitDialogState(const uint8_t in[8], FitDialogPlace& place, int& curveStyle)
{
    const uint32_t word = GetU32LE(in);
    curveStyle = static_cast<int>((word >> 16) & 3u);
    // The style is already handed out here; place keeps its former values when false is returned.
    if (!(word & 0x80000000u))
        return false;
    place.options = word & FitDialogPlace::kOptionMask;
    place.y = static_cast<int16_t>(GetU16LE(in + 4));
    place.x = static_cast<int16_t>(GetU16LE(in + 6));
    return true;
}
