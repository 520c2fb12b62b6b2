// The settings of an automatic alignment, a value record filled alike by the
// alignment dialog, the command language and the settings store, and the
// numeric parameters of one matcher run derived from them.
#pragma once

#include <cstdint>

#include "align/MatchResult.h"
#include "align/StarDetectSettings.h"
#include "base/ArryDim.h"

struct MatchSettings {
    StarDetectSettings detection;
    // 0x2 also unselect badly rated images; 0x700 colour planes for
    // detection; 0x800 third-order transform; 0x2000 with 0x800: linear
    // match followed by a distortion fit; other bits: alignment dialog.
    uint32_t flags = 0x12ae;
    int16_t scalingMode = 2; // 0 exact 1x, 1 free isotropic, 2 isotropic snapped to integers, 3 anisotropic
    int32_t minStars = 6;    // least number of identified stars for a linear alignment
    double criteria[6] = {10.0, 1.0, 100.0, 10.0, 0.0, 0.0}; // rating weights and limit
    SubFieldRange section[2] = {{0xFFFFFFFFu, 0xFFFFFFFFu, 1}, {0, 0xFFFFFFFFu, 1}}; // x start "-1": whole master
    uint16_t matchRadius = 5; // largest distance of paired stars, pixels
    MatchResult result;       // the last match: similarity and transform
    int32_t imagesDone = 0;   // images processed so far in this run
};

// The program-wide default settings.
inline MatchSettings GetDefaultMatchSettings()
{
    return MatchSettings{};
}

enum : uint32_t {
    MatchFlagThirdOrder = 0x800,
    MatchFlagDistortionStep = 0x2000,
};

// What the triangle matcher and the fits of one run are told.
struct MatchParams {
    int32_t order = 1;    // of the transform to fit
    int32_t maxIter = 3;  // refits with outlier rejection
    int32_t minStars = 6;
    int32_t minPairs = 3; // 3, 6 or 8 for order 1, 2 or 3
    int32_t minMatches = 6;
    int32_t mode = 3;     // MatchMode bits
    double triangleRadius = 0.003;
    double matchRadius = 5.0;
    double rotAngle = -999.0; // -999: no rotation limit (the only value used)
    double rotTol = -999.0;
    double haltSigma = 1e-12;
    double minScale = -1.0; // -1: no scale limit
    double maxScale = -1.0;

    // Order, pair minima, mode word and scale limits from the settings.
    static MatchParams FromSettings(const MatchSettings& settings);
};

// Pairs a fit of the order needs: 3, 6 or 8; 0 for another order.
int RequiredPairs(int order);
