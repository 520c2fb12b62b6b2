// The per-pixel summing buffer behind multi-frame operations: cells of four
// unsigned 32-bit words (R, G, B sums and the count of contributing frames,
// or in the limited Bayer mode accepted sum, rejected sum, rejections and
// acceptances), frames added plainly or with rejection limits, a dark taken
// off while summing, hot-pixel detection, lists of rejected pixels, plane
// statistics and the 16-bit results. Sums saturate at 2^32 - 1 instead of
// wrapping; saturated records that this happened.
#pragma once

#include "base/Arr2DIter.h"
#include "base/BlockMemory.h"

#include <cstdint>
#include <memory>

class Arry;
class ImageFileIter;
class PixelFixList;
class ProgressInfo;

inline constexpr const char* kAccSizeMismatch = "Bildgröße passt nicht!";
inline constexpr const char* kAccDarkSizeMismatch = "Die Dunkelbildgröße passt nicht zur Bildgröße!";
inline constexpr const char* kAccDarkHalfSize =
    "Die Dunkelbildgröße passt nicht zur Bildgröße!\n(Achtung: Darks werden nicht vorab Bayer-dekodiert!)";
inline constexpr const char* kAccSubtractDarkMismatch = "Dunkelbildgröße passt nicht!";
inline constexpr const char* kAccPolyFitFailed = "Der Polynomfit konnte nicht durchgeführt werden!";
inline constexpr const char* kAccTileFitFailed = "Ein Polynomfit in einem Abschnitt konnte nicht durchgeführt werden!";
inline constexpr const char* kAccInnerTileTooSmall = "Die innere Kachelgröße muss die Polynomordnung übertreffen!";

class FrameAccumulator {
public:
    FrameAccumulator();

    // A new uninitialised buffer of width x height cells; nothing for 0.
    void Allocate(uint32_t width, uint32_t height);
    void Clear();
    void Rewind();
    void GetIter(Arr2DIter& dst, bool fresh) const;
    bool MatchesSize(const Arry& a) const;

    uint32_t Width() const { return iter.Lane(0).count; }
    uint32_t Height() const { return iter.Lane(1).count; }
    bool HasBuffer() const { return cells_ != nullptr; }
    uint32_t* Cell(uint32_t x, uint32_t y) { return cells_.get() + 4 * (uint64_t(y) * Width() + x); }
    const uint32_t* Cell(uint32_t x, uint32_t y) const { return cells_.get() + 4 * (uint64_t(y) * Width() + x); }

    // Adds the frame's image; null or the German text of a size mismatch.
    const char* AddFrame(ImageFileIter& frame);
    const char* AddArray(const Arry& image);
    // Takes frames x dark off the sums; a sum at or below 0 makes a gap.
    const char* SubtractDark(const Arry& dark, int frames);
    void Average();

    uint32_t WriteResult(Arry& out) const;
    double WriteWeightedResult(Arry& master, double weight) const;
    uint32_t WriteSums(Arry& out) const;
    // One word of every cell in row order, 16-bit saturated or 32-bit; the
    // buffer is allocated when null.
    void ExportChannel16(std::unique_ptr<uint16_t[]>& buffer, int word) const;
    void ExportChannel32(std::unique_ptr<uint32_t[]>& buffer, int word) const;

    void Scale(double f);
    void ScaleChannel(int word, double f);
    void ScaleBayerPlanes(const double f[4]);
    void ChannelMeans(double out[4], int pattern) const;
    void BayerPlaneMeans(double out[4], int pattern) const;

    uint32_t RestoreRejected(uint32_t maxCount);
    uint32_t SetHotLevel(uint32_t maxCount, uint16_t level);
    void ListBelow(PixelFixList& list, const uint32_t limit[3], int pattern, int channelMask, bool clearCount);
    void ListAbove(PixelFixList& list, const uint32_t limit[3], int pattern, int channelMask, bool clearCount);
    uint64_t ListGaps(PixelFixList& list, uint32_t minCount) const;
    // Options: 0x02 add into the image, 0x04 median reference, 0x08 mean
    // reference, 0x10 subtract the image first. Returns the hot count.
    uint32_t MakeHotPixelImage(Arry& image, uint32_t threshold, uint32_t options, uint32_t radius,
                               uint32_t saturation, int pattern);

    // Smoothing of a flat, in place on the averaged channel words selected
    // by the mask (bits 0 to 2; -1 all). A running median (meanCount > 1:
    // the truncated mean of that many central values) or mean over a
    // width x height window.
    void Smooth(int channelMask, int width, int height, bool median, int meanCount);
    // A polynomial of the order fitted to the whole image; null or the
    // failure text (nothing but the averaging done).
    const char* FitPolynomial(int channelMask, unsigned order);
    // Polynomials fitted in overlapping tiles and blended (tile size 0: the
    // whole-image fit). Null, a failure text, or an empty text when the
    // progress window was closed. Word 3 then holds the blending weights.
    const char* FitPolynomialTiled(int channelMask, unsigned order, unsigned tileSize, ProgressInfo& progress);
    // A radially symmetric polynomial; null or the fit's text.
    const char* FitRadialPolynomial(int channelMask, int order, ProgressInfo& progress);

    Arr2DIter iter;
    uint32_t frameCount = 0;
    int32_t topChannel = 2;
    uint32_t channelLimit[3] = {0, 0, 0};
    int32_t sumLimit = 0;
    const Arry* dark = nullptr;
    bool averaged = false;
    // A sum reached 2^32 - 1 and was held there.
    bool saturated = false;

private:
    const char* AddLimited(ImageFileIter& frame);
    void List(PixelFixList& list, const uint32_t limit[3], int pattern, int channelMask, bool clearCount,
              bool above);

    HugeArray<uint32_t> cells_;
};
