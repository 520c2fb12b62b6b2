// Surface shading and cell colour values.
#include "diagram/SurfaceShading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/ColorPalette.h"

// Shading scales each channel: white at shading 50 gives a factor of 0.5 per channel.
void LightSource::Set(double angleXY, double angleXZ, uint32_t color, int shading)
{
    const double s = shading / 100.0;
    for (int k = 0; k < 3; ++k)
        factor[k] = ((color >> (8 * k)) & 0xFF) / 255.0 * s;
    const double p = angleXY * std::numbers::pi / 180, q = angleXZ * std::numbers::pi / 180;
    // The direction has length 1 for any pair of angles, so Shade divides only by the length of
    // the slope vector.
    dir[0] = std::cos(p) * std::cos(q);
    dir[1] = std::sin(p) * std::cos(q);
    dir[2] = std::sin(q);
}

void SurfaceShading::Init(int shading, bool ignoreOrientation)
{
    shading_ = shading;
    ignoreOrientation_ = ignoreOrientation;
    // At shading 30 the unlit share is 0.7 and a white light can add up to 0.3.
    ambient_ = shading >= 1 ? 1 - shading / 100.0 : 1;
    // Dropping the old lights here means Init must come before AddLight, which also reads the
    // shading set above.
    count_ = 0;
}

void SurfaceShading::AddLight(double angleXY, double angleXZ, int32_t color)
{
    if (shading_ < 1 || color <= 0 || count_ >= kMaxLights)
        return;
    lights_[count_++].Set(angleXY, angleXZ, static_cast<uint32_t>(color), shading_);
}

uint32_t SurfaceShading::Shade(uint32_t color, double gx, double gy) const
{
    if (shading_ < 1)
        return color;
    double f[3] = {ambient_, ambient_, ambient_};
    // At least 1 because of the constant term, so the division below is defined even for a level
    // cell.
    const double norm = std::sqrt(gx * gx + gy * gy + 1);
    for (int i = 0; i < count_; ++i) {
        const LightSource& l = lights_[i];
        double incidence = (l.dir[0] * gx + l.dir[1] * gy + l.dir[2]) / norm;
        // A cell turned away from the light gets nothing from it, or, with orientation ignored, as
        // much as if it faced it.
        if (incidence < 0)
            incidence = ignoreOrientation_ ? -incidence : 0;
        for (int k = 0; k < 3; ++k)
            f[k] += l.factor[k] * incidence;
    }
    // One channel at a time through the palette's scaling.
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k)
        out |= ScaleColor(color & (0xFFu << (8 * k)), std::min(f[k], 1.0));
    return out;
}

bool SurfaceColorValue(int source, double h0, double h1, double gx, double gy, double& value)
{
    switch (source) {
    case 0: value = (h0 + h1) / 2; return true;
    case 3: value = std::max(h0, h1); return true;
    case 4: value = std::min(h0, h1); return true;
    // A level cell gives 0, slopes (1, 0) give about 0.29, and steeper cells approach 1.
    case 2: value = std::fabs(1 - 1 / std::sqrt(gx * gx + gy * gy + 1)); return true;
    case 5: {
        // Dividing by the slope's length leaves a sine from -1 to 1, mapped to 0 to 1: slopes (0,
        // 2) give 1 and (0, -2) give 0.
        const double g = std::hypot(gx, gy);
        // A level cell faces no direction: the middle of the scale.
        value = g > 0 ? (gy / g + 1) / 2 : 0.5;
        return true;
    }
    default: return false;
    }
}
