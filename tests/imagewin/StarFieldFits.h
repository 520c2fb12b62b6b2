// A generated star field written as a 16-bit grey FITS file: a dim noisy sky
// with Gaussian stars at fixed-seed positions, for the tests that open and
// show an image in an image window.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "image/FitsWriter.h"

struct StarPoint {
    int x, y;        // centre, y counted from the top row
    double peak;
};

// The stars of the field of w x h: count stars with a seed of their own.
inline std::vector<StarPoint> StarFieldStars(int w, int h, int count)
{
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> px(6, w - 7), py(6, h - 7);
    std::uniform_real_distribution<double> peak(30000, 60000);
    std::vector<StarPoint> stars;
    for (int i = 0; i < count; ++i)
        stars.push_back({px(rng), py(rng), peak(rng)});
    return stars;
}

// Writes the field; null on success, else the writer's message.
inline const char* WriteStarField(const std::string& path, int w, int h, int count)
{
    std::vector<double> sky(static_cast<size_t>(w) * h);
    std::mt19937 rng(17);
    std::normal_distribution<double> noise(800, 40);
    for (double& v : sky)
        v = noise(rng);
    for (const StarPoint& s : StarFieldStars(w, h, count))
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                sky[static_cast<size_t>(s.y + dy) * w + (s.x + dx)] += s.peak * std::exp(-(dx * dx + dy * dy) / 4.0);
    return WriteFitsPlanes(path.c_str(), w, h, 1, false, false,
                           [&](int, void* samples) {
                               auto* out = static_cast<uint16_t*>(samples);
                               // FITS rows run from the bottom of the picture.
                               for (int y = 0; y < h; ++y)
                                   for (int x = 0; x < w; ++x)
                                       out[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(
                                           std::min(65535.0, sky[static_cast<size_t>(h - 1 - y) * w + x]));
                           },
                           "Sternfeld");
}
