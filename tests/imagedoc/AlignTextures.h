// Frames for the manual alignment tests: a lunar-like texture (craters and
// broad shading, smooth enough to be sampled between pixels) seen through a
// known shift, rotation and scale, as 16-bit colour images.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "base/ArryDim.h"
#include "calib/MasterImages.h"

struct AlignTexture {
    struct Crater {
        double x, y, r, depth;
    };
    std::vector<Crater> craters;
    AlignTexture(int w, int h, unsigned seed = 7)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> ux(0, w), uy(0, h), ur(4, 14), ud(0.4, 1.0);
        for (int i = 0; i < w * h / 900; ++i)
            craters.push_back({ux(rng), uy(rng), ur(rng), ud(rng)});
    }
    double operator()(double x, double y) const
    {
        double v = 26000.0 + 6000.0 * std::sin(x / 23.0) * std::cos(y / 31.0);
        for (const Crater& c : craters) {
            const double d2 = ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) / (c.r * c.r);
            if (d2 > 9.0)
                continue;
            const double rim = std::sqrt(d2) - 1.0;
            v += c.depth * (14000.0 * std::exp(-rim * rim * 8.0) - 9000.0 * std::exp(-d2 * 2.0));
        }
        return std::clamp(v, 0.0, 65535.0);
    }
};

// The texture through p_frame = c + s R(theta) (p - c) + t, c the centre.
inline Arry AlignTextureImage(const AlignTexture& tex, int w, int h, double tx = 0, double ty = 0, double theta = 0,
                              double s = 1)
{
    const double cx = w / 2.0, cy = h / 2.0, c = std::cos(theta), sn = std::sin(theta);
    return MasterImage(w, h, [&](int x, int y) {
        const double qx = x - cx - tx, qy = y - cy - ty;
        const double px = cx + (c * qx + sn * qy) / s, py = cy + (-sn * qx + c * qy) / s;
        const uint16_t v = static_cast<uint16_t>(std::lround(tex(px, py)));
        return dRGB16Pixel(v, v, v);
    });
}

inline SubFieldRange AlignRange(uint32_t start, uint32_t count)
{
    SubFieldRange r;
    r.start = start;
    r.count = count;
    return r;
}
