// Outlier rejection over the passes of a stack: limits on the deviation from
// the previous pass's mean or sigma clipping, with the sample callbacks
// through which the accumulator writes every resampled sample into its colour
// buffer, the pass ends that turn the sums into means, spreads and limits,
// and the exports of the mean and spread images.
#pragma once

#include "base/BlockMemory.h"
#include "base/NewStr.h"

#include <cstdint>
#include <cstring>
#include <memory>

class Arry;
class PixelFixList;
class StackAccumulator;

inline constexpr const char* kCombineReferenceSize = "Das Referenz-Bild hat nicht die passende Größe!";

class StackCombineSettings {
public:
    // Each gets the settings, the pixel's colour cell (sums, weights), its
    // reference cell in the main buffer and its three sums of squares (null
    // outside sigma pass 0).
    using AddRGBFn = void (*)(const StackCombineSettings&, uint32_t* colour, const uint32_t* ref, double* squares,
                              const int32_t v[3]);
    using AddOneFn = void (*)(const StackCombineSettings&, uint32_t* colour, const uint32_t* ref, double* squares,
                              int c, int32_t v);
    using AddBayerFn = void (*)(const StackCombineSettings&, uint32_t* colour, const uint32_t* ref, double* squares,
                                const int32_t s[6]);
    // A grey sample into a one-channel colour cell (sum, weight) with its
    // one sum of squares; the reference cell's three limits are equal.
    using AddGreyFn = void (*)(const StackCombineSettings&, uint32_t* colour, const uint32_t* ref, double* squares,
                               int32_t v);

    StackCombineSettings();
    // The accumulator of Begin outlives its combiner.
    ~StackCombineSettings();

    void Begin(int combineType, StackAccumulator& accumulator);
    void SetKappa(float k) { A = k; }
    void SetDeviationLimits(double upper, double lower);
    // Null, or the text of a size that does not fit.
    const char* SetReference(const Arry& image);
    // Ends the pass; the number of channels without any sample.
    uint32_t Finish();
    void NextPass();
    void Describe();
    void ExportMean(Arry& out, int32_t offset, double level) const;
    void ExportSpread(Arry& out, bool relative, double factor) const;

    // After the first sigma pass: every pixel whose spread in some channel
    // exceeds threshold (times the mean when relative) while the mean stays
    // below limit goes to the list with those channels; with mark their
    // colour weights get bit 31. Returns the number of channels found.
    uint32_t FindSpreadPixels(PixelFixList& list, double threshold, bool relative, double limit, bool mark);

    // The sums of squares of cell index k (one a channel of the colour
    // buffer), or null.
    double* Squares(uint64_t k) const { return squares_ ? squares_.get() + squareChannels_ * k : nullptr; }
    // The sums of squares follow a colour buffer widened to three channels.
    void WidenSquares();

    // The first sigma pass of a grey buffer keeps each cell's sum, count
    // and sum of squares packed in one word (PackedGreyAdd) in the pages of
    // its sums of squares, so its frames move half the bytes. The packed
    // words of the next frame, which the caller adds to in that form, or
    // null when the frame goes to the colour sums and the squares: after
    // kPackedFrames frames, or outside the pass, the words are unpacked.
    static constexpr int kPackedFrames = 32;
    double* PackGreyFrame();
    // Frames in the packed words; -1 when the sums are not packed.
    int PackedFrames() const { return packedFrames_; }
    // The packed words added into the colour sums and the sums of squares,
    // once; every other reader of either settles them first.
    void Unpack();

    int passIndex = -1;
    float A = 1.1f;
    float B = 0.8181817f;
    NewStr description;
    int type = 0;
    AddRGBFn addRGB;
    AddOneFn addOne;
    AddBayerFn addBayer;
    AddGreyFn addGrey;
    StackAccumulator* accumulator = nullptr;

private:
    uint32_t FinishSigma();
    // packed: the words still hold packed sums, unpacked cell by cell.
    uint32_t FinishGreySigma(int64_t n, bool packed);
    uint32_t FinishMean(bool firstPass);
    void ScaleLimits();
    uint64_t CellCount() const;

    // Sums of squares in double during sigma pass 0 (packed words while
    // packedFrames_ is not negative).
    HugeArray<double> squares_;
    int packedFrames_ = -1;
    uint64_t squareChannels_ = 3;
    // The means of the last mean-deviation pass, kept before the limits are
    // scaled: a channel that a later pass leaves empty takes its mean.
    std::unique_ptr<uint32_t[]> kept_;
};

// The grey forms of the passes, inline so that the stack's loop adds in
// place what it would otherwise call for: the sample into a one-channel
// cell (sum, weight 256), in the first sigma pass with its square into the
// cell's sum of squares, in the later passes only when it lies below the
// limit (or between the limit times B and the limit) of the reference cell.
inline void AddGreySample(const StackCombineSettings&, uint32_t* colour, const uint32_t*, double*, int32_t v)
{
    colour[0] += uint32_t(v);
    colour[1] += 256;
}

inline void AddGreySquares(const StackCombineSettings& s, uint32_t* colour, const uint32_t* ref, double* sq,
                           int32_t v)
{
    AddGreySample(s, colour, ref, sq, v);
    sq[0] += double(v) * v;
}

// A packed grey cell of the first sigma pass: the count in the low 6 bits,
// the sum in the next 21, the sum of squares in the top 37. Samples are
// 16-bit, so kPackedFrames (32) of them fill each field at most to its
// top (32 x 65535 < 2^21, 32 x 65535^2 < 2^37): the one addition carries
// never from one field into the next, and the sums are exact.
inline constexpr int kPackedSumShift = 6, kPackedSquareShift = 27;

[[gnu::always_inline]] inline void PackedGreyAdd(double* word, int32_t v)
{
    uint64_t bits;
    std::memcpy(&bits, word, 8);
    const uint64_t u = uint32_t(v);
    bits += 1 + (u << kPackedSumShift) + (u * u << kPackedSquareShift);
    std::memcpy(word, &bits, 8);
}

inline void AddGreyBelow(const StackCombineSettings& s, uint32_t* colour, const uint32_t* ref, double* sq,
                         int32_t v)
{
    if (v < int32_t(ref[0]))
        AddGreySample(s, colour, ref, sq, v);
}

// A sample of a deviation-band pass kept: below the limit l and above l times B.
inline bool InDeviationBand(const StackCombineSettings& s, int32_t v, int32_t l)
{
    return v < l && float(v) > float(l) * s.B;
}

inline void AddGreyBetween(const StackCombineSettings& s, uint32_t* colour, const uint32_t* ref, double* sq,
                           int32_t v)
{
    if (InDeviationBand(s, v, int32_t(ref[0])))
        AddGreySample(s, colour, ref, sq, v);
}
