// Seeded synthetic star fields for the detection tests and benchmark:
// Gaussian stars sampled at pixel centres (the profile the fit models),
// elongated and Moffat stars, hot pixels, a satellite trail and rings about
// bright stars on a sky with Poisson and read noise (gain 1), optionally
// rising across the frame, and the plane statistics detection reads.
// RealisticCatalogue and HotPixelsBeside make fields like those users have:
// stars at every separation, blended pairs, hot pixels beside bright stars.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "align/StarList.h"
#include "align/StarPlane.h"
#include "image/ColourPlaneIter.h"

struct FieldStar {
    double x = 0.0, y = 0.0; // centre in pixels (pixel centres at integers)
    double amplitude = 0.0;  // peak above the sky
    double width = 1.6;      // 1/e radius along the major axis
    double minorWidth = 0.0; // 0: round
    double angle = 0.0;      // major axis direction, radians
    double moffatBeta = 0.0; // > 0: amplitude·(1 + q)^-beta in place of exp(-q)

    double Value(double px, double py) const
    {
        const double dx = px - x, dy = py - y;
        const double u = dx * std::cos(angle) + dy * std::sin(angle);
        const double v = -dx * std::sin(angle) + dy * std::cos(angle);
        const double wb = minorWidth > 0.0 ? minorWidth : width;
        const double q = u * u / (width * width) + v * v / (wb * wb);
        if (moffatBeta > 0.0)
            return amplitude * std::pow(1.0 + q, -moffatBeta);
        return amplitude * std::exp(-q);
    }
};

// Seeded round stars centred on the origin, within +-halfRange in both axes
// and at least 16 px apart, with peak SNR 50 to 400 over the sky's noise.
inline std::vector<FieldStar> StarCatalogue(uint32_t seed, size_t n, double halfRange, double sky,
                                            double readNoise)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(-halfRange, halfRange), unit(0.0, 1.0);
    const double noise = std::sqrt(sky + readNoise * readNoise);
    std::vector<FieldStar> stars;
    while (stars.size() < n) {
        const double x = pos(rng), y = pos(rng);
        bool clear = true;
        for (const FieldStar& s : stars)
            clear = clear && std::hypot(s.x - x, s.y - y) >= 16.0;
        if (clear)
            stars.push_back({x, y, noise * 50.0 * std::pow(8.0, unit(rng)), 2.0});
    }
    return stars;
}

// Seeded stars as a real field holds them, centred on the origin within
// +-halfWidth, +-halfHeight: peak SNR log-uniform from snrLow to snrHigh over
// the noise, positions anywhere (no distance kept, so some overlap), and
// about blendShare of them with a companion 1.5 to 6 px away of 0.3 to 1
// times their peak (a blended pair), appended right after them.
inline std::vector<FieldStar> RealisticCatalogue(uint32_t seed, size_t n, double halfWidth, double halfHeight,
                                                 double noise, double snrLow, double snrHigh, double blendShare,
                                                 double width = 2.0)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<FieldStar> stars;
    while (stars.size() < n) {
        FieldStar s;
        s.x = (2.0 * unit(rng) - 1.0) * halfWidth;
        s.y = (2.0 * unit(rng) - 1.0) * halfHeight;
        s.amplitude = noise * snrLow * std::pow(snrHigh / snrLow, unit(rng));
        s.width = width;
        stars.push_back(s);
        if (unit(rng) < blendShare && stars.size() < n) {
            const double d = 1.5 + 4.5 * unit(rng), a = 2.0 * M_PI * unit(rng);
            FieldStar c = s;
            c.x += d * std::cos(a);
            c.y += d * std::sin(a);
            c.amplitude = s.amplitude * (0.3 + 0.7 * unit(rng));
            stars.push_back(c);
        }
    }
    return stars;
}

// Pixels 1.5 to 4 px beside each of the `count` brightest stars (pixel
// positions: the stars' centred positions plus centreX, centreY), as a
// sensor's hot pixels lie beside some stars of every frame.
inline std::vector<std::pair<int32_t, int32_t>> HotPixelsBeside(const std::vector<FieldStar>& stars, size_t count,
                                                                double centreX, double centreY, uint32_t seed)
{
    std::vector<const FieldStar*> order;
    for (const FieldStar& s : stars)
        order.push_back(&s);
    count = std::min(count, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end(),
                      [](const FieldStar* a, const FieldStar* b) { return a->amplitude > b->amplitude; });
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (size_t k = 0; k < count; ++k) {
        const double d = 1.5 + 2.5 * unit(rng), a = 2.0 * M_PI * unit(rng);
        out.push_back({static_cast<int32_t>(std::lround(order[k]->x + centreX + d * std::cos(a))),
                       static_cast<int32_t>(std::lround(order[k]->y + centreY + d * std::sin(a)))});
    }
    return out;
}

// A sky that rises linearly by `fraction` of its level from one side of a
// frame of width x height pixels to the other along the direction `angle`
// (radians), the frame's centre keeping the level given.
struct SkyGradient {
    SkyGradient(int32_t width, int32_t height, double level, double fraction, double angle)
        : level(level), centreX(0.5 * (width - 1)), centreY(0.5 * (height - 1))
    {
        const double span = std::fabs((width - 1) * std::cos(angle)) + std::fabs((height - 1) * std::sin(angle));
        perX = level * fraction * std::cos(angle) / span;
        perY = level * fraction * std::sin(angle) / span;
    }
    // The level at pixel (x, y).
    double At(double x, double y) const { return level + perX * (x - centreX) + perY * (y - centreY); }

    double level, centreX, centreY, perX = 0.0, perY = 0.0;
};

class StarField {
public:
    StarField(int32_t width, int32_t height, double sky, double readNoise, uint32_t seed)
        : width_(width), height_(height), sky_(sky), readNoise_(readNoise), rng_(seed),
          signal_(static_cast<size_t>(width) * height, sky)
    {
    }

    void AddStar(const FieldStar& s)
    {
        const int32_t reach = static_cast<int32_t>(std::ceil(s.width * (s.moffatBeta > 0 ? 12 : 5)));
        const int32_t cx = static_cast<int32_t>(std::lround(s.x));
        const int32_t cy = static_cast<int32_t>(std::lround(s.y));
        for (int32_t j = std::max(0, cy - reach); j <= std::min(height_ - 1, cy + reach); ++j)
            for (int32_t i = std::max(0, cx - reach); i <= std::min(width_ - 1, cx + reach); ++i)
                signal_[Index(i, j)] += s.Value(i, j) * Transmission(i, j);
        stars.push_back(s);
    }
    // Vignetting without a flat: the light that reaches a pixel falls to
    // 1 - depth r^2 of the centre's, r being the distance from the centre
    // over the half diagonal (corners at 1 - depth). The light in the frame
    // so far is dimmed, and all light added later (stars, sky, trails,
    // glows), not the hot pixels.
    void Vignette(double depth)
    {
        vignetting_ = depth;
        for (int32_t j = 0; j < height_; ++j)
            for (int32_t i = 0; i < width_; ++i)
                signal_[Index(i, j)] *= Transmission(i, j);
    }
    // The share of the light that reaches pixel (x, y).
    double Transmission(double x, double y) const
    {
        if (vignetting_ == 0.0)
            return 1.0;
        const double cx = 0.5 * (width_ - 1), cy = 0.5 * (height_ - 1);
        const double r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (cx * cx + cy * cy);
        return 1.0 - vignetting_ * r2;
    }
    // A glow of the moon or a town beyond the corner (0, 0): amplitude
    // there, falling as exp(-d^2 / reach^2) with the distance d from it.
    void AddCornerGlow(double amplitude, double reach)
    {
        glow_ = amplitude;
        glowReach_ = reach;
        for (int32_t j = 0; j < height_; ++j)
            for (int32_t i = 0; i < width_; ++i)
                signal_[Index(i, j)] += Glow(i, j) * Transmission(i, j);
    }
    // A steep glow beyond the corner (0, 0), or beyond the side x = 0 when
    // fromSide: amplitude there, falling as exp(-d / length) with the
    // distance d from it.
    void AddSteepGlow(double amplitude, double length, bool fromSide)
    {
        AddEdgeGlow(amplitude, length, fromSide ? GlowFrom::Left : GlowFrom::TopLeft);
    }
    // A steep glow beyond a side or a corner of the frame, falling as
    // exp(-d / length) with the distance d from the side or the corner.
    enum class GlowFrom { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
    void AddEdgeGlow(double amplitude, double length, GlowFrom from)
    {
        steep_ = amplitude;
        steepLength_ = length;
        steepFrom_ = from;
        for (int32_t j = 0; j < height_; ++j)
            for (int32_t i = 0; i < width_; ++i)
                signal_[Index(i, j)] += SteepGlow(i, j) * Transmission(i, j);
    }
    // A sky that rises linearly (see SkyGradient).
    void AddSkyGradient(double fraction, double angle)
    {
        gradient_ = SkyGradient(width_, height_, sky_, fraction, angle);
        for (int32_t j = 0; j < height_; ++j)
            for (int32_t i = 0; i < width_; ++i)
                signal_[Index(i, j)] += (gradient_.At(i, j) - sky_) * Transmission(i, j);
    }
    // The sky's level at a pixel (its glow and vignetting included).
    double SkyAt(double x, double y) const
    {
        return (gradient_.At(x, y) + Glow(x, y) + SteepGlow(x, y)) * Transmission(x, y);
    }
    // A single bright pixel above the sky.
    void AddHotPixel(int32_t i, int32_t j, double value)
    {
        signal_[Index(i, j)] += value;
        hotPixels.push_back({i, j});
    }
    // A straight trail of Gaussian cross-section from (x0, y0) to (x1, y1).
    void AddTrail(double x0, double y0, double x1, double y1, double amplitude, double width)
    {
        const double len = std::hypot(x1 - x0, y1 - y0);
        const double nx = -(y1 - y0) / len, ny = (x1 - x0) / len;
        for (int32_t j = 0; j < height_; ++j)
            for (int32_t i = 0; i < width_; ++i) {
                const double t = ((i - x0) * (x1 - x0) + (j - y0) * (y1 - y0)) / (len * len);
                if (t < 0.0 || t > 1.0)
                    continue;
                const double d = (i - x0) * nx + (j - y0) * ny;
                if (std::fabs(d) < 6.0 * width)
                    signal_[Index(i, j)] += amplitude * std::exp(-d * d / (width * width)) * Transmission(i, j);
            }
    }

    // A diffraction spike's arm from the centre of star s along angle
    // (radians), length px long, of Gaussian cross-section (1/e half width
    // width) holding share of the star's light: even along its length, or
    // fading linearly to nothing at its end.
    void AddSpike(const FieldStar& s, double angle, double length, double share, bool fading, double width = 0.8)
    {
        const double light = share * M_PI * s.width * (s.minorWidth > 0.0 ? s.minorWidth : s.width) * s.amplitude;
        const double root = light / (length * std::sqrt(M_PI) * width) * (fading ? 2.0 : 1.0);
        const double ux = std::cos(angle), uy = std::sin(angle);
        const double reach = length + 4.0 * width;
        const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(s.x - reach)));
        const int32_t x1 = std::min(width_ - 1, static_cast<int32_t>(std::ceil(s.x + reach)));
        const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(s.y - reach)));
        const int32_t y1 = std::min(height_ - 1, static_cast<int32_t>(std::ceil(s.y + reach)));
        for (int32_t j = y0; j <= y1; ++j)
            for (int32_t i = x0; i <= x1; ++i) {
                const double t = (i - s.x) * ux + (j - s.y) * uy, d = -(i - s.x) * uy + (j - s.y) * ux;
                if (t < 0.0 || t > length || std::fabs(d) > 4.0 * width)
                    continue;
                const double a = fading ? root * (1.0 - t / length) : root;
                signal_[Index(i, j)] += a * std::exp(-d * d / (width * width)) * Transmission(i, j);
            }
    }

    // A ring of Gaussian cross-section about (x, y), as the halo of a bright
    // star shows one (a diffraction ring, a reflection in the optics).
    void AddRing(double x, double y, double radius, double amplitude, double width)
    {
        const int32_t reach = static_cast<int32_t>(std::ceil(radius + 6.0 * width));
        const int32_t cx = static_cast<int32_t>(std::lround(x)), cy = static_cast<int32_t>(std::lround(y));
        for (int32_t j = std::max(0, cy - reach); j <= std::min(height_ - 1, cy + reach); ++j)
            for (int32_t i = std::max(0, cx - reach); i <= std::min(width_ - 1, cx + reach); ++i) {
                const double d = std::hypot(i - x, j - y) - radius;
                signal_[Index(i, j)] += amplitude * std::exp(-d * d / (width * width)) * Transmission(i, j);
            }
    }

    // Draws the noisy 16-bit frame and its plane statistics.
    StarPlane Render()
    {
        pixels_.resize(signal_.size());
        std::normal_distribution<double> read(0.0, readNoise_);
        double sum = 0.0, squares = 0.0;
        for (size_t k = 0; k < signal_.size(); ++k) {
            std::poisson_distribution<int64_t> photons(signal_[k]);
            const double v = std::round(static_cast<double>(photons(rng_)) + read(rng_));
            const uint16_t p = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
            pixels_[k] = p;
            sum += p;
            squares += static_cast<double>(p) * p;
        }
        return MakePlane(sum, squares);
    }
    // The frame with Gaussian noise of the Poisson and read noise's
    // variance, one standard normal per pixel drawn from noiseSeed: two
    // fields rendered with one seed differ only where their light does
    // (a frame and the same frame with a trail or a glow added).
    StarPlane RenderSharedNoise(uint32_t noiseSeed)
    {
        pixels_.resize(signal_.size());
        std::mt19937_64 rng(noiseSeed);
        std::normal_distribution<double> unit(0.0, 1.0);
        double sum = 0.0, squares = 0.0;
        for (size_t k = 0; k < signal_.size(); ++k) {
            const double s = signal_[k];
            const double v = std::round(s + std::sqrt(std::max(s, 0.0) + readNoise_ * readNoise_) * unit(rng));
            const uint16_t p = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
            pixels_[k] = p;
            sum += p;
            squares += static_cast<double>(p) * p;
        }
        return MakePlane(sum, squares);
    }
    // The noise-free frame, rounded.
    StarPlane RenderExact()
    {
        pixels_.resize(signal_.size());
        double sum = 0.0, squares = 0.0;
        for (size_t k = 0; k < signal_.size(); ++k) {
            pixels_[k] = static_cast<uint16_t>(std::clamp(std::round(signal_[k]), 0.0, 65535.0));
            sum += pixels_[k];
            squares += static_cast<double>(pixels_[k]) * pixels_[k];
        }
        return MakePlane(sum, squares);
    }

    std::mt19937_64& Rng() { return rng_; }
    double Sky() const { return sky_; }
    double ReadNoise() const { return readNoise_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    std::vector<FieldStar> stars;
    std::vector<std::pair<int32_t, int32_t>> hotPixels;

private:
    size_t Index(int32_t i, int32_t j) const { return static_cast<size_t>(j) * width_ + i; }
    double Glow(double x, double y) const
    {
        return glow_ > 0.0 ? glow_ * std::exp(-(x * x + y * y) / (glowReach_ * glowReach_)) : 0.0;
    }

    double SteepGlow(double x, double y) const
    {
        if (!(steep_ > 0.0))
            return 0.0;
        // Distances from the left or top side, and from the right or bottom
        // one (the last pixel's centre lies on it).
        const double right = width_ - 1 - x, bottom = height_ - 1 - y;
        double d = 0.0;
        switch (steepFrom_) {
        case GlowFrom::Left: d = x; break;
        case GlowFrom::Right: d = right; break;
        case GlowFrom::Top: d = y; break;
        case GlowFrom::Bottom: d = bottom; break;
        case GlowFrom::TopLeft: d = std::hypot(x, y); break;
        case GlowFrom::TopRight: d = std::hypot(right, y); break;
        case GlowFrom::BottomLeft: d = std::hypot(x, bottom); break;
        case GlowFrom::BottomRight: d = std::hypot(right, bottom); break;
        }
        return steep_ * std::exp(-d / steepLength_);
    }

    StarPlane MakePlane(double sum, double squares) const
    {
        StarPlane plane;
        plane.pixels = pixels_.data();
        plane.width = width_;
        plane.height = height_;
        const double n = static_cast<double>(pixels_.size());
        plane.mean = sum / n;
        plane.sigma = std::sqrt(std::max(plane.mean, squares / n - plane.mean * plane.mean));
        const SkyEstimate sky = EstimateSky(pixels_.data(), pixels_.size());
        plane.skyLevel = sky.level;
        plane.skyNoise = std::min(sky.noise, plane.sigma);
        plane.axisX = {0, 1, static_cast<float>(width_ / 2)};
        plane.axisY = {0, 1, static_cast<float>(height_ / 2)};
        return plane;
    }

    int32_t width_, height_;
    double sky_, readNoise_;
    SkyGradient gradient_{width_, height_, sky_, 0.0, 0.0};
    double vignetting_ = 0.0, glow_ = 0.0, glowReach_ = 1.0;
    double steep_ = 0.0, steepLength_ = 1.0;
    GlowFrom steepFrom_ = GlowFrom::TopLeft;
    std::mt19937_64 rng_;
    std::vector<double> signal_;
    std::vector<uint16_t> pixels_;
};

// The pixel position of a list's star (the list holds centred positions).
inline double PixelX(const StarList& list, int32_t k)
{
    return list.Star(k).x + list.axisX.offset;
}

inline double PixelY(const StarList& list, int32_t k)
{
    return list.Star(k).y + list.axisY.offset;
}

// The list's star nearest to (x, y) within radius, or -1.
inline int32_t NearestStar(const StarList& list, double x, double y, double radius)
{
    int32_t best = -1;
    double bestDistance = radius;
    for (int32_t k = 0; k < list.Count(); ++k) {
        const double d = std::hypot(PixelX(list, k) - x, PixelY(list, k) - y);
        if (d < bestDistance)
            best = k, bestDistance = d;
    }
    return best;
}

// The list's stars farther than radius from every star of the field.
inline int FalseStars(const StarList& list, const StarField& field, double radius)
{
    int n = 0;
    for (int32_t k = 0; k < list.Count(); ++k) {
        bool star = false;
        for (const FieldStar& s : field.stars)
            star = star || std::hypot(PixelX(list, k) - s.x, PixelY(list, k) - s.y) < radius;
        n += !star;
    }
    return n;
}
