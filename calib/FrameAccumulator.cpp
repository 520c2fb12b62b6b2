// Allocation, adding frames in the plain and the limited modes, dark
// subtraction from the sums, averaging and the 16-bit results.
#include "calib/FrameAccumulator.h"

#include "base/Arry.h"
#include "base/BlockMemory.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>

namespace {

// Adds without wrapping: a sum that would pass 2^32 - 1 stays there
// (written without branches, so the loops over cells vectorise).
inline void AddSat(uint32_t& word, uint32_t v, bool& sat)
{
    // An unsigned sum that wraps comes out smaller than its operand. Sums of 65535 reach exactly
    // 2^32 - 1 after 65537 frames, and one more such frame sets sat.
    const uint32_t s = word + v;
    const bool over = s < word;
    sat |= over;
    word = over ? 0xFFFFFFFFu : s;
}

// A read-only view of a 2-D array of packed pixels by (x, y).
struct PixelView {
    PackedGrid grid;
    const uint8_t* base = nullptr;
    uint32_t w = 0, h = 0;

    explicit PixelView(const Arry* a)
    {
        // A null or empty array leaves base null and the size 0; AddLimited tests base to see
        // whether there is a dark to subtract.
        if (!a || a->IsEmpty())
            return;
        grid = PackedGrid(*a);
        base = grid.base;
        w = grid.width;
        h = grid.height;
    }
    uint64_t At(uint32_t x, uint32_t y) const { return LoadBits(grid.At(x, y)); }
};

// Calls fn(x, y, bits) for every pixel of the frame, x fastest.
template <class Fn>
void ForEachPixel(ImageFileIter& f, Fn fn)
{
    f.ResetCursor();
    // Arrays are read directly by position. Other sources are walked by their cursor, with x and y
    // counted here, and the first pixel is fetched before NextPixel is asked, so such a frame
    // needs at least one.
    if (f.SourceKind() == kSourceOwnedArray || f.SourceKind() == kSourceBorrowedArray) {
        const PixelView v(f.GetArray());
        for (uint32_t y = 0; y < v.h; ++y)
            for (uint32_t x = 0; x < v.w; ++x)
                fn(x, y, v.At(x, y));
        return;
    }
    const uint32_t w = f.Columns();
    uint32_t x = 0, y = 0;
    do {
        dRGB16Pixel p;
        f.GetPixel(p);
        fn(x, y, p.Bits());
        if (++x == w) {
            x = 0;
            ++y;
        }
    } while (f.NextPixel());
}

// Calls fn(x, y, bits, cell, sat) for every pixel of the frame and its cell
// of a w x h grid. Frames held as arrays are walked in bands of 16 columns
// over the cores: the frame's columns and the cells' rows are both read in
// runs, and each cell belongs to one band, so the sums do not depend on the
// number of threads. sat collects saturation.
template <class Fn>
void ForEachCell(ImageFileIter& f, uint32_t* cells, uint32_t w, uint32_t h, bool& sat, Fn fn)
{
    // A cursor can stand at one pixel at a time, so these frames are added on a single thread.
    if (f.SourceKind() != kSourceOwnedArray && f.SourceKind() != kSourceBorrowedArray) {
        ForEachPixel(f, [&](uint32_t x, uint32_t y, uint64_t bits) {
            fn(x, y, bits, cells + 4 * (uint64_t(y) * w + x), sat);
        });
        return;
    }
    const PixelView v(f.GetArray());
    // Rounded up so that a narrower last band is included: 100 columns make 7 bands, the last
    // holding columns 96 to 99.
    const int64_t bands = (int64_t(w) + 15) / 16;
    // Each thread collects saturation in its own copy, and the reduction joins them. Writing to
    // the caller's flag inside the loop would be a data race.
    bool s = false;
#pragma omp parallel for schedule(static) reduction(|| : s) if (uint64_t(w) * h >= 200000)
    for (int64_t b = 0; b < bands; ++b) {
        const uint32_t xEnd = std::min<uint32_t>(w, uint32_t(b * 16 + 16));
        for (uint32_t y = 0; y < h; ++y) {
            uint32_t* c = cells + 4 * (uint64_t(y) * w + uint64_t(b) * 16);
            for (uint32_t x = uint32_t(b * 16); x < xEnd; ++x, c += 4)
                fn(x, y, v.At(x, y), c, s);
        }
    }
    sat = sat || s;
}

} // namespace

FrameAccumulator::FrameAccumulator()
{
    iter.Clear();
}

// A cell is four 32-bit words, 16 bytes: in the plain mode three channel sums and the number of
// samples added. An empty size returns without allocating, which the callers notice by cells_
// still being null.
void FrameAccumulator::Allocate(uint32_t width, uint32_t height)
{
    const uint64_t n = uint64_t(width) * height;
    if (n == 0)
        return;
    // Zeroed (fresh pages), so words a mode does not write read as 0.
    cells_ = NewHugeArray<uint32_t>(4 * n);
    frameCount = 0;
    averaged = false;
    saturated = false;
    iter.InitRaw(cells_.get(), width, height, 16, width * 16);
}

// The memory is kept, so the next frame is added to zeroed cells and must have the same size as
// before.
void FrameAccumulator::Clear()
{
    if (cells_)
        BlockZeroHeap(cells_.get(), 16 * uint64_t(Width()) * Height());
    averaged = false;
    saturated = false;
    frameCount = 0;
}

void FrameAccumulator::Rewind()
{
    if (cells_)
        iter.InitRaw(cells_.get(), Width(), Height(), 16, Width() * 16);
}

// A fresh iterator starts at the first cell; otherwise the copy carries the present state of iter.
// Both point into cells_ and must not be used after the cells are released.
void FrameAccumulator::GetIter(Arr2DIter& dst, bool fresh) const
{
    if (fresh && cells_)
        dst.InitRaw(cells_.get(), Width(), Height(), 16, Width() * 16);
    else
        dst = iter;
}

bool FrameAccumulator::MatchesSize(const Arry& a) const
{
    // The rank is tested before GetCounts because ext has room for two extents.
    if (a.Rank() != 2)
        return false;
    int32_t ext[2];
    a.GetCounts(ext);
    return cells_ && uint32_t(ext[0]) == Width() && uint32_t(ext[1]) == Height();
}

// Returns null on success and a message when the sizes differ. A nonzero sumLimit hands the frame
// to AddLimited; otherwise each pixel is added to its cell and the cell's count goes up by one.
const char* FrameAccumulator::AddFrame(ImageFileIter& frame)
{
    if (sumLimit != 0)
        return AddLimited(frame);
    const uint32_t w = frame.Columns();
    const uint32_t h = frame.Rows();
    // The highest channel that is summed: 0 adds the first word alone, 2 adds all three.
    const int top = std::clamp(topChannel, 0, 2);
    if (!cells_) {
        Allocate(w, h);
        if (!cells_)
            return kAccSizeMismatch;
        // The first frame is assigned, not added, and a 16-bit value cannot saturate a 32-bit
        // word, so the flag goes unread.
        bool unused = false;
        ForEachCell(frame, cells_.get(), w, h, unused, [top](uint32_t, uint32_t, uint64_t bits, uint32_t* c, bool&) {
            for (int i = top; i >= 0; --i)
                c[i] = Field(bits, i);
            c[3] = 1;
        });
        frameCount = 1;
        return nullptr;
    }
    if (w != Width() || h != Height())
        return kAccSizeMismatch;
    Rewind();
    bool sat = false;
    ForEachCell(frame, cells_.get(), w, h, sat, [top](uint32_t, uint32_t, uint64_t bits, uint32_t* c, bool& s) {
        for (int i = 0; i <= top; ++i)
            AddSat(c[i], Field(bits, i), s);
        AddSat(c[3], 1, s);
    });
    saturated = saturated || sat;
    ++frameCount;
    return nullptr;
}

// Adds a frame while sorting out samples that are too bright after the dark is taken off. The dark
// serves the comparison alone: the sums receive the raw values, so the dark still has to be
// subtracted from them afterwards.
const char* FrameAccumulator::AddLimited(ImageFileIter& frame)
{
    const uint32_t w = frame.Columns();
    const uint32_t h = frame.Rows();
    if (!cells_) {
        Allocate(w, h);
        if (!cells_)
            return kAccSizeMismatch;
    } else if (w != Width() || h != Height()) {
        return kAccSizeMismatch;
    }
    const PixelView d(dark);
    if (dark && (d.w != Width() || d.h != Height())) {
        // A dark of exactly half the width and height gets a message of its own: 1000 x 800
        // against frames of 2000 x 1600.
        if (d.w == Width() / 2 && d.h == Height() / 2)
            return kAccDarkHalfSize;
        return kAccDarkSizeMismatch;
    }
    const int top = std::clamp(topChannel, 0, 2);
    bool sat = false;
    if (topChannel == 0 && sumLimit < 0) {
        // A negative sumLimit carries the mosaic's phase: -1 to -4 become 0 to 3, with bit 0
        // shifting the columns and bit 1 the rows.
        const int p = ~sumLimit;
        const uint32_t cp = p & 1, rp = (p >> 1) & 1;
        ForEachCell(frame, cells_.get(), w, h, sat, [&](uint32_t x, uint32_t y, uint64_t bits, uint32_t* cell, bool& s) {
            const uint32_t c = (x + cp) & 1, r = (y + rp) & 1;
            // Equal parities are green, an odd row parity is red and an odd column parity blue.
            // With sumLimit -3, p is 2 and pixel (0, 0) has c 0 and r 1, so it is checked against
            // the red limit.
            const int index = c == r ? 1 : (r ? 0 : 2);
            const uint32_t v = Field(bits, 0);
            const int64_t dv = d.base ? Field(d.At(x, y), 0) : 0;
            // Samples over the limit are not dropped: their sum goes to word 1 and their count to
            // word 2, apart from the accepted ones in words 0 and 3.
            if (int64_t(v) - dv > int64_t(channelLimit[index])) {
                AddSat(cell[1], v, s);
                AddSat(cell[2], 1, s);
            } else {
                AddSat(cell[0], v, s);
                AddSat(cell[3], 1, s);
            }
        });
    } else {
        // sumLimit is a mean per channel, compared as a total to avoid a division: 50000 over
        // three channels allows 150000.
        const int64_t meanTotal = int64_t(top + 1) * sumLimit;
        uint32_t maxLimit = 0;
        for (int i = 0; i <= top; ++i)
            maxLimit = std::max(maxLimit, channelLimit[i]);
        // A limit of 0xFF00 or more in one of the summed channels turns the per-channel test off,
        // and the mean alone decides.
        const bool meanOnly = maxLimit >= 0xFF00;
        ForEachCell(frame, cells_.get(), w, h, sat, [&](uint32_t x, uint32_t y, uint64_t bits, uint32_t* cell, bool& s) {
            const uint64_t dbits = d.base ? d.At(x, y) : 0;
            int64_t sum = 0;
            int exceeded = 0;
            for (int i = 0; i <= top; ++i) {
                const uint32_t v = Field(bits, i);
                AddSat(cell[i], v, s);
                const int64_t di = int64_t(v) - Field(dbits, i);
                sum += di;
                if (di > int64_t(channelLimit[i]))
                    ++exceeded;
            }
            // One bright channel is not enough to reject a pixel. With channel limits of 60000 and
            // a sumLimit of 50000, the values 65000, 40000 and 30000 total 135000 and are kept.
            const bool reject = meanOnly ? sum > meanTotal : (exceeded == top + 1 || sum > meanTotal);
            // The values were added in the loop above, so a rejected pixel has them taken out
            // again and its count stays as it was. Averages therefore divide by the accepted
            // samples.
            if (reject) {
                for (int i = 0; i <= top; ++i)
                    cell[i] -= std::min(cell[i], Field(bits, i));
            } else {
                AddSat(cell[3], 1, s);
            }
        });
    }
    saturated = saturated || sat;
    // Counts frames, however many of their pixels were rejected; the accepted samples of a cell
    // are in its word 3.
    ++frameCount;
    return nullptr;
}

// Wraps the array as a frame so that it is summed by the same code as a file.
const char* FrameAccumulator::AddArray(const Arry& image)
{
    if (sumLimit == 0 && !cells_ && image.Rank() != 2)
        return nullptr;
    ImageFileIter f;
    if (!f.SetArray(&image))
        return nullptr;
    return AddFrame(f);
}

// Takes the dark off the sums, once for each of the given number of frames: a sum of 5000 with a
// dark of 300 and 10 frames leaves 2000. It belongs before Average, since means hold a single
// frame's level.
const char* FrameAccumulator::SubtractDark(const Arry& darkImage, int frames)
{
    if (frames == 0)
        return nullptr;
    if (!MatchesSize(darkImage))
        return kAccSubtractDarkMismatch;
    const PixelView d(&darkImage);
    const int top = std::clamp(topChannel, 0, 2);
    for (uint32_t y = 0; y < Height(); ++y)
        for (uint32_t x = 0; x < Width(); ++x) {
            uint32_t* c = Cell(x, y);
            const uint64_t bits = d.At(x, y);
            for (int i = top; i >= 0; --i) {
                const int64_t v = int64_t(c[i]) - int64_t(frames) * Field(bits, i);
                // A channel that falls to 0 or below also clears the cell's count, so WriteResult
                // gives a zero pixel there, even if other channels had signal left.
                if (v <= 0) {
                    c[i] = 0;
                    c[3] = 0;
                } else {
                    // A negative frames adds the dark instead, and the cap then keeps the sum
                    // within 32 bits.
                    c[i] = uint32_t(std::min<int64_t>(v, 0xFFFFFFFFll));
                }
            }
        }
    return nullptr;
}

// Turns the sums into means in place, rounding down. The averaged flag keeps a second call from
// dividing again, and the later writers read it to know what the cells hold.
void FrameAccumulator::Average()
{
    if (averaged)
        return;
    const int top = std::clamp(topChannel, 0, 2);
    if (cells_) {
        const int64_t n = int64_t(Width()) * Height();
        uint32_t* cells = cells_.get();
#pragma omp parallel for schedule(static) if (n >= 65536)
        for (int64_t k = 0; k < n; ++k) {
            uint32_t* c = cells + 4 * k;
            // Skips cells without samples, which would divide by zero, and those with one, whose
            // sum is already the mean. Word 3 keeps the count.
            if (c[3] > 1)
                for (int i = 0; i <= top; ++i)
                    c[i] /= c[3];
        }
    }
    averaged = true;
}

namespace {

inline uint64_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t fourth)
{
    // Each word is capped at 65535 first; a larger one would spill into the bits of its neighbour.
    auto s = [](uint32_t v) { return uint64_t(std::min(v, 65535u)); };
    return s(r) | (s(g) << 16) | (s(b) << 32) | (s(fourth) << 48);
}

void ShapeLike(Arry& out, uint32_t w, uint32_t h)
{
    // Double serves as an 8-byte container for four 16-bit words, not as a number.
    const int32_t ext[2] = {int32_t(w), int32_t(h)};
    out.InitN(ArryElemType::Double, 2, ext);
}

} // namespace

// Writes the cells as they stand, capped to 16 bits, with the count as the fourth word. Sums above
// 65535 are cut off, so it suits means or low totals. Without cells it returns 0 and leaves out
// untouched.
uint32_t FrameAccumulator::WriteSums(Arry& out) const
{
    if (!cells_)
        return 0;
    ShapeLike(out, Width(), Height());
    // Every row step stores into as many columns as a band holds, each on
    // its own page: large pages keep those stores from missing the TLB.
    BlockAdviseHugePages(out.Data(), size_t(8) * Width() * Height());
    Arr2DIter o;
    o.Init(&out);
    // Base address and steps are taken once, so the threads compute their own addresses and share
    // no cursor.
    uint8_t* const base = o.SetPos(0, 0);
    const int64_t sx = o.Lane(0).byteStep, sy = o.Lane(1).byteStep;
    const uint32_t w = Width(), h = Height();
    // Grey repeats word 0 in all three channels. The other words must not be shown as colours,
    // because AddLimited may hold over-limit samples in them.
    const bool grey = topChannel == 0;
    // Bands of columns, each walked row by row: the cells are read in rows
    // and the output (columns contiguous) is written a few columns at once.
    constexpr uint32_t kBand = 64, kAhead = 4;
    const int64_t bands = (int64_t(w) + kBand - 1) / kBand;
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 65536)
    for (int64_t b = 0; b < bands; ++b) {
        const uint32_t x0 = uint32_t(b) * kBand, x1 = std::min(w, x0 + kBand);
        for (uint32_t y = 0; y < h; ++y) {
            // Each row step writes one element into every column of the band:
            // the cells a few rows down, and the output lines the next rows
            // fill, are fetched early so the stores do not wait for memory.
            if (y + kAhead < h) {
                const uint8_t* ahead = reinterpret_cast<const uint8_t*>(Cell(x0, y + kAhead));
                for (uint32_t o = 0; o < (x1 - x0) * 16; o += 64)
                    __builtin_prefetch(ahead + o, 0);
            }
            // Eight 8-byte elements fill a 64-byte cache line, so one prefetch per column every
            // eighth row covers the output.
            if ((y & 7) == 0 && y + 16 < h)
                for (uint32_t x = x0; x < x1; ++x)
                    __builtin_prefetch(base + int64_t(x) * sx + int64_t(y + 16) * sy, 1);
            for (uint32_t x = x0; x < x1; ++x) {
                const uint32_t* c = Cell(x, y);
                const uint64_t bits = grey ? Pack(c[0], c[0], c[0], c[3]) : Pack(c[0], c[1], c[2], c[3]);
                StoreBits(base + int64_t(x) * sx + int64_t(y) * sy, bits);
            }
        }
    }
    return frameCount;
}

// Divides while writing and leaves the sums untouched, so more frames can be added afterwards.
// Cells that are already averaged go through WriteSums, as a second division would be wrong.
uint32_t FrameAccumulator::WriteResult(Arry& out) const
{
    if (!cells_)
        return 0;
    if (averaged)
        return WriteSums(out);
    ShapeLike(out, Width(), Height());
    Arr2DIter o;
    o.Init(&out);
    for (uint32_t y = 0; y < Height(); ++y)
        for (uint32_t x = 0; x < Width(); ++x) {
            const uint32_t* c = Cell(x, y);
            const uint32_t n = c[3];
            // A cell without samples becomes an all-zero pixel, which also shows a count of 0.
            uint64_t bits = 0;
            if (n > 0) {
                const uint32_t r = c[0] / n;
                bits = topChannel == 0 ? Pack(r, r, r, n) : Pack(r, c[1] / n, c[2] / n, n);
            }
            StoreBits(o.SetPos(x, y), bits);
        }
    return frameCount;
}

// Blends the sums into an existing master that counts as weight frames. A zero weight or a master
// of another size gives the plain result instead, which replaces the master.
double FrameAccumulator::WriteWeightedResult(Arry& master, double weight) const
{
    if (weight == 0.0 || !MatchesSize(master))
        return WriteResult(master);
    const double total = frameCount + weight;
    // A weight of minus frameCount would divide by zero below, so the master is left as it is.
    if (total == 0.0)
        return 0.0;
    // Sums count once each; means (after smoothing) stand for all frames.
    const double own = averaged ? double(frameCount) : 1.0;
    Arr2DIter o;
    o.Init(&master);
    for (uint32_t y = 0; y < Height(); ++y)
        for (uint32_t x = 0; x < Width(); ++x) {
            const uint32_t* c = Cell(x, y);
            uint8_t* p = o.SetPos(x, y);
            const uint64_t old = LoadBits(p);
            uint32_t ch[3];
            for (int i = 0; i < 3; ++i) {
                const int w = topChannel == 0 ? 0 : i;
                // Four frames summing to 4000 and an old value of 2000 with weight 6 give (4000 +
                // 12000) / 10 = 1600. After Average the cell holds 1000, and own 4 restores the
                // same sum.
                const double v = (double(c[w]) * own + double(Field(old, w)) * weight) / total;
                // NaN fails the comparison and becomes 0. The cap comes before the cast, which is
                // undefined for values out of range.
                ch[i] = v > 0.0 ? uint32_t(std::min(v, 65535.0)) : 0u;
            }
            StoreBits(p, Pack(ch[0], ch[1], ch[2], dRGB16Pixel::kTag));
        }
    return total;
}

namespace {

// One word of every cell into buffer (allocated when empty), converted by f.
template <typename T, typename Convert>
void ExportWord(const uint32_t* cells, uint64_t n, int word, std::unique_ptr<T[]>& buffer, Convert f)
{
    // Without cells or with a word outside 0 to 3 the buffer stays as it was, possibly still
    // empty.
    if (!cells || word < 0 || word > 3)
        return;
    // A buffer that is passed in is reused without a size check, so it must hold one element per
    // cell.
    if (!buffer)
        buffer.reset(new T[n]);
    for (uint64_t k = 0; k < n; ++k)
        buffer[k] = f(cells[4 * k + word]);
}

}  // namespace

// Larger values are capped, so a sum of 70000 is exported as 65535. Word 3 gives the counts in the
// plain mode.
void FrameAccumulator::ExportChannel16(std::unique_ptr<uint16_t[]>& buffer, int word) const
{
    ExportWord(cells_.get(), uint64_t(Width()) * Height(), word, buffer,
               [](uint32_t v) { return uint16_t(std::min(v, 65535u)); });
}

// Keeps the full 32 bits, so sums beyond 65535 survive the export.
void FrameAccumulator::ExportChannel32(std::unique_ptr<uint32_t[]>& buffer, int word) const
{
    ExportWord(cells_.get(), uint64_t(Width()) * Height(), word, buffer, [](uint32_t v) { return v; });
}
