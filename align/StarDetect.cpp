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

#include "align/PlaneMedian.h"
#include "align/StarArtefactRules.h"
#include "align/StarImagePlane.h"
#include "align/StarPlane.h"
#include "align/StarProfileFit.h"
#include "align/StarScanRow.h"
#include "align/StarSkyMesh.h"
#include "base/ParallelChunks.h"

namespace {

using Candidate = StarCandidate;

struct HeldStar {
    StarRecord record;
    uint16_t peak;
};

// Below these sizes the work stays on one thread.
constexpr int64_t kParallelPixels = 1 << 18;
constexpr size_t kParallelFits = 32;
// Fits a member takes at a time, and how far the fits may run ahead of the
// selection: their results wait in a ring of kFitRing slots, so memory stays
// bounded however many candidates a low threshold lets through.
constexpr size_t kFitChunk = 8;
constexpr size_t kFitRing = 1024;
// How far beyond the fit's window its look along a line through a
// candidate reaches (see MeasureCandidate).
constexpr int32_t kTiltReach = 40;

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

// A slot of the fit ring: open until the member that took its candidate has
// fitted it, or passed it over as below the selection's floor.
enum : uint8_t { kSlotOpen, kSlotFitted, kSlotPassed };

struct FitSlot {
    std::atomic<uint8_t> state{kSlotOpen};
    bool star = false;
    StarRecord record;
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
          copies_(copy ? copy->Strips() : 0), mesh_(plane_, margin, skyBands_, medianRadius_, meshRows)
    {
        perBand_.resize(static_cast<size_t>(bands_));
        if (copies_ > 0)
            copied_ = std::vector<std::atomic<bool>>(static_cast<size_t>(copies_));
        copiesLeft_.store(copies_);
        thresholdLeft_.store(skyBands_ + (copies_ > 0 ? 1 : 0));
        bandsLeft_.store(bands_);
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
    // The noise of the sky the stars stand on (see StarSkyMesh::SkyNoise).
    double SkyNoise() const { return mesh_.SkyNoise(); }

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
    // stays out (see StarSkyMesh).
    void SkyStep(int32_t k, int slot)
    {
        (void)slot;
        // The cells read every second row of the band (CountCell): only
        // those are filtered here.
        const uint16_t* band = BandRows(k * kSkyStride, BandBuffer(), true);
        if (!band)
            return;
        mesh_.MeasureBand(k, band);
        if (thresholdLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            SetThreshold();
    }

    // The threshold in the raw plane's noise, and with the mesh each cell's
    // and each mesh row's (StarSkyMesh::SetThresholds).
    void SetThreshold()
    {
        threshold_ = Threshold(plane_, list_.settings.threshold);
        if (skyBands_ > 0 && plane_.skyNoise > 0.0)
            mesh_.SetThresholds(list_.settings.threshold, threshold_);
        thresholdSet_.store(true, std::memory_order_release);
        Signal(stage_);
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
        const bool mesh = mesh_.Active();
        const size_t runs = mesh_.Runs();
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
            mesh_.MeshRowsAt(y, k0, k1, share);
            const double* t0 = mesh_.Thresholds(k0);
            const double* t1 = mesh_.Thresholds(k1);
            if (k0 != boundsK0 || k1 != boundsK1) {
                // Between two thresholds the row's lies above the lower of
                // them but for rounding, so a value not above the lower's
                // floor less one passes neither; a run without a bound (NaN)
                // bounds at 0.
                const double* l0 = mesh_.Lowest(k0);
                const double* l1 = mesh_.Lowest(k1);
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
                [&](int32_t x, uint16_t v) { return v > Value16(mesh_.RowThreshold(t0, t1, k0, k1, share, x)); }, out);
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
            s.star = MeasureCandidate(fitter, c, s.record);
            s.state.store(kSlotFitted, std::memory_order_release);
        }
        // The selection may wait on any of them.
        Signal(fitted_);
    }

    // The fit of candidate c. Its background is flat: on a steep glow,
    // falling by a good share of its level across a cell, the glow's tilt
    // across the window would widen the profile beyond any star's, so the
    // candidate is fitted on a copy of the plane about it (as far as the
    // fit looks along a line through it) with that tilt taken out: the
    // sky mesh's, which neither the star nor a line of light beside it
    // moves.
    bool MeasureCandidate(StarProfileFit& fitter, const Candidate& c, StarRecord& record) const
    {
        if (!mesh_.SteepAt(c.column, c.row))
            return fitter.Measure(plane_, c.column, c.row, c.value, record);
        const int32_t r = radius_;
        double gx, gy;
        mesh_.Tilt(c.column, c.row, r, gx, gy);
        const int32_t reach = r + kTiltReach;
        const int32_t x0 = std::max(0, c.column - reach), x1 = std::min(plane_.width, c.column + reach + 1);
        const int32_t y0 = std::max(0, c.row - reach), y1 = std::min(plane_.height, c.row + reach + 1);
        thread_local std::vector<uint16_t> copy;
        copy.resize(static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0));
        for (int32_t y = y0; y < y1; ++y) {
            uint16_t* out = copy.data() + static_cast<int64_t>(y - y0) * (x1 - x0);
            const double tiltY = gy * (y - c.row);
            for (int32_t x = x0; x < x1; ++x)
                out[x - x0] = static_cast<uint16_t>(
                    std::clamp(std::nearbyint(plane_.At(x, y) - gx * (x - c.column) - tiltY), 0.0, 65535.0));
        }
        StarPlane local = plane_;
        local.pixels = copy.data();
        local.width = x1 - x0;
        local.height = y1 - y0;
        return fitter.Measure(local, c.column - x0, c.row - y0, c.value, record);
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
                        s.star = MeasureCandidate(*fitters_[static_cast<size_t>(slot)], c, s.record);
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
    uint16_t threshold_ = 0;
    StarSkyMesh mesh_;

    std::vector<std::atomic<bool>> copied_; // per strip of the copy
    std::atomic<int64_t> copiesLeft_{0};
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
