// Shading of surface cells by up to three coloured lights, and the colour
// value a cell gives a colour scale by the curve's colour source.
#pragma once

#include <cstdint>

struct LightSource {
    double factor[3] = {};   // per colour channel (low byte first): channel / 255 × shading / 100
    double dir[3] = {0, 0, 1};

    // Angles in degrees in the X/Y and in the X/Z plane.
    void Set(double angleXY, double angleXZ, uint32_t color, int shading);
};

class SurfaceShading {
public:
    static constexpr int kMaxLights = 3;

    // Shading in per cent; below 1 the colours stay as they are.
    void Init(int shading, bool ignoreOrientation);
    // A light is on when its colour is positive.
    void AddLight(double angleXY, double angleXZ, int32_t color);
    bool Active() const { return shading_ >= 1; }
    // The colour multiplied channel by channel by ambient + Σ light × incidence
    // (each factor at most 1) for a cell of slopes gx in x and gy in depth.
    uint32_t Shade(uint32_t color, double gx, double gy) const;

private:
    int shading_ = 0;
    bool ignoreOrientation_ = false;
    double ambient_ = 1;
    LightSource lights_[kMaxLights];
    int count_ = 0;
};

// The colour value of a cell by colour source: 0 the mean, 3 the maximum,
// 4 the minimum of the two corner heights h0, h1; 2 the tilt, 5 the
// rotation from the slopes. False for sources without colour coding here
// (1, the data value as RGB, goes through the Z axis).
bool SurfaceColorValue(int source, double h0, double h1, double gx, double gy, double& value);
