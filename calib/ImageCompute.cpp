// Set-up of an image computation: source region and target, gradation,
// active and graded channels, the Bayer path, correction, preamplification,
// channel gains and offsets, star-fringe map and slope table, level tables
// and saturation; then the pixels are computed in tiles of rows and columns
// (in parallel, each tile starting its own interpolation at its first row
// and a column before it, so the result does not depend on the number of
// threads) and the noise filter runs.
#include "calib/ImageCompute.h"

#include "base/Arry.h"
#include "base/Errors.h"
#include "calib/ComputeState.h"
#include "calib/DebayerIter.h"
#include "calib/GradationTable.h"
#include "calib/StarFringeMap.h"
#include "calib/TransferTables.h"
#include "image/BayerPhase.h"
#include "image/Dib.h"
#include "image/ImageViewParams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

// Turns one ComputeInput into finished pixels. ToDib and ToArray both end in Run, which settles
// its decisions in a ComputeState and then lets ForTiles hand that state to the pixel code, with
// one ComputeWorker per thread. The order inside Run matters: phases and path come before the
// correction, the correction mode decides where the preamplification goes, and what remains of it
// enters the channel gains from which the tables are built. Exceptions stop at Run, which turns
// them into the text returned by Error().
const char* const kComputeOutOfMemory = "Nicht ausreichend Speicher verfügbar!";

namespace {

// The text of a failure; allocation failures have their own.
std::string FailureText(const std::exception_ptr& e)
{
    try {
        // Rethrowing lets the handlers sort the exception by type. The first match wins, so
        // bad_alloc, itself a std::exception, has to be caught before the general handler.
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        return kComputeOutOfMemory;
    } catch (const ArryError& a) {
        return a.ErrorCode() == ArryErrorCode::NoMemory ? kComputeOutOfMemory : a.what();
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "Unbekannter Fehler";
    }
}

// Runs fn(worker, tile) over tiles of rows x columns, each thread with its
// own worker; the first failure is rethrown after all tiles ended (an
// exception must not leave a parallel region).
template <class Fn>
void ForTiles(const ComputeState& st, uint32_t rows, uint32_t cols, bool parallel, Fn fn)
{
    // A tile size of 0 would divide by zero below. The counts round up: 600 rows in tiles of 256
    // give (600 + 255) / 256 = 3, the last tile covering rows 512 to 599.
    rows = std::max<uint32_t>(1, rows);
    cols = std::max<uint32_t>(1, cols);
    const int64_t ny = (int64_t(st.H) + rows - 1) / rows;
    const int64_t nx = (int64_t(st.W) + cols - 1) / cols;
    const int64_t n = ny * nx;
    // The atomic flag is polled by the loop without a lock, while the exception pointer is written
    // inside the critical section and by the first failure alone.
    std::atomic<bool> failed{false};
    std::exception_ptr first;
    auto record = [&] {
#pragma omp critical(orv_compute_failure)
        if (!failed.exchange(true))
            first = std::current_exception();
    };
#pragma omp parallel if (parallel && n > 1)
    {
        // The worker is created before the shared loop so that a thread reuses it for its tiles. A
        // thread whose worker could not be made still has to enter the loop, as OpenMP requires of
        // the whole team, and skips its iterations there.
        std::unique_ptr<ComputeWorker> worker;
        try {
            worker = std::make_unique<ComputeWorker>(st);
        } catch (...) {
            record();
        }
#pragma omp for schedule(dynamic, 1)
        for (int64_t k = 0; k < n; ++k) {
            if (failed.load() || !worker)
                continue;
            // Tiles are numbered row by row: with nx = 4, k = 5 is tile row 1, tile column 1. The
            // ends are computed in 64 bits and cut to the image, so the last tiles may be smaller.
            const int64_t by = k / nx, bx = k % nx;
            const ComputeTile t{uint32_t(by * rows), uint32_t(std::min<int64_t>(st.H, (by + 1) * int64_t(rows))),
                                uint32_t(bx * cols), uint32_t(std::min<int64_t>(st.W, (bx + 1) * int64_t(cols)))};
            try {
                fn(*worker, t);
            } catch (...) {
                record();
            }
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void SetPhase(ComputeState& st, int pattern)
{
    // A negative pattern means no mosaic: the column phase becomes 255 and the row phase is left
    // as it was. Otherwise bit 0 is the column phase and bit 1 the row phase, so pattern 2 gives 0
    // and 1.
    if (pattern < 0) {
        st.colPhase = 255;
    } else {
        st.colPhase = uint8_t(pattern & 1);
        st.rowPhase = uint8_t((pattern >> 1) & 1);
    }
}

bool Covers(const Arr2DIter& master, const Arr2DIter& region)
{
    // Compares sizes, not positions; an empty master never covers anything.
    return !master.Done() && master.Lane(0).count == region.Lane(0).count &&
           master.Lane(1).count == region.Lane(1).count;
}

} // namespace

bool ImageComputation::ToDib(std::unique_ptr<Dib>& dib, uint32_t flags)
{
    return Run(&dib, nullptr, flags & ~uint32_t(kComputeInPlace));
}

bool ImageComputation::ToArray(Arry& target, uint32_t flags)
{
    return Run(nullptr, &target, flags);
}

bool ImageComputation::Run(std::unique_ptr<Dib>* dib, Arry* target, uint32_t flags)
{
    error_.clear();
    try {
        const ImageViewParams* params = in_.params;
        // The early returns of false leave the error text empty, which tells the caller that there
        // was nothing to compute rather than that something failed.
        if (!params || !in_.gradation)
            return false;
        const bool whole = (flags & kComputeWholeImage) != 0;
        const SubFieldRange* sec = whole ? nullptr : in_.section;

        // Source and its region.
        ComputeState st;
        const Arry* source = nullptr;
        Arry converted;
        int32_t H0 = 0;
        // An empty target cannot be its own source; the in-place flag then has no effect and the
        // image is read as usual.
        const bool inPlace = target && (flags & kComputeInPlace) && target->Data();
        if (inPlace) {
            if (target->ElemType() != ArryElemType::Double)
                return false;
            source = target;
        } else {
            if (!in_.image || !in_.image->Data() || in_.image->Rank() < 2)
                return false;
            source = in_.image;
            if (source->ElemType() != ArryElemType::Double) {
                converted.InitCopy(*source, ArryElemType::Double, 0);
                source = &converted;
            }
            Arr2DIter whole2;
            whole2.Init(source);
            // H0 stays 0 for an in-place run, which switches off the row parity adjustment further
            // down.
            H0 = int32_t(whole2.Lane(1).count);
        }
        st.src.InitSection(source, sec);
        st.W = st.src.Lane(0).count;
        st.H = st.src.Lane(1).count;
        if (st.src.Done() || st.W == 0 || st.H == 0)
            return false;

        // Target.
        std::unique_ptr<Dib> fresh;
        Arry separate;
        Arry* out = target;
        if (target) {
            if (inPlace) {
                // Source and target are the same cells here, so each packed pixel replaces the
                // 8-byte value it came from.
                st.dst = st.src.SetPos(0, 0);
                st.dstStepX = st.src.Lane(0).byteStep;
                st.dstStepY = st.src.Lane(1).byteStep;
            } else {
                // The result may replace the source itself: it is computed
                // into a new array then.
                if (target->Data() && (target == source || target->SharesBuffer(*source)))
                    out = &separate;
                Arr2DIter t;
                t.Init(out);
                // A compact unshared W x H array of doubles (not a view on a
                // larger one) is reused.
                int32_t ext[Arry::kMaxRank] = {};
                // In the expected layout y runs fastest: neighbours in y are 8 bytes apart and
                // neighbours in x a whole column. For 100 x 50 pixels that means steps of 8 and
                // 400 bytes.
                const bool fits = out->ElemType() == ArryElemType::Double && out->Rank() == 2 && !out->IsShared() &&
                                  out->RecordCount() == 2 && out->GetExtents(ext) == 2 && ext[0] == int32_t(st.W) &&
                                  ext[1] == int32_t(st.H) && !t.Done() && t.Lane(0).count == st.W &&
                                  t.Lane(1).count == st.H && t.Lane(1).byteStep == 8 &&
                                  t.Lane(0).byteStep == int64_t(8) * st.H;
                if (!fits) {
                    const int32_t ext[2] = {int32_t(st.W), int32_t(st.H)};
                    out->InitN(ArryElemType::Double, 2, ext);
                    t.Init(out);
                }
                st.dst = t.SetPos(0, 0);
                st.dstStepX = t.Lane(0).byteStep;
                st.dstStepY = t.Lane(1).byteStep;
            }
        } else {
            Dib* d = dib->get();
            if (!d || d->Width() != int32_t(st.W) || d->Height() != int32_t(st.H) || d->BitCount() != 24) {
                // A new DIB stays in a local pointer until the computation has succeeded, so the
                // caller keeps the old one if a later step throws.
                fresh = Dib::Create(int32_t(st.W), int32_t(st.H), 24);
                if (!fresh)
                    throw std::bad_alloc();
                d = fresh.get();
            }
            st.dst = d->Bits();
            st.dstStepX = 3;
            st.dstStepY = d->RowBytes();
        }

        // Gradation and channels.
        const bool tableOK = in_.gradation->Update(params);
        st.gradation = in_.gradation->Data();
        const uint16_t cf = params->correctionFlags;
        const uint16_t df = params->displayFlags;
        // The same three bits are used in both words: in correctionFlags they make a channel
        // active, in displayFlags they apply the gradation to it.
        const uint16_t channelBits[3] = {0x04, 0x08, 0x10};
        int graded = 0;
        for (int c = 0; c < 3; ++c) {
            st.active[c] = (cf & channelBits[c]) || (flags & kComputeAllChannels);
            st.n += st.active[c];
            st.graded[c] = st.active[c] && tableOK && (df & channelBits[c]);
            graded += st.graded[c];
        }
        st.anyGraded = graded > 0;
        st.huePreserve = graded >= 2 && (df & 0x02);
        st.joint = (df & 0x400) || st.n == 1;
        // With all channels forced on although the parameters enable just one, the joint treatment
        // is dropped and each channel goes through its own table.
        const int ownActive = ((cf & 0x04) != 0) + ((cf & 0x08) != 0) + ((cf & 0x10) != 0);
        if (st.n == 3 && ownActive == 1)
            st.huePreserve = st.joint = false;

        // The sign is dropped and the factor kept within 0.001 to 10000, so 0 becomes 0.001 and
        // the later conversion to 8.8 fits 32 bits.
        double p = std::min(10000.0, std::max(0.001, std::fabs(in_.preamp)));
        if (!(p == p))
            p = 1.0;
        const uint16_t format = params->format;
        st.kind = format & 7;

        // The Bayer path.
        DebayerIter dbi;
        dbi.colPhase = 255;
        dbi.Init();
        // Bit 0x10 marks Bayer data and bits 5 and 6 hold the pattern: format 0x51 has kind 1 and
        // stored pattern 2, which is then shifted to the start of the section.
        if (format & 0x10) {
            SetPhase(st, ShiftBayerPattern((format >> 5) & 3, sec));
            dbi.SetBalance(*params);
            dbi.flags = uint8_t((dbi.flags & ~DebayerIter::kSourceKindMask) | (st.kind == 1 ? 1 : 0));
            if (!(cf & 0x20))
                dbi.SetBayerInput(true);
        } else {
            dbi.SetPassThrough(false);
        }
        // A single row or column has no neighbours to interpolate from in one direction, so it is
        // treated as a mosaic, just as when the raw mosaic is requested.
        if (st.W <= 1 || st.H <= 1 || (flags & kComputeRawMosaic))
            dbi.SetBayerInput(true);
        if (H0 != 0) {
            // The stored pattern refers to the image's height; an odd row
            // count from the top row shifts it.
            const int32_t rows = H0 - ((in_.ownFormat & 0x100) ? 1 : 0);
            // For example, a height of 1001 flips the phase, but with bit 0x100 set the count is
            // 1000 and the phase stays.
            if (rows & 1)
                st.rowPhase ^= 1;
        }
        // A list code with bit 0 overrides the format word. Bit 1 then announces a pattern in bits
        // 2 and 3, so code 7 means pattern 1. This comes after the parity step because the phases
        // set here replace the adjusted ones.
        const int code = in_.listCode;
        if (code & 1) {
            if (code & 2) {
                dbi.SetPassThrough(!(dbi.flags & DebayerIter::kBayerInput));
                SetPhase(st, ShiftBayerPattern((code >> 2) & 3, sec));
                dbi.flags = uint8_t((dbi.flags & ~DebayerIter::kSourceKindMask) | 1);
            } else {
                dbi.SetPassThrough(false);
            }
            st.kind = 1;
        }
        // Pass-through is tested first and wins over the mosaic flag.
        st.path = (dbi.flags & DebayerIter::kPassThrough)  ? ComputeState::kPassThrough
                  : (dbi.flags & DebayerIter::kBayerInput) ? ComputeState::kMosaic
                                                            : ComputeState::kInterpolate;
        // Bit 0 stands for an array target and bit 1 for raw mosaic output, so 0 is the ordinary
        // display image, the case that gets the 8-bit tables below.
        st.outMode = (target ? 1 : 0) + ((flags & kComputeRawMosaic) && st.path != ComputeState::kPassThrough ? 2 : 0);

        // Correction.
        if (!((code & 0x11) == 0x01 || (flags & kComputeNoCalibration))) {
            bool offsetAbove = false;
            for (int c = 0; c < 3; ++c)
                offsetAbove = offsetAbove || params->ChannelOffset(c) > 0;
            // Negative sums are worth keeping only if a positive channel offset can lift them back
            // into range, and only for data of kind 1.
            const int negative = st.kind == 1 && offsetAbove ? -1 : 0;
            if (in_.setupCorrection) {
                in_.setupCorrection(st.corr, !whole, negative);
            } else {
                const ComputeCorrection& cc = in_.correction;
                st.corr.SetFrame(0, cc.dark, sec);
                st.corr.SetFrame(1, cc.flat, sec);
                st.corr.hasDark = cc.dark != nullptr;
                st.corr.hasFlat = cc.flat != nullptr;
                st.corr.SetFlatTable(cc.flatTable);
                std::copy(cc.offset, cc.offset + 4, st.corr.offset);
                st.corr.allowNegative = cc.allowNegative && negative != 0;
            }
            // A master that does not cover the region exactly is not applied.
            st.corr.hasDark = st.corr.hasDark && Covers(st.corr.darkIter, st.src);
            st.corr.hasFlat = st.corr.hasFlat && Covers(st.corr.flatIter, st.src);
            // The mode is refreshed after the coverage tests have settled both flags, because its
            // bit 0 decides below where the preamplification is applied.
            st.corr.UpdateMode();
        }

        // Preamplification: before the dark as P, inside the interpolation
        // as its gain, or else inside the channel gains.
        if (st.path == ComputeState::kMosaic) {
            // A mosaic pixel carries a single sample, so nothing can be graded across channels.
            st.huePreserve = st.joint = false;
        } else if (st.path == ComputeState::kInterpolate) {
            // The gain is in 8.8 fixed point, 1.5 becoming 384. Setting p to 1 keeps the factor
            // from being applied a second time in the channel gains.
            dbi.gain = uint32_t(p * 256.0);
            p = 1.0;
            if (cf & 0x40)
                dbi.SetBalanceFactors(params->bayerBalanceR, params->bayerBalanceG);
        }
        if ((st.corr.mode & 1) && p != 1.0) {
            // A factor below 1/256 is 0 in 8.8, and still applied.
            st.hasP = true;
            st.P = uint32_t(p * 256.0);
            p = 1.0;
        }
        // The phases are copied here, once the parity step and the list code can no longer change
        // them.
        dbi.colPhase = st.colPhase;
        dbi.rowPhase = st.rowPhase;
        st.debayerMode = dbi.GetMode();
        st.debayerGain = dbi.gain;
        st.redFactor = dbi.redFactor;
        st.greenFactor = dbi.greenFactor;

        double g[3];
        double gainSum = 0.0;
        int64_t offsetSum = 0;
        for (int c = 0; c < 3; ++c) {
            g[c] = params->ChannelGainScaled(c, p);
            st.oc[c] = params->ChannelOffsetScaled(c, p);
            gainSum += g[c];
            offsetSum += st.oc[c];
        }

        // Star-fringe moderation.
        st.fringe = tableOK && params->intensityThreshold < 1.0 && params->starFringeWidth > 0;
        StarFringeMap temporary;
        if (st.fringe) {
            // A whole-image run while a section is active uses a temporary map, so the cached map
            // belonging to the section is not overwritten.
            StarFringeMap* map = (whole && in_.section) || !in_.fringeMap ? &temporary : in_.fringeMap;
            if (!map->Matches(params->starFringeWidth, params->starFringeKey, st.W, st.H)) {
                // This pass runs over the tiles before the level tables exist, so the brightness
                // must not depend on them. The size is multiplied as size_t to avoid a 32-bit
                // overflow.
                std::vector<uint8_t> brightness(size_t(st.W) * st.H);
                ForTiles(st, in_.tileRows, in_.tileColumns, true, [&](ComputeWorker& w, const ComputeTile& t) {
                    FringeBrightness(st, w, t, brightness.data());
                });
                map->Build(brightness.data(), st.W, st.H, params->starFringeWidth, params->starFringeKey);
            }
            st.map = map;
            st.threshold = std::max(-1.0, params->intensityThreshold);
            // One slope table serves the three channels, hence the mean offset and gain, inactive
            // channels included.
            BuildSlopeTable(st.slope, 8, *params, int16_t(offsetSum / 3), gainSum / 3.0);
        }

        // Level tables, with the gradation folded in where no per-pixel
        // factor is needed.
        st.levels.resize(3 * 65536);
        for (int c = 0; c < 3; ++c) {
            uint16_t* t = st.levels.data() + size_t(c) * 65536;
            if (!st.active[c]) {
                BuildLevelTable(t, 16, 0, 0.0);
                continue;
            }
            // When negative results are kept, the table is built with offset 0, and st.oc remains
            // the only carrier of the channel offset.
            BuildLevelTable(t, 16, st.corr.allowNegative ? 0 : st.oc[c], g[c]);
            if (st.graded[c] && !st.fringe && !st.joint)
                ComposeTables(st.gradation, 16, t, 16);
        }
        if (!st.fringe && !st.joint)
            st.anyGraded = false; // everything is inside the level tables
        if (st.outMode == 0) {
            // The display needs only the high bytes: smaller tables stay in
            // the cache.
            st.levels8.resize(st.levels.size());
            // Level 0x1234 becomes 0x12, and the three tables shrink from 384 KB to 192 KB.
            for (size_t i = 0; i < st.levels.size(); ++i)
                st.levels8[i] = uint8_t(st.levels[i] >> 8);
        }

        st.s = params->SaturationParams(&st.b);
        st.greyOut = st.s == 4096 && st.b < 0;

        // The pixels. In place, an interpolated tile would read pixels
        // that its neighbours have already written.
        const bool tiled = !(inPlace && st.path == ComputeState::kInterpolate);
        ForTiles(st, tiled ? in_.tileRows : st.H, tiled ? in_.tileColumns : st.W,
                 tiled && uint64_t(st.W) * st.H >= 50000,
                 [&](ComputeWorker& w, const ComputeTile& t) { ComputePixels(st, w, t); });

        if ((params->noiseThreshold & 0xFF) && in_.noiseFilter) {
            // The filter works on the finished target in place, so it has to wait for the last
            // tile. The low byte of the threshold is scaled to 16 bits: 3 becomes 768.
            Arr2DIter cursor;
            cursor.InitRaw(st.dst, st.W, st.H, uint32_t(st.dstStepX), uint32_t(st.dstStepY));
            in_.noiseFilter->Filter(cursor, uint32_t(params->noiseThreshold & 0xFF) * 256);
        }
        if (fresh)
            *dib = std::move(fresh);
        // The source may share the target's buffer and is read until the last tile, so the swap
        // comes at the very end.
        if (out == &separate)
            target->Swap(separate);
        return true;
    } catch (...) {
        error_ = FailureText(std::current_exception());
        return false;
    }
}
