// Reflex and scatter kernels and the spreading of bright pixels (see
// ReflexSpread.h). Rows of the sums spread over the cores: every thread
// owns a band of output rows and adds all sources reaching it in serial
// order, so each sum is the same to the bit on any number of threads.
#include "calib/ReflexSpread.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/ProgressInfo.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"
#include "image/BayerPhase.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// The weights are indexed by squared distance from the centre, 0 to n = r², and start at zero.
// halfWidth[j] is the largest s with j² + s² ≤ r²: for r = 5 and j = 2 the rest is 21 and s is 4.
// A negative r gives the single centre pixel.
CorrectionKernel MakeDiscKernel(int32_t r)
{
    CorrectionKernel k;
    k.r = std::max(0, r);
    k.n = uint32_t(k.r) * uint32_t(k.r);
    k.weight.assign(k.n + 2, 0);
    k.halfWidth.resize(size_t(k.r) + 1);
    for (int32_t j = 0; j <= k.r; ++j) {
        const uint32_t rest = k.n - uint32_t(j * j);
        // Integer square root, free of rounding in sqrt.
        uint32_t s = uint32_t(std::sqrt(double(rest)));
        while (s * s > rest)
            --s;
        while ((s + 1) * (s + 1) <= rest)
            ++s;
        k.halfWidth[size_t(j)] = int32_t(s);
    }
    return k;
}

// Full weight with up to three reduced steps near the rim. For r = 5, n is 25 and j is 3: squared
// distances 21, 22 and 23 get 49151, 32767 and 16383, while 24 and 25 keep 65535. Below r = 3 the
// disc is flat, as n / 8 is 0.
CorrectionKernel MakeReflexKernel(int32_t r)
{
    CorrectionKernel k = MakeDiscKernel(r);
    std::fill(k.weight.begin(), k.weight.begin() + k.n + 1, uint16_t(65535));
    const int64_t j = std::min<int64_t>(3, k.n / 8);
    for (int64_t q = 0; q < j; ++q) {
        const int64_t d2 = int64_t(k.n) - j - 1 + q;
        if (d2 >= 0)
            k.weight[size_t(d2)] = uint16_t(((j - q) * 65535) >> 2);
    }
    return k;
}

// The weight falls with distance d as (1 − d/r)^e: r = 10, e = 2 and d = 5 give a quarter of
// 65535, cut to 16383. Unlike in the reflex kernel, the centre keeps weight 0, so a disc adds
// nothing at its own centre.
CorrectionKernel MakeScatterKernel(int32_t r, double e)
{
    if (e == 0.0)
        return MakeReflexKernel(r);
    CorrectionKernel k = MakeDiscKernel(r);
    for (uint32_t d2 = 1; d2 <= k.n; ++d2) {
        const double v = 65535.0 * std::pow(1.0 - std::sqrt(double(d2)) / k.r, e);
        k.weight[d2] = uint16_t(std::floor(std::min(65535.0, v)));
    }
    return k;
}

ReflexSpreadSetup EveryPixelSetup(const ReflexParams& p, bool scatter, uint32_t width, uint32_t height,
                                  const SubFieldRange* area, const bool channels[3], int pattern)
{
    ReflexSpreadSetup s;
    s.width = width;
    s.height = height;
    if (area) {
        // Clamping the start first keeps width - x0 from wrapping below zero; an area outside the
        // image ends up without pixels.
        s.x0 = std::min(area[0].start, width);
        s.width = std::min(area[0].count, width - s.x0);
        s.y0 = std::min(area[1].start, height);
        s.height = std::min(area[1].count, height - s.y0);
    }
    // This is the centre of the whole image counted from the area's corner, so it can be negative
    // or lie beyond the area.
    s.cx = int64_t(width / 2) - s.x0;
    s.cy = int64_t(height / 2) - s.y0;
    s.shift = scatter ? 0.0 : p.angle;
    s.threshold = uint16_t(std::floor(std::min(65535.0, p.limit * 256.0)));
    s.strength = p.strength;
    s.factor[0] = p.redFactor;
    s.factor[1] = p.greenFactor;
    s.factor[2] = 1.0;
    for (int c = 0; c < 3; ++c)
        s.channels[c] = channels[c];
    s.pattern = pattern;
    return s;
}

CorrectionKernel EveryPixelKernel(const ReflexParams& p, bool scatter)
{
    return scatter ? MakeScatterKernel(p.radius, p.exponent) : MakeReflexKernel(p.radius);
}

// Collects the pixels at or above the threshold as sources, each with its disc centre and its
// strength per channel. The sums are sized before the check, so a setup that does not fit the
// image leaves them zero and without sources, and Rows then adds nothing.
ReflexSpread::ReflexSpread(const Arry& image, const ReflexSpreadSetup& setup, CorrectionKernel kernel)
    : setup_(setup), kernel_(std::move(kernel))
{
    const bool mosaic = setup_.pattern >= 0;
    const uint64_t cells = uint64_t(setup_.width) * setup_.height;
    for (int c = 0; c < (mosaic ? 1 : 3); ++c)
        sums_[c].assign(cells, 0.0f);
    const PackedGrid img(image);
    if (!img.base || setup_.x0 + uint64_t(setup_.width) > img.width || setup_.y0 + uint64_t(setup_.height) > img.height)
        return;
    const BayerPhase phase = BayerPhase::FromPattern(setup_.pattern);
    // The divisor is 2^24, so the full weight 65535 passes on about strength/256 of a pixel value:
    // 25600 at strength 1 and factor 1 adds 99.998.
    const double scale = setup_.strength / 16777216.0;
    for (uint32_t x = 0; x < setup_.width; ++x) {
        // The disc centre is displaced by shift times the distance from the image centre, cut
        // toward zero on both sides: 5 pixels left of it, a shift of 0.5 gives -2.
        const int64_t dx = int64_t(std::trunc((int64_t(x) - setup_.cx) * setup_.shift));
        for (uint32_t y = 0; y < setup_.height; ++y) {
            const uint64_t bits = LoadBits(img.At(setup_.x0 + x, setup_.y0 + y));
            Source s{};
            if (mosaic) {
                const int colour = phase.ColourAt(int32_t(setup_.x0 + x), int32_t(setup_.y0 + y));
                const uint32_t v = Field(bits, 0);
                if (!setup_.channels[colour] || v < setup_.threshold)
                    continue;
                s.k[0] = float(scale * v * setup_.factor[colour]);
            } else {
                // One channel at the threshold is enough, and the lower ones then spread too. The
                // channel selection is applied only in AddSource.
                if (Field(bits, 0) < setup_.threshold && Field(bits, 1) < setup_.threshold &&
                    Field(bits, 2) < setup_.threshold)
                    continue;
                for (int c = 0; c < 3; ++c)
                    s.k[c] = float(scale * Field(bits, c) * setup_.factor[c]);
            }
            s.x = x;
            s.y = y;
            s.xc = int64_t(x) + dx;
            s.yc = int64_t(y) + int64_t(std::trunc((int64_t(y) - setup_.cy) * setup_.shift));
            sources_.push_back(s);
        }
    }
    // The serial order is row by row, so that the disc centres rise with the
    // index and a band of rows finds its sources by bisection.
    std::stable_sort(sources_.begin(), sources_.end(), [](const Source& a, const Source& b) { return a.y < b.y; });
    weightRows_.resize(kernel_.halfWidth.size());
    for (size_t j = 0; j < weightRows_.size(); ++j) {
        const int64_t hw = kernel_.halfWidth[j];
        for (int64_t l = -hw; l <= hw; ++l)
            weightRows_[j].push_back(float(kernel_.weight[size_t(int64_t(j * j) + l * l)]));
    }
}

// Adds the part of one disc that falls on rows ya to yb − 1 inside the area. On a mosaic only
// columns and rows of the source's own parity are reached, so the light stays on the same place of
// the 2 x 2 cell even when the disc centre has another parity.
void ReflexSpread::AddSource(const Source& s, uint32_t ya, uint32_t yb)
{
    const bool mosaic = setup_.pattern >= 0;
    const int64_t r = kernel_.r;
    const uint32_t h = setup_.height;
    for (int64_t j = -r; j <= r; ++j) {
        const int64_t xx = s.xc + j;
        if (xx < 0 || xx >= int64_t(setup_.width))
            continue;
        if (mosaic && ((xx ^ int64_t(s.x)) & 1))
            continue;
        const int64_t hw = kernel_.halfWidth[size_t(j < 0 ? -j : j)];
        int64_t lo = std::max<int64_t>(s.yc - hw, ya);
        const int64_t hi = std::min<int64_t>(s.yc + hw, int64_t(yb) - 1);
        int64_t step = 1;
        if (mosaic) {
            step = 2;
            // For a source in row 7 and lo = 10 the parities differ, and the run starts at row 11.
            if ((lo ^ int64_t(s.y)) & 1)
                ++lo;
        }
        // wr[yy] is the weight of disc row yy - yc.
        const float* __restrict wr = weightRows_[size_t(j < 0 ? -j : j)].data() + hw - s.yc;
        for (int c = 0; c < (mosaic ? 1 : 3); ++c) {
            if (!mosaic && !setup_.channels[c])
                continue;
            float* __restrict col = sums_[c].data() + uint64_t(xx) * h;
            const float k = s.k[c];
            // Each sum takes one product: the lanes of a vector are independent.
            if (step == 1)
#pragma omp simd
                for (int64_t yy = lo; yy <= hi; ++yy)
                    col[yy] += wr[yy] * k;
            else
                for (int64_t yy = lo; yy <= hi; yy += 2)
                    col[yy] += wr[yy] * k;
        }
    }
}

// Adds to the sums, so each row may be requested only once. The bands are disjoint and AddSource
// cuts the discs to them, so no two threads write the same element; 100 rows in 3 bands split at
// 33 and 66.
void ReflexSpread::Rows(uint32_t ya, uint32_t yb)
{
    yb = std::min(yb, setup_.height);
    if (ya >= yb || sources_.empty())
        return;
    const int64_t r = kernel_.r;
    const int bands = int(std::min<uint32_t>(yb - ya, uint32_t(std::max(1, omp_get_max_threads()))));
    // Small jobs stay on one thread: waking the pool costs more than they do.
    const uint64_t work = uint64_t(sources_.size()) * uint64_t(2 * r + 1) * uint64_t(2 * r + 1);
#pragma omp parallel for schedule(static, 1) if (bands > 1 && work >= 1000000)
    for (int b = 0; b < bands; ++b) {
        const uint32_t y0 = ya + uint32_t(uint64_t(yb - ya) * b / bands);
        const uint32_t y1 = ya + uint32_t(uint64_t(yb - ya) * (b + 1) / bands);
        // A disc covers rows yc − r to yc + r, so the search starts at the first one reaching y0
        // and the loop ends at the first one beginning at y1 or later. Both need yc not to fall
        // along the sources, which holds for a shift of −1 or more.
        auto first = std::lower_bound(sources_.begin(), sources_.end(), int64_t(y0) - r,
                                      [](const Source& s, int64_t v) { return s.yc < v; });
        for (auto it = first; it != sources_.end() && it->yc - r < int64_t(y1); ++it)
            AddSource(*it, y0, y1);
    }
}

// 3000 rows give 100 steps of 30 rows, 500 rows give 50 steps of 10. With fewer than 10 rows h /
// steps is 0, and the minimum of 1 keeps the loop in RunReflexSpread moving.
uint32_t ReflexRowsPerStep(uint32_t h)
{
    const uint32_t steps = std::min(std::max(h / 10, 10u), 100u);
    return std::max(1u, h / steps);
}

// Expects a spread whose rows have not been summed yet, as a second run would add them again.
// False means the run was aborted, and the sums may then lack rows.
bool RunReflexSpread(ReflexSpread& spread, ProgressInfo* progress)
{
    const uint32_t h = spread.Setup().height;
    if (progress) {
        progress->SetCountText("%%d von %d Bildzeilen berechnet", int(std::min<uint32_t>(h, 0x7FFFFFFF)));
        progress->EnsureWindow();
    }
    const uint32_t step = ReflexRowsPerStep(h);
    for (uint32_t y = 0; y < h; y += step) {
        if (progress && progress->IsAborted())
            return false;
        spread.Rows(y, std::min(h, y + step));
        if (progress) {
            progress->SetPos(int(std::min(h, y + step)));
            progress->SetPosRel(0);
        }
    }
    return !(progress && progress->IsAborted());
}

// Sums are read in area coordinates and written at the offset x0, y0. If the dark image does not
// cover the area, it stays unchanged.
void AddSpreadToDark(Arry& dark, const ReflexSpread& spread)
{
    const ReflexSpreadSetup& s = spread.Setup();
    const PackedGrid grid(dark);
    if (!grid.base || s.x0 + uint64_t(s.width) > grid.width || s.y0 + uint64_t(s.height) > grid.height)
        return;
    const bool mosaic = s.pattern >= 0;
    for (uint32_t x = 0; x < s.width; ++x)
        for (uint32_t y = 0; y < s.height; ++y) {
            uint8_t* p = grid.At(s.x0 + x, s.y0 + y);
            uint64_t bits = LoadBits(p);
            for (int c = 0; c < 3; ++c) {
                if (mosaic ? c != 0 : !s.channels[c])
                    continue;
                // The cap keeps the result within the 16-bit field, and the fraction is dropped:
                // 1000 plus 0.9 stays 1000.
                const double v = std::min(65535.0, double(Field(bits, c)) + double(spread.Sum(c, x, y)));
                bits = WithField(bits, c, uint32_t(std::trunc(v)));
            }
            StoreBits(p, bits);
        }
}

// Successive corrections are chained with " + " in the order they were applied. The scatter text
// has no angle, since EveryPixelSetup sets the shift to 0 for it.
std::string ReflexDescription(const std::string& prior, const ReflexParams& p, bool scatter)
{
    char buf[512];
    if (scatter)
        std::snprintf(buf, sizeof buf, "Streukegel(r=%d,Expon=%g,s=%g,R*%g,G*%g,Limit=%g)", p.radius, p.exponent,
                      p.strength, p.redFactor, p.greenFactor, p.limit);
    else
        std::snprintf(buf, sizeof buf, "Reflex(r=%d,w=%g,s=%g,R*%g,G*%g,Limit=%g)", p.radius, p.angle, p.strength,
                      p.redFactor, p.greenFactor, p.limit);
    return prior.empty() ? std::string(buf) : prior + " + " + buf;
}
