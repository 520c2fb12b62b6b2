// The prepared state of one image computation, shared read-only by the row
// bands that compute the pixels (and by the brightness pass of the
// star-fringe map): source region, correction, Bayer path, level tables,
// gradation, fringe moderation, saturation and target.
#pragma once

#include "base/Arr2DIter.h"
#include "calib/CorrIter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class StarFringeMap;

struct ComputeState {
    enum Path : int { kPassThrough = 0, kMosaic = 1, kInterpolate = 2 };

    Arr2DIter src; // the source region
    uint32_t W = 0;
    uint32_t H = 0;
    int kind = 0;  // 0 RGB 8 bit, 1 RGB 16 bit, 2 grey 8.8
    int path = kPassThrough;
    int outMode = 0; // 0 DIB colour, 1 array colour, 2 DIB raw sample, 3 array raw sample

    // The Bayer iterator's set-up, copied into every band's own iterator.
    uint32_t debayerMode = 0;
    uint32_t debayerGain = 256;
    int32_t redFactor = 0;
    int32_t greenFactor = 0;
    uint8_t colPhase = 255;
    uint8_t rowPhase = 0;

    CorrIter corr;
    // Fixed-point 8.8 preamplification before the dark, when hasP.
    bool hasP = false;
    uint32_t P = 0;

    bool active[3] = {false, false, false};
    bool graded[3] = {false, false, false};
    int n = 0;
    bool anyGraded = false;
    bool huePreserve = false;
    bool joint = false;
    int32_t oc[3] = {0, 0, 0};
    std::vector<uint16_t> levels; // three tables of 65536 entries
    const uint16_t* gradation = nullptr;

    bool fringe = false;
    double threshold = 0.0;
    uint16_t slope[256] = {};
    const StarFringeMap* map = nullptr;

    int32_t s = 0; // saturation amount
    int32_t b = -1;
    bool greyOut = false;

    uint8_t* dst = nullptr; // target pixel (0, 0)
    int64_t dstStepX = 0;
    int64_t dstStepY = 0;

    const uint16_t* Level(int c) const { return levels.data() + size_t(c) * 65536; }
};

// Rows y0 .. y1 - 1 of the target. Throws on allocation failure.
void ComputeRows(const ComputeState& st, uint32_t y0, uint32_t y1);
// Brightness (0..255) of rows y0 .. y1 - 1 of the region into
// out[y x W + x], without the preamplification.
void FringeBrightnessRows(const ComputeState& st, uint32_t y0, uint32_t y1, uint8_t* out);
