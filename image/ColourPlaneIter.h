// A cursor over one colour plane of a Bayer mosaic, or over one channel word
// of every packed pixel, with the sums from which a measurement derives its
// mean and noise estimate, and the mapping of plane indices back to image
// coordinates. Extraction copies such a plane into a compact 16-bit buffer.
#pragma once

#include "base/Arr2DIter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Arry;
class ImageFileIter;
struct SubFieldRange;

// Image coordinate = origin + step x plane index; offset = half the array's
// extent along the axis (integer division).
struct PlaneAxis {
    int32_t origin = 0;
    int32_t step = 1;
    float offset = 0.0f;
};

// Flags of SetupColourPlaneIter and ColourPlaneIter::Extract besides the
// BayerPattern in bits 0-1.
enum ColourPlaneFlags : int {
    kPlaneNotMosaic = 4,     // read channel word `colour` of every pixel
    kPlaneKeepHalfSize = 8,  // plane size = half the axis, whatever its start
    kPlaneStatistics = 0x100 // Extract: measure the plane (Measure) after the copy
};

// Extract's plane numbers besides the colours 0..3.
enum ColourPlaneGreens : int {
    kPlaneGreenMean = -1, // the mean of the two greens of each 2 x 2 cell
    kPlaneGreenRows = -2  // every row's green sites, at full row resolution
};

// The sky of a plane measured without the stars: the median of its values
// and its noise from their median absolute deviation (1.4826 x MAD, the
// standard deviation of Gaussian noise), each value taken as spread evenly
// over its 16-bit step so that a quiet plane does not measure 0.
struct SkyEstimate {
    double level = 0.0;
    double noise = 0.0;
};
// From a histogram of 65536 counts holding n values in all, none below
// lowest.
SkyEstimate EstimateSky(const uint64_t* histogram, uint64_t n, int32_t lowest = 0);
SkyEstimate EstimateSky(const uint16_t* values, size_t n);

// The pixels a plane is copied from: a two-dimensional array of packed 16-bit
// pixels, or a grey frame's samples (two-byte elements), each standing for the
// pixel whose three colour words hold it (dRGB16Pixel::GreyBits).
struct PlaneSource {
    PlaneSource(const Arry& image); // NOLINT(google-explicit-constructor): arrays are the usual source
    static PlaneSource GreySamples(const Arr2DIter& samples);
    // The pixels of the frame a reader holds: a grey source's samples as
    // they are, else its packed pixels (an array source as it is, others
    // widened once into the reader's own array); none when the reader
    // holds no pixels.
    static std::optional<PlaneSource> OfFrame(ImageFileIter& frame);

    Arr2DIter cursor;
    bool grey = false;

private:
    PlaneSource() = default;
};

// Counts the n values into two tables of 65536 in turn (the first, the
// second, the first, ...), so that a run of equal values (the sky) does not
// wait on its own last count; the caller joins the tables.
inline void CountInTurn(const uint16_t* values, size_t n, uint32_t* first, uint32_t* second)
{
    size_t k = 0;
    for (; k + 1 < n; k += 2) {
        ++first[values[k]];
        ++second[values[k + 1]];
    }
    if (k < n)
        ++first[values[k]];
}

struct ColourPlaneIter {
    Arr2DIter cursor;
    int32_t planeIndex = 0;
    Arr2DIter auxCursor;
    std::unique_ptr<uint16_t[]> pixels; // an extracted copy of the plane, or null
    size_t pixelCount = 0;
    double sigma = 0.0;           // sum of squares, then the noise estimate
    double mean = 0.0;            // sum, then the mean
    uint16_t maxValue = 0;
    int32_t maxCount = 0;
    PlaneAxis axisX;
    PlaneAxis axisY;
    // The sky under the stars (Measure): its level and its noise, never
    // above sigma. Star detection sets its threshold in these.
    double skyLevel = 0.0;
    double skyNoise = 0.0;

    // Turns the sums into mean and noise: sigma = sqrt(max(mean, variance)),
    // Poisson noise (variance = mean) being the floor.
    double NoiseSigma();

    // Copies plane `plane` of image (a two-dimensional array of packed 16-bit
    // pixels, or grey samples, which hold no fourth word) within section (x, then y; null = whole) into pixels and sets
    // cursor over them. Flags: kPlaneNotMosaic takes channel min(plane, 3)
    // (channel 1 for a negative plane) of every pixel; else bits 0-1 are the
    // Bayer pattern and plane is a colour 0..3 (above 3 taken as 3),
    // kPlaneGreenMean or kPlaneGreenRows; kPlaneKeepHalfSize halves the size
    // whatever the plane's phase; kPlaneStatistics measures the copy. The
    // buffer, or null when the plane is empty.
    const uint16_t* Extract(const PlaneSource& image, int plane, int flags, const SubFieldRange* section);
    // Extract with the Bayer pattern of an image-data format word (bits 5-6)
    // when it marks a mosaic (0x10), else every pixel, and with statistics.
    const uint16_t* ExtractForFormat(const PlaneSource& image, int32_t formatWord, int plane,
                                     const SubFieldRange* section);
    // Recomputes the statistics over the extracted plane: mean, sigma,
    // maxValue and maxCount as NoiseSigma gives them, and the sky. With a
    // weights cursor (16-bit values, the plane's size) each value is first
    // multiplied by its weight and shifted down by 16 bits. Returns
    // skyNoise, the noise figure star detection works with.
    double Measure(const Arr2DIter* weights = nullptr);

    int32_t Width() const { return static_cast<int32_t>(cursor.Lane(0).count); }
    int32_t Height() const { return static_cast<int32_t>(cursor.Lane(1).count); }
};

// An extraction (ColourPlaneIter::Extract) cut into strips of rows that the
// caller's chunked loop copies in any order, so that the copy shares its
// loop with work that reads the strips once they are done. With
// kPlaneStatistics each member counts the strips it copied into a share of
// its own (its slot of the loop, below ChunkSlots()); Conclude turns the
// shares into the plane's statistics. A copy kept for the next plane keeps
// its tables of counts, written and empty.
class PlaneStripCopy {
public:
    static constexpr int32_t kStripRows = 64;
    struct Share; // one member's counts

    PlaneStripCopy();
    ~PlaneStripCopy();
    PlaneStripCopy(const PlaneStripCopy&) = delete;
    PlaneStripCopy& operator=(const PlaneStripCopy&) = delete;

    // Sets iter up as Extract does (axes, cursor and the plane's buffer, not
    // yet filled); false when the plane is empty. The image's pixels must
    // stay until the last strip is copied. With inPlace, grey samples that
    // lie as the plane's rows do are not copied: the plane reads them where
    // they are (Pixels; iter's buffer stays empty), so they must stay as
    // long as the plane is read.
    bool Begin(ColourPlaneIter& iter, const PlaneSource& image, int plane, int flags,
               const SubFieldRange* section, bool inPlace = false);
    // Begin as ExtractForFormat extracts: with statistics.
    bool BeginForFormat(ColourPlaneIter& iter, const PlaneSource& image, int32_t formatWord, int plane,
                        const SubFieldRange* section, bool inPlace = false);
    int64_t Strips() const { return strips_; }
    // The plane's values, width x height, x fastest: iter's buffer, or the
    // grey samples themselves.
    const uint16_t* Pixels() const;
    // Whether the plane reads the samples in place (its strips are counted,
    // not copied).
    bool InPlace() const { return borrowed_ != nullptr; }
    // Whether the plane is large enough to spread its copy over the cores.
    bool Parallel() const;
    // Copies strip s (plane rows kStripRows * s on), counting it into the
    // share of slot.
    void CopyStrip(int64_t s, int slot);
    // After the last strip: the statistics into the iter (with kPlaneStatistics).
    void Conclude();

private:
    const uint8_t* RowStart(int64_t y, bool second) const;

    ColourPlaneIter* iter_ = nullptr;
    std::vector<Share> shares_;
    std::vector<uint64_t> histogram_; // the shares' counts joined
    const uint8_t* start_ = nullptr;
    const uint16_t* borrowed_ = nullptr; // the samples read in place, or null
    int64_t sx_ = 0, sy_ = 0, dx_ = 0, strips_ = 0;
    uint32_t width_ = 0, height_ = 0;
    int32_t row_ = 0, column_ = 0, secondRow_ = 0, secondColumn_ = 0;
    int plane_ = 0, channel_ = 0;
    bool every_ = false, meanOfGreens_ = false, statistics_ = false;
};

// Sets iter on plane `colour` (0 red, 1 green on red rows, 2 blue, 3 green on
// blue rows) of a mosaic, or on channel word `colour` of every pixel with
// kPlaneNotMosaic, within section (x range, then y range; null = whole).
// False when the plane of the section is empty.
[[nodiscard]] bool SetupColourPlaneIter(ColourPlaneIter& iter, const Arry& array, int colour, int flags,
                          const SubFieldRange* section);
