// Where the floating fit dialog sits: its option word, its offset from the
// fit window's top-right corner, remembering a position the user gave it,
// placing it at its offset within the screen, docking, and the 8-byte
// state that fit records store.
#pragma once

#include <cstdint>

struct FitDialogRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

struct FitDialogPlace {
    // Option bits.
    static constexpr uint32_t kFixed = 1;       // position fixed to the fit window
    static constexpr uint32_t kHidden = 2;      // hidden automatically, to be shown again
    static constexpr uint32_t kPlacing = 4;     // the dialog moves itself
    static constexpr uint32_t kAutoHide = 8;    // hide while another window is active
    static constexpr uint32_t kOptionMask = 0xFFFF;

    uint32_t options = kAutoHide;
    int32_t x = 0, y = 0;          // offset of the top-left corner from the fit window's top-right corner
    int32_t prevX = 0, prevY = 0;  // the offset before the last change

    // The offset of the dialog as it stands (nothing while it moves itself).
    void Remember(const FitDialogRect& fit, const FitDialogRect& dialog);
    // The place of the dialog at its offset, kept on the screen; false when
    // it is not to move (neither fixed nor hidden, and not forced: the
    // position it has is remembered instead).
    bool Place(bool force, const FitDialogRect& fit, const FitDialogRect& dialog, int32_t screenWidth,
               int32_t screenHeight, int32_t& toX, int32_t& toY);
    // Docked to the fit window's top-right corner (fixed, offset 0, 0).
    void Dock();
    // The offset before the last change becomes the current one again.
    void RestorePrevious()
    {
        x = prevX;
        y = prevY;
    }
};

// The dialog state of fit records: the option word and the data-curve style
// with bit 31 when the dialog is open (or hidden automatically), then the y
// and x offsets as i16. Without a dialog (place null) only the style.
void PackFitDialogState(uint8_t out[8], const FitDialogPlace* place, bool windowExists, int curveStyle);
// The state's parts; true when bit 31 asks for an open dialog.
bool UnpackFitDialogState(const uint8_t in[8], FitDialogPlace& place, int& curveStyle);

// The rows of the fit dialog: seven rows show parameters first .. first + 6.
constexpr int kFitDialogRows = 7;
// The largest first row of a model with count parameters (0 when they all fit).
inline int FitDialogLastFirstRow(int count)
{
    return count > kFitDialogRows ? count - kFitDialogRows : 0;
}
