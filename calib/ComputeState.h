// The prepared state of one image computation, shared read-only by the
// tiles that compute the pixels (and by the brightness pass of the
// star-fringe map): source region, correction, Bayer path, level tables,
// gradation, fringe moderation, saturation and target.
#pragma once

#include "base/Arr2DIter.h"
#include "calib/CorrIter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class DebayerIter;
class StarFringeMap;

struct ComputeState {
    enum Path : int { kPassThrough = 0, kMosaic = 1, kInterpolate = 2 };

    Arr2DIter src; // the source region
    uint32_t W = 0;
    uint32_t H = 0;
    int kind = 0;  // 0 RGB 8 bit, 1 RGB 16 bit, 2 grey 8.8
    int path = kPassThrough;
    int outMode = 0; // 0 DIB colour, 1 array colour, 2 DIB raw sample, 3 array raw sample

    // The Bayer iterator's set-up, copied into every worker's own iterator.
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
    std::vector<uint8_t> levels8; // their high bytes, for a DIB without per-pixel steps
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
    const uint8_t* Level8(int c) const { return levels8.data() + size_t(c) * 65536; }
};

// One tile of the region: rows y0 .. y1 - 1, columns x0 .. x1 - 1.
struct ComputeTile {
    uint32_t y0, y1, x0, x1;
};

// What a thread keeps from tile to tile: its own cursors, correction and
// Bayer iterator (whose row buffers are then allocated once).
struct ComputeWorker {
    explicit ComputeWorker(const ComputeState& st);
    ComputeWorker(const ComputeWorker&) = delete;
    ComputeWorker& operator=(const ComputeWorker&) = delete;
    ~ComputeWorker();

    // Starts the interpolation at row y0 over columns x0 - 1 .. x1 (within
    // the region): the columns beyond the tile make its edge columns equal
    // to those of a whole row.
    void BeginInterpolation(const ComputeState& st, const ComputeTile& t, bool withGain);

    Arr2DIter src;
    CorrIter corr;
    std::unique_ptr<DebayerIter> it;
};

// The target pixels of a tile. Throws on allocation failure.
void ComputePixels(const ComputeState& st, ComputeWorker& w, const ComputeTile& t);
// Brightness (0..255) of a tile into out[y x W + x], without the
// preamplification.
void FringeBrightness(const ComputeState& st, ComputeWorker& w, const ComputeTile& t, uint8_t* out);
