// The sums of a stack on its output grid: frames are added through their
// placement (copied directly for whole-pixel shifts, resampled otherwise),
// with a limit, a gain and calibration, into the main cells or, during the
// clipping passes, into the colour buffer through the combiner; the sums are
// turned into mean values and exported as a 16-bit image.
#pragma once

#include "calib/DebayerIter.h"
#include "calib/FrameAccumulator.h"
#include "calib/WideFrameAccumulator.h"
#include "stack/FrameResampler.h"

#include <bit>
#include <cstdint>
#include <memory>

class Arry;
class CorrIter;
class ImageFileIter;
class StackCombineSettings;
struct ImageListEntry;
struct StackScanPlan;
struct ImageViewParams;

inline constexpr const char* kStackCorrSizeMismatch = "Die Bildgröße passt nicht zum Korrekturbild!";
inline constexpr const char* kStackNoMemory = "Zu wenig Speicher!";

class StackAccumulator : public FrameAccumulator {
public:
    // The Bayer iterator set up from the view parameters (InitDebayer);
    // without them it passes pixels through.
    explicit StackAccumulator(const ImageViewParams* params = nullptr);
    // A new buffer of the other's size with its scale, centre and unit-scale
    // flag; no colour buffer, the signed flag and the modes cleared.
    StackAccumulator(const StackAccumulator& other);
    StackAccumulator& operator=(const StackAccumulator&) = delete;
    // Becomes an exact copy of the other: sums, 64-bit cells, colour buffer
    // and every flag, so that normalising the copy leaves the other intact.
    void CopyFrom(const StackAccumulator& other);

    // Pass-through without parameters or without a mosaic format; else the
    // pattern's phase (rows flipped when asked), the colour balance, and the
    // mosaic-input mark unless the view decodes the mosaic (flag 0x20).
    void InitDebayer(const ImageViewParams* params, bool flipRows);
    // Not pass-through and sampled by colour: the mosaic is drizzled.
    bool IsBayerDrizzle() const { return !(debayer.flags & DebayerIter::kPassThrough) && debayer.sizeMode == 0; }

    void SetSize(uint32_t w, uint32_t h, double s);
    void SetSizeUnit(uint32_t w, uint32_t h);
    void SetSizeCentred(uint32_t w, uint32_t h, double x, double y, double s);
    void SetSizeSection(uint32_t w, uint32_t h, int32_t x0, int32_t y0, uint32_t sw, uint32_t sh, double s);

    // countOnly keeps the sums and restarts the frame count; the colour
    // buffer is cleared in both cases.
    void Clear(bool countOnly);
    // A colour buffer of channels (1 for grey frames, or 3) unless one
    // exists already.
    void EnsureColourBuffer(int channels = 3);
    // The colour buffer with three channels (a grey one widened), and the
    // combiner's sums of squares with it.
    void WidenColour(StackCombineSettings* combine);
    // True when a colour buffer exists (its packed sums left as they are).
    bool HasColour() const { return colour_ != nullptr; }
    // The colour buffer with any packed grey sums settled into it.
    WideFrameAccumulator* Colour()
    {
        SettlePacked();
        return colour_.get();
    }
    const WideFrameAccumulator* Colour() const
    {
        SettlePacked();
        return colour_.get();
    }

    // Adds one frame; false with the frame's error text set. limit 0 = off.
    bool AddFrame(ImageFileIter& frame, const ImageListEntry& entry, CorrIter* corr, uint16_t limit,
                  StackCombineSettings* combine);
    // Adds a frame whose fourth word is each pixel's weight.
    bool AddWeightedFrame(ImageFileIter& frame, const ImageListEntry& entry);

    // Every cell becomes the frame's pixel with count 1 (the start image of
    // a mean); false, nothing changed, when the frame's size is not the
    // accumulator's or it cannot be read.
    bool SetFromFrame(ImageFileIter& frame, CorrIter* corr);
    // Multiplies the sums by the Bayer normalising factors once (the
    // factors are then marked applied); false when none are needed.
    bool ApplyColourFactors();
    // -1 unless drizzling; else the evenness 0..100 of the Bayer phases of
    // the frames (0 without an answer).
    int PhaseBalance() const;

    void ScaleWeights(double f);
    // Sums into mean values, once.
    void Normalize(int32_t offset, double level);
    uint32_t GetResult(int32_t offset, double level, Arry& out);

    // The reference word i (0..2 the limits or spreads, 3 the count) of cell
    // k: from the main cells, or from the grey words once a grey combining
    // stack holds them there.
    uint32_t Ref(uint64_t k, int i) const
    {
        if (!greyRefs_)
            return Cell(0, 0)[4 * k + uint64_t(i)];
        return i < 3 ? GreyRefLimit(greyRefs_[k]) : GreyRefCount(greyRefs_[k]);
    }
    // A grey combiner's reference cells in one word each (built by the
    // combiner in the pages of its sums of squares): the limit or spread in
    // the low half, the count in the high half. While they are held, the
    // main cells stay untouched (a colour frame moves them back there).
    static double GreyRef(uint32_t limit, uint32_t count)
    {
        return std::bit_cast<double>(uint64_t(limit) | uint64_t(count) << 32);
    }
    // The two halves of such a word.
    static uint32_t GreyRefLimit(double word) { return uint32_t(std::bit_cast<uint64_t>(word)); }
    static uint32_t GreyRefCount(double word) { return uint32_t(std::bit_cast<uint64_t>(word) >> 32); }
    void AdoptGreyRefs(HugeArray<double> words) { greyRefs_ = std::move(words); }
    double* GreyRefs() const { return greyRefs_.get(); }
    // The grey words back into the main cells (all three limits equal).
    void SpillGreyRefs();

    // The combiner whose first sigma pass holds this stack's grey colour
    // sums packed in its own words, or null. SettlePacked has it add any
    // packed sums into the colour sums, as every reader of those but the
    // grey frames' loop needs (a change of form only, so it may be asked of
    // a constant accumulator); a writer of the sums of squares in their
    // plain form ends the packing first (EndPacking).
    void SetPacker(StackCombineSettings* combine) { packer_ = combine; }
    void EndPacking();
    void SettlePacked() const
    {
        if (packer_)
            SettleWith(*packer_);
    }

    // Cells hold 64-bit sums (weighted stacking, or more frames than 32-bit
    // sums can take); Normalize folds them back into the 32-bit cells.
    bool IsWide() const { return wide_ != nullptr; }
    const int64_t* WideCell(uint32_t x, uint32_t y) const { return wide_.get() + 4 * (uint64_t(y) * Width() + x); }

    DebayerIter debayer;
    double scale = 1.0;
    double cx = 0.0, cy = 0.0;
    bool unitScale = true;
    bool isSigned = false;
    int interpolation = 0;
    bool colourMode = false;
    bool edgeFlag = false;

private:
    static void SettleWith(StackCombineSettings& packer);
    void Resize(uint32_t w, uint32_t h);
    // Switches to 64-bit cells before a frame whose values could carry a
    // sum past the 32-bit range.
    void ReserveHeadroom(uint64_t frameMax);
    bool AddWholePixels(ImageFileIter& frame, const ImageListEntry& entry, CorrIter* corr, uint16_t limit,
                        int32_t gain);
    bool AddResampled(ImageFileIter& frame, const ImageListEntry& entry, CorrIter* corr, uint16_t limit,
                      StackCombineSettings* combine, int32_t gain);
    bool AddWeightedWhole(ImageFileIter& frame, const ImageListEntry& entry, int32_t gain);
    // Column and row spans of a whole-pixel shift; false without overlap.
    bool Overlap(const ImageListEntry& entry, uint32_t fw, uint32_t fh, uint32_t span[6]) const;
    void FoldWide();
    // Normalize for a grey combined stack whose reference cells are grey
    // words: each word becomes its cell's mean and count; false, nothing
    // done, when the stack is not such or its result needs the main cells.
    bool NormalizeGreyRefs(int32_t offset, double level);
    // Mosaic frames: whole-pixel copies and the frame prepared in its array
    // (calibrated, scaled and sampled by colour or interpolated).
    bool AddMosaicWhole(ImageFileIter& frame, const ImageListEntry& entry, CorrIter* corr, uint16_t limit,
                        uint32_t span[6]);
    // An uncalibrated mosaic at a whole-pixel shift interpolated while its
    // file gives its rows one by one (a frame opened streamed).
    bool AddMosaicStreamed(ImageFileIter& frame, const ImageListEntry& entry, uint16_t limit);
    bool PrepareMosaic(ImageFileIter& frame, CorrIter* corr, uint32_t gain, int sizeMode);
    bool InterpolateInPlace(Arr2DIter& img, CorrIter* proto, uint32_t gain, int sizeMode, uint32_t band);
    // Bayer samples of a drizzled mosaic into the colour sums (through the
    // combiner in its passes); false when none was accepted.
    bool AddBayerSamples(const FrameResampler& r, const StackScanPlan& plan, int threshold, uint16_t limit,
                         StackCombineSettings* combine);
    // Counts a frame of samples up to frameMax into the colour sums; their
    // 32-bit cells move into 64-bit ones before they could wrap.
    void ReserveColour(uint64_t frameMax);
    // Colour sum or weight i (0..5) of cell k with the 64-bit part.
    int64_t ColourWord(uint64_t k, int i) const;
    // Normalising factor triple of the cell at (x, y): uniform for kind -1,
    // by Bayer cell for kind 1, ones for 0.
    const double* CellFactors(int kind, const double (*f)[3], uint32_t x, uint32_t y) const;

    std::unique_ptr<WideFrameAccumulator> colour_;
    std::unique_ptr<int64_t[]> wide_;
    // What the colour cells held before they could wrap: six words a cell.
    std::unique_ptr<int64_t[]> colourWide_;
    uint64_t colourBound_ = 0;
    // The grey combiner's reference words (see GreyRef), or null.
    HugeArray<double> greyRefs_;
    // Largest magnitude any channel sum can have reached.
    uint64_t sumBound_ = 0;
    StackCombineSettings* packer_ = nullptr;
};
