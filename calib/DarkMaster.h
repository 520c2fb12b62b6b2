// The window's dark master: a master frame with the scaled dark actually
// subtracted. The scaled dark weights the dark against the bias (weighting
// mode) or keeps only hot pixels above a threshold (hot-pixel mode), and can
// be brought once to a raw frame's black level.
#pragma once

#include "calib/MasterFrame.h"
#include "image/RawDark.h"

#include <cstdint>

class DarkMaster : public MasterFrame, public RawDarkSource {
public:
    Arry scaled;               // empty when the dark is used unchanged
    double scaleFactor = 1.0;  // dark weight the scaled dark was computed with
    int32_t threshold = -1;    // hot-pixel threshold; -1 in weighting mode
    bool blackPending = false; // still to be brought to a raw black level
    int32_t appliedBlack = 0;

    // Computes the scaled dark for weight x and threshold t (t > 0 hot
    // pixels, t < 0 weighting, t = 0 plain copy) against an optional bias of
    // the dark's shape; pend asks for a later black adjustment when there is
    // no bias. Nothing when the scaled dark is current.
    void ComputeScaled(double x, int32_t t, bool pend, const MasterFrame* bias);
    // Drops the scaled dark.
    void DropScaled();
    int32_t GetAppliedBlack() const { return scaled.IsEmpty() ? 0 : appliedBlack; }

    const Arry* RawDarkImage() const override;
    void AdjustToBlack(int32_t black) override;
    int32_t AppliedBlack() const override { return GetAppliedBlack(); }
};
