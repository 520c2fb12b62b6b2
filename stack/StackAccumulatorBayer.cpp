// The Bayer side of the stack sums: the accumulator's Bayer iterator, mosaic
// frames copied whole-pixel (sampled by colour, or interpolated) or prepared
// for the resampler, the start image of a mean, the colour factors of a
// drizzled mosaic and the evenness of its Bayer phases.
#include "stack/StackAccumulator.h"

#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "calib/PackedBits.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"
#include "stack/ImageListEntry.h"
#include "stack/StackCombineSettings.h"
#include "stack/StackScan.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Colour (0 red, 1 green, 2 blue) of mosaic pixel (x, y): green where the
// column phase, the column and the row parity add up even; otherwise red in
// rows of parity 1 and blue in rows of parity 0.
inline int MosaicColour(int colPhase, int rowPhase, uint32_t x, uint32_t y)
{
    // With both phases 0, the 2x2 tile from (0, 0) reads green, blue in row 0 and red, green in
    // row 1. At (1, 0) parity is 0 and the sum is 1, hence blue; at (0, 1) parity is 1 and the sum
    // is 1, hence red.
    const uint32_t parity = (y + uint32_t(rowPhase)) & 1;
    if (((uint32_t(colPhase) + x + parity) & 1) == 0)
        return 1;
    return parity ? 0 : 2;
}

// The first word of a mosaic pixel times the gain, calibrated as one sample
// (the frames the accumulator reads are 16-bit packed pixels).
inline int32_t MosaicSample(uint64_t bits, uint32_t gain, CorrIter* c, uint32_t x, uint32_t y)
{
    int32_t s = int32_t(Field(bits, 0));
    // 256 stands for a gain of 1 and leaves the sample as it is. Otherwise the fraction is cut
    // off: sample 1001 with gain 384 gives 384384 >> 8 = 1501.
    if (gain != 256)
        s = int32_t((uint64_t(uint32_t(s)) * gain) >> 8);
    // The row is set before the column, and a position that either call refuses leaves the sample
    // uncalibrated. Calibration comes after the gain, so it works on amplified values.
    if (c && c->SetLanePos(1, y) && c->SetLanePos(0, x))
        s = c->ApplySample(s);
    return s;
}

// A 16-bit packed pixel of three ints: clipped at 65535, negative channels
// marked in the tag when the sums are signed.
inline uint64_t PackSigned(const int32_t v[3], bool isSigned)
{
    // For {70000, -5, 10}, red is stored as 65535. Green is stored as 65531 with its mark in the
    // tag when signed, or as 0 when not.
    uint64_t tag = dRGB16Pixel::kTag;
    uint64_t bits = 0;
    for (int c = 0; c < 3; ++c) {
        int32_t e = std::min(v[c], 65535);
        if (e < 0) {
            if (isSigned)
                tag |= uint64_t(dRGB16Pixel::kNegativeRed) << c;
            else
                e = 0;
        }
        // The cast to 16 bits comes before the shift: a negative value's sign bits would otherwise
        // overwrite the channels above it.
        bits |= uint64_t(uint16_t(e)) << (16 * c);
    }
    return bits | (tag << 48);
}

// Gain of the Bayer iterator: the preamp in 1/256 (never 0).
uint32_t MosaicGain(float preamp)
{
    const double g = std::trunc(double(preamp) * 256.0);
    // A preamp of 1.5 gives 384 and 1.0 gives 256. The negated test also catches NaN, which ends
    // as 1 like any gain below 1/256; the top is 65536, a factor of 256.
    return !(g >= 1.0) ? 1u : g > 65536.0 ? 65536u : uint32_t(g);
}

// A Bayer iterator with the settings of proto, for one band of columns.
void CopyDebayer(DebayerIter& it, const DebayerIter& proto)
{
    // The callers then change gain, sizeMode or rowPhase on their own copy, so the accumulator's
    // debayer keeps its settings while several bands run at once.
    it.SetMode(proto.GetMode());
    // Whatever source kind the iterator had is replaced by 16-bit words, and the streamed bit is
    // cleared; the remaining flags stay as they are.
    it.flags = uint8_t((it.flags & ~(DebayerIter::kSourceKindMask | DebayerIter::kStreamed)) |
                       DebayerIter::kSourceWord16);
    it.redFactor = proto.redFactor;
    it.greenFactor = proto.greenFactor;
    it.gain = proto.gain;
}

} // namespace

StackAccumulator::StackAccumulator(const ImageViewParams* params)
{
    InitDebayer(params, false);
}

void StackAccumulator::InitDebayer(const ImageViewParams* params, bool flipRows)
{
    debayer.Init();
    // 255 remains as the column phase when the image has no mosaic; a real phase is 0 or 1.
    debayer.colPhase = 255;
    debayer.rowPhase = 0;
    // Bit 0x10 of the format marks a mosaic. Without it, or without parameters, neither phases nor
    // balance are read.
    if (!params || !(params->format & 0x10)) {
        debayer.SetPassThrough(false);
        return;
    }
    // Bits 5 and 6 of the format hold the column and row phase. A format of 0x70 gives 1 and 1,
    // and flipRows then turns the row phase to 0.
    debayer.colPhase = uint8_t((params->format >> 5) & 1);
    debayer.rowPhase = uint8_t(((params->format >> 6) & 1) ^ (flipRows ? 1 : 0));
    debayer.SetBalance(*params);
    if ((params->format & 7) == 1)
        debayer.flags |= DebayerIter::kSourceWord16;
    debayer.SetBayerInput(!(params->correctionFlags & kCorrDebayer));
}

void StackAccumulator::ReserveColour(uint64_t frameMax)
{
    // Must run before the frame's samples are added, since the bound has to cover them too. The
    // six words per cell used below need WidenColour first, as AddMosaicWhole and AddBayerSamples
    // do it.
    if (!colour_)
        return;
    colourBound_ += frameMax;
    // At 65535 per frame, unsigned cells take 65537 frames, which reach 4294967295 exactly, and
    // signed ones 32768. The next frame makes the cells move over.
    const uint64_t limit = isSigned ? 0x7FFFFFFFull : 0xFFFFFFFFull;
    if (colourBound_ <= limit)
        return;
    // The 32-bit cells go into the 64-bit ones and start again from 0.
    const uint64_t n = 6 * uint64_t(Width()) * Height();
    // The trailing parentheses zero the new cells, which the loop below adds to. Later overflows
    // reuse the same buffer.
    if (!colourWide_)
        colourWide_.reset(new int64_t[n]());
    uint32_t* q = colour_->Cell(0, 0);
    for (uint64_t k = 0; k < n; ++k) {
        // Words 0 to 2 of a cell are sums and may be negative; words 3 to 5 are weights and are
        // read as unsigned even when the sums are signed.
        const bool sum = k % 6 < 3;
        colourWide_[k] += (isSigned && sum) ? int64_t(int32_t(q[k])) : int64_t(q[k]);
        q[k] = 0;
    }
    // The 32-bit cells are empty again, so the bound covers just the frame about to be added.
    colourBound_ = frameMax;
}

int64_t StackAccumulator::ColourWord(uint64_t k, int i) const
{
    // A grey buffer holds each of the three sums and weights once.
    const int words = colour_->Words();
    // i is 0 to 2 for a sum and 3 to 5 for a weight. For k = 5 and i = 4, a six-word buffer reads
    // word 34, while a grey one reads word 2 * 5 + 1 = 11.
    const uint32_t v = colour_->Cell(0, 0)[words * k + (words == 6 ? i : i / 3)];
    const int64_t low = (isSigned && i < 3) ? int64_t(int32_t(v)) : int64_t(v);
    // The true total is the part already moved to 64 bits plus what has gathered in 32 bits since.
    // The wide buffer keeps six words per cell, whatever the layout of the narrow one.
    return colourWide_ ? colourWide_[6 * k + i] + low : low;
}

const double* StackAccumulator::CellFactors(int kind, const double (*f)[3], uint32_t x, uint32_t y) const
{
    // Static, because the caller gets a pointer to it. The other results point into the caller's
    // own f and last as long as that does.
    static const double ones[3] = {1.0, 1.0, 1.0};
    if (kind == 0)
        return ones;
    if (kind < 0)
        return f[0];
    const double whole = std::floor(scale);
    // A whole scale is passed as itself and a fractional one as a negative number in 1/256, so the
    // two cannot be confused: 2.0 gives 2, 1.5 gives -384.
    const int code = whole == scale && scale < 1e9 ? int(scale) : int(std::trunc(scale * -256.0));
    return f[BayerCellAt(x, y, code)];
}

// s is what Overlap filled in: first frame column, first output column and column count, then the
// same three for rows. The caller has already found that the frame meets the output.
bool StackAccumulator::AddMosaicWhole(ImageFileIter& frame, const ImageListEntry& entry, CorrIter* corr,
                                      uint16_t limit, uint32_t s[6])
{
    Arr2DIter src;
    if (!frame.InitArrayIter(src) || src.Done()) {
        frame.SetError(kStackNoMemory);
        return false;
    }
    // A calibration of mode 0 counts as none. The iterator serves as a pattern to copy, because
    // reading through it moves its position.
    CorrIter* const proto = corr && corr->mode != 0 ? corr : nullptr;
    const uint32_t gain = MosaicGain(entry.Preamp);
    const int cp = debayer.colPhase & 1, rp = debayer.rowPhase & 1;
    // With a limit, rejected samples leave the colours of a cell with unequal counts, so each
    // colour needs its own weight and the samples go to the colour buffer. Without one, the main
    // sums and their single count are enough.
    const bool colourOnly = debayer.sizeMode == 0 && limit != 0;
    // In the main sums a cell's count also rises for colours the pixel lacks. The shift is noted
    // here so that ApplyColourFactors can make up for that. The right shift rounds down: -300
    // becomes -2.
    if (debayer.sizeMode == 0 && limit == 0)
        debayer.AddCoverage(double(int64_t(entry.X) >> 8), double(int64_t(entry.Y) >> 8));
    const uint8_t* base = src.SetPos(0, 0);
    const int64_t sx = src.Lane(0).byteStep, sy = src.Lane(1).byteStep;
    const uint32_t w = Width();
    const int32_t lim = limit;
    if (colourOnly) {
        // The buffer is widened and its headroom reserved before the pointer to its cells is
        // taken.
        WidenColour(nullptr);
        ReserveColour(65535);
        uint32_t* colour = colour_->Cell(0, 0);
        ForOverlap(s, proto, [&](uint32_t ox, uint32_t oy, uint32_t fx, uint32_t fy, CorrIter* corrCopy) {
            const int32_t y = MosaicSample(LoadBits(base + fx * sx + int64_t(fy) * sy), gain, corrCopy, fx, fy);
            // No test for a zero limit is needed, as this branch runs only with a limit set.
            if (y > lim)
                return;
            // The colour follows the position in the frame, not in the output, since the mosaic
            // moves with the frame.
            const int c = MosaicColour(cp, rp, fx, fy);
            uint32_t* q = colour + 6 * (uint64_t(oy) * w + ox);
            q[c] += uint32_t(y);
            // A whole sample weighs 256, the same unit as the weights of a resampled one. Two
            // green samples of 1000 leave 2000 in q[1] and 512 in q[4].
            q[3 + c] += 256;
        });
        ++colour_->frameCount;
        ++frameCount;
        return true;
    }
    // A gain of 512 reserves 131072 per cell; gains below 256 still reserve 65536. This comes
    // before wide_ is read, because reserving may move the sums to 64-bit cells.
    ReserveHeadroom(uint64_t(65536) * std::max<uint32_t>(256, gain) / 256);
    uint32_t* cells = Cell(0, 0);
    int64_t* wide = wide_.get();
    auto add = [&](uint32_t ox, uint32_t oy, const int32_t v[3]) {
        const uint64_t k = 4 * (uint64_t(oy) * w + ox);
        if (wide) {
            wide[k] += v[0], wide[k + 1] += v[1], wide[k + 2] += v[2], wide[k + 3] += 1;
        } else {
            // Negative values are added modulo 2^32, which gives the right two's complement sum as
            // long as the total stays in range.
            cells[k] += uint32_t(v[0]), cells[k + 1] += uint32_t(v[1]), cells[k + 2] += uint32_t(v[2]);
            cells[k + 3] += 1;
        }
    };
    if (debayer.sizeMode == 0) {
        // Sampled by colour: each pixel's own colour, the others 0.
        ForOverlap(s, proto, [&](uint32_t ox, uint32_t oy, uint32_t fx, uint32_t fy, CorrIter* corrCopy) {
            int32_t v[3] = {0, 0, 0};
            v[MosaicColour(cp, rp, fx, fy)] =
                MosaicSample(LoadBits(base + fx * sx + int64_t(fy) * sy), gain, corrCopy, fx, fy);
            add(ox, oy, v);
        });
    } else {
        // Interpolated: every band streams its own rows, reading one column
        // beyond each side as the whole row would.
        const uint32_t band = ScanBandWidth(s[2]);
        // Rounded up, so the last band may be narrower: 1000 columns in bands of 256 make 4 bands,
        // the last with 232. Bands write separate output columns and need no lock.
        const int64_t bands = (int64_t(s[2]) + band - 1) / band;
#pragma omp parallel for schedule(static) if (uint64_t(s[2]) * s[5] >= 100000)
        for (int64_t b = 0; b < bands; ++b) {
            CorrIter c0;
            // Each band moves its calibration and array iterators along its own rows, so it works
            // on copies.
            if (proto)
                c0 = *proto;
            Arr2DIter it = src;
            DebayerIter d;
            CopyDebayer(d, debayer);
            d.gain = gain;
            const uint32_t k0 = uint32_t(b) * band, k1 = std::min(s[2], k0 + band);
            d.BeginSection(it, proto ? &c0 : nullptr, int32_t(s[3]), int32_t(s[0] + k0), int32_t(k1 - k0));
            for (uint32_t j = 0; j < s[5]; ++j) {
                // BeginSection already stands on the first row, so the step to the next row is
                // taken from the second one on.
                if (j > 0)
                    d.NextRow(it, proto ? &c0 : nullptr);
                for (uint32_t k = k0; k < k1; ++k) {
                    d.x = int32_t(s[0] + k);
                    d.Interpolate();
                    const int32_t v[3] = {d.R, d.G, d.B};
                    // One colour above the limit drops the whole pixel, count included, so the
                    // three sums keep sharing one count.
                    if (limit != 0 && !(v[0] <= lim && v[1] <= lim && v[2] <= lim))
                        continue;
                    add(s[1] + k, s[4] + j, v);
                }
            }
        }
    }
    ++frameCount;
    return true;
}

// Runs on one thread, because the rows arrive in the order of the file and cannot be divided among
// bands. AddFrame comes here only without calibration and with an interpolating size mode.
bool StackAccumulator::AddMosaicStreamed(ImageFileIter& frame, const ImageListEntry& entry, uint16_t limit)
{
    Arr2DIter src;
    if (!frame.InitFileOrderCursor(src) || src.Done()) {
        frame.SetError(kStackNoMemory);
        return false;
    }
    const uint32_t fh = src.Lane(1).count;
    uint32_t s[6];
    if (!Overlap(entry, src.Lane(0).count, fh, s))
        return true;
    const uint32_t gain = MosaicGain(entry.Preamp);
    ReserveHeadroom(uint64_t(65536) * std::max<uint32_t>(256, gain) / 256);
    uint32_t* cells = Cell(0, 0);
    int64_t* wide = wide_.get();
    const uint32_t w = Width();
    const int32_t lim = limit;
    DebayerIter d;
    CopyDebayer(d, debayer);
    d.gain = gain;
    // The file gives its top row first: array rows counted from the other end.
    d.rowPhase = uint8_t((d.rowPhase + fh - 1) & 1);
    d.SetFileSource(frame);
    // Array rows s[3] .. s[3] + s[5] - 1 are file rows from fh - s[3] - s[5] on.
    d.BeginSection(src, nullptr, int32_t(fh - s[3] - s[5]), int32_t(s[0]), int32_t(s[2]));
    // A row the file cannot give ends the frame: no claimed row behind it
    // is interpolated.
    for (uint32_t j = 0; j < s[5] && frame.ErrorText()[0] == '\0'; ++j) {
        if (j > 0)
            d.NextRow(src, nullptr);
        // Output rows are filled from the last one backwards. With fh = 100, s[3] = 10 and s[5] =
        // 50, reading starts at file row 40, which is array row 59 and belongs to output row s[4]
        // + 49.
        const uint32_t oy = s[4] + s[5] - 1 - j;
        for (uint32_t k = 0; k < s[2]; ++k) {
            d.x = int32_t(s[0] + k);
            d.Interpolate();
            const int32_t v[3] = {d.R, d.G, d.B};
            if (limit != 0 && !(v[0] <= lim && v[1] <= lim && v[2] <= lim))
                continue;
            const uint64_t c = 4 * (uint64_t(oy) * w + s[1] + k);
            if (wide) {
                wide[c] += v[0], wide[c + 1] += v[1], wide[c + 2] += v[2], wide[c + 3] += 1;
            } else {
                cells[c] += uint32_t(v[0]), cells[c + 1] += uint32_t(v[1]), cells[c + 2] += uint32_t(v[2]);
                cells[c + 3] += 1;
            }
        }
    }
    ++frameCount;
    // Rows added before a read error stay in the sums; the result tells the caller that the frame
    // was not complete.
    return frame.ErrorText()[0] == '\0';
}

bool StackAccumulator::PrepareMosaic(ImageFileIter& frame, CorrIter* corr, uint32_t gain, int sizeMode)
{
    // The pixels are overwritten below, so the frame must hold an array of its own.
    Arry* a = frame.MakeOwnedArray();
    if (!a)
        return false;
    Arr2DIter img;
    img.Init(a);
    if (img.Done())
        return false;
    CorrIter* const proto = corr && corr->mode != 0 ? corr : nullptr;
    // Negative samples keep their sign only if the calibration allows them; otherwise PackSigned
    // stores them as 0.
    const bool negative = proto && proto->allowNegative;
    const uint32_t w = img.Lane(0).count, h = img.Lane(1).count;
    uint8_t* base = img.SetPos(0, 0);
    const int64_t sx = img.Lane(0).byteStep, sy = img.Lane(1).byteStep;
    const int cp = debayer.colPhase & 1, rp = debayer.rowPhase & 1;
    const uint32_t band = ScanBandWidth(w);
    const int64_t bands = (int64_t(w) + band - 1) / band;
    if (sizeMode != 0)
        return InterpolateInPlace(img, proto, gain, sizeMode, band);
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 100000)
    // Each pixel is computed from itself alone, so it can be overwritten at once and no band edges
    // need keeping, unlike in InterpolateInPlace.
    for (int64_t b = 0; b < bands; ++b) {
        CorrIter c0;
        if (proto)
            c0 = *proto;
        const uint32_t x0 = uint32_t(b) * band, x1 = std::min(w, x0 + band);
        // Images hold their columns contiguously: y innermost.
        for (uint32_t x = x0; x < x1; ++x)
            for (uint32_t y = 0; y < h; ++y) {
                uint8_t* p = base + x * sx + int64_t(y) * sy;
                int32_t v[3] = {0, 0, 0};
                v[MosaicColour(cp, rp, x, y)] = MosaicSample(LoadBits(p), gain, proto ? &c0 : nullptr, x, y);
                StoreBits(p, PackSigned(v, negative));
            }
    }
    return true;
}

bool StackAccumulator::AddBayerSamples(const FrameResampler& r, const StackScanPlan& plan, int threshold,
                                       uint16_t limit, StackCombineSettings* combine)
{
    // Comes before any cell pointer is taken, since the cells have six words only after it. The
    // combiner's squares are widened along with them when it takes part.
    WidenColour(colourMode ? combine : nullptr);
    const uint32_t w = Width();
    const int32_t lim = limit;
    const int cp = debayer.colPhase & 1, rp = debayer.rowPhase & 1;
    uint32_t* colour = colour_->Cell(0, 0);
    uint64_t accepted;
    if (colourMode && combine) {
        const uint32_t* ref = Cell(0, 0);
        const StackCombineSettings& cs = *combine;
        const ScanBuffers buffers{{colour, ref, cs.Squares(0)}, {24, 16, 24}};
        accepted = ScanFrame(r, plan, w, Height(), threshold, [&](const FrameResampler& fr, uint32_t x, uint32_t y) __attribute__((always_inline)) {
            int32_t v[6];
            fr.SampleBayer(v, cp, rp);
            // v holds three colour values, then their three weights. The limit applies to the
            // values, and one above it drops the whole sample.
            if (lim != 0 && !(v[0] <= lim && v[1] <= lim && v[2] <= lim))
                return;
            const uint64_t k = uint64_t(y) * w + x;
            // The combiner gets the cell's sums, its reference in the main cells and its squares,
            // and decides itself what to add.
            cs.addBayer(cs, colour + 6 * k, ref + 4 * k, cs.Squares(k), v);
        }, buffers);
    } else {
        // A sample adds at most 65535 to a sum (its weights add up to 256).
        ReserveColour(65535);
        colour = colour_->Cell(0, 0);
        accepted = ScanFrame(r, plan, w, Height(), threshold, [&](const FrameResampler& fr, uint32_t x, uint32_t y) __attribute__((always_inline)) {
            int32_t v[6];
            fr.SampleBayer(v, cp, rp);
            if (lim != 0 && !(v[0] <= lim && v[1] <= lim && v[2] <= lim))
                return;
            uint32_t* q = colour + 6 * (uint64_t(y) * w + x);
            q[0] += uint32_t(v[0]), q[1] += uint32_t(v[1]), q[2] += uint32_t(v[2]);
            q[3] += uint32_t(v[3]), q[4] += uint32_t(v[4]), q[5] += uint32_t(v[5]);
        }, ScanBuffers{{colour}, {24}});
    }
    // A frame that added no sample is not counted here, and the false result keeps AddResampled
    // from counting it too.
    if (accepted)
        ++colour_->frameCount;
    return accepted != 0;
}

// Interpolated in place, bands of columns on all cores. Within a band a row
// is written after the rows next to it were read; the first and last column
// of each band, which the neighbouring bands read, are kept aside and
// written when every band is done.
bool StackAccumulator::InterpolateInPlace(Arr2DIter& img, CorrIter* proto, uint32_t gain, int sizeMode,
                                          uint32_t band)
{
    const uint32_t w = img.Lane(0).count, h = img.Lane(1).count;
    uint8_t* base = img.SetPos(0, 0);
    const int64_t sx = img.Lane(0).byteStep, sy = img.Lane(1).byteStep;
    const bool negative = proto && proto->allowNegative;
    const int64_t bands = (int64_t(w) + band - 1) / band;
    // Each band has 2 * h words: its first column, then its last. With h = 100, band 3 starts at
    // word 600.
    std::vector<uint64_t> edges(size_t(bands) * 2 * h);
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 100000)
    for (int64_t b = 0; b < bands; ++b) {
        CorrIter c0;
        if (proto)
            c0 = *proto;
        CorrIter* c = proto ? &c0 : nullptr;
        Arr2DIter it = img;
        DebayerIter d;
        CopyDebayer(d, debayer);
        // Set after the copy, because AddResampled asks for mode 1 on a reduced mosaic while the
        // accumulator's own mode is still 0.
        d.sizeMode = int8_t(sizeMode);
        d.gain = gain;
        const uint32_t x0 = uint32_t(b) * band, x1 = std::min(w, x0 + band);
        uint64_t* kept = edges.data() + size_t(b) * 2 * h;
        d.BeginSection(it, c, 0, int32_t(x0), int32_t(x1 - x0));
        for (uint32_t y = 0; y < h; ++y) {
            if (y > 0)
                d.NextRow(it, c);
            for (uint32_t x = x0; x < x1; ++x) {
                d.x = int32_t(x);
                d.Interpolate();
                const int32_t v[3] = {d.R, d.G, d.B};
                const uint64_t bits = PackSigned(v, negative);
                // In a band one column wide this case takes the pixel and the second half stays
                // unused, which is why the last loop tests x1 - 1 against x0.
                if (x == x0)
                    kept[y] = bits;
                else if (x == x1 - 1)
                    kept[h + y] = bits;
                else
                    StoreBits(base + x * sx + int64_t(y) * sy, bits);
            }
        }
    }
    // The parallel loop has ended by now, so no band can still read these columns as raw
    // neighbours.
    for (int64_t b = 0; b < bands; ++b) {
        const uint32_t x0 = uint32_t(b) * band, x1 = std::min(w, x0 + band);
        const uint64_t* kept = edges.data() + size_t(b) * 2 * h;
        for (uint32_t y = 0; y < h; ++y) {
            StoreBits(base + x0 * sx + int64_t(y) * sy, kept[y]);
            if (x1 - 1 != x0)
                StoreBits(base + (x1 - 1) * sx + int64_t(y) * sy, kept[h + y]);
        }
    }
    return true;
}

bool StackAccumulator::SetFromFrame(ImageFileIter& frame, CorrIter* corr)
{
    Arr2DIter src;
    // The frame must match the output exactly; otherwise false is returned before any sum is
    // touched.
    if (!HasBuffer() || !frame.InitArrayIter(src) || src.Done() || src.Lane(0).count != Width() ||
        src.Lane(1).count != Height())
        return false;
    // The colour sums go, and with them any packed ones.
    EndPacking();
    SpillGreyRefs();
    CorrIter* const proto = corr && corr->mode != 0 ? corr : nullptr;
    // With the 64-bit sums gone, the 32-bit main cells alone hold the image. Colour sums and their
    // bound start from nothing.
    wide_.reset();
    colour_.reset();
    colourWide_.reset();
    colourBound_ = 0;
    isSigned = proto && proto->allowNegative;
    const uint32_t w = Width(), h = Height();
    const uint8_t* base = src.SetPos(0, 0);
    const int64_t sx = src.Lane(0).byteStep, sy = src.Lane(1).byteStep;
    uint32_t* cells = Cell(0, 0);
    const bool mosaic = !(debayer.flags & DebayerIter::kPassThrough);
    const uint32_t band = ScanBandWidth(w);
    const int64_t bands = (int64_t(w) + band - 1) / band;
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 100000)
    for (int64_t b = 0; b < bands; ++b) {
        CorrIter c0;
        if (proto)
            c0 = *proto;
        CorrIter* c = proto ? &c0 : nullptr;
        const uint32_t x0 = uint32_t(b) * band, x1 = std::min(w, x0 + band);
        DebayerIter d;
        Arr2DIter it = src;
        if (mosaic) {
            CopyDebayer(d, debayer);
            // The start image is taken without a preamp.
            d.gain = 256;
            d.BeginSection(it, c, 0, int32_t(x0), int32_t(x1 - x0));
        }
        for (uint32_t y = 0; y < h; ++y) {
            if (mosaic && y > 0)
                d.NextRow(it, c);
            for (uint32_t x = x0; x < x1; ++x) {
                int32_t v[3];
                if (mosaic) {
                    d.x = int32_t(x);
                    d.Interpolate();
                    v[0] = d.R, v[1] = d.G, v[2] = d.B;
                } else {
                    const uint64_t bits = LoadBits(base + x * sx + int64_t(y) * sy);
                    v[0] = int32_t(Field(bits, 0)), v[1] = int32_t(Field(bits, 1)), v[2] = int32_t(Field(bits, 2));
                    // A mosaic is calibrated through the iterator handed to BeginSection and
                    // NextRow; full-colour pixels are calibrated here.
                    if (c && c->SetLanePos(1, y) && c->SetLanePos(0, x))
                        c->ApplyInt(v);
                }
                uint32_t* cell = cells + 4 * (uint64_t(y) * w + x);
                // Assigned, not added, so earlier contents need no clearing. The count of 1 makes
                // the image weigh as one frame in the mean.
                cell[0] = uint32_t(v[0]), cell[1] = uint32_t(v[1]), cell[2] = uint32_t(v[2]), cell[3] = 1;
            }
        }
    }
    // The bound restarts at one frame's worth, in step with the cells just written, so later
    // headroom checks count from here.
    sumBound_ = 65536;
    frameCount = 1;
    averaged = false;
    return true;
}

bool StackAccumulator::ApplyColourFactors()
{
    // Packed sums are settled before the main cells are scaled.
    SettlePacked();
    double f[4][3];
    const int kind = debayer.NormFactors(f, 1.0);
    if (kind == 0 || !HasBuffer())
        return false;
    const uint32_t w = Width(), h = Height();
    // Sums that the factors could carry past 32 bits move to 64-bit cells.
    double most = 1.0;
    // Kind 1 has a row of factors for each of the four Bayer phases, other kinds a single row.
    for (int k = 0; k < (kind == 1 ? 4 : 1); ++k)
        for (int i = 0; i < 3; ++i)
            most = std::max(most, std::fabs(f[k][i]));
    // Only the growth is reserved: a bound of 655360 and a largest factor of 1.5 ask for 327681
    // more. The cap keeps the number within 64 unsigned bits.
    if (!wide_ && most > 1.0)
        ReserveHeadroom(uint64_t(std::min(double(sumBound_) * (most - 1.0) + 1.0, 1.8e19)));
    if (wide_) {
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 65536)
        for (int64_t y = 0; y < int64_t(h); ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const double* r = CellFactors(kind, f, x, uint32_t(y));
                int64_t* c = wide_.get() + 4 * (uint64_t(y) * w + x);
                // The clamp keeps the double within int64_t before it is converted. The count c[3]
                // is not scaled, so the factor carries through to the mean.
                for (int i = 0; i < 3; ++i)
                    c[i] = int64_t(std::clamp(std::trunc(double(c[i]) * r[i]), -9.0e18, 9.0e18));
            }
    } else {
        uint32_t* cells = Cell(0, 0);
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 65536)
        for (int64_t y = 0; y < int64_t(h); ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const double* r = CellFactors(kind, f, x, uint32_t(y));
                uint32_t* c = cells + 4 * (uint64_t(y) * w + x);
                for (int i = 0; i < 3; ++i) {
                    // The cell is read with the sign the sums have, scaled and cut towards zero:
                    // 1001 times 1.5 gives 1501.
                    const double v = std::trunc((isSigned ? double(int32_t(c[i])) : double(c[i])) * r[i]);
                    c[i] = isSigned ? uint32_t(int32_t(std::clamp(v, -2147483648.0, 2147483647.0)))
                                    : uint32_t(std::clamp(v, 0.0, 4294967295.0));
                }
            }
    }
    // The sums now count as interpolated, so PhaseBalance returns -1 from here on.
    debayer.sizeMode = 1;
    colourMode = false;
    return true;
}

int StackAccumulator::PhaseBalance() const
{
    // -1 means that no mosaic is being sampled by colour, so there are no phases to compare.
    if ((debayer.flags & DebayerIter::kPassThrough) || debayer.sizeMode != 0)
        return -1;
    int out = 0;
    // The evenness is used only when the iterator reports 1; any other answer gives 0.
    return debayer.CoverageEvenness(&out) == 1 ? out : 0;
}
