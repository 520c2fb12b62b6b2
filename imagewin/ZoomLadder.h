// The zoom steps of the image window in 1/256 (256 = one image pixel per
// screen pixel): the ladder of steps, the size of a zoomed image and the
// zoom that fits an image into an area without enlarging it.
#pragma once

#include <cstdint>

namespace zoom {

constexpr int kUnit = 256;

// The zoom after one step: 0 resets to 256; +1 and -1 climb the ladder
// 128, 160, 192, 256, 320, 384, 512, 640, ... (seven doublings either way
// at most); any other step s scales by s / 256 within 16 .. 4096.
int Step(int zoom, int step);
// One axis of a zoomed image: w x z / 256, but 1 when that product is below 512.
int32_t ZoomedSize(int32_t w, int z);
// The zoom after fitting an image of w x h into an area of cw x ch: stepped
// up towards the fitting value but not beyond 256, then down until it fits.
int Fit(int zoom, int32_t w, int32_t h, int32_t cw, int32_t ch);

} // namespace zoom
