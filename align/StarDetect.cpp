// Star detection in one colour plane: local maxima of a median-smoothed copy
// above a threshold over the sky's noise (the smoothed copy's, see
// SetThreshold) where they stand: the sky's level and noise come from a
// fine mesh of cells, interpolated, so a sky that rises or falls by a
// factor of several across the frame (light pollution, moonlight,
// vignetting without a flat) is judged where it lies. Each
// maximum is measured by a profile fit, the brightest maxStars kept with
// close duplicates merged, and wide detections in a much brighter star's
// wing dropped. The whole detection is one chunked loop (one
// parallel region) whose members take its steps in order as they come free:
// the strips of the plane's copy from the image when it detects in an image,
// the bands of the search that measure the sky, the other bands, then the
// fits, which one member selects in scan order while the others fit ahead of
// it. A member waits only for steps already taken by others, and the
// selection takes the fits in scan order, so the list is the same whatever
// the number of threads.
#include "align/StarList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "align/CellCounts.h"
#include "align/PlaneMedian.h"
#include "align/StarImagePlane.h"
#include "align/StarPlane.h"
#include "align/StarProfileFit.h"
#include "base/ParallelChunks.h"

namespace {

struct Candidate {
    int32_t column;
    int32_t row;
    uint16_t value;
};

struct HeldStar {
    StarRecord record;
    uint16_t peak;
};

// Rows of a band of the search; every kSkyStride-th band also measures the
// sky of the filtered plane in cells of about kSkyCell columns (see
// SkyStep): the mesh of the sky.
constexpr int32_t kSearchRows = 32;
constexpr int32_t kSkyStride = 2;
constexpr int32_t kSkyCell = 64;
constexpr double kFilteredFloor = 7.0;
// A cell's values spreading more than kEdgeSpread times their noise hold
// more than the sky (see SkyStep).
constexpr double kEdgeSpread = 3.0;
// Rows apart of the differences down a cell (every second row is read).
constexpr int32_t kRowGap = 4;
// Below this noise (ADU) a cell holds no sky.
constexpr double kQuietNoise = 1.0;
// Below these sizes the work stays on one thread.
constexpr int64_t kParallelPixels = 1 << 18;
constexpr size_t kParallelFits = 32;
// Fits a member takes at a time, and how far the fits may run ahead of the
// selection: their results wait in a ring of kFitRing slots, so memory stays
// bounded however many candidates a low threshold lets through.
constexpr size_t kFitChunk = 8;
constexpr size_t kFitRing = 1024;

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

// The maxima of one row above the threshold of their column: no neighbour
// larger, and no equal neighbour earlier in row-major order (a plateau
// counts once, at its first pixel). The row's thresholds are bounded from
// below in runs of kScanRun columns from margin (MeshRows); bound[x] holds
// a value below which no threshold of column x's run lies, over(x, v)
// whether v passes the threshold of column x. Most of a row is sky below
// its bounds: kScanBlock columns at a time are passed over whole, and a
// value's own threshold is asked only of a maximum.
constexpr int32_t kScanRun = 16;
constexpr int32_t kScanBlock = 32;

// Bit i set when value i of the kScanBlock from here lies above its bound.
inline uint32_t AboveBound(const uint16_t* here, const uint16_t* bound)
{
#if defined(__SSE2__)
    // A saturated difference is 0 where a value is not above its bound;
    // the tests of 16 values packed to bytes give 16 bits.
    const __m128i zero = _mm_setzero_si128();
    uint32_t notAbove = 0;
    for (int32_t i = 0; i < kScanBlock; i += 16) {
        const __m128i lo = _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bound + i)));
        const __m128i hi = _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i + 8)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bound + i + 8)));
        const __m128i flat = _mm_packs_epi16(_mm_cmpeq_epi16(lo, zero), _mm_cmpeq_epi16(hi, zero));
        notAbove |= static_cast<uint32_t>(_mm_movemask_epi8(flat)) << i;
    }
    return ~notAbove;
#else
    uint32_t above = 0;
    for (int32_t i = 0; i < kScanBlock; ++i)
        above |= static_cast<uint32_t>(here[i] > bound[i]) << i;
    return above;
#endif
}

template <class Over>
void ScanRow(const uint16_t* above, const uint16_t* here, const uint16_t* below, int32_t width, int32_t row,
             int32_t margin, const uint16_t* bound, Over&& over, std::vector<Candidate>& out)
{
    static_assert(kScanBlock == 32, "a block's tests fill a 32-bit mask");
    const int32_t end = width - margin;
    // A value above its bound that is a maximum.
    auto look = [&](int32_t x) {
        const uint16_t v = here[x];
        if (above[x - 1] >= v || above[x] >= v || above[x + 1] >= v || here[x - 1] >= v || here[x + 1] > v ||
            below[x - 1] > v || below[x] > v || below[x + 1] > v || !over(x, v))
            return;
        out.push_back({x, row, v});
    };
    int32_t x = margin;
    for (; x + kScanBlock <= end; x += kScanBlock)
        for (uint32_t hits = AboveBound(here + x, bound + x); hits != 0; hits &= hits - 1)
            look(x + __builtin_ctz(hits));
    for (; x < end; ++x)
        if (here[x] > bound[x])
            look(x);
}

// The first column x with x > v (x <= v for all before it), and the first
// with x >= v, for a finite v: whole numbers compare with v as with its
// floor and its ceiling. Clamped to the int range around v's.
inline int32_t FirstAbove(double v)
{
    return static_cast<int32_t>(std::clamp(std::floor(v) + 1.0, -2147483648.0, 2147483647.0));
}

inline int32_t FirstAtLeast(double v)
{
    return static_cast<int32_t>(std::clamp(std::ceil(v), -2147483648.0, 2147483647.0));
}

// A threshold as the 16-bit value a value must pass (its floor: a
// conversion truncates, which for values above 0 is the same, without a
// library call).
inline uint16_t Value16(double t)
{
    return !(t > 0.0) ? 0 : t >= 65535.0 ? 65535 : static_cast<uint16_t>(t);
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

// The share of the values below q of a sky rising evenly by rise across a
// cell, about its middle, with noise of the given deviation.
double RampBelow(double q, double rise, double noise)
{
    if (rise < 1e-9 * noise)
        return 0.5 * std::erfc(-q / (noise * M_SQRT2));
    // The normal distribution's integral: z Phi(z) + phi(z).
    auto integral = [](double z) {
        return z * 0.5 * std::erfc(-z / M_SQRT2) + std::exp(-0.5 * z * z) / std::sqrt(2.0 * M_PI);
    };
    return noise / rise * (integral((q + 0.5 * rise) / noise) - integral((q - 0.5 * rise) / noise));
}

// Where the lower quartile of a sky rising by across along a cell's rows
// and by down along its columns, with noise of the given deviation, lies
// below its middle.
double LowerQuartileOffset(double across, double down, double noise)
{
    constexpr int kSteps = 8;
    auto below = [&](double q) {
        double sum = 0.0;
        for (int m = 0; m < kSteps; ++m)
            sum += RampBelow(q - down * ((m + 0.5) / kSteps - 0.5), across, noise);
        return sum / kSteps;
    };
    double lo = -0.5 * (across + down) - 6.0 * noise, hi = 0.0;
    for (int i = 0; i < 30; ++i) {
        const double mid = 0.5 * (lo + hi);
        (below(mid) < 0.25 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The sky of one cell of the mesh: level and noise of the plane searched,
// the noise of the plane itself, and the threshold they give.
struct SkyCell {
    double level = 0.0, noise = 0.0, rawNoise = 0.0;
    double threshold = 0.0;
    bool sky = true; // the values are sky and its noise (see SkyStep)
    // A cell of sky: its lower quartile, the rise of the sky across it
    // along its rows and down its columns, and its width and rows (the
    // level of a steep sky, see SteepLevels).
    double lowerQuartile = 0.0, ramp = 0.0;
    int32_t columns = 0, rows = 0;
    // A cell that holds more than sky: the value below which the lowest
    // tenth of its values lie (see UnderThreshold).
    double lowerTenth = 0.0;
};

// Where a sky rises across a cell by more than kSteepShare of its noise,
// its level is not the lower quartile's (see SteepLevels).
constexpr double kSteepShare = 1.0;
// A sky rising across a cell by more than kSteepSpread of its noise curves
// beyond what a line of cells foretells (see SmoothedThreshold).
constexpr double kSteepSpread = 2.0;
// A cell beyond the sky (a trail across it) takes the threshold its
// neighbours of sky foretell when the lowest tenth of its values lies no
// more than kUnderNoises of their noise above where theirs would.
constexpr double kUnderNoises = 2.0;

// A slot of the fit ring: open until the member that took its candidate has
// fitted it, or passed it over as below the selection's floor.
enum : uint8_t { kSlotOpen, kSlotFitted, kSlotPassed };

struct FitSlot {
    std::atomic<uint8_t> state{kSlotOpen};
    bool star = false;
    StarRecord record;
};

// The thresholds of the mesh's rows at every column and the lowest of each
// run of the scan; a thread keeps them from detection to detection, since
// fresh pages for them each frame cost more than filling them.
struct MeshRowBuffers {
    std::vector<double> thresholds, lowest;
};

// The shared state of one detection's loop. Its steps, in the order they
// are handed out:
//   copies                the strips of the plane's copy (with a copy): the
//                         last one done turns the counts into the plane's
//                         statistics
//   sky                   the bands that measure the sky: the rows their
//                         cells read filtered (once the strips they read are
//                         copied), their cells' sky measured
//   bands - sky           the other bands: filtered, then scanned once the
//                         thresholds are set (by the last of the statistics
//                         and the sky bands)
//   sky                   the sky bands filtered again and scanned: half
//                         the filtered plane kept between the two would
//                         cost a new buffer's pages and the cache more than
//                         filtering them twice
//   one per member        the fits: the first member there selects in scan
//                         order, the others fit ahead of it
// The last band scanned joins the bands' candidates in scan order.
class DetectionPass {
public:
    // With a copy the plane's pixels are those the copy fills, its
    // statistics those the copy's conclusion gives iter.
    DetectionPass(StarList& list, const StarPlane& plane, PlaneStripCopy* copy, ColourPlaneIter* iter,
                  bool planeMode, int32_t margin, MeshRowBuffers& meshRows)
        : list_(list), plane_(plane), copy_(copy), iter_(iter), planeMode_(planeMode), margin_(margin),
          radius_(list.settings.fitRadius), medianRadius_(list.settings.medianRadius),
          maxStars_(static_cast<size_t>(std::max(list.settings.maxStars, 0))), first_(margin),
          last_(plane.height - margin), bands_((last_ - first_ + kSearchRows - 1) / kSearchRows),
          skyBands_(medianRadius_ > 0 && (copy || plane.skyNoise > 0.0) ? (bands_ + kSkyStride - 1) / kSkyStride
                                                                         : 0),
          copies_(copy ? copy->Strips() : 0),
          cells_(std::max(1, (plane.width - 2 * margin) / kSkyCell)), rowThresholds_(meshRows.thresholds),
          runLowest_(meshRows.lowest)
    {
        rowThresholds_.clear();
        runLowest_.clear();
        perBand_.resize(static_cast<size_t>(bands_));
        if (copies_ > 0)
            copied_ = std::vector<std::atomic<bool>>(static_cast<size_t>(copies_));
        copiesLeft_.store(copies_);
        thresholdLeft_.store(skyBands_ + (copies_ > 0 ? 1 : 0));
        bandsLeft_.store(bands_);
        if (skyBands_ > 0)
            mesh_.resize(static_cast<size_t>(skyBands_) * static_cast<size_t>(cells_));
        if (radius_ >= 1) {
            fits_ = std::vector<FitSlot>(kFitRing);
            for (int t = 0; t < ChunkSlots(); ++t)
                fitters_.push_back(
                    std::make_unique<StarProfileFit>(radius_, plane.axisX.step, plane.axisY.step));
        }
    }

    // Runs the steps over the team; rethrows what a step threw. The records
    // of the stars kept, in the order the selection left them.
    std::vector<StarRecord> Run()
    {
        if (thresholdLeft_.load() == 0)
            SetThreshold();
        const int64_t search = bands_ + skyBands_;
        const int64_t members = ChunkSlots();
        const int64_t copies = copies_;
        auto step = [&](int64_t i, int slot) {
            try {
                Step(i, slot);
            } catch (...) {
                Fail(std::current_exception());
            }
        };
        // Small planes search on one thread (waking the others costs more),
        // and fit on all when there are enough candidates.
        if (static_cast<int64_t>(plane_.width) * plane_.height > kParallelPixels) {
            ForSlotChunks(copies + search + members, true, step);
        } else {
            ForSlotChunks(copies, copy_ && copy_->Parallel(), step);
            ForSlotChunks(search, false, [&](int64_t i, int slot) { step(copies + i, slot); });
            ForSlotChunks(members, candidates_.size() > kParallelFits,
                          [&](int64_t i, int slot) { step(copies + search + i, slot); });
        }
        if (failed_.load(std::memory_order_acquire))
            std::rethrow_exception(failure_);
        std::vector<StarRecord> records;
        records.reserve(held_.size());
        for (const HeldStar& h : held_)
            records.push_back(h.record);
        return records;
    }

    // The plane searched, with its statistics once the loop has run.
    const StarPlane& Plane() const { return plane_; }
    // The noise of the sky the stars stand on: the median of the mesh's
    // cells, or the plane's without a mesh (a sky that rises across the
    // frame widens the plane's).
    double SkyNoise() const
    {
        if (mesh_.empty())
            return plane_.skyNoise;
        std::vector<double> noise;
        for (const SkyCell& c : mesh_)
            noise.push_back(c.rawNoise);
        std::nth_element(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(noise.size() / 2), noise.end());
        return std::min(noise[noise.size() / 2], plane_.skyNoise);
    }

private:

    size_t BandValues() const { return static_cast<size_t>(kSearchRows + 2) * static_cast<size_t>(plane_.width); }

    // The filtered rows of a band (each core keeps its buffer from frame to
    // frame).
    uint16_t* BandBuffer() const
    {
        thread_local std::vector<uint16_t> band;
        if (medianRadius_ > 0 && band.size() < BandValues())
            band.resize(BandValues());
        return band.data();
    }

    void Step(int64_t i, int slot)
    {
        if (failed_.load(std::memory_order_relaxed))
            return;
        if (i < copies_) {
            CopyStep(i, slot);
            return;
        }
        i -= copies_;
        if (i < skyBands_) {
            SkyStep(static_cast<int32_t>(i), slot);
        } else if (i < bands_) {
            // The j-th band that does not measure the sky.
            const int32_t j = static_cast<int32_t>(i) - skyBands_;
            BandStep(skyBands_ > 0 ? j / (kSkyStride - 1) * kSkyStride + j % (kSkyStride - 1) + 1 : j);
        } else if (i < bands_ + skyBands_) {
            const int32_t k = static_cast<int32_t>(i) - bands_;
            BandStep(k * kSkyStride);
        } else {
            FitStep(slot);
        }
    }

    // Waits until ready() or a step failed (false then): after a short
    // spin the member sleeps on signal, which whoever changes what ready()
    // reads bumps after the change (Signal). The count is read before
    // ready(), so a change between the two ends the wait at once.
    template <class Ready>
    bool Await(const std::atomic<uint32_t>& signal, Ready&& ready) const
    {
        for (;;) {
            const uint32_t seen = signal.load(std::memory_order_acquire);
            if (ready())
                return true;
            if (failed_.load(std::memory_order_acquire))
                return false;
            signal.wait(seen, std::memory_order_acquire);
        }
    }

    // Wakes the members waiting on signal; after the change they wait for.
    static void Signal(std::atomic<uint32_t>& signal)
    {
        signal.fetch_add(1, std::memory_order_release);
        signal.notify_all();
    }

    // A failure wakes every waiting member, whatever it waits for.
    void Fail(std::exception_ptr failure)
    {
        if (!failing_.exchange(true))
            failure_ = std::move(failure);
        failed_.store(true, std::memory_order_release);
        Signal(stage_);
        Signal(fitted_);
        Signal(freed_);
    }

    void CopyStep(int64_t s, int slot)
    {
        copy_->CopyStrip(s, slot);
        copied_[static_cast<size_t>(s)].store(true, std::memory_order_release);
        Signal(stage_);
        if (copiesLeft_.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        copy_->Conclude();
        plane_.mean = iter_->mean;
        plane_.sigma = iter_->sigma;
        plane_.skyLevel = iter_->skyLevel;
        plane_.skyNoise = iter_->skyNoise;
        if (thresholdLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            SetThreshold();
    }

    // Rows y0 - 1 .. y1 of the search plane of band b into rows (or the
    // plane's own rows without a median): the rows its scan reads. Without
    // a median they are read once the threshold is set, after the copy.
    // With skyRows only the rows the sky of its cells is measured in
    // (y0, y0 + 2, ... below y1; see CountCell), in their places.
    const uint16_t* BandRows(int32_t b, uint16_t* rows, bool skyRows = false) const
    {
        const int32_t y0 = first_ + b * kSearchRows, y1 = std::min(last_, y0 + kSearchRows);
        if (medianRadius_ <= 0)
            return plane_.pixels + static_cast<int64_t>(y0 - 1) * plane_.width;
        if (copies_ > 0 && !copy_->InPlace()) {
            // The strips of the rows the filter reads.
            const int64_t top = std::max(0, y0 - 1 - medianRadius_) / PlaneStripCopy::kStripRows;
            const int64_t bottom = std::min<int64_t>(plane_.height - 1, int64_t(y1) + medianRadius_) /
                                   PlaneStripCopy::kStripRows;
            if (!Await(stage_, [&] {
                    for (int64_t s = top; s <= bottom; ++s)
                        if (!copied_[static_cast<size_t>(s)].load(std::memory_order_acquire))
                            return false;
                    return true;
                }))
                return nullptr;
        }
        if (skyRows) {
            for (int32_t y = y0; y < y1; y += 2)
                MedianFilterRows(plane_.pixels, plane_.width, plane_.height, medianRadius_, y, 1,
                                 rows + static_cast<int64_t>(y - y0 + 1) * plane_.width);
            return rows;
        }
        MedianFilterRows(plane_.pixels, plane_.width, plane_.height, medianRadius_, y0 - 1, y1 - y0 + 2, rows);
        return rows;
    }

    // The sky of the median-filtered plane is measured on every
    // kSkyStride-th band, cell by cell: the filter takes most of the noise
    // away (a 3 x 3 median leaves about 0.45 of it), so a threshold in the
    // noise of the plane searched reaches stars a threshold in the raw
    // plane's noise would miss, while a hot pixel, which the median removes,
    // stays out. Each cell also measures the raw plane's noise. The cells
    // are small, so that the mesh follows a sky that falls or rises by a
    // factor of several across the frame (vignetting, a glow).
    void SkyStep(int32_t k, int slot)
    {
        (void)slot;
        const int32_t width = plane_.width;
        const int32_t y0 = first_ + k * kSkyStride * kSearchRows, rows = std::min(last_, y0 + kSearchRows) - y0;
        // The cells read every second row of the band (CountCell): only
        // those are filtered here.
        const uint16_t* band = BandRows(k * kSkyStride, BandBuffer(), true);
        if (!band)
            return;
        // 32-bit counts: a cell holds half of kSearchRows rows of fewer
        // than 2 kSkyCell columns.
        thread_local CellTables tables;
        tables.Ready();
        // Values this far apart share no pixel of their medians.
        const int32_t gap = 2 * medianRadius_ + 1;
        const uint16_t* raw = plane_.pixels + static_cast<int64_t>(y0) * width;
        for (int32_t j = 0; j < cells_; ++j) {
            int32_t x0, x1;
            CellColumns(j, x0, x1);
            SkyCell& cell = mesh_[static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j)];
            const CellSlope across = CellDifferences(band + width, width, rows, x0, x1, gap, 0, tables);
            const CellValues values = CellSky(band + width, width, rows, x0, x1, tables);
            // What a sky rising across the cell adds to its values' spread
            // (about 0.37 of the range for an even rise). The rise down the
            // cell only adds to it, so it is measured only when the values
            // spread more than the noise and the rise along the rows allow.
            const double along = std::fabs(across.rise) * (x1 - x0);
            cell.sky = values.sky.noise <= kEdgeSpread * across.noise + 0.4 * along;
            if (!cell.sky) {
                const CellSlope down = CellDifferences(band + width, width, rows, x0, x1, 0, kRowGap, tables);
                const double rise = 0.4 * (along + std::fabs(down.rise) * rows);
                cell.sky = values.sky.noise <= kEdgeSpread * across.noise + rise;
            }
            cell.columns = x1 - x0;
            cell.rows = rows;
            if (cell.sky) {
                // The sky: its noise from the differences; its level from the
                // lower quartile, which stars and the wings of bright ones
                // hardly lift (a crowded field lifts the median).
                cell.noise = across.noise;
                cell.level = values.lowerQuartile + 0.6745 * across.noise;
                cell.rawNoise = CellDifferences(raw, width, rows, x0, x1, gap, 0, tables).noise;
                cell.lowerQuartile = values.lowerQuartile;
            } else {
                // The values spread far beyond their noise and the sky's rise:
                // the cell holds an edge (a mapped frame's border, a seam), a
                // nebula, whose values a threshold must stand above, or a
                // line of light across sky (a satellite trail), which must
                // not raise the threshold of the stars beside it: the lowest
                // tenth of its values tells (see UnderThreshold).
                cell.noise = values.sky.noise;
                cell.level = values.sky.level;
                cell.rawNoise = CellSky(raw, width, rows, x0, x1, tables).sky.noise;
                cell.lowerTenth = values.lowerTenth;
            }
        }
        if (thresholdLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            SetThreshold();
    }

    // Columns [x0, x1) of cell j of the mesh.
    void CellColumns(int32_t j, int32_t& x0, int32_t& x1) const
    {
        const int64_t span = plane_.width - 2 * margin_;
        x0 = margin_ + static_cast<int32_t>(span * j / cells_);
        x1 = margin_ + static_cast<int32_t>(span * (j + 1) / cells_);
    }

    // The threshold in the raw plane's noise, and with the mesh each cell's:
    // after the median it counts in the noise of the filtered plane, but
    // never below kFilteredFloor of it (nearer the sky the filtered noise
    // has maxima of its own) nor above the threshold in the raw plane's
    // noise (a low threshold keeps its level). Then each mesh row is
    // interpolated along its columns (MeshRows).
    void SetThreshold()
    {
        threshold_ = Threshold(plane_, list_.settings.threshold);
        if (skyBands_ > 0 && plane_.skyNoise > 0.0) {
            const double t = list_.settings.threshold, filtered = std::max(t, kFilteredFloor);
            SteepLevels();
            std::vector<double> own(mesh_.size()), noise(mesh_.size()), levels(mesh_.size()), noises(mesh_.size());
            for (size_t i = 0; i < mesh_.size(); ++i) {
                const SkyCell& c = mesh_[i];
                // A cell without noise holds no sky (a mapped frame's empty
                // border, a generated image), and one too narrow to tell its
                // noise none either: they take the plane's threshold.
                if (!(c.noise >= kQuietNoise)) {
                    own[i] = threshold_;
                    noise[i] = -1.0;
                    continue;
                }
                const double raw = std::max(c.rawNoise, c.noise);
                own[i] = c.level + std::min(t * raw, filtered * c.noise);
                noise[i] = c.sky ? c.noise : -1.0;
                levels[i] = c.level;
                noises[i] = c.noise;
            }
            for (int32_t k = 0; k < skyBands_; ++k)
                for (int32_t j = 0; j < cells_; ++j) {
                    const size_t i = static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j);
                    mesh_[i].threshold = noise[i] > 0.0 ? SmoothedThreshold(own, noise, k, j)
                                                        : UnderThreshold(own, noise, levels, noises, k, j);
                }
            MeshRows();
        }
        thresholdSet_.store(true, std::memory_order_release);
        Signal(stage_);
    }

    // A cell of sky that a bright star, a galaxy or a star's halo lifts
    // stands out of what its neighbours of sky foretell: the thresholds of the cells on either
    // side along a row, a column or a diagonal foretell their mean (and two
    // cells on one side, where the other is missing, their line's
    // continuation), which a sky's slope does not move. The median of these
    // replaces the cell's own threshold when that lies more than a noise of
    // the plane searched above it; a smooth sky, even one peaking in a corner
    // (a glow), keeps its own.
    double SmoothedThreshold(const std::vector<double>& own, const std::vector<double>& noise, int32_t k,
                             int32_t j) const
    {
        const size_t self = static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j);
        const double cell = own[self];
        // A cell on a steep sky (a glow towards the frame's edge) is
        // foretold only by cells on both its sides: the sky curves, which
        // the line of two cells on one side misses.
        const SkyCell& c = mesh_[self];
        const bool steep = c.ramp > kSteepSpread * c.noise;
        double median;
        if (!Foretold(own, noise, k, j, median, !steep))
            return cell;
        return cell > median + noise[self] ? median : cell;
    }

    // A cell that holds more than sky keeps its own threshold, unless the
    // lowest tenth of its values lies in the sky its neighbours foretell:
    // then it holds sky with a line of light (a satellite trail) or a
    // star's wing across a part of it, and takes the threshold the
    // neighbours foretell, which the stars beside them pass (the fit takes
    // the line's maxima for no star). An edge's bright side or a nebula
    // fills the cell and lifts its lowest tenth beyond that sky.
    double UnderThreshold(const std::vector<double>& own, const std::vector<double>& noise,
                          const std::vector<double>& levels, const std::vector<double>& noises, int32_t k,
                          int32_t j) const
    {
        const size_t self = static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j);
        const SkyCell& c = mesh_[self];
        double threshold, level, skyNoise;
        if (c.sky || !(c.noise >= kQuietNoise) || !Foretold(own, noise, k, j, threshold) ||
            !Foretold(levels, noise, k, j, level) || !Foretold(noises, noise, k, j, skyNoise))
            return own[self];
        // The sky's lowest tenth lies 1.28 of its noise below its level.
        return c.lowerTenth <= level + (kUnderNoises - 1.2816) * skyNoise ? std::min(threshold, own[self])
                                                                          : own[self];
    }

    // The median of what the cell's neighbours of sky foretell of its
    // threshold (see SmoothedThreshold); false when none does.
    bool Foretold(const std::vector<double>& own, const std::vector<double>& noise, int32_t k, int32_t j,
                  double& median, bool oneSided = true) const
    {
        // Only cells of sky (a noise above 0) foretell.
        auto at = [&](int32_t kk, int32_t jj, double& v) {
            if (kk < 0 || kk >= skyBands_ || jj < 0 || jj >= cells_)
                return false;
            const size_t i = static_cast<size_t>(kk) * static_cast<size_t>(cells_) + static_cast<size_t>(jj);
            v = own[i];
            return noise[i] > 0.0;
        };
        double foretold[4];
        size_t n = 0;
        constexpr int32_t kDirections[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
        for (const auto& d : kDirections) {
            double a, b;
            if (at(k - d[0], j - d[1], a) && at(k + d[0], j + d[1], b))
                foretold[n++] = 0.5 * (a + b);
            else if (oneSided && at(k + d[0], j + d[1], a) && at(k + 2 * d[0], j + 2 * d[1], b))
                foretold[n++] = 2.0 * a - b;
            else if (oneSided && at(k - d[0], j - d[1], a) && at(k - 2 * d[0], j - 2 * d[1], b))
                foretold[n++] = 2.0 * a - b;
        }
        if (n == 0)
            return false;
        median = MedianOfValues(foretold, n);
        return true;
    }

    // A sky that rises steeply across a cell (a glow from a corner) spreads
    // its values: their lower quartile lies below the sky at the cell's
    // middle by a share of the rise, not by 0.6745 of the noise alone. The
    // rise along the rows and down the columns is that of the levels of the
    // cells on either side (or of the cell and the one beside it), which
    // hold far less noise than a cell's own differences; where the two
    // reach kSteepShare of the noise, the level is the lower quartile less
    // that of the rise and the noise together.
    void SteepLevels()
    {
        const double pitch = static_cast<double>(kSkyStride) * kSearchRows;
        const double cellWidth = static_cast<double>(plane_.width - 2 * margin_) / cells_;
        auto index = [&](int32_t k, int32_t j) {
            return static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j);
        };
        auto skyAt = [&](int32_t k, int32_t j) {
            return k >= 0 && k < skyBands_ && j >= 0 && j < cells_ && mesh_[index(k, j)].sky &&
                   mesh_[index(k, j)].noise >= kQuietNoise;
        };
        // The slope of the levels through cell (k, j) along (dk, dj), per
        // step of the mesh.
        auto slope = [&](int32_t k, int32_t j, int32_t dk, int32_t dj) {
            if (skyAt(k - dk, j - dj) && skyAt(k + dk, j + dj))
                return 0.5 * (mesh_[index(k + dk, j + dj)].level - mesh_[index(k - dk, j - dj)].level);
            if (skyAt(k + dk, j + dj))
                return mesh_[index(k + dk, j + dj)].level - mesh_[index(k, j)].level;
            if (skyAt(k - dk, j - dj))
                return mesh_[index(k, j)].level - mesh_[index(k - dk, j - dj)].level;
            return 0.0;
        };
        std::vector<double> levels(mesh_.size());
        for (int32_t k = 0; k < skyBands_; ++k)
            for (int32_t j = 0; j < cells_; ++j) {
                SkyCell& c = mesh_[index(k, j)];
                levels[index(k, j)] = c.level;
                if (!skyAt(k, j))
                    continue;
                const double across = std::fabs(slope(k, j, 0, 1)) / cellWidth * c.columns;
                const double down = std::fabs(slope(k, j, 1, 0)) / pitch * (c.rows - 1);
                c.ramp = across + down;
                if (c.ramp > kSteepShare * c.noise)
                    levels[index(k, j)] = c.lowerQuartile - LowerQuartileOffset(across, down, c.noise);
            }
        for (size_t i = 0; i < mesh_.size(); ++i)
            mesh_[i].level = levels[i];
    }

    // Each mesh row's thresholds at every column: interpolated between the
    // centres of its cells and held beyond the outer ones; and the lowest
    // of each run of the scan (see ScanRow).
    void MeshRows()
    {
        const int32_t width = plane_.width;
        const int32_t runs = (width - 2 * margin_ + kScanRun - 1) / kScanRun;
        rowThresholds_.assign(static_cast<size_t>(skyBands_) * static_cast<size_t>(width), 0.0);
        runLowest_.assign(static_cast<size_t>(skyBands_) * static_cast<size_t>(runs), 0.0);
        // Column x lies at (x - margin + 0.5) / cellWidth - 0.5 cells from
        // the first cell's centre.
        const double cellWidth = static_cast<double>(width - 2 * margin_) / cells_;
        for (int32_t k = 0; k < skyBands_; ++k) {
            const SkyCell* row = &mesh_[static_cast<size_t>(k) * static_cast<size_t>(cells_)];
            double* out = &rowThresholds_[static_cast<size_t>(k) * static_cast<size_t>(width)];
            int32_t x = 0;
            for (int32_t j = 0; j + 1 < cells_; ++j) {
                const double centre = margin_ + (j + 0.5) * cellWidth - 0.5;
                const double t0 = row[j].threshold, slope = (row[j + 1].threshold - t0) / cellWidth;
                // The columns up to the centre hold t0, those after it up to
                // a cell's width from it rise or fall to the next: counted
                // loops over the whole columns x <= centre and x < centre +
                // cellWidth.
                const int32_t held = std::clamp(FirstAbove(centre), x, width);
                const int32_t reach = std::clamp(FirstAtLeast(centre + cellWidth), held, width);
                for (; x < held; ++x)
                    out[x] = t0;
                for (; x < reach; ++x)
                    out[x] = t0 + slope * (x - centre);
            }
            for (; x < width; ++x)
                out[x] = row[cells_ - 1].threshold;
            SteepEnds(row, cellWidth, out);
            double* lowest = &runLowest_[static_cast<size_t>(k) * static_cast<size_t>(runs)];
            for (int32_t r = 0; r < runs; ++r) {
                // A threshold that is no finite number bounds nothing
                // (between it and another the row's may be no number, which
                // every value passes).
                double least = HUGE_VAL;
                bool finite = true;
                for (int32_t c = margin_ + r * kScanRun; c < std::min(width - margin_, margin_ + (r + 1) * kScanRun);
                     ++c) {
                    finite &= std::isfinite(out[c]);
                    least = std::min(least, out[c]);
                }
                lowest[r] = finite ? least : NAN;
            }
        }
    }

    // A sky that rises steeply towards the plane's left or right edge (a
    // glow beyond it) rises on beyond the outer cells' middles: the columns
    // there take the rise the three outer cells of sky foretell (their
    // quadratic) where it lies above the outer cell's threshold by more than
    // its noise, else that threshold.
    void SteepEnds(const SkyCell* row, double cellWidth, double* out) const
    {
        if (cells_ < 3)
            return;
        auto steep = [&](int32_t a, int32_t b, int32_t c, int32_t from, int32_t to, double centre, double step) {
            for (const int32_t i : {a, b, c})
                if (!row[i].sky || !(row[i].noise >= kQuietNoise))
                    return;
            const double t0 = row[a].threshold, d1 = row[b].threshold - t0;
            const double d2 = row[c].threshold - 2.0 * row[b].threshold + t0;
            for (int32_t x = from; x < to; ++x) {
                // Cells from the outer one's middle, towards the inner ones.
                const double u = (x - centre) / step;
                const double rise = t0 + u * d1 + 0.5 * u * (u - 1.0) * d2;
                if (rise > t0 + row[a].noise)
                    out[x] = rise;
            }
        };
        const double first = margin_ + 0.5 * cellWidth - 0.5, last = margin_ + (cells_ - 0.5) * cellWidth - 0.5;
        steep(0, 1, 2, 0, std::clamp(FirstAtLeast(first), 0, plane_.width), first, cellWidth);
        steep(cells_ - 1, cells_ - 2, cells_ - 3, std::clamp(FirstAbove(last), 0, plane_.width), plane_.width, last,
              -cellWidth);
    }

    // The mesh rows around plane row y and the share of the second: the
    // rows measured by sky band k are centred on the middle of its rows.
    // Beyond the outer mesh rows' middles the share lies beyond 0 or 1 (see
    // RowThreshold).
    void MeshRowsAt(int32_t y, int32_t& k0, int32_t& k1, double& share) const
    {
        const double pitch = static_cast<double>(kSkyStride) * kSearchRows;
        const double at = (y - (first_ + 0.5 * kSearchRows - 0.5)) / pitch;
        const double r = std::clamp(at, 0.0, static_cast<double>(skyBands_ - 1));
        k0 = static_cast<int32_t>(r);
        k1 = std::min(k0 + 1, skyBands_ - 1);
        share = r - k0;
        if (skyBands_ >= 2 && at < 0.0) {
            k0 = 0, k1 = 1, share = at;
        } else if (skyBands_ >= 2 && at > skyBands_ - 1) {
            k0 = skyBands_ - 2, k1 = skyBands_ - 1, share = at - k0;
        }
    }

    // The threshold of column x between the mesh rows t0 and t1 (k0 and k1)
    // at share; beyond the outer mesh rows the outer one's, or where the sky
    // rises steeply towards the plane's top or bottom (a glow), by more
    // than the outer cell's noise, the rise the two foretell.
    double RowThreshold(const double* t0, const double* t1, int32_t k0, int32_t k1, double share, int32_t x) const
    {
        const double t = (1.0 - share) * t0[x] + share * t1[x];
        if (share >= 0.0 && share <= 1.0)
            return t;
        const int32_t k = share < 0.0 ? k0 : k1;
        const double held = share < 0.0 ? t0[x] : t1[x];
        const int64_t span = plane_.width - 2 * margin_;
        const int32_t j = std::clamp(static_cast<int32_t>((x - margin_) * static_cast<int64_t>(cells_) / span), 0,
                                     cells_ - 1);
        const SkyCell& c = mesh_[static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j)];
        return c.sky && c.noise >= kQuietNoise && t > held + c.noise ? t : held;
    }

    // A band filtered beside the others' (each core keeps its band buffer
    // from frame to frame), scanned once the threshold is set.
    void BandStep(int32_t b)
    {
        const uint16_t* rows = BandRows(b, BandBuffer());
        if (rows && Await(stage_, [&] { return thresholdSet_.load(std::memory_order_acquire); }))
            ScanBand(b, rows);
    }

    void ScanBand(int32_t b, const uint16_t* rows)
    {
        const int32_t width = plane_.width;
        const int32_t y0 = first_ + b * kSearchRows, y1 = std::min(last_, y0 + kSearchRows);
        std::vector<Candidate>& out = perBand_[static_cast<size_t>(b)];
        const bool mesh = !rowThresholds_.empty();
        const size_t runs = mesh ? runLowest_.size() / static_cast<size_t>(skyBands_) : 0;
        // The bound of each column's run (see ScanRow): the threshold's, or
        // the lower of the mesh rows' the row lies between (the same for the
        // rows between the same two); each core's own.
        thread_local std::vector<uint16_t> bounds;
        bounds.resize(static_cast<size_t>(width));
        int32_t boundsK0 = -1, boundsK1 = -1;
        if (!mesh)
            std::fill(bounds.begin(), bounds.end(), threshold_);
        for (int32_t y = y0; y < y1; ++y) {
            const uint16_t* above = rows + static_cast<int64_t>(y - y0) * width;
            if (!mesh) {
                ScanRow(
                    above, above + width, above + 2 * width, width, y, margin_, bounds.data(),
                    [](int32_t, uint16_t) { return true; }, out);
                continue;
            }
            // The threshold of the row between the mesh rows around it.
            int32_t k0, k1;
            double share;
            MeshRowsAt(y, k0, k1, share);
            const double* t0 = &rowThresholds_[static_cast<size_t>(k0) * static_cast<size_t>(width)];
            const double* t1 = &rowThresholds_[static_cast<size_t>(k1) * static_cast<size_t>(width)];
            if (k0 != boundsK0 || k1 != boundsK1) {
                // Between two thresholds the row's lies above the lower of
                // them but for rounding, so a value not above the lower's
                // floor less one passes neither; a run without a bound (NaN)
                // bounds at 0.
                const double* l0 = &runLowest_[static_cast<size_t>(k0) * runs];
                const double* l1 = &runLowest_[static_cast<size_t>(k1) * runs];
                const int32_t end = width - margin_;
                for (size_t r = 0; r < runs; ++r) {
                    const double a = l0[r], b = l1[r];
                    const uint16_t least = Value16((a < b ? a : b <= a ? b : NAN) - 1.0);
                    const int32_t from = margin_ + static_cast<int32_t>(r) * kScanRun;
                    std::fill_n(bounds.data() + from, std::min(kScanRun, end - from), least);
                }
                boundsK0 = k0;
                boundsK1 = k1;
            }
            ScanRow(
                above, above + width, above + 2 * width, width, y, margin_, bounds.data(),
                [&](int32_t x, uint16_t v) { return v > Value16(RowThreshold(t0, t1, k0, k1, share, x)); }, out);
        }
        if (bandsLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            size_t n = 0;
            for (const std::vector<Candidate>& part : perBand_)
                n += part.size();
            candidates_.reserve(n);
            for (const std::vector<Candidate>& part : perBand_)
                candidates_.insert(candidates_.end(), part.begin(), part.end());
            candidatesSet_.store(true, std::memory_order_release);
            Signal(stage_);
        }
    }

    void FitStep(int slot)
    {
        if (!Await(stage_, [&] { return candidatesSet_.load(std::memory_order_acquire); }))
            return;
        if (!selecting_.exchange(true)) {
            Select(slot);
            return;
        }
        if (radius_ < 1 || maxStars_ == 0)
            return;
        const size_t n = candidates_.size();
        for (;;) {
            const size_t a = fitNext_.fetch_add(kFitChunk, std::memory_order_relaxed);
            if (a >= n)
                return;
            const size_t b = std::min(n, a + kFitChunk);
            // The ring's slots of these fits once the selection is done
            // with the fits before them.
            if (!Await(freed_, [&] { return selected_.load(std::memory_order_acquire) + kFitRing >= b; }))
                return;
            FitRange(a, b, slot);
        }
    }

    // Fits candidates [a, b) into their slots, passing over those that
    // cannot enter the list as it stands now; the selection fits any such
    // one it needs after all.
    void FitRange(size_t a, size_t b, int slot)
    {
        StarProfileFit& fitter = *fitters_[static_cast<size_t>(slot)];
        for (size_t i = a; i < b; ++i) {
            const Candidate& c = candidates_[i];
            FitSlot& s = fits_[i % kFitRing];
            const int32_t floor = floor_.load(std::memory_order_relaxed);
            if (floor >= 0 && c.value <= floor) {
                s.state.store(kSlotPassed, std::memory_order_release);
                continue;
            }
            s.star = fitter.Measure(plane_, c.column, c.row, c.value, s.record);
            s.state.store(kSlotFitted, std::memory_order_release);
        }
        // The selection may wait on any of them.
        Signal(fitted_);
    }

    // Waits until candidate i's slot is fitted or passed over: takes it (and
    // the next ones) when nobody has, and fits further ahead while another
    // member still fits it. False when a step failed.
    bool Settle(size_t i, int slot)
    {
        const size_t n = candidates_.size();
        const FitSlot& s = fits_[i % kFitRing];
        for (;;) {
            const uint32_t seen = fitted_.load(std::memory_order_acquire);
            if (s.state.load(std::memory_order_acquire) != kSlotOpen)
                return true;
            if (failed_.load(std::memory_order_acquire))
                return false;
            size_t next = fitNext_.load(std::memory_order_relaxed);
            if (next <= i) {
                if (fitNext_.compare_exchange_weak(next, i + kFitChunk, std::memory_order_relaxed))
                    FitRange(i, std::min(n, i + kFitChunk), slot);
            } else if (next < n && next + kFitChunk <= i + kFitRing) {
                if (fitNext_.compare_exchange_weak(next, next + kFitChunk, std::memory_order_relaxed))
                    FitRange(next, std::min(n, next + kFitChunk), slot);
            } else {
                // Another member fits it: before sleeping, free the ring's
                // slots the selection is done with for the members that
                // wait for them.
                if (freedAt_ != i) {
                    freedAt_ = i;
                    Signal(freed_);
                }
                fitted_.wait(seen, std::memory_order_acquire);
            }
        }
    }

    // The selection in scan order: every candidate that can still enter the
    // list, measured, merged with a held star it duplicates or taking the
    // place of the faintest when the list is full.
    void Select(int slot)
    {
        if (maxStars_ == 0)
            return;
        const size_t n = candidates_.size();
        held_.reserve(std::min(maxStars_, n));
        for (size_t i = 0; i < n; ++i) {
            const Candidate& c = candidates_[i];
            const bool full = held_.size() >= maxStars_;
            bool skip = full && c.value <= held_[static_cast<size_t>(smallest_)].peak;
            StarRecord star;
            if (radius_ >= 1) {
                if (!Settle(i, slot))
                    return;
                FitSlot& s = fits_[i % kFitRing];
                if (!skip) {
                    // Passed over under a floor the list has since left.
                    if (s.state.load(std::memory_order_relaxed) == kSlotPassed)
                        s.star = fitters_[static_cast<size_t>(slot)]->Measure(plane_, c.column, c.row, c.value,
                                                                              s.record);
                    skip = !s.star;
                    star = s.record;
                }
                s.state.store(kSlotOpen, std::memory_order_relaxed);
            } else if (!skip) {
                star = PeakRecord(c, plane_.mean);
            }
            selected_.store(i + 1, std::memory_order_release);
            if (i + 1 >= freedAt_ + kFitChunk) {
                freedAt_ = i + 1;
                Signal(freed_);
            }
            if (!skip)
                Keep(star, c);
        }
        Signal(freed_);
    }

    void Keep(StarRecord star, const Candidate& c)
    {
        StarList& l = list_;
        if (!planeMode_)
            star.amplitude /= 65535.0;
        star.sortKey = -star.amplitude;
        star.x += plane_.axisX.origin + static_cast<double>(plane_.axisX.step) * c.column;
        star.y += plane_.axisY.origin + static_cast<double>(plane_.axisY.step) * c.row;
        if (!planeMode_) {
            star.x -= plane_.axisX.offset;
            star.y -= plane_.axisY.offset;
        }
        l.minX = std::min(l.minX, star.x);
        l.minY = std::min(l.minY, star.y);
        if (star.x > l.maxX)
            l.maxX = star.x;
        if (star.y > l.maxY)
            l.maxY = star.y;

        auto duplicate = std::find_if(held_.begin(), held_.end(), [&](const HeldStar& h) {
            return std::fabs(h.record.x - star.x) < star.fwhm && std::fabs(h.record.y - star.y) < star.fwhm;
        });
        if (duplicate != held_.end()) {
            if (star.amplitude <= duplicate->record.amplitude)
                return;
            *duplicate = {star, c.value};
            smallest_ = SmallestPeakSlot(held_);
        } else if (held_.size() < maxStars_) {
            held_.push_back({star, c.value});
            if (held_.back().peak < held_[static_cast<size_t>(smallest_)].peak)
                smallest_ = static_cast<int32_t>(held_.size() - 1);
        } else {
            held_[static_cast<size_t>(smallest_)] = {star, c.value};
            smallest_ = SmallestPeakSlot(held_);
        }
        // The fits ahead pass over what cannot enter the list any more.
        floor_.store(held_.size() >= maxStars_ ? held_[static_cast<size_t>(smallest_)].peak : -1,
                     std::memory_order_relaxed);
    }

    StarList& list_;
    StarPlane plane_;
    PlaneStripCopy* const copy_;
    ColourPlaneIter* const iter_;
    const bool planeMode_;
    const int32_t margin_, radius_, medianRadius_;
    const size_t maxStars_;
    const int32_t first_, last_; // rows searched
    const int32_t bands_, skyBands_;
    const int64_t copies_;
    const int32_t cells_; // columns of the sky's mesh
    uint16_t threshold_ = 0;

    std::vector<std::atomic<bool>> copied_; // per strip of the copy
    std::atomic<int64_t> copiesLeft_{0};
    std::vector<SkyCell> mesh_;   // skyBands_ rows of cells_
    // Per mesh row: each column's threshold, each run's lowest (the
    // caller's, kept from frame to frame).
    std::vector<double>& rowThresholds_;
    std::vector<double>& runLowest_;
    std::vector<std::vector<Candidate>> perBand_;
    std::vector<Candidate> candidates_;
    std::atomic<int32_t> thresholdLeft_{0}, bandsLeft_{0};
    std::atomic<bool> thresholdSet_{false}, candidatesSet_{false};

    std::vector<std::unique_ptr<StarProfileFit>> fitters_; // one per member
    std::vector<FitSlot> fits_;                            // candidate i in slot i % kFitRing
    std::atomic<size_t> fitNext_{0};                       // the first candidate no member took
    std::atomic<size_t> selected_{0};                      // candidates the selection is done with
    std::atomic<int32_t> floor_{-1};                       // peak a candidate must pass, -1: any
    std::atomic<bool> selecting_{false};
    std::vector<HeldStar> held_;
    int32_t smallest_ = 0;

    std::atomic<bool> failing_{false}, failed_{false};
    // Bumped after each change a member may sleep on: a strip copied, the
    // threshold or the candidates set (stage_), fits done (fitted_), ring
    // slots the selection is done with (freed_); all three on a failure.
    std::atomic<uint32_t> stage_{0}, fitted_{0}, freed_{0};
    size_t freedAt_ = 0; // the selection's last signal of freed_
    std::exception_ptr failure_;
};

// A detection in the wing of a much brighter star (its halo's structure, the
// root of a spike) fits wide: one wider than kWingWidth times the frame's
// median FWHM within kWingReach image pixels of a star at least
// kWingContrast times as bright is no star of its own.
constexpr double kWingWidth = 1.5;
constexpr double kWingReach = 8.0;
constexpr double kWingContrast = 10.0;

// Removes the records marked, the others keeping their order.
void DropMarked(std::vector<StarRecord>& records, const std::vector<char>& marked)
{
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (!marked[i])
            records[kept++] = records[i];
    records.resize(kept);
}

void DropWingDetections(std::vector<StarRecord>& records)
{
    if (records.size() < 2)
        return;
    std::vector<double> widths;
    widths.reserve(records.size());
    for (const StarRecord& r : records)
        widths.push_back(r.fwhm);
    const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), middle, widths.end());
    const double limit = kWingWidth * *middle;
    std::vector<char> wing(records.size(), 0);
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const StarRecord& r = records[i];
        if (!(r.fwhm > limit))
            continue;
        for (const StarRecord& o : records)
            if (o.amplitude >= kWingContrast * r.amplitude && std::hypot(o.x - r.x, o.y - r.y) <= kWingReach) {
                wing[i] = 1;
                any = true;
                break;
            }
    }
    if (!any)
        return;
    DropMarked(records, wing);
}

// A diffraction spike's arm runs straight out of a bright star: the
// maxima of its noise and its end fit as faint stars on it. A detection is
// one of them when the line to it from a star at least kSpikeContrast times
// as bright, within kSpikeReach image pixels, holds light of its own along
// the way: each point's excess over the two points kSpikeFlank pixels to
// either side at the same distance from the bright star (whose round wing
// is alike in all three), their median over the line from outside the
// bright star's core to outside the detection's, reaches kArmShare of the
// detection's own excess so measured, and kArmNoises times the median's
// noise. A star beside a bright one, off its arms, has no such line to it.
constexpr double kSpikeContrast = 20.0;
constexpr double kSpikeReach = 160.0;
constexpr double kSpikeFlank = 3.0;
constexpr double kArmShare = 0.3;
constexpr double kArmNoises = 3.0;
// Close to the bright star, where its wing's noise hides the line, a
// detection stretched along it (eccentricity at least kSpikeStretch, its
// long axis within kSpikeTurn radians of the line) is one of the arm's.
constexpr double kSpikeStretch = 0.9;
constexpr double kSpikeTurn = 0.3;
// A shorter line to the detection (plane pixels) tells nothing; the line
// goes on kSpikeBeyond past it.
constexpr double kSpikeLeast = 1.5;
constexpr double kSpikeBeyond = 8.0;
constexpr int kSpikeGlance = 5;
constexpr int kSpikeGlanceLit = 2;
constexpr double kSpikeGlanceFrom = 8.0;

class SpikeLines {
public:
    SpikeLines(const StarPlane& plane, bool planeMode, double noise)
        : plane_(plane), noise_(noise), offsetX_(planeMode ? 0.0 : plane.axisX.offset),
          offsetY_(planeMode ? 0.0 : plane.axisY.offset)
    {
    }

    // True when the detection r lies on an arm of the star o.
    bool OnArm(const StarRecord& o, const StarRecord& r) const
    {
        const double ox = Column(o.x), oy = Row(o.y), rx = Column(r.x), ry = Row(r.y);
        const double d = std::hypot(rx - ox, ry - oy);
        const double step = 0.5 * (plane_.axisX.step + plane_.axisY.step);
        const double t0 = std::max(o.fwhm, 2.0) / step, t1 = d - r.fwhm / step;
        if (!(t1 - t0 >= kSpikeLeast))
            return false;
        const double ux = (rx - ox) / d, uy = (ry - oy) / d;
        double own = 0.0, across = 0.0;
        if (!Excess(ox, oy, ux, uy, d, own, across))
            return false;
        // A glance first along a line of kSpikeGlanceFrom plane pixels or
        // more (close to the bright star its wing's noise hides the arm):
        // an arm lights several of kSpikeGlance points spread along it by
        // half the share asked of the median at least; a star off the arms,
        // most of the pairs tried, lights hardly any.
        int glanced = t1 - t0 < kSpikeGlanceFrom ? kSpikeGlance : 0;
        for (int k = 0; k < kSpikeGlance && glanced < kSpikeGlanceLit; ++k) {
            double e, a;
            const double t = t0 + (t1 - t0) * (k + 0.5) / kSpikeGlance;
            glanced += Excess(ox, oy, ux, uy, t, e, a) && e >= 0.5 * kArmShare * own;
        }
        if (glanced < kSpikeGlanceLit)
            return false;
        excess_.clear();
        across_.clear();
        // The line from the bright star, and on beyond the detection (an
        // arm runs on unless the detection is its end).
        const double t2 = d + r.fwhm / step, t3 = t2 + kSpikeBeyond / step;
        for (double t = t0; t <= t1; t += 0.5)
            if (!Add(ox, oy, ux, uy, t))
                return false;
        const size_t inner = excess_.size();
        double length = t1 - t0;
        for (double t = t2; t <= t3 && Add(ox, oy, ux, uy, t); t += 0.5)
            length += 0.5;
        // The noise of the values along the line: of the sky, or of a
        // bright star's wing there, from the differences across it.
        const double noise = std::max(noise_, Quantile(across_, across_.size(), 0.5) / 0.6745 / std::sqrt(2.0));
        const bool along = Along(r, ux, uy);
        // A point's excess has 1.5 times a value's variance, and the points
        // half a pixel apart share theirs; a median's noise is 1.25 times a
        // mean's.
        auto lit = [&](double middle, double over) {
            return middle >= kArmShare * own &&
                   (middle >= kArmNoises * 1.25 * noise * std::sqrt(1.5 / over) || along);
        };
        // The whole line's median, or (the detection may be the arm's end)
        // the lower quartile of the part before it alone: a lump of a
        // bright star's halo lights a part of it, an arm all of it.
        return lit(Quantile(excess_, excess_.size(), 0.5), length) || lit(Quantile(excess_, inner, 0.25), t1 - t0);
    }

private:
    // The detection's profile is stretched along (ux, uy).
    static bool Along(const StarRecord& r, double ux, double uy)
    {
        if (!(r.eccentricity >= kSpikeStretch))
            return false;
        // The angle between the profile's long axis and the line, of axes
        // without a sense.
        const double turn = std::remainder(r.angle - std::atan2(uy, ux), M_PI);
        return std::fabs(turn) <= kSpikeTurn;
    }

    double Column(double x) const { return (x + offsetX_ - plane_.axisX.origin) / plane_.axisX.step; }
    double Row(double y) const { return (y + offsetY_ - plane_.axisY.origin) / plane_.axisY.step; }

    // The value below which the share of the first n values lies.
    double Quantile(const std::vector<double>& values, size_t n, double share) const
    {
        std::vector<double>& scratch = scratch_;
        scratch.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
        const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(n) * share);
        std::nth_element(scratch.begin(), middle, scratch.end());
        return *middle;
    }

    // Adds the point t along (ux, uy) from (ox, oy); false off the plane.
    bool Add(double ox, double oy, double ux, double uy, double t) const
    {
        double e, a;
        if (!Excess(ox, oy, ux, uy, t, e, a))
            return false;
        excess_.push_back(e);
        across_.push_back(std::fabs(a));
        return true;
    }

    // The excess of the point t along (ux, uy) from (ox, oy) over its two
    // flanks, and their difference; false off the plane.
    bool Excess(double ox, double oy, double ux, double uy, double t, double& excess, double& across) const
    {
        const double flank = kSpikeFlank / (0.5 * (plane_.axisX.step + plane_.axisY.step)) / t;
        const double c = std::cos(flank), s = std::sin(flank);
        const double on = Sample(ox + t * ux, oy + t * uy);
        const double left = Sample(ox + t * (ux * c - uy * s), oy + t * (uy * c + ux * s));
        const double right = Sample(ox + t * (ux * c + uy * s), oy + t * (uy * c - ux * s));
        if (std::isnan(on) || std::isnan(left) || std::isnan(right))
            return false;
        excess = on - 0.5 * (left + right);
        across = left - right;
        return true;
    }

    // The plane's value at (x, y) between its pixels; NaN off the plane.
    double Sample(double x, double y) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        if (!(fx >= 0.0 && fy >= 0.0 && fx + 1.0 < plane_.width && fy + 1.0 < plane_.height))
            return NAN;
        const int32_t i = static_cast<int32_t>(fx), j = static_cast<int32_t>(fy);
        const double a = x - fx, b = y - fy;
        return (1.0 - b) * ((1.0 - a) * plane_.At(i, j) + a * plane_.At(i + 1, j)) +
               b * ((1.0 - a) * plane_.At(i, j + 1) + a * plane_.At(i + 1, j + 1));
    }

    const StarPlane& plane_;
    const double noise_, offsetX_, offsetY_;
    mutable std::vector<double> excess_, across_, scratch_;
};

void DropSpikeDetections(std::vector<StarRecord>& records, const StarPlane& plane, bool planeMode, double noise)
{
    if (records.size() < 2 || !plane.pixels)
        return;
    // The stars in square cells of the reach: a star's bright neighbours
    // within it lie in its cell and the eight around.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const StarRecord& r : records) {
        minX = std::min(minX, r.x), maxX = std::max(maxX, r.x);
        minY = std::min(minY, r.y), maxY = std::max(maxY, r.y);
    }
    const int32_t columns = static_cast<int32_t>(std::min((maxX - minX) / kSpikeReach, 4096.0)) + 1;
    const int32_t rows = static_cast<int32_t>(std::min((maxY - minY) / kSpikeReach, 4096.0)) + 1;
    auto cellOf = [&](const StarRecord& r, int32_t& cx, int32_t& cy) {
        cx = std::min(static_cast<int32_t>((r.x - minX) / kSpikeReach), columns - 1);
        cy = std::min(static_cast<int32_t>((r.y - minY) / kSpikeReach), rows - 1);
    };
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (size_t i = 0; i < records.size(); ++i) {
        int32_t cx, cy;
        cellOf(records[i], cx, cy);
        cells[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)].push_back(
            static_cast<uint32_t>(i));
    }
    const SpikeLines lines(plane, planeMode, noise);
    std::vector<char> arm(records.size(), 0);
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const StarRecord& r = records[i];
        int32_t cx, cy;
        cellOf(r, cx, cy);
        for (int32_t y = std::max(cy - 1, 0); y <= std::min(cy + 1, rows - 1) && !arm[i]; ++y)
            for (int32_t x = std::max(cx - 1, 0); x <= std::min(cx + 1, columns - 1) && !arm[i]; ++x)
                for (const uint32_t k : cells[static_cast<size_t>(y) * static_cast<size_t>(columns) +
                                              static_cast<size_t>(x)]) {
                    const StarRecord& o = records[k];
                    if (o.amplitude >= kSpikeContrast * r.amplitude &&
                        std::hypot(o.x - r.x, o.y - r.y) <= kSpikeReach && lines.OnArm(o, r)) {
                        arm[i] = 1;
                        any = true;
                        break;
                    }
                }
    }
    if (!any)
        return;
    DropMarked(records, arm);
}

// Detect, with the plane's copy from an image (and its statistics) as the
// first steps of the detection's loop when copy is given.
int32_t DetectStars(StarList& list, const StarPlane& plane, PlaneStripCopy* copy, ColourPlaneIter* iter,
                    bool planeMode)
{
    list.minX = list.minY = 1e22;
    list.maxX = list.maxY = -1e22;
    const int32_t margin = std::max(list.settings.fitRadius, 1);
    if (margin >= plane.width - margin || margin >= plane.height - margin)
        return 0;
    // The section filter's bounds take the plane's origin and step until a
    // filter is set.
    list.axisX = {static_cast<uint32_t>(plane.axisX.origin), static_cast<uint32_t>(plane.axisX.step),
                  plane.axisX.offset};
    list.axisY = {static_cast<uint32_t>(plane.axisY.origin), static_cast<uint32_t>(plane.axisY.step),
                  plane.axisY.offset};
    thread_local MeshRowBuffers meshRows;
    DetectionPass pass(list, plane, copy, iter, planeMode, margin, meshRows);
    std::vector<StarRecord> records = pass.Run();
    list.skyNoise = pass.SkyNoise();
    if (list.settings.fitRadius >= 1) {
        DropWingDetections(records);
        DropSpikeDetections(records, pass.Plane(), planeMode, list.skyNoise);
    }
    const size_t maxStars = static_cast<size_t>(std::max(list.settings.maxStars, 0));
    list.FreeStars();
    list.TakeStars(std::move(records), static_cast<int32_t>(std::min<int64_t>(
                                           static_cast<int64_t>(maxStars) + 1, INT32_MAX)));
    if (!planeMode && list.HasStars()) {
        list.SortBrightestFirst();
        if (list.settings.fitRadius >= 1)
            list.ComputeMeanShape();
    }
    return list.Count();
}

} // namespace

int32_t StarList::Detect(const StarPlane& plane, bool planeMode)
{
    return DetectStars(*this, plane, nullptr, nullptr, planeMode);
}

int32_t StarList::DetectInImage(const PlaneSource& image, int32_t formatWord, const SubFieldRange* section,
                                bool planeMode)
{
    // The plane is copied in the detection's own loop: a band is searched
    // as soon as the strips it reads are copied. Grey samples in the
    // plane's row order are searched where they are (their strips only
    // counted for the plane's statistics).
    // Each thread keeps its copy (its tables of counts) from frame to frame.
    ColourPlaneIter iter;
    thread_local PlaneStripCopy copy;
    if (!copy.BeginForFormat(iter, image, formatWord, StarPlaneIndex(settings.planeMask), section, true))
        return 0;
    StarPlane plane = StarPlaneOver(iter);
    plane.pixels = copy.Pixels();
    return DetectStars(*this, plane, &copy, &iter, planeMode);
}
