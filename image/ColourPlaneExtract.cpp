// Extraction of one colour plane of an image into a compact 16-bit buffer,
// and the plane's statistics: the sums behind mean and sigma, and the sky's
// level and noise from a histogram of the values, which the stars barely
// move (a plane's standard deviation grows with every star in it).
#include "image/ColourPlaneIter.h"

#include "base/Arry.h"
#include "base/BlockMemory.h"
#include "base/ParallelChunks.h"
#include "image/ImageFileIter.h"
#include "image/ImageDataFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Below this many values the work stays on one thread.
constexpr size_t kParallelValues = 65536;

uint16_t ReadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The share of [u - 0.5, u + 0.5] inside [lo, hi].
double Overlap(double u, double lo, double hi)
{
    return std::clamp(std::min(u + 0.5, hi) - std::max(u - 0.5, lo), 0.0, 1.0);
}

// Values (spread over their steps) within t of m.
double CountWithin(const uint64_t* histogram, double m, double t)
{
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(m - t - 1.0)));
    const int64_t last = std::min<int64_t>(65535, static_cast<int64_t>(std::ceil(m + t + 1.0)));
    double inside = 0.0;
    for (int64_t u = first; u <= last; ++u)
        if (histogram[u])
            inside += static_cast<double>(histogram[u]) * Overlap(static_cast<double>(u), m - t, m + t);
    return inside;
}

// One member's counts of plane values: integer sums and counts, exact and
// the same however the values are shared out.
struct PlaneShare {
    std::vector<uint64_t> histogram;
    uint64_t sum = 0, squares = 0;

    void Count(const uint16_t* values, int64_t n)
    {
        if (histogram.empty())
            histogram.assign(65536, 0);
        uint64_t s = 0, q = 0;
        for (int64_t k = 0; k < n; ++k) {
            const uint16_t v = values[k];
            ++histogram[v];
            s += v;
            q += uint64_t(v) * v;
        }
        sum += s;
        squares += q;
    }
};

// The statistics of Measure from the members' counts of the n values.
double Conclude(ColourPlaneIter& p, const std::vector<PlaneShare>& shares, const uint16_t* values, size_t n)
{
    std::vector<uint64_t> histogram(65536, 0);
    uint64_t total = 0, totalSquares = 0;
    for (const PlaneShare& own : shares) {
        total += own.sum;
        totalSquares += own.squares;
        for (size_t v = 0; v < own.histogram.size(); ++v)
            histogram[v] += own.histogram[v];
    }
    // The sums in double, added in pixel order: every partial sum is an
    // integer, exact up to 2^53, so below that the integer sums are the same
    // numbers; above it the rounding of that order is kept.
    constexpr uint64_t kExact = uint64_t(1) << 53;
    double sum = double(total), squares = double(totalSquares);
    if (total > kExact || totalSquares > kExact) {
        sum = squares = 0.0;
        for (size_t k = 0; k < n; ++k) {
            sum += values[k];
            squares += static_cast<double>(values[k]) * values[k];
        }
    }
    int32_t top = 65535;
    while (top > 0 && histogram[top] == 0)
        --top;
    p.maxValue = static_cast<uint16_t>(top);
    p.maxCount = static_cast<int32_t>(std::min<uint64_t>(histogram[top], INT32_MAX));
    p.mean = sum;
    p.sigma = squares;
    p.NoiseSigma();
    const SkyEstimate sky = EstimateSky(histogram.data(), n);
    p.skyLevel = sky.level;
    p.skyNoise = std::min(sky.noise, p.sigma);
    return p.skyNoise;
}

} // namespace

SkyEstimate EstimateSky(const uint64_t* histogram, uint64_t n)
{
    SkyEstimate sky;
    if (n == 0)
        return sky;
    const double half = 0.5 * static_cast<double>(n);
    uint64_t below = 0;
    int32_t v = 0;
    while (static_cast<double>(below + histogram[v]) < half)
        below += histogram[v++];
    sky.level = v - 0.5 + (half - static_cast<double>(below)) / static_cast<double>(histogram[v]);
    // The median absolute deviation: the half width t around the level that
    // holds half the values. The count within t grows steadily with t, so
    // bracket it by doubling and halve the bracket down to 1e-6 steps.
    double lo = 0.0, hi = 1.0;
    while (hi < 65536.0 && CountWithin(histogram, sky.level, hi) < half) {
        lo = hi;
        hi *= 2.0;
    }
    while (hi - lo > 1e-6 * std::max(1.0, hi)) {
        const double t = 0.5 * (lo + hi);
        (CountWithin(histogram, sky.level, t) < half ? lo : hi) = t;
    }
    sky.noise = 1.4826 * 0.5 * (lo + hi);
    return sky;
}

SkyEstimate EstimateSky(const uint16_t* values, size_t n)
{
    std::vector<uint64_t> histogram(65536, 0);
    for (size_t k = 0; k < n; ++k)
        ++histogram[values[k]];
    return EstimateSky(histogram.data(), n);
}

PlaneSource::PlaneSource(const Arry& image)
{
    cursor.Init(&image);
}

PlaneSource PlaneSource::GreySamples(const Arr2DIter& samples)
{
    PlaneSource s;
    s.cursor = samples;
    s.grey = true;
    return s;
}

std::optional<PlaneSource> PlaneSource::OfFrame(ImageFileIter& frame)
{
    Arr2DIter samples;
    if (frame.InitGreyIter(samples))
        return GreySamples(samples);
    const Arry* image = frame.GetArray();
    if (!image || image->IsEmpty())
        return std::nullopt;
    return PlaneSource(*image);
}

const uint16_t* ColourPlaneIter::Extract(const PlaneSource& image, int plane, int flags,
                                         const SubFieldRange* section)
{
    auxCursor.Clear();
    pixels.reset();
    pixelCount = 0;
    Arr2DIter source = image.cursor;
    const bool every = (flags & kPlaneNotMosaic) != 0;
    const int32_t step = every ? 1 : 2;
    axisX = {section ? static_cast<int32_t>(section[0].start) : 0, step,
             static_cast<float>(source.Lane(0).count / 2)};
    axisY = {section ? static_cast<int32_t>(section[1].start) : 0, step,
             static_cast<float>(source.Lane(1).count / 2)};
    source.NarrowSection(section);
    planeIndex = plane;
    cursor.Clear();
    if (source.Done() || !source.Ptr())
        return nullptr;
    // A grey sample is each colour word of its pixel, but not the fourth.
    const int word = every ? (plane < 0 ? 1 : std::min(plane, 3)) : 0;
    if (image.grey && word == 3)
        return nullptr;

    const uint32_t w = source.Lane(0).count, h = source.Lane(1).count;
    const int phasePlane = plane > 3 ? 3 : (plane < 0 ? 1 : plane);
    const int pattern = BayerPatternAtOrigin(flags & 3, axisX.origin, axisY.origin);
    const int32_t column = BayerPlaneStartColumn(pattern, phasePlane);
    const int32_t row = BayerPlaneStartRow(pattern, phasePlane);
    uint32_t width = w, height = h;
    if (!every) {
        if (plane < 0 || (flags & kPlaneKeepHalfSize)) {
            width = w / 2;
            height = h / 2;
        } else {
            width = (w + (column == 0 ? 1 : 0)) / 2;
            height = (h + (row == 0 ? 1 : 0)) / 2;
        }
        if (plane == kPlaneGreenRows) {
            height = 2 * (h / 2);
            axisY.step = 1;
        } else {
            axisX.origin += column;
            axisY.origin += row;
        }
    }
    if (width == 0 || height == 0)
        return nullptr;

    const int64_t sx = source.Lane(0).byteStep, sy = source.Lane(1).byteStep;
    const uint8_t* const start = source.Ptr();
    // Per plane row: the first source sample and, for the mean of the
    // greens, the second one; samples step by dx along the row.
    const int64_t dx = every ? sx : 2 * sx;
    const int channel = image.grey ? 0 : 2 * word;
    const int32_t secondColumn = BayerPlaneStartColumn(pattern, 3);
    const int32_t secondRow = BayerPlaneStartRow(pattern, 3);
    auto rowStart = [&](int64_t y, bool second) -> const uint8_t* {
        if (every)
            return start + y * sy + channel;
        if (plane == kPlaneGreenRows) {
            // Row y holds the green whose row phase is y's parity.
            const int32_t c = (y & 1) == row ? column : secondColumn;
            return start + y * sy + c * sx;
        }
        if (second)
            return start + (secondRow + 2 * y) * sy + secondColumn * sx;
        return start + (row + 2 * y) * sy + column * sx;
    };

    // Not cleared first: the copy fills it on all cores.
    pixelCount = static_cast<size_t>(width) * height;
    pixels.reset(new uint16_t[pixelCount]);
    uint16_t* const out = pixels.get();
    BlockAdviseHugePages(out, pixelCount * sizeof(uint16_t));
    const bool meanOfGreens = !every && plane == kPlaneGreenMean;
    // An image holds its columns contiguous and the plane its rows: the
    // plane is filled in strips of rows, each walked column by column, so
    // the samples of one column are read together, not one per page.
    constexpr int64_t kStrip = 64, kAhead = 4;
    const int64_t strips = (int64_t(height) + kStrip - 1) / kStrip;
    // Strips go to the cores as they come free; with statistics each member
    // counts the strips it copied while they are in its cache.
    const bool statistics = (flags & kPlaneStatistics) != 0;
    std::vector<PlaneShare> shares(statistics ? static_cast<size_t>(ChunkSlots()) : 0);
    ForSlotChunks(strips, pixelCount >= kParallelValues, [&](int64_t s, int slot) {
        const int64_t y0 = s * kStrip, n = std::min<int64_t>(kStrip, int64_t(height) - y0);
        const uint8_t* a[kStrip];
        const uint8_t* b[kStrip];
        uint16_t* line[kStrip];
        for (int64_t k = 0; k < n; ++k) {
            a[k] = rowStart(y0 + k, false);
            b[k] = meanOfGreens ? rowStart(y0 + k, true) : a[k];
            line[k] = out + (y0 + k) * int64_t(width);
        }
        for (uint32_t x = 0; x < width; ++x) {
            const int64_t offset = x * dx;
            // The columns a few steps on lie pages away: their lines are
            // asked for early, once each.
            if (x + kAhead < width) {
                uintptr_t last = 0;
                for (int64_t k = 0; k < n; ++k) {
                    const uintptr_t line = reinterpret_cast<uintptr_t>(a[k] + offset + kAhead * dx) >> 6;
                    if (line != last)
                        __builtin_prefetch(reinterpret_cast<const void*>(line << 6));
                    last = line;
                }
            }
            if (meanOfGreens) {
                for (int64_t k = 0; k < n; ++k)
                    line[k][x] = static_cast<uint16_t>((uint32_t(ReadU16(a[k] + offset)) + ReadU16(b[k] + offset)) / 2);
            } else {
                for (int64_t k = 0; k < n; ++k)
                    line[k][x] = ReadU16(a[k] + offset);
            }
        }
        if (statistics)
            shares[size_t(slot)].Count(line[0], n * int64_t(width));
    });
    cursor.InitRaw(out, width, height, sizeof(uint16_t), static_cast<uint32_t>(width * sizeof(uint16_t)));
    if (statistics)
        Conclude(*this, shares, out, pixelCount);
    return out;
}

const uint16_t* ColourPlaneIter::ExtractForFormat(const PlaneSource& image, int32_t formatWord, int plane,
                                                  const SubFieldRange* section)
{
    const int flags = (formatWord & kFormatBayer) ? ((formatWord >> 5) & 3) : kPlaneNotMosaic;
    return Extract(image, plane, flags | kPlaneStatistics, section);
}

double ColourPlaneIter::Measure(const Arr2DIter* weights)
{
    const size_t n = pixelCount;
    if (n == 0)
        return skyNoise = 0.0;
    const uint16_t* values = pixels.get();
    std::vector<uint16_t> weighted;
    if (weights && !weights->Done()) {
        weighted.resize(n);
        Arr2DIter w = *weights;
        bool more = true;
        for (size_t k = 0; k < n; ++k) {
            // A shorter weight plane leaves the rest unweighted.
            weighted[k] = more ? static_cast<uint16_t>((uint32_t(values[k]) * ReadU16(w.Ptr())) >> 16)
                               : values[k];
            more = more && w.Step();
        }
        values = weighted.data();
    }
    // Each member of the team counts runs of values into a share of its
    // own as they come free.
    constexpr int64_t kRun = int64_t(1) << 16;
    std::vector<PlaneShare> shares(static_cast<size_t>(ChunkSlots()));
    ForSlotChunks((int64_t(n) + kRun - 1) / kRun, n >= kParallelValues, [&](int64_t r, int slot) {
        const int64_t k0 = r * kRun;
        shares[size_t(slot)].Count(values + k0, std::min(int64_t(n), k0 + kRun) - k0);
    });
    return Conclude(*this, shares, values, n);
}
