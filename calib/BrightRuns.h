// Touching up the stripes that saturated stars leave along the image
// columns: along each column of a colour plane, the pixels that follow a
// run of nearly maximal brightness towards row 0 get a fixed offset,
// constant or fading linearly, while the bright pixels keep their values.
#pragma once

#include <cstdint>

class Arry;
struct SubFieldRange;

struct AntiBloomingParams {
    int32_t strength = 5;     // S: offset after a bright run, -65535 .. 65535
    int32_t decay = 1500;     // D: pixels over which the offset fades to 0; 0 no fading
    int32_t tolerance = 15;   // T: per mille below the maximum that still counts as bright
    int32_t useFlat = 1;      // judge brightness with the master flat multiplied in
};

// The pattern value of an image that is no mosaic: plane k is channel k.
inline constexpr int kBrightRunsNoMosaic = 4;

// Corrects plane `plane` of image (packed 16-bit pixels) in place. pattern
// 0..3 is the Bayer pattern of a mosaic (plane 0..3 a mosaic position read
// from the first channel word), kBrightRunsNoMosaic makes plane 0..2 the
// channel word. area (x range, then y range; null = whole) gives the
// columns and the rows over which the maximum is taken; with extend the
// walk goes on below the area down to row 0. A flat (packed pixels of the
// image's shape, else ignored) makes a pixel's brightness
// floor(v x f / 65536). Returns the number of bright runs met, positive
// exactly when some pixel was brighter than the plane's threshold.
int64_t CorrectBrightRuns(Arry& image, const AntiBloomingParams& params, int plane, int pattern,
                       const SubFieldRange* area, bool extend, const Arry* flat);
