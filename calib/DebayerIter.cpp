// Row reading with gain and correction, the mirrored edge rows, the
// interpolation of one pixel and the row writers of the streaming Bayer
// interpolation.
#include "calib/DebayerIter.h"

#include "calib/CorrIter.h"
#include "calib/PackedBits.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns a source of one sample per pixel into R, G and B while only three rows are held. Begin or
// BeginSection fills the row buffers through LoadRow, which applies gain, dark and flat. The row
// writers then call Interpolate for each column from x to x1, and NextRow rotates the buffers and
// loads or mirrors the row below. While interpolating, srcRow_ runs ahead of y, since the row
// under the current one must already be loaded. Source kind, phases, size mode and gain must be
// set before Begin, which reads rows with them at once.
inline int32_t DebayerTruncF(float v)
{
    // NaN is the one value unequal to itself. It is caught first because converting it to an
    // integer is undefined.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31, so whatever passes both range tests fits an
    // int32_t.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Brings each source kind to a common integer scale. The two 8-bit kinds are shifted up by 8, so a
// byte of 200 becomes 51200. The memcpy calls allow elements at unaligned addresses.
int32_t ReadSample(const uint8_t* p, int kind)
{
    switch (kind) {
    case DebayerIter::kSourceDouble8: {
        double v;
        std::memcpy(&v, p, 8);
        return static_cast<int32_t>(PackedRgb8Int(v) & 0xFF) << 8;
    }
    case DebayerIter::kSourceWord16: {
        uint16_t w;
        std::memcpy(&w, p, 2);
        return w;
    }
    case DebayerIter::kSourceByte3:
        return int32_t(p[2]) << 8;
    default: {
        int32_t i;
        std::memcpy(&i, p, 4);
        return i;
    }
    }
}

// Means of samples that a large gain can push near the int range, formed
// in 64 bits.
inline int32_t Mean2(int32_t a, int32_t b)
{
    // The shift rounds down, also below zero: 3 and 4 give 3, -3 and 0 give -2.
    return int32_t((int64_t(a) + b) >> 1);
}

inline int32_t Mean4(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return int32_t((int64_t(a) + b + c + d) >> 2);
}

} // namespace

DebayerIter::DebayerIter()
{
    Init();
}

DebayerIter::~DebayerIter()
{
    FreeRows();
}

// Leaves colPhase and rowPhase alone, so they may be set before or after it. The flags are
// cleared, so the source kind has to be chosen afterwards.
void DebayerIter::Init()
{
    redFactor = 0;
    gridSize = 1;
    width = 0;
    cellWeight[0] = cellWeight[1] = cellWeight[2] = 0.0;
    coverageCount = 0;
    cellOrigin = 0;
    gain = 256;
    flags = 0;
    sizeMode = 1;
}

void DebayerIter::FreeRows()
{
    grid_.reset();
    block_.reset();
    rows_[0] = rows_[1] = rows_[2] = nullptr;
    capacity = 0;
}

void DebayerIter::SetMode(uint32_t word)
{
    flags = static_cast<uint8_t>(word & 0xFF);
    colPhase = static_cast<uint8_t>((word >> 8) & 1);
    rowPhase = static_cast<uint8_t>((word >> 9) & 1);
    // The byte is read as signed: 0xFF gives -1, the 2 x 2 block mode.
    sizeMode = static_cast<int8_t>((word >> 16) & 0xFF);
}

uint32_t DebayerIter::GetMode() const
{
    // The cast to uint8_t stops a negative sizeMode from spreading its sign into bits 24 to 31.
    return uint32_t(flags) | (uint32_t(colPhase & 1) << 8) | (uint32_t(rowPhase & 1) << 9) |
           (signedResult ? 0x1000u : 0u) | (uint32_t(uint8_t(sizeMode)) << 16);
}

// The argument has the opposite sense of the flag: true asks for interpolation and clears
// kPassThrough.
void DebayerIter::SetPassThrough(bool interpolate)
{
    if (interpolate)
        flags &= uint8_t(~kPassThrough);
    else
        flags |= kPassThrough;
}

void DebayerIter::SetBayerInput(bool on)
{
    if (on)
        flags |= kBayerInput;
    else
        flags &= uint8_t(~kBayerInput);
}

bool DebayerIter::SetBalanceFactors(double red, double green)
{
    // Converts to 16.16 fixed point, so 1.5 becomes 98304. NaN becomes 0 and large values are
    // clamped, because the cast is undefined outside the int32_t range.
    auto fixed = [](double v) {
        const double f = v * 65536.0;
        return f == f ? static_cast<int32_t>(std::clamp(f, -2147483648.0, 2147483647.0)) : 0;
    };
    redFactor = fixed(red);
    greenFactor = fixed(green);
    if (redFactor != 65536 || greenFactor != 65536)
        return true;
    // Two factors of exactly 1 switch the balance off: redFactor 0 is what Interpolate tests to
    // skip the multiplications. The coverage state is reset with it.
    redFactor = 0;
    SetGridSize(1);
    cellWeight[0] = cellWeight[1] = cellWeight[2] = 0.0;
    coverageCount = 0;
    cellOrigin = 0;
    return false;
}

bool DebayerIter::SetBalance(const ImageViewParams& params)
{
    if (params.correctionFlags & 0x40)
        return SetBalanceFactors(params.bayerBalanceR, params.bayerBalanceG);
    return SetBalanceFactors(1.0, 1.0);
}

// Each row gets two slots more than its width, and Row() points one slot in, so columns -1 and w
// are valid pads. The block grows but does not shrink, and a narrower request keeps the old
// spacing.
void DebayerIter::EnsureRows(uint32_t w)
{
    if (!block_ || capacity < w) {
        block_.reset(new int32_t[3 * (size_t(w) + 2)]());
        capacity = w;
        for (int k = 0; k < 3; ++k)
            rows_[k] = block_.get() + k * (size_t(w) + 2);
    }
    width = static_cast<int32_t>(w);
}

void DebayerIter::SetFileSource(ImageFileIter& file)
{
    const bool streamed = file.StreamsRows();
    // The pointer is kept without ownership, so the file iterator must outlive the reading of
    // rows.
    file_ = streamed ? &file : nullptr;
    const uint8_t kind = streamed || file.is16Bit ? kSourceWord16 : kSourceByte3;
    flags = static_cast<uint8_t>((flags & ~kSourceKindMask) | kind | (streamed ? kStreamed : 0));
}

void DebayerIter::LoadRow(int32_t* row, Arr2DIter& src, CorrIter* corr)
{
    // A streamed source has its rows read from the file as they are needed.
    // The first row the file cannot give ends the pass (see NextRow).
    if ((flags & kStreamed) && file_)
        (void)file_->MakeRowAvailable(uint32_t(srcRow_)); // a failure leaves its text in file_
    signedResult = corr && corr->mode ? corr->allowNegative : false;
    const int32_t srcW = static_cast<int32_t>(src.Lane(0).count);
    // One column beyond each side of the section is read where the source has it, since
    // interpolation looks at both neighbours. A section of columns 10 to 29 reads 9 to 30.
    const int32_t first = x0 > 0 ? x0 - 1 : 0;
    const int32_t last = std::min(x1 < srcW ? x1 : x1 - 1, srcW - 1);
    // Rows are read by position, so a section starts where it should
    // whatever the cursors did before.
    src.SetLanePos(1, uint32_t(srcRow_));
    src.SetLanePos(0, uint32_t(first));
    const int mode = corr ? corr->mode : 0;
    const uint8_t* dark = nullptr;
    const uint8_t* flat = nullptr;
    int64_t darkStep = 0, flatStep = 0;
    // A master that does not cover the row is not read.
    auto covers = [&](const Arr2DIter& m) {
        return !m.Done() && int64_t(m.Lane(0).count) > last && int64_t(m.Lane(1).count) > srcRow_;
    };
    // If the correction cannot be positioned on this row, both pointers stay null and the samples
    // get the gain alone.
    if (mode && corr->SetLanePos(1, uint32_t(srcRow_)) && corr->SetLanePos(0, uint32_t(first))) {
        if ((mode & 1) && covers(corr->darkIter)) {
            dark = corr->darkIter.Ptr();
            darkStep = corr->darkIter.Lane(0).byteStep;
        }
        if ((mode & 2) && covers(corr->flatIter)) {
            flat = corr->flatIter.Ptr();
            flatStep = corr->flatIter.Lane(0).byteStep;
        }
    }
    // One factor of 1 for each 16-bit flat value, filled once, so the loop needs no separate case
    // for a missing flat table.
    static const float* const ones = [] {
        static float t[65536];
        std::fill(t, t + 65536, 1.0f);
        return t;
    }();
    const float* table = corr && corr->flatTable ? corr->flatTable : ones;
    // The flat scales the signal about k: k is taken off before the multiplication and added back
    // after it. With s 1200, d 100, k 100 and f 1.5 the result is 100 + 1000 x 1.5 = 1600.
    const int32_t k = corr ? corr->offset[3] : 0;
    const int kind = flags & kSourceKindMask;
    const uint8_t* p = src.Ptr();
    const int64_t step = src.Lane(0).byteStep;
    for (int32_t c = first; c <= last; ++c, p += step) {
        int32_t s = ReadSample(p, kind);
        // The gain has 8 fraction bits: 384 stands for 1.5 and turns 1000 into 1500. The product
        // is formed in 64 bits so that it cannot overflow before the shift.
        if (gain != 256)
            s = static_cast<int32_t>((uint64_t(uint32_t(s)) * gain) >> 8);
        const bool useDark = dark && (mode & 1);
        const bool useFlat = flat && (mode & 2);
        if (useDark || useFlat) {
            // The dark value is the lowest 16-bit word of its pixel, while the flat's table index
            // is the highest.
            const int32_t d = useDark ? int32_t(LoadBits(dark) & 0xFFFF) : 0;
            const float f = useFlat ? table[(LoadBits(flat) >> 48) & 0xFFFF] : 1.0f;
            if (signedResult) {
                // In signed mode a dark of 65535 forces the sample to 0, and neither offset nor
                // flat is applied to it.
                if (useDark && d == 65535)
                    s = 0;
                else if (useFlat)
                    s = k + DebayerTruncF(float(s - d - k) * f);
                else
                    s = s - d;
            } else if (useFlat) {
                s = useDark ? k + DebayerTruncF(float(s - d - k) * f) : DebayerTruncF(float(s - k) * f + float(k));
                if (s < 0)
                    s = 0;
            } else {
                // Without signed results a dark above the sample gives 0: 50 less 80 is stored as
                // 0, not -30.
                s = s < d ? 0 : s - d;
            }
            if (dark)
                dark += darkStep;
            if (flat)
                flat += flatStep;
        }
        row[c] = s;
    }
    // The pads take the nearest sample of the same colour.
    if (last < x1)
        row[x1] = x1 - 2 >= first ? row[x1 - 2] : row[last];
    // Colours alternate along a Bayer row, so the pad copies from two columns away: in a row of 6,
    // column -1 takes column 1 and column 6 takes column 4.
    if (x0 == 0)
        row[-1] = last >= 1 ? row[1] : row[0];
    // MirrorRow and ClearRow work on this range, so they cover the pads as well and depend on an
    // earlier LoadRow.
    loadedLo_ = x0 > 0 ? x0 - 1 : -1;
    loadedHi_ = x1;
    ++srcRow_;
}

void DebayerIter::ClearRow(int32_t* row)
{
    for (int32_t c = loadedLo_; c <= loadedHi_; ++c)
        row[c] = 0;
}

// Builds the missing row above (0) or below (2) the current one. Rows two apart have the same
// colour layout, so the opposite row is copied first. Where the current pixel is red or blue, the
// slot is then replaced by the mean of its green neighbours in the current row. rowParity must
// already be that of the current row.
void DebayerIter::MirrorRow(int which)
{
    // The block mode reads the current and the next row alone, so it has no use for a mirrored row
    // above.
    if (!(sizeMode > 0 || (which == 2 && sizeMode < 0)))
        return;
    int32_t* dst = Row(which);
    const int32_t* other = Row(2 - which);
    const int32_t* cur = Row(1);
    for (int32_t c = loadedLo_; c <= loadedHi_; ++c)
        dst[c] = other[c];
    const int32_t cp = colPhase & 1;
    for (int32_t c = loadedLo_; c <= loadedHi_; ++c) {
        if (((cp + c + rowParity) & 1) == 0)
            continue; // green in the current row
        // The outermost slots have a single neighbour inside the loaded range and take it
        // unaveraged.
        if (c == loadedLo_)
            dst[c] = cur[c + 1];
        else if (c == loadedHi_)
            dst[c] = cur[c - 1];
        else
            dst[c] = Mean2(cur[c - 1], cur[c + 1]);
    }
}

// Moves pointers, not samples. The former previous row becomes the buffer that the next load
// overwrites.
void DebayerIter::Rotate()
{
    int32_t* old = rows_[0];
    rows_[0] = rows_[1];
    rows_[1] = rows_[2];
    rows_[2] = old;
}

// Row 0 goes to the current buffer and row 1 to the next. The row above is mirrored last, because
// MirrorRow reads both of them.
void DebayerIter::Begin(Arr2DIter& src, CorrIter* corr)
{
    EnsureRows(src.Lane(0).count);
    x1 = width;
    x0 = x = y = 0;
    rowParity = rowPhase & 1;
    srcRow_ = 0;
    LoadRow(Row(1), src, corr);
    if (!Interpolating())
        return;
    if (HasRows(src))
        LoadRow(Row(2), src, corr);
    else
        ClearRow(Row(2));
    MirrorRow(0);
}

void DebayerIter::BeginSection(Arr2DIter& src, CorrIter* corr, int32_t y0, int32_t sx0, int32_t w)
{
    x0 = sx0;
    x1 = sx0 + w;
    // The buffers are indexed by absolute source column, so they must reach x1, not just the
    // section's width. EnsureRows sets width to x1, hence the assignment after it.
    EnsureRows(uint32_t(x1));
    width = w;
    y = y0;
    x = x0;
    rowParity = (y0 + rowPhase) & 1;
    // Interpolation needs the row above the section, so reading starts one row early unless the
    // section begins at the top.
    const int32_t start = Interpolating() ? y0 - 1 : y0;
    srcRow_ = start > 0 ? start : 0;
    if (!Interpolating()) {
        LoadRow(Row(1), src, corr);
        return;
    }
    const int32_t rows = static_cast<int32_t>(src.Lane(1).count);
    int32_t* following = y0 > 0 ? Row(1) : Row(2);
    LoadRow(y0 > 0 ? Row(0) : Row(1), src, corr);
    if (HasRows(src)) {
        LoadRow(following, src, corr);
        if (y0 <= 0) {
            MirrorRow(0);
            return;
        }
    } else if (y0 > 1) {
        // Handles a start just past the end: with 100 rows and y0 100, the current row becomes row
        // 98, the reflection about row 99, and row 99 is read again as the previous row.
        srcRow_ = y0 - 2;
        LoadRow(Row(1), src, corr);
        LoadRow(Row(0), src, corr);
    } else {
        ClearRow(following);
        if (y0 <= 0) {
            MirrorRow(0);
            return;
        }
    }
    if (HasRows(src))
        LoadRow(Row(2), src, corr);
    else if (y0 >= 0 && y0 < rows)
        MirrorRow(2);
}

bool DebayerIter::NextRow(Arr2DIter& src, CorrIter* corr)
{
    // A streamed source that could not give a row ends the pass.
    if ((flags & kStreamed) && file_ && file_->ErrorText()[0] != '\0')
        return false;
    // The rotation must come before the load, which writes into the buffer it frees.
    if (Interpolating())
        Rotate();
    x = x0;
    ++y;
    rowParity = (rowPhase + y) & 1;
    if (HasRows(src)) {
        LoadRow(Interpolating() ? Row(2) : Row(1), src, corr);
        return true;
    }
    // On the last row nothing is left to read, so the row below is mirrored. With 100 rows this
    // happens at y 99, and the next call returns false.
    if (Interpolating() && y < static_cast<int32_t>(src.Lane(1).count)) {
        MirrorRow(2);
        return true;
    }
    return false;
}

void DebayerIter::Interpolate()
{
    const int32_t* P = Row(0);
    const int32_t* C = Row(1);
    const int32_t* N = Row(2);
    // With both phases 0, row 0 runs G B G B and row 1 runs R G R G.
    const bool green = (((colPhase & 1) + x + rowParity) & 1) == 0;
    // The colour of a non-green pixel of this row, and of the row's
    // neighbours of a green pixel: red on rows of parity 1.
    int32_t rowColour, other;
    if (sizeMode > 0) {
        if (green) {
            G = C[x];
            rowColour = Mean2(C[x - 1], C[x + 1]);
            other = Mean2(P[x], N[x]);
        } else {
            rowColour = C[x];
            G = Mean2(Mean2(C[x - 1], C[x + 1]), Mean2(P[x], N[x]));
            other = Mean4(P[x - 1], P[x + 1], N[x - 1], N[x + 1]);
        }
    } else if (sizeMode < 0) {
        if (green) {
            G = C[x];
            rowColour = C[x + 1];
            other = N[x];
        } else {
            rowColour = C[x];
            G = Mean2(N[x], C[x + 1]);
            other = N[x + 1];
        }
    } else {
        // Size mode 0 keeps the sample in its own colour, leaves the other two at 0 and returns
        // before the balance.
        R = G = B = 0;
        if (green)
            G = C[x];
        else if (rowParity)
            R = C[x];
        else
            B = C[x];
        return;
    }
    if (rowParity) {
        R = rowColour;
        B = other;
    } else {
        B = rowColour;
        R = other;
    }
    // Red and green are scaled relative to blue, which stays as it is. A factor of 98304 turns
    // 2000 into 3000.
    if (redFactor != 0) {
        R = static_cast<int32_t>((int64_t(R) * redFactor) >> 16);
        G = static_cast<int32_t>((int64_t(G) * greenFactor) >> 16);
    }
}

// Limits the top end alone, because negative values must reach the row writers, which treat them
// differently.
void DebayerIter::ClampResult()
{
    R = std::min(R, 65535);
    G = std::min(G, 65535);
    B = std::min(B, 65535);
}

// The kind decides what happens to negative values of a signed result: 0 stores their low 16 bits,
// 1 stores 0, and 2 stores the low bits and marks the channel in the tag, so -5 becomes 65531 with
// its flag set. The loop leaves x at x1, and NextRow sets it back.
void DebayerIter::WriteRow16(Arr2DIter& dst, int kind)
{
    for (; x < x1; ++x) {
        Interpolate();
        ClampResult();
        int32_t v[3] = {R, G, B};
        uint64_t tag = dRGB16Pixel::kTag;
        for (int c = 0; c < 3; ++c) {
            if (v[c] >= 0 || !signedResult)
                continue;
            if (kind == 1)
                v[c] = 0;
            else if (kind == 2)
                tag |= uint64_t(dRGB16Pixel::kNegativeRed) << c;
        }
        const uint64_t bits = uint64_t(uint16_t(v[0])) | (uint64_t(uint16_t(v[1])) << 16) |
                              (uint64_t(uint16_t(v[2])) << 32) | (tag << 48);
        std::memcpy(dst.Ptr(), &bits, 8);
        dst.Step();
    }
}

void DebayerIter::WriteRow(Arr2DIter& dst)
{
    WriteRow16(dst, 0);
}

void DebayerIter::WriteRowClamped(Arr2DIter& dst)
{
    WriteRow16(dst, 1);
}

void DebayerIter::WriteRowSigned(Arr2DIter& dst)
{
    WriteRow16(dst, 2);
}

// Stores the integers unclamped and with their sign. Each element of dst must have room for 12
// bytes.
void DebayerIter::WriteRowInt(Arr2DIter& dst)
{
    for (; x < x1; ++x) {
        Interpolate();
        const int32_t v[3] = {R, G, B};
        std::memcpy(dst.Ptr(), v, sizeof v);
        dst.Step();
    }
}
