// A smooth surface made of small two-dimensional polynomials fitted in
// overlapping tiles of an image and blended with tent weights, for
// backgrounds that no single low-order polynomial follows. The result is a
// packed 16-bit image of the image's shape.
#pragma once

#include <cstdint>

class Arry;
class ProgressInfo;
struct ChannelSelection;

inline constexpr const char* kTileShorterThanOrder = "Die Kachelgröße muss die Polynomordnung übertreffen";

struct TileFitParams {
    int32_t order = 0;
    uint32_t tile = 0;         // nominal tile length T
    uint32_t margin = 0;       // T / 8
    uint32_t overlap = 0;      // 3 (T / 8)
    double failure = 1.0;      // value of a plane no tile of which was fitted: 1 flat, 0 dark
    uint16_t smallest = 65535; // smallest and largest surface value of a flat
    uint16_t largest = 0;
    bool flat = true;

    // Order and tile with the margin and overlap that go with it.
    void Set(int32_t k, uint32_t t, bool isFlat);
};

// Fits the tiles of image Z (packed pixels, x by y) and writes the blended
// surface into S. x and y are resized to the fitted tile lengths and filled
// from -5 to 5. limit L and weight limit W select the samples. Returns null,
// an empty text when the progress window was closed, or a failure text.
const char* FitTiledPolynomial(Arry& x, Arry& y, const Arry& z, TileFitParams& params, Arry& s,
                               const ChannelSelection& sel, uint16_t limit, uint16_t weightLimit,
                               ProgressInfo* progress);
