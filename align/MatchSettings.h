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
    uint32_t flags = 0x12ae; // MatchFlag bits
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

// The bits of MatchSettings::flags, one for each check box of the alignment
// dialog in its order.
enum : uint32_t {
    MatchFlagSection = 0x1,          // detect the master's stars in the active section only
    MatchFlagUnselectBad = 0x2,      // also unselect badly rated images
    MatchFlagSkipMarked = 0x4,       // ignore images already marked
    MatchFlagMedian = 0x8,           // remove hot pixels by a median filter first
    MatchFlagKeepStars = 0x10,       // keep the master's stars found before
    MatchFlagPeakFit = 0x20,         // star positions by peak fits
    MatchFlagBlock = 0x40,           // only the list's block
    MatchFlagSkipAligned = 0x80,     // ignore images already aligned
    MatchFlagPlaneRed = 0x100,       // colour planes for detection
    MatchFlagPlaneGreen = 0x200,
    MatchFlagPlaneBlue = 0x400,
    MatchFlagPlanes = 0x700,
    MatchFlagThirdOrder = 0x800,     // third-order transform
    MatchFlagUndistortMaster = 0x1000, // also undistort the master by the template
    MatchFlagDistortionStep = 0x2000, // with third order: linear match, then a distortion fit
    MatchFlagDialogBits = 0x3FFF,    // the bits the dialog shows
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
