// Star detection in one colour plane: local maxima of a median-smoothed copy
// above a threshold over the sky's noise (the smoothed copy's, see Detect), each measured by a profile fit, the brightest
// maxStars kept with close duplicates merged. Fits spread over the cores in
// batches ahead of the serial selection, which takes them in scan order, so
// the list is the same whatever the number of threads.
#include "align/StarList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include <omp.h>

#include "align/PlaneMedian.h"
#include "align/StarPlane.h"
#include "align/StarProfileFit.h"
#include "base/ParallelChunks.h"

namespace {

struct Candidate {
    int32_t column;
    int32_t row;
    uint16_t value;
};

struct FitSlot {
    bool done = false;
    bool star = false;
    StarRecord record;
};

struct HeldStar {
    StarRecord record;
    uint16_t peak;
};

// Candidates fitted ahead of the selection per batch.
constexpr size_t kBatch = 1024;
// Below these sizes the work stays on one thread.
constexpr int64_t kParallelPixels = 1 << 18;
constexpr size_t kParallelFits = 32;

// `threshold` noise units above the sky. Both come from the sky alone: the
// plane's mean and standard deviation grow with every star, so on a rich
// field a threshold in them would keep all but the brightest stars out.
uint16_t Threshold(const StarPlane& plane, double threshold)
{
    const double t = std::floor(plane.skyNoise * threshold + plane.skyLevel);
    // A threshold beyond the value range finds nothing, one below it all maxima.
    if (!(t > 0.0))
        return 0;
    return t >= 65535.0 ? 65535 : static_cast<uint16_t>(t);
}

// The sky of the median-filtered plane, from every kSkyStride-th band of
// rows: the filter takes most of the noise away (a 3 x 3 median leaves
// about 0.45 of it), so a threshold in the noise of the plane searched
// reaches stars a threshold in the raw plane's noise would miss, while a
// hot pixel, which the median removes, stays out.
constexpr int32_t kSkyBand = 32;
constexpr int32_t kSkyStride = 8;
constexpr double kFilteredFloor = 7.0;

SkyEstimate FilteredSky(const StarPlane& plane, int32_t medianRadius, int32_t margin)
{
    const int32_t width = plane.width;
    const int32_t first = margin, last = plane.height - margin;
    const int32_t bands = (last - first + kSkyBand - 1) / kSkyBand;
    const int32_t samples = (bands + kSkyStride - 1) / kSkyStride;
    const bool wide = static_cast<int64_t>(width) * plane.height > kParallelPixels;
    // Each member counts the bands it takes into a share of its own
    // (integer counts: the joined histogram is the same on any team).
    struct Share {
        std::vector<uint64_t> histogram;
        uint64_t count = 0;
    };
    std::vector<Share> shares(static_cast<size_t>(ChunkSlots()));
    ForSlotChunks(samples, wide, [&](int64_t k, int slot) {
        thread_local std::vector<uint16_t> band;
        band.resize(static_cast<size_t>(kSkyBand) * width);
        Share& own = shares[static_cast<size_t>(slot)];
        if (own.histogram.empty())
            own.histogram.assign(65536, 0);
        const int32_t y0 = first + static_cast<int32_t>(k) * kSkyStride * kSkyBand;
        const int32_t rows = std::min(last, y0 + kSkyBand) - y0;
        MedianFilterRows(plane.pixels, width, plane.height, medianRadius, y0, rows, band.data());
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = margin; x < width - margin; ++x)
                ++own.histogram[band[static_cast<size_t>(y) * width + x]];
        own.count += static_cast<uint64_t>(rows) * static_cast<uint64_t>(std::max(0, width - 2 * margin));
    });
    std::vector<uint64_t> histogram(65536, 0);
    uint64_t n = 0;
    for (const Share& own : shares) {
        n += own.count;
        for (size_t v = 0; v < own.histogram.size(); ++v)
            histogram[v] += own.histogram[v];
    }
    return n ? EstimateSky(histogram.data(), n) : SkyEstimate{};
}

// The maxima of one row: no neighbour larger, and no equal neighbour earlier
// in row-major order (a plateau counts once, at its first pixel).
void ScanRow(const uint16_t* above, const uint16_t* here, const uint16_t* below, int32_t width,
             int32_t row, int32_t margin, uint16_t threshold, std::vector<Candidate>& out)
{
    for (int32_t x = margin; x < width - margin; ++x) {
        const uint16_t v = here[x];
        if (v <= threshold)
            continue;
        if (above[x - 1] >= v || above[x] >= v || above[x + 1] >= v || here[x - 1] >= v ||
            here[x + 1] > v || below[x - 1] > v || below[x] > v || below[x + 1] > v)
            continue;
        out.push_back({x, row, v});
    }
}

// The candidates in row-major order. With a median radius the search reads
// the filtered plane, made a band of rows at a time beside the scan so no
// filtered copy of the whole plane is ever held.
std::vector<Candidate> FindCandidates(const StarPlane& plane, int32_t medianRadius,
                                      int32_t margin, uint16_t threshold)
{
    constexpr int32_t kBand = 32;
    const int32_t first = margin, last = plane.height - margin; // rows scanned
    const int32_t bands = (last - first + kBand - 1) / kBand;
    const int32_t width = plane.width;
    std::vector<std::vector<Candidate>> perBand(static_cast<size_t>(bands));
    // Small planes stay on one thread: waking the others costs more.
    const bool wide = static_cast<int64_t>(width) * plane.height > kParallelPixels;
    // Bands go to the cores as they come free (the first such loop of an
    // alignment step also reads the next frame on one of them); each core
    // keeps its band buffer from frame to frame.
    ForChunks(bands, wide, [&](int64_t b) {
        thread_local std::vector<uint16_t> band;
        const int32_t y0 = first + int32_t(b) * kBand;
        const int32_t y1 = std::min(last, y0 + kBand);
        // Rows y0 - 1 .. y1 of the search plane.
        const uint16_t* rows = plane.pixels + static_cast<int64_t>(y0 - 1) * width;
        if (medianRadius > 0) {
            band.resize(static_cast<size_t>(kBand + 2) * width);
            MedianFilterRows(plane.pixels, width, plane.height, medianRadius, y0 - 1, y1 - y0 + 2,
                             band.data());
            rows = band.data();
        }
        for (int32_t y = y0; y < y1; ++y) {
            const uint16_t* above = rows + static_cast<int64_t>(y - y0) * width;
            ScanRow(above, above + width, above + 2 * width, width, y, margin, threshold,
                    perBand[static_cast<size_t>(b)]);
        }
    });
    std::vector<Candidate> all;
    for (const std::vector<Candidate>& part : perBand)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Peak-only record of a candidate when no profile fit is asked for.
StarRecord PeakRecord(const Candidate& c, double mean)
{
    StarRecord r;
    r.amplitude = c.value - mean;
    r.fwhm = 0.832555;
    return r;
}

int32_t SmallestPeakSlot(const std::vector<HeldStar>& held)
{
    int32_t slot = 0;
    for (size_t i = 1; i < held.size(); ++i)
        if (held[i].peak < held[static_cast<size_t>(slot)].peak)
            slot = static_cast<int32_t>(i);
    return slot;
}

} // namespace

int32_t StarList::Detect(const StarPlane& plane, bool planeMode)
{
    minX = minY = 1e22;
    maxX = maxY = -1e22;
    const int32_t radius = settings.fitRadius;
    const int32_t margin = std::max(radius, 1);
    if (margin >= plane.width - margin || margin >= plane.height - margin)
        return 0;
    // The section filter's bounds take the plane's origin and step until a
    // filter is set.
    axisX = {static_cast<uint32_t>(plane.axisX.origin), static_cast<uint32_t>(plane.axisX.step),
             plane.axisX.offset};
    axisY = {static_cast<uint32_t>(plane.axisY.origin), static_cast<uint32_t>(plane.axisY.step),
             plane.axisY.offset};
    skyNoise = plane.skyNoise;
    uint16_t threshold = Threshold(plane, settings.threshold);
    if (settings.medianRadius > 0 && plane.skyNoise > 0.0) {
        // After the median the threshold counts in the noise of the filtered
        // plane, but never below kFilteredFloor of it (nearer the sky the
        // filtered noise has maxima of its own) nor above the threshold in
        // the raw plane's noise: a low threshold keeps its old level.
        const SkyEstimate sky = FilteredSky(plane, settings.medianRadius, margin);
        if (sky.noise > 0.0) {
            StarPlane filtered = plane;
            filtered.skyLevel = sky.level;
            filtered.skyNoise = std::min(sky.noise, plane.skyNoise);
            threshold = std::min(threshold, Threshold(filtered, std::max(settings.threshold, kFilteredFloor)));
        }
    }

    const std::vector<Candidate> candidates =
        FindCandidates(plane, settings.medianRadius, margin, threshold);

    const size_t maxStars = static_cast<size_t>(std::max(settings.maxStars, 0));
    // The fits of the current batch only, so memory stays bounded however
    // many candidates a low threshold lets through.
    std::vector<FitSlot> fits(radius >= 1 ? kBatch : 0);
    size_t batch = 0;
    std::vector<std::unique_ptr<StarProfileFit>> fitters;
    if (radius >= 1)
        for (int t = 0; t < omp_get_max_threads(); ++t)
            fitters.push_back(std::make_unique<StarProfileFit>(radius, plane.axisX.step,
                                                               plane.axisY.step));
    auto fitOne = [&](size_t i, StarProfileFit& fitter) {
        const Candidate& c = candidates[i];
        FitSlot& slot = fits[i - batch];
        slot.star = fitter.Measure(plane, c.column, c.row, c.value, slot.record);
        slot.done = true;
    };

    std::vector<HeldStar> held;
    held.reserve(std::min(maxStars, candidates.size()));
    int32_t smallest = 0;
    for (; batch < candidates.size() && maxStars > 0; batch += kBatch) {
        const size_t end = std::min(candidates.size(), batch + kBatch);
        if (radius >= 1) {
            std::fill(fits.begin(), fits.end(), FitSlot{});
            // Fit ahead whatever can still enter the list as it stands now;
            // the selection below fits any other one it needs itself.
            const bool full = held.size() >= maxStars;
            const uint16_t floor = full ? held[static_cast<size_t>(smallest)].peak : 0;
            std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 8) if (end - batch > kParallelFits)
            for (size_t i = batch; i < end; ++i) {
                if (full && candidates[i].value <= floor)
                    continue;
                try {
                    fitOne(i, *fitters[static_cast<size_t>(omp_get_thread_num())]);
                } catch (...) {
#pragma omp critical(star_fit_failure)
                    if (!failure)
                        failure = std::current_exception();
                }
            }
            if (failure)
                std::rethrow_exception(failure);
        }
        for (size_t i = batch; i < end; ++i) {
            const Candidate& c = candidates[i];
            if (held.size() >= maxStars && c.value <= held[static_cast<size_t>(smallest)].peak)
                continue;
            StarRecord star;
            if (radius >= 1) {
                if (!fits[i - batch].done)
                    fitOne(i, *fitters[0]);
                if (!fits[i - batch].star)
                    continue;
                star = fits[i - batch].record;
            } else {
                star = PeakRecord(c, plane.mean);
            }
            if (!planeMode)
                star.amplitude /= 65535.0;
            star.sortKey = -star.amplitude;
            star.x += plane.axisX.origin + static_cast<double>(plane.axisX.step) * c.column;
            star.y += plane.axisY.origin + static_cast<double>(plane.axisY.step) * c.row;
            if (!planeMode) {
                star.x -= plane.axisX.offset;
                star.y -= plane.axisY.offset;
            }
            minX = std::min(minX, star.x);
            minY = std::min(minY, star.y);
            if (star.x > maxX)
                maxX = star.x;
            if (star.y > maxY)
                maxY = star.y;

            auto duplicate = std::find_if(held.begin(), held.end(), [&](const HeldStar& h) {
                return std::fabs(h.record.x - star.x) < star.fwhm &&
                       std::fabs(h.record.y - star.y) < star.fwhm;
            });
            if (duplicate != held.end()) {
                if (star.amplitude <= duplicate->record.amplitude)
                    continue;
                *duplicate = {star, c.value};
                smallest = SmallestPeakSlot(held);
            } else if (held.size() < maxStars) {
                held.push_back({star, c.value});
                if (held.back().peak < held[static_cast<size_t>(smallest)].peak)
                    smallest = static_cast<int32_t>(held.size() - 1);
            } else {
                held[static_cast<size_t>(smallest)] = {star, c.value};
                smallest = SmallestPeakSlot(held);
            }
        }
    }

    std::vector<StarRecord> records;
    records.reserve(held.size());
    for (const HeldStar& h : held)
        records.push_back(h.record);
    FreeStars();
    TakeStars(std::move(records), static_cast<int32_t>(std::min<int64_t>(
                                      static_cast<int64_t>(maxStars) + 1, INT32_MAX)));
    if (!planeMode && HasStars()) {
        SortBrightestFirst();
        if (radius >= 1)
            ComputeMeanShape();
    }
    return Count();
}
