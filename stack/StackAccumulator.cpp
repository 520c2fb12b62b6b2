// Sizes and clearing of the stack sums, the switch to 64-bit cells, weight
// scaling, normalisation into mean values and the 16-bit result.
#include "stack/StackAccumulator.h"

#include "base/Arry.h"
#include "base/BlockMemory.h"
#include "base/ParallelChunks.h"
#include "calib/PackedBits.h"
#include "stack/StackCombineSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// fn(y) for every row of a w x h grid, blocks of rows handed to the cores.
template <class Fn>
void ForRowChunks(uint32_t h, uint32_t w, Fn fn)
{
    constexpr int64_t kRows = 16;
    // The block count is rounded up: h = 40 gives three blocks, the last holding rows 32 to 39.
    // The flag is set from 65536 cells on. Since rows may run at the same time, fn may write only
    // to cells of its own row.
    ForChunks((int64_t(h) + kRows - 1) / kRows, uint64_t(w) * h >= 65536, [&](int64_t b) {
        const int64_t end = std::min<int64_t>(int64_t(h), (b + 1) * kRows);
        for (int64_t y = b * kRows; y < end; ++y)
            fn(y);
    });
}

} // namespace

// Starts from a fresh base instead of copying it, so frame count and sums are not taken over; only
// the geometry and the basic Bayer settings are. CopyFrom is the one that carries the sums across.
StackAccumulator::StackAccumulator(const StackAccumulator& other)
    : FrameAccumulator(), scale(other.scale), cx(other.cx), cy(other.cy), unitScale(other.unitScale)
{
    if (other.HasBuffer())
        Allocate(other.Width(), other.Height());
    debayer.SetMode(other.debayer.GetMode());
    debayer.redFactor = other.debayer.redFactor;
    debayer.greenFactor = other.debayer.greenFactor;
}

void StackAccumulator::SettleWith(StackCombineSettings& packer)
{
    // Asked before many reads, so it does nothing when no frame is packed. EndPacking calls Unpack
    // without this test.
    if (packer.PackedFrames() > 0)
        packer.Unpack();
}

void StackAccumulator::EndPacking()
{
    if (packer_)
        packer_->Unpack();
}

void StackAccumulator::CopyFrom(const StackAccumulator& other)
{
    // The copies below read the other's colour cells directly, so its packed sums have to be in
    // them by now. The packer itself is not copied.
    other.SettlePacked();
    // Resize drops this object's optional buffers and zeroes both bounds. So a buffer the other
    // lacks stays null here, and the bounds can be set only after this call.
    Resize(other.Width(), other.Height());
    const uint64_t n = uint64_t(Width()) * Height();
    if (other.HasBuffer())
        std::copy_n(other.Cell(0, 0), 4 * n, Cell(0, 0));
    if (other.wide_) {
        wide_.reset(new int64_t[4 * n]);
        std::copy_n(other.wide_.get(), 4 * n, wide_.get());
    }
    if (other.colour_) {
        EnsureColourBuffer(other.colour_->Channels());
        std::copy_n(other.colour_->Cell(0, 0), uint64_t(colour_->Words()) * n, colour_->Cell(0, 0));
        colour_->frameCount = other.colour_->frameCount;
        if (other.colourWide_) {
            // Colour cells have six 64-bit words each, three sums and three weights, against the
            // four words of a main cell.
            colourWide_.reset(new int64_t[6 * n]);
            std::copy_n(other.colourWide_.get(), 6 * n, colourWide_.get());
        }
    }
    colourBound_ = other.colourBound_;
    if (other.greyRefs_) {
        greyRefs_ = NewHugeArray<double>(n);
        std::copy_n(other.greyRefs_.get(), n, greyRefs_.get());
    }
    debayer.SetMode(other.debayer.GetMode());
    debayer.redFactor = other.debayer.redFactor;
    debayer.greenFactor = other.debayer.greenFactor;
    debayer.gain = other.debayer.gain;
    std::copy_n(other.debayer.cellWeight, 3, debayer.cellWeight);
    debayer.coverageCount = other.debayer.coverageCount;
    debayer.cellOrigin = other.debayer.cellOrigin;
    sumBound_ = other.sumBound_;
    frameCount = other.frameCount;
    topChannel = other.topChannel;
    std::copy_n(other.channelLimit, 3, channelLimit);
    sumLimit = other.sumLimit;
    dark = other.dark;
    averaged = other.averaged;
    saturated = other.saturated;
    scale = other.scale;
    cx = other.cx;
    cy = other.cy;
    unitScale = other.unitScale;
    isSigned = other.isSigned;
    interpolation = other.interpolation;
    colourMode = other.colourMode;
    edgeFlag = other.edgeFlag;
}

void StackAccumulator::Resize(uint32_t w, uint32_t h)
{
    // Packing ends while the colour buffer that takes the packed sums still exists. The buffers
    // dropped next are all laid out for the old size.
    EndPacking();
    wide_.reset();
    colour_.reset();
    colourWide_.reset();
    greyRefs_.reset();
    sumBound_ = colourBound_ = 0;
    Allocate(w, h);
}

void StackAccumulator::SetSize(uint32_t w, uint32_t h, double s)
{
    if (s == 1.0) {
        SetSizeUnit(w, h);
        return;
    }
    Resize(uint32_t(std::floor(w * s)), uint32_t(std::floor(h * s)));
    scale = s;
    unitScale = false;
    // The halving is done in whole pixels before scaling: w = 101 with s = 1.5 gives 151 columns
    // and cx = 50 * 1.5 = 75, not 75.5.
    cx = double(w / 2) * s;
    cy = double(h / 2) * s;
}

void StackAccumulator::SetSizeUnit(uint32_t w, uint32_t h)
{
    Resize(w, h);
    cx = double(w / 2);
    cy = double(h / 2);
    scale = 1.0;
    unitScale = true;
}

// The centre x, y is given in unscaled pixels, like w and h, and is multiplied by s together with
// them.
void StackAccumulator::SetSizeCentred(uint32_t w, uint32_t h, double x, double y, double s)
{
    if (s == 1.0) {
        Resize(w, h);
        cx = x, cy = y;
    } else {
        Resize(uint32_t(std::floor(w * s)), uint32_t(std::floor(h * s)));
        cx = x * s, cy = y * s;
    }
    scale = s;
    unitScale = s == 1.0;
}

void StackAccumulator::SetSizeSection(uint32_t w, uint32_t h, int32_t x0, int32_t y0, uint32_t sw, uint32_t sh,
                                      double s)
{
    // The centre of the whole image seen from the section's corner; it may lie outside the
    // section. For w = 1000, x0 = 300 gives 200 and x0 = 600 gives -100, which is why the
    // subtraction is signed.
    cx = double(int32_t(w / 2) - x0);
    cy = double(int32_t(h / 2) - y0);
    if (s != 1.0) {
        cx *= s, cy *= s;
        // Kept in locals and set again after Resize, so the centre does not depend on what the
        // allocation does to the members.
        const double kx = cx, ky = cy;
        Resize(uint32_t(std::floor(sw * s)), uint32_t(std::floor(sh * s)));
        cx = kx, cy = ky;
    } else {
        const double kx = cx, ky = cy;
        Resize(sw, sh);
        cx = kx, cy = ky;
    }
    scale = s;
    unitScale = s == 1.0;
}

void StackAccumulator::Clear(bool countOnly)
{
    // Settled before the clearing; sums still packed would otherwise be added to the emptied
    // colour buffer later.
    SettlePacked();
    if (countOnly) {
        // The main cells, the grey words, the 64-bit cells and sumBound_ all stay, so a next pass
        // can still read its reference values through Ref.
        frameCount = 0;
    } else {
        FrameAccumulator::Clear();
        greyRefs_.reset();
        // 32 bytes are the four 64-bit words of a cell. The cells are zeroed but not released, so
        // the accumulator stays wide.
        if (wide_)
            BlockZeroHeap(wide_.get(), 32 * uint64_t(Width()) * Height());
        sumBound_ = 0;
    }
    // A new stack's colour sums go back to the system with the main sums;
    // a next pass's are written again in place.
    if (colour_)
        colour_->Clear(countOnly);
    colourWide_.reset();
    colourBound_ = 0;
}

void StackAccumulator::EnsureColourBuffer(int channels)
{
    // An existing buffer is kept even if it has another number of channels. Without main cells
    // there is no size to go by and none is made.
    if (!colour_ && HasBuffer()) {
        colour_ = std::make_unique<WideFrameAccumulator>();
        colour_->Allocate(Width(), Height(), channels);
    }
    if (colour_)
        colour_->GetIter(colour_->iter, true);
}

void StackAccumulator::SpillGreyRefs()
{
    if (!greyRefs_)
        return;
    uint32_t* const cells = Cell(0, 0);
    ForRowChunks(Height(), Width(), [&](int64_t y) {
        // Ref reads the grey words for as long as greyRefs_ is set, so they are released only
        // after the last cell is written. Words 0 to 2 all receive the same limit, word 3 the
        // count.
        for (uint64_t k = uint64_t(y) * Width(), end = k + Width(); k < end; ++k)
            for (int i = 0; i < 4; ++i)
                cells[4 * k + uint64_t(i)] = Ref(k, i);
    });
    greyRefs_.reset();
}

void StackAccumulator::ReserveHeadroom(uint64_t frameMax)
{
    // Called with the largest value a frame can add, before it is added. With frameMax 65535,
    // unsigned sums take 65537 frames (exactly 0xFFFFFFFF) and the next one switches to 64 bits;
    // signed sums switch after 32768.
    sumBound_ += frameMax;
    const uint64_t limit = isSigned ? 0x7FFFFFFFull : 0xFFFFFFFFull;
    if (wide_ || sumBound_ <= limit || !HasBuffer())
        return;
    const uint64_t n = uint64_t(Width()) * Height();
    wide_.reset(new int64_t[4 * n]);
    const uint32_t* c = Cell(0, 0);
    for (uint64_t k = 0; k < 4 * n; ++k) {
        // Channel words of signed sums are two's-complement 32-bit values.
        const bool channel = (k & 3) != 3;
        // The fourth word is a count and is widened without sign: 0xFFFFFFFF becomes -1 in a
        // signed channel but 4294967295 as a count.
        wide_[k] = (isSigned && channel) ? int64_t(int32_t(c[k])) : int64_t(c[k]);
    }
}

void StackAccumulator::ScaleWeights(double f)
{
    if (!HasBuffer())
        return;
    const uint64_t n = uint64_t(Width()) * Height();
    const float g = float(f / 256.0);
    // Turns a weight in 1/256 units into a rounded count times f: 384 gives 2 for f = 1, and 768
    // gives 2 for f = 0.5. The f = 1 case stays in integers, as a float would lose the low bits of
    // large weights. The cap of 9.0e18 keeps the value within int64_t.
    auto scaled = [&](uint64_t w) -> uint64_t {
        if (f == 1.0)
            return (w + 128) >> 8;
        const double v = std::floor(double(float(double(w) * g)) + 0.5);
        return v > 0.0 ? uint64_t(std::min(v, 9.0e18)) : 0;
    };
    if (wide_) {
        for (uint64_t k = 0; k < n; ++k)
            wide_[4 * k + 3] = int64_t(scaled(uint64_t(wide_[4 * k + 3])));
        return;
    }
    uint32_t* c = Cell(0, 0);
    for (uint64_t k = 0; k < n; ++k)
        c[4 * k + 3] = uint32_t(std::min<uint64_t>(scaled(c[4 * k + 3]), 0xFFFFFFFFu));
}

// Mean values of 64-bit sums into the 32-bit cells (counts held at 2^32 - 1).
void StackAccumulator::FoldWide()
{
    const uint64_t n = uint64_t(Width()) * Height();
    uint32_t* c = Cell(0, 0);
    for (uint64_t k = 0; k < n; ++k) {
        const int64_t* s = wide_.get() + 4 * k;
        const int64_t cnt = s[3];
        for (int i = 0; i < 3; ++i) {
            // Whole-number division, dropping the fraction; a count of 0 or 1 leaves the sum as it
            // is and so avoids dividing by zero.
            int64_t v = cnt > 1 ? s[i] / cnt : s[i];
            if (isSigned)
                v = std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
            else
                v = std::clamp<int64_t>(v, 0, 0xFFFFFFFF);
            c[4 * k + i] = uint32_t(v);
        }
        c[4 * k + 3] = uint32_t(std::clamp<int64_t>(cnt, 0, 0xFFFFFFFF));
    }
    // Released last: from here on readers find the means in the 32-bit cells.
    wide_.reset();
}

void StackAccumulator::Normalize(int32_t offset, double level)
{
    SettlePacked();
    if (!HasBuffer())
        return;
    // The means of a grey result held in the grey words go to the main
    // cells once someone asks for them there.
    if (averaged || !colour_)
        SpillGreyRefs();
    // Means are made once. A later call with another offset or level changes no value, though it
    // may have spilled the grey words above.
    if (averaged)
        return;
    const uint32_t w = Width(), h = Height();
    // Factors of the Bayer cells (kind 1), one uniform triple (-1) or none.
    double f[4][3];
    int kind = debayer.NormFactors(f, level);
    uint32_t* cells = Cell(0, 0);
    // Reads a word from wherever it is held: 64-bit cells first, then grey words, then the main
    // cells. The count, i = 3, is never taken as signed.
    auto sum = [&](uint64_t k, int i) -> double {
        if (wide_)
            return double(wide_[4 * k + i]);
        const uint32_t v = greyRefs_ ? Ref(k, i) : cells[4 * k + i];
        return isSigned && i < 3 ? double(int32_t(v)) : double(v);
    };
    // Drops the fraction and holds the range: 12.9 becomes 12 and -3.7 becomes 0.
    auto store = [](double v) { return uint32_t(std::min(std::max(0.0, std::trunc(v)), 4294967295.0)); };
    if (colour_) {
        double g[3];
        debayer.BalanceVector(g, level);
        const double e = isSigned ? offset : 0.0;
        // When every frame went into the colour sums, the main cells hold reference values and no
        // sums; A is then 0 below, so they are not averaged in.
        const bool all = colour_->frameCount == frameCount;
        if (!all && kind != 0 && colourMode) {
            // With frames in both kinds of sums in colour mode, the main sums get the plain level
            // in place of the Bayer factors.
            f[0][0] = f[0][1] = f[0][2] = level;
            kind = level == 1.0 ? 0 : -1;
        }
        // Each cell on its own: rows go to the cores in any order.
        ForRowChunks(h, w, [&](int64_t y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint64_t k = uint64_t(y) * w + x;
                const double A = all ? 0.0 : sum(k, 3);
                const double* r = CellFactors(kind, f, x, uint32_t(y));
                double out[3];
                for (int i = 0; i < 3; ++i) {
                    // Weights count in 1/256, so 512 stands for two frames. With factors of 1 and
                    // no offset, a main sum of 300 from A = 3 frames and a colour sum of 250 with
                    // wc = 2 give 550 / 5 = 110. A cell with neither weight nor count keeps its
                    // main word, without the offset.
                    const double wc = double(ColourWord(k, 3 + i)) / 256.0;
                    const double q = double(ColourWord(k, i)) * g[i];
                    if (wc != 0.0)
                        out[i] = A != 0.0 ? (sum(k, i) * r[i] + q) / (wc + A) + e : q / wc + e;
                    else if (A != 0.0)
                        out[i] = sum(k, i) * r[i] / A + e;
                    else
                        out[i] = sum(k, i);
                }
                // The mean of the three weights as a rounded frame count: 768 is 3 * 256 and 384
                // is half of it. Weights 256, 512 and 512 give 1664 / 768 = 2.
                const int64_t add = (ColourWord(k, 3) + ColourWord(k, 4) + ColourWord(k, 5) + 384) / 768;
                const double n = all ? double(add) : A + double(add);
                uint32_t* c = cells + 4 * k;
                for (int i = 0; i < 3; ++i)
                    c[i] = store(out[i]);
                c[3] = uint32_t(std::min(std::max(n, 0.0), 4294967295.0));
            }
        });
        // Released only after all rows are done, since sum and ColourWord read these buffers.
        colour_.reset();
        colourWide_.reset();
        colourBound_ = 0;
        wide_.reset();
        greyRefs_.reset();
    } else if (isSigned || kind != 0) {
        ForRowChunks(h, w, [&](int64_t y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint64_t k = uint64_t(y) * w + x;
                const double n = sum(k, 3);
                uint32_t* c = cells + 4 * k;
                // A cell no frame reached has nothing to divide by, so its three channel words
                // stay as they are.
                if (n != 0.0) {
                    const double* r = CellFactors(kind, f, x, uint32_t(y));
                    for (int i = 0; i < 3; ++i) {
                        const double v = sum(k, i);
                        // The offset lets negative means survive in unsigned cells: v = -50 over n
                        // = 10 with offset 100 and factor 1 stores 95. Without an offset it stores
                        // 0.
                        if (isSigned && offset != 0)
                            c[i] = store(v * r[i] / n + offset);
                        else
                            c[i] = v > 0.0 ? store(v * r[i] / n) : 0;
                    }
                }
                // Only 64-bit cells need their count written back; otherwise c[3] already holds
                // it.
                if (wide_)
                    c[3] = uint32_t(std::min(std::max(n, 0.0), 4294967295.0));
            }
        });
        wide_.reset();
        // The cells now hold unsigned means, so later readers must not take them as two's
        // complement.
        isSigned = false;
    } else if (wide_) {
        FoldWide();
    } else if (frameCount > 0) {
        Average();
    }
    // Marks the factors as applied. IsBayerDrizzle tests for sizeMode 0 and so returns false from
    // now on.
    if (kind != 0)
        debayer.sizeMode = 1;
    averaged = true;
}

bool StackAccumulator::NormalizeGreyRefs(int32_t offset, double level)
{
    // All tests come before the first change, so on false Normalize can still start from the
    // untouched sums.
    if (averaged || !greyRefs_ || !colour_ || colour_->Channels() != 1 || colourWide_ || wide_ ||
        colour_->frameCount != frameCount)
        return false;
    double g[3];
    debayer.BalanceVector(g, level);
    // Unequal balance factors would give three different means, and a grey word has room for just
    // one.
    if (g[0] != g[1] || g[1] != g[2])
        return false;
    // Normalize's colour branch for one grey channel with every frame in
    // the colour sums: the three means are equal, so a cell's mean and
    // count fit its word.
    double f[4][3];
    const int kind = debayer.NormFactors(f, level);
    const double e = isSigned ? offset : 0.0;
    const uint32_t* const colour = colour_->Cell(0, 0);
    double* const words = greyRefs_.get();
    ForRowChunks(Height(), Width(), [&](int64_t y) {
        for (uint64_t k = uint64_t(y) * Width(), end = k + Width(); k < end; ++k) {
            // A one-channel colour cell is two words, the sum and then its weight. A sum of 2560
            // with weight 512 and factor 1 gives 2560 / 2 = 1280.
            const uint32_t weight = colour[2 * k + 1];
            double mean;
            if (weight != 0) {
                const double sum = isSigned ? double(int32_t(colour[2 * k])) : double(colour[2 * k]);
                mean = sum * g[0] / (double(weight) / 256.0) + e;
            } else {
                // Without weight the limit stays as the cell's value, as in Normalize's colour
                // branch.
                const uint32_t limit = Ref(k, 0);
                mean = isSigned ? double(int32_t(limit)) : double(limit);
            }
            const uint32_t m = uint32_t(std::min(std::max(0.0, std::trunc(mean)), 4294967295.0));
            // The same rounding as in Normalize with three equal weights: 300 gives 1284 / 768 =
            // 1. The word's old limit and count are overwritten, so the limit has to be read
            // before this.
            words[k] = GreyRef(m, uint32_t((3 * int64_t(weight) + 384) / 768));
        }
    });
    // The grey words stay and now hold means. Together with averaged this is the state GetResult
    // recognises on a later call, when this method returns false at once.
    colour_.reset();
    colourBound_ = 0;
    if (kind != 0)
        debayer.sizeMode = 1;
    averaged = true;
    return true;
}

uint32_t StackAccumulator::GetResult(int32_t offset, double level, Arry& out)
{
    SettlePacked();
    // A grey combined stack keeps its result in the grey words: the main
    // cells are not filled for it.
    if (!NormalizeGreyRefs(offset, level) && !(averaged && greyRefs_)) {
        // On an accumulator already averaged this leaves the means alone, so asking again exports
        // the same values.
        Normalize(offset, level);
        WriteSums(out);
        return frameCount;
    }
    const uint32_t w = Width(), h = Height();
    const int32_t ext[2] = {int32_t(w), int32_t(h)};
    // The 8-byte double element is only a carrier for four 16-bit words: three channels and the
    // count.
    out.InitN(ArryElemType::Double, 2, ext);
    BlockAdviseHugePages(out.Data(), size_t(8) * w * h);
    Arr2DIter o;
    o.Init(&out);
    uint8_t* const base = o.SetPos(0, 0);
    // The byte steps come from the array itself, so the loops below do not assume which axis is
    // contiguous.
    const int64_t sx = o.Lane(0).byteStep, sy = o.Lane(1).byteStep;
    // Bands of rows, each walked a column at a time: the words are read in
    // rows, and each column's run of the band is written at once (one or two
    // whole lines of the image held by columns, where a row at a time would
    // store into a line of every column).
    constexpr int64_t kRows = 16;
    // Distances in columns. The tests against width keep the fetches within the row.
    constexpr uint32_t kAhead = 8, kReadAhead = 64;
    const double* const words = greyRefs_.get();
    ForChunks((int64_t(h) + kRows - 1) / kRows, uint64_t(w) * h >= 65536, [&](int64_t b) {
        // Locals, which the stores cannot change.
        uint8_t* const out = base;
        const int64_t stepX = sx, stepY = sy;
        const uint32_t width = w;
        // The last band may be shorter: h = 40 gives it y0 = 32 and 8 rows. Bands share no rows,
        // so they can be written at the same time.
        const int64_t y0 = b * kRows, rows = std::min<int64_t>(kRows, int64_t(h) - y0);
        const double* const in = words + uint64_t(y0) * width;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* o = out + int64_t(x) * stepX + y0 * stepY;
            // Each row's next line of words, and the lines of a column a
            // few steps on (for writing), fetched early.
            if ((x & 7) == 0 && x + kReadAhead < width)
                for (int64_t r = 0; r < rows; ++r)
                    __builtin_prefetch(in + uint64_t(r) * width + x + kReadAhead);
            if (x + kAhead < width) {
                uint8_t* const ahead = o + int64_t(kAhead) * stepX;
                __builtin_prefetch(ahead, 1);
                __builtin_prefetch(ahead + (rows - 1) * stepY, 1);
            }
            for (int64_t r = 0; r < rows; ++r, o += stepY) {
                const double word = in[uint64_t(r) * width + x];
                const uint64_t m = std::min(GreyRefLimit(word), 65535u), n = std::min(GreyRefCount(word), 65535u);
                // Grey goes into all three channels and the count on top: m = 0x0102 and n = 3
                // give 0x0003010201020102. Both are held at 65535 first, or their high bits would
                // run into the next word.
                StoreBits(o, m | m << 16 | m << 32 | n << 48);
            }
        }
    });
    return frameCount;
}
