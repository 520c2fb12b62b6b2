// Mosaics for the demosaicing tests: a row-major grid of three channels that
// the straightforward references work on, and its transfer to and from a
// packed-pixel image array (x dimension 0, y dimension 1).
#pragma once

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

struct Grid {
    int w = 0;
    int h = 0;
    std::vector<std::array<int32_t, 3>> px;

    Grid(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
    std::array<int32_t, 3>& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const std::array<int32_t, 3>& At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    bool operator==(const Grid& o) const { return w == o.w && h == o.h && px == o.px; }
};

inline int Parity(int v)
{
    return ((v % 2) + 2) % 2;
}

// Colour of (x, y) for column phase cp and row phase rp, written out as
// the two row kinds of a mosaic: red rows R G R G, blue rows G B G B.
inline int RefColour(int cp, int rp, int x, int y)
{
    const bool redRow = Parity(y + rp) == 1;
    const bool firstOfPair = Parity(x + cp) == 0;
    if (redRow)
        return firstOfPair ? 0 : 1;
    return firstOfPair ? 1 : 2;
}

// A mosaic: the own channel of every pixel from value(x, y), the others
// holding a marker the methods must overwrite or keep as the method says.
template <class F>
Grid MakeMosaic(int w, int h, int cp, int rp, F value)
{
    Grid g(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto& p = g.At(x, y);
            p = {7, 7, 7};
            p[RefColour(cp, rp, x, y)] = value(x, y);
        }
    return g;
}

inline Grid RandomMosaic(int w, int h, int cp, int rp, uint32_t seed, int lo = 0, int hi = 65535)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    return MakeMosaic(w, h, cp, rp, [&](int, int) { return d(rng); });
}

// A smooth scene with edges and noise, where the direction choices matter.
inline Grid SceneMosaic(int w, int h, int cp, int rp, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-300, 300);
    return MakeMosaic(w, h, cp, rp, [&](int x, int y) {
        int v = 8000 + 90 * x + 40 * y + noise(rng);
        if ((x / 7 + y / 5) % 3 == 0)
            v += 20000;
        if (x > y)
            v += 9000;
        return v < 0 ? 0 : (v > 65535 ? 65535 : v);
    });
}

inline void GridToArray(const Grid& g, Arry& a, uint16_t tag = dRGB16Pixel::kTag)
{
    const int32_t ext[2] = {g.w, g.h};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int x = 0; x < g.w; ++x)
        for (int y = 0; y < g.h; ++y) {
            const auto& p = g.At(x, y);
            dRGB16Pixel(uint16_t(p[0]), uint16_t(p[1]), uint16_t(p[2]), tag)
                .StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
        }
}

inline Grid ArrayToGrid(const Arry& a)
{
    Arr2DIter it;
    it.Init(&a);
    Grid g(int(it.Lane(0).count), int(it.Lane(1).count));
    for (int x = 0; x < g.w; ++x)
        for (int y = 0; y < g.h; ++y) {
            const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
            g.At(x, y) = {p.Red(), p.Green(), p.Blue()};
        }
    return g;
}
