// The computed image: the stored image read by its data format, scaled by
// the preamplification factor, corrected by dark and flat, Bayer-handled,
// mapped by the per-channel levels and the gradation (moderated in star
// fringes), saturated and noise-filtered, into a 24-bit DIB for the display
// or an array of packed 16-bit colour pixels for export and analysis.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Arr2DIter;
class Arry;
class CorrIter;
class Dib;
class GradationTable;
class StarFringeMap;
struct ImageViewParams;
struct SubFieldRange;

// Flags of a computation.
enum ComputeFlags : uint32_t {
    kComputeRawMosaic = 0x04,     // Bayer data not interpolated: each pixel its own sample, grey
    kComputeWholeImage = 0x08,    // the active section is ignored
    kComputeNoCalibration = 0x10, // no dark or flat
    kComputeAllChannels = 0x20,   // all three channels count as active
    kComputeInPlace = 0x40,       // the target array is also the source
};

// The noise filter of the computed pixels under a cursor, with a 16-bit
// threshold. Without one nothing is filtered.
class ComputeNoiseFilter {
public:
    virtual ~ComputeNoiseFilter() = default;
    virtual void Filter(Arr2DIter& target, uint32_t threshold) = 0;
};

// The masters as the correction uses them; null arrays are not applied.
struct ComputeCorrection {
    const Arry* dark = nullptr;
    const Arry* flat = nullptr;
    const float* flatTable = nullptr;
    // Zero offsets of red, green, blue and of a mosaic sample.
    int32_t offset[4] = {0, 0, 0, 0};
    // Negative intermediate results are kept where the display allows it.
    bool allowNegative = false;
};

// Everything a computation reads; nothing of it is changed except the
// gradation table and the star-fringe map, which are caches.
struct ComputeInput {
    const Arry* image = nullptr;            // the current image
    const SubFieldRange* section = nullptr; // the active section (x, y ranges), or null
    const ImageViewParams* params = nullptr;
    // Format word of the document's own parameters (bit 0x100: the stored
    // pattern refers to an odd height).
    uint16_t ownFormat = 0;
    double preamp = 1.0;                    // of the shown file frame, 1 otherwise
    int listCode = 0;                       // image-list format code of the shown frame, 0 none
    ComputeCorrection correction;
    // When set, prepares the correction instead of `correction`: the
    // masters over the active section (inSection) and negative sums by
    // negative (-1 as the document's setting says, 0 not allowed).
    std::function<void(CorrIter&, bool inSection, int negative)> setupCorrection;
    GradationTable* gradation = nullptr;    // required
    StarFringeMap* fringeMap = nullptr;     // the document's map; null: a temporary one
    ComputeNoiseFilter* noiseFilter = nullptr;
    // Rows and columns of the tiles computed by one task; the result does
    // not depend on them.
    uint32_t tileRows = 256;
    uint32_t tileColumns = 64;
};

class ImageComputation {
public:
    explicit ImageComputation(const ComputeInput& input) : in_(input) {}

    // Into a 24-bit DIB, reused when it has the size of the computed region.
    // False when there is no image or on failure (Error() then says why).
    bool ToDib(std::unique_ptr<Dib>& dib, uint32_t flags);
    // Into target (W x H packed pixels, x first; with kComputeInPlace the
    // target's values are the source).
    bool ToArray(Arry& target, uint32_t flags);

    // The failure of the last call, empty when none was reported.
    const std::string& Error() const { return error_; }

private:
    bool Run(std::unique_ptr<Dib>* dib, Arry* target, uint32_t flags);

    ComputeInput in_;
    std::string error_;
};

// The text of an allocation failure.
extern const char* const kComputeOutOfMemory;
