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
#include <cstdint>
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

} // namespace

// One member's counts of plane values, exact and the same however the
// values are shared out. Neighbouring values go to two tables in turn, so
// that a run of equal values (the sky) does not wait on its own last count;
// the sums of the values and their squares follow from the counts. The
// tables are emptied as they are added up, so a copy kept from plane to
// plane finds them written and empty.
struct PlaneStripCopy::Share {
    std::vector<uint32_t> even, odd;
    std::vector<uint64_t> wide; // counts moved out before a table could overflow
    uint64_t counted = 0;       // values in even and odd since they were empty
    bool clean = true;          // even, odd and wide all zero

    void Count(const uint16_t* values, int64_t n)
    {
        if (even.empty()) {
            even.assign(65536, 0);
            odd.assign(65536, 0);
        }
        clean = false;
        if (counted + uint64_t(n) > UINT32_MAX)
            Widen();
        counted += uint64_t(n);
        CountInTurn(values, size_t(n), even.data(), odd.data());
    }

    // Moves the counts into wide.
    void Widen()
    {
        if (wide.empty())
            wide.assign(65536, 0);
        for (size_t v = 0; v < even.size(); ++v) {
            wide[v] += uint64_t(even[v]) + odd[v];
            even[v] = odd[v] = 0;
        }
        counted = 0;
    }

    // Moves the counts into histogram (65536 entries), leaving the tables empty.
    void MoveTo(uint64_t* histogram)
    {
        if (clean)
            return;
        if (!even.empty())
            for (size_t v = 0; v < 65536; ++v) {
                histogram[v] += uint64_t(even[v]) + odd[v];
                even[v] = odd[v] = 0;
            }
        if (!wide.empty())
            for (size_t v = 0; v < 65536; ++v) {
                histogram[v] += wide[v];
                wide[v] = 0;
            }
        counted = 0;
        clean = true;
    }

    // Empties the tables of counts a plane left without adding them up.
    void Clear()
    {
        if (clean)
            return;
        std::fill(even.begin(), even.end(), 0u);
        std::fill(odd.begin(), odd.end(), 0u);
        std::fill(wide.begin(), wide.end(), uint64_t(0));
        counted = 0;
        clean = true;
    }
};

namespace {

using PlaneShare = PlaneStripCopy::Share;

// The flags of an extraction with statistics for an image-data format word:
// its Bayer pattern (bits 5-6) when it marks a mosaic, else every pixel.
int PlaneFlagsOfFormat(int32_t formatWord)
{
    const int flags = (formatWord & kFormatBayer) ? ((formatWord >> 5) & 3) : kPlaneNotMosaic;
    return flags | kPlaneStatistics;
}

// The statistics of Measure from the members' counts of the n values.
double ConcludeStatistics(ColourPlaneIter& p, std::vector<PlaneShare>& shares, std::vector<uint64_t>& histogram,
                          const uint16_t* values, size_t n)
{
    histogram.assign(65536, 0);
    for (PlaneShare& own : shares)
        own.MoveTo(histogram.data());
    // The sums of the values and of their squares, as integers (modulo
    // 2^64, as adding value by value gives them).
    uint64_t total = 0, totalSquares = 0;
    for (uint64_t v = 0; v < 65536; ++v) {
        total += v * histogram[v];
        totalSquares += v * v * histogram[v];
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

SkyEstimate EstimateSky(const uint64_t* histogram, uint64_t n, int32_t lowest)
{
    SkyEstimate sky;
    if (n == 0)
        return sky;
    const double half = 0.5 * static_cast<double>(n);
    uint64_t below = 0;
    int32_t v = std::clamp(lowest, 0, 65535);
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

PlaneStripCopy::PlaneStripCopy() = default;
PlaneStripCopy::~PlaneStripCopy() = default;

bool PlaneStripCopy::Begin(ColourPlaneIter& iter, const PlaneSource& image, int plane, int flags,
                           const SubFieldRange* section, bool inPlace)
{
    iter_ = &iter;
    strips_ = 0;
    iter.auxCursor.Clear();
    iter.pixels.reset();
    iter.pixelCount = 0;
    Arr2DIter source = image.cursor;
    every_ = (flags & kPlaneNotMosaic) != 0;
    const int32_t step = every_ ? 1 : 2;
    iter.axisX = {section ? static_cast<int32_t>(section[0].start) : 0, step,
                  static_cast<float>(source.Lane(0).count / 2)};
    iter.axisY = {section ? static_cast<int32_t>(section[1].start) : 0, step,
                  static_cast<float>(source.Lane(1).count / 2)};
    source.NarrowSection(section);
    iter.planeIndex = plane;
    iter.cursor.Clear();
    if (source.Done() || !source.Ptr())
        return false;
    // A grey sample is each colour word of its pixel, but not the fourth.
    const int word = every_ ? (plane < 0 ? 1 : std::min(plane, 3)) : 0;
    if (image.grey && word == 3)
        return false;

    const uint32_t w = source.Lane(0).count, h = source.Lane(1).count;
    const int phasePlane = plane > 3 ? 3 : (plane < 0 ? 1 : plane);
    const int pattern = BayerPatternAtOrigin(flags & 3, iter.axisX.origin, iter.axisY.origin);
    column_ = BayerPlaneStartColumn(pattern, phasePlane);
    row_ = BayerPlaneStartRow(pattern, phasePlane);
    uint32_t width = w, height = h;
    if (!every_) {
        if (plane < 0 || (flags & kPlaneKeepHalfSize)) {
            width = w / 2;
            height = h / 2;
        } else {
            width = (w + (column_ == 0 ? 1 : 0)) / 2;
            height = (h + (row_ == 0 ? 1 : 0)) / 2;
        }
        if (plane == kPlaneGreenRows) {
            height = 2 * (h / 2);
            iter.axisY.step = 1;
        } else {
            iter.axisX.origin += column_;
            iter.axisY.origin += row_;
        }
    }
    if (width == 0 || height == 0)
        return false;

    plane_ = plane;
    width_ = width;
    height_ = height;
    sx_ = source.Lane(0).byteStep;
    sy_ = source.Lane(1).byteStep;
    start_ = source.Ptr();
    // Samples step by dx along a plane row.
    dx_ = every_ ? sx_ : 2 * sx_;
    channel_ = image.grey ? 0 : 2 * word;
    secondColumn_ = BayerPlaneStartColumn(pattern, 3);
    secondRow_ = BayerPlaneStartRow(pattern, 3);
    meanOfGreens_ = !every_ && plane == kPlaneGreenMean;
    statistics_ = (flags & kPlaneStatistics) != 0;

    iter.pixelCount = static_cast<size_t>(width) * height;
    strips_ = (int64_t(height) + kStripRows - 1) / kStripRows;
    // Shares kept from the plane before are empty unless its copy stopped.
    shares_.resize(statistics_ ? static_cast<size_t>(ChunkSlots()) : 0);
    for (Share& share : shares_)
        share.Clear();
    // Grey samples that lie as the plane's rows do (a frame read in the
    // file's row order, whole) are read where they are: the strips are only
    // counted.
    borrowed_ = nullptr;
    if (inPlace && image.grey && every_ && channel_ == 0 && sx_ == int64_t(sizeof(uint16_t)) &&
        sy_ == int64_t(width) * int64_t(sizeof(uint16_t)) && reinterpret_cast<uintptr_t>(start_) % alignof(uint16_t) == 0)
        borrowed_ = reinterpret_cast<const uint16_t*>(start_);
    if (!borrowed_) {
        // Not cleared first: the copy fills it on all cores.
        iter.pixels.reset(new uint16_t[iter.pixelCount]);
        BlockAdviseHugePages(iter.pixels.get(), iter.pixelCount * sizeof(uint16_t));
    }
    iter.cursor.InitRaw(const_cast<uint16_t*>(Pixels()), width, height, sizeof(uint16_t),
                        static_cast<uint32_t>(width * sizeof(uint16_t)));
    return true;
}

const uint16_t* PlaneStripCopy::Pixels() const
{
    return borrowed_ ? borrowed_ : (iter_ ? iter_->pixels.get() : nullptr);
}

bool PlaneStripCopy::Parallel() const
{
    return iter_ && iter_->pixelCount >= kParallelValues;
}

// The first source sample of plane row y and, for the mean of the greens,
// the second one.
const uint8_t* PlaneStripCopy::RowStart(int64_t y, bool second) const
{
    if (every_)
        return start_ + y * sy_ + channel_;
    if (plane_ == kPlaneGreenRows) {
        // Row y holds the green whose row phase is y's parity.
        const int32_t c = (y & 1) == row_ ? column_ : secondColumn_;
        return start_ + y * sy_ + c * sx_;
    }
    if (second)
        return start_ + (secondRow_ + 2 * y) * sy_ + secondColumn_ * sx_;
    return start_ + (row_ + 2 * y) * sy_ + column_ * sx_;
}

void PlaneStripCopy::CopyStrip(int64_t s, int slot)
{
    // An image holds its columns contiguous and the plane its rows: a strip
    // of rows is walked column by column, so the samples of one column are
    // read together, not one per page (a source in row order is copied by
    // rows, below).
    constexpr int64_t kAhead = 4;
    const uint32_t width = width_;
    const int64_t dx = dx_;
    const int64_t y0 = s * kStripRows, n = std::min<int64_t>(kStripRows, int64_t(height_) - y0);
    if (borrowed_) {
        if (statistics_)
            shares_[size_t(slot)].Count(borrowed_ + y0 * int64_t(width), n * int64_t(width));
        return;
    }
    uint16_t* const out = iter_->pixels.get();
    const uint8_t* a[kStripRows];
    const uint8_t* b[kStripRows];
    uint16_t* line[kStripRows];
    for (int64_t k = 0; k < n; ++k) {
        a[k] = RowStart(y0 + k, false);
        b[k] = meanOfGreens_ ? RowStart(y0 + k, true) : a[k];
        line[k] = out + (y0 + k) * int64_t(width);
    }
    // A source that holds its rows as the plane does (grey samples in the
    // file's row order) is copied row by row.
    if (!meanOfGreens_ && dx == int64_t(sizeof(uint16_t))) {
        for (int64_t k = 0; k < n; ++k)
            std::memcpy(line[k], a[k], size_t(width) * sizeof(uint16_t));
    } else {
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
            if (meanOfGreens_) {
                for (int64_t k = 0; k < n; ++k)
                    line[k][x] =
                        static_cast<uint16_t>((uint32_t(ReadU16(a[k] + offset)) + ReadU16(b[k] + offset)) / 2);
            } else {
                for (int64_t k = 0; k < n; ++k)
                    line[k][x] = ReadU16(a[k] + offset);
            }
        }
    }
    // With statistics each member counts the strips it copied while they
    // are in its cache.
    if (statistics_)
        shares_[size_t(slot)].Count(line[0], n * int64_t(width));
}

void PlaneStripCopy::Conclude()
{
    if (statistics_)
        ConcludeStatistics(*iter_, shares_, histogram_, Pixels(), iter_->pixelCount);
}

const uint16_t* ColourPlaneIter::Extract(const PlaneSource& image, int plane, int flags,
                                         const SubFieldRange* section)
{
    PlaneStripCopy copy;
    if (!copy.Begin(*this, image, plane, flags, section))
        return nullptr;
    // Strips go to the cores as they come free.
    ForSlotChunks(copy.Strips(), copy.Parallel(), [&](int64_t s, int slot) { copy.CopyStrip(s, slot); });
    copy.Conclude();
    return pixels.get();
}

const uint16_t* ColourPlaneIter::ExtractForFormat(const PlaneSource& image, int32_t formatWord, int plane,
                                                  const SubFieldRange* section)
{
    return Extract(image, plane, PlaneFlagsOfFormat(formatWord), section);
}

bool PlaneStripCopy::BeginForFormat(ColourPlaneIter& iter, const PlaneSource& image, int32_t formatWord, int plane,
                                    const SubFieldRange* section, bool inPlace)
{
    return Begin(iter, image, plane, PlaneFlagsOfFormat(formatWord), section, inPlace);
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
    std::vector<uint64_t> histogram;
    return ConcludeStatistics(*this, shares, histogram, values, n);
}
