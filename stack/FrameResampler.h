// Sampling of one frame onto the output grid of a stack: every output pixel
// is mapped into the frame (whole-plus-fraction shift, similarity transform
// or polynomial), its footprint is clipped per axis at the frame's edges and
// the covered source pixels are combined, interpolated at fractions in
// 1/65536 pixel or summed over a reducing footprint with 1/256 weights, as
// colour, Bayer-mosaic or alpha-weighted samples.
#pragma once

#include "base/Arr2DIter.h"
#include "stack/ResamplePoly.h"

#include <cstdint>

struct ImageListEntry;
struct WideRunTerms;

// What one axis of an output pixel's footprint covers of the source.
struct ResampleAxis {
    int32_t length = 0;   // source pixels along the axis
    int32_t i = 0;        // first source pixel
    int32_t frac = 0;     // share of pixel i + 1 (1/65536), or the last partial weight (1/256)
    int32_t first = 0;    // weight of pixel i (reduction, 1/256) or fixed shift fraction (1/65536)
    int32_t interior = 0; // whole pixels between the first and the last

    // Edge rule of an interpolating sample; the coverage code (0 rejected).
    int ClipPoint();
    // Edge rule of a reducing footprint.
    int ClipSpan();
    // Index and fraction of an interpolating position at scale 1, as
    // AxisFromPosition sets them before the edge rule.
    void PointAt(double p);
    // PointAt; true when ClipPoint would find both pixels on the frame
    // (return 7 and change nothing).
    bool PointInside(double p);
};

class FrameResampler {
public:
    enum Mode { kShift0 = 0, kShiftX = 1, kShiftY = 2, kShiftXY = 3, kShiftRaw = 4, kPoly = 5, kScale = 7, kRotate = 8 };

    void Init(const ImageListEntry& entry, double accumulatorScale, bool bayerMode);
    void SetScaleRegime(double s, bool wide);
    void SetupSimilarity(double s, double c, double scale, bool wide);
    // Binds the source to array (when given); shifts in pixels.
    void SetSource(const Arry* array, double shiftX, double shiftY);
    // Binds the source to a cursor already set on the frame's array; grey:
    // the cursor is on a grey frame's 16-bit samples, each read as the
    // packed pixel with three equal colours it stands for.
    void SetSourceIter(const Arr2DIter& it, double shiftX, double shiftY, bool grey = false);
    void SetTarget(double x, double y, bool prepare);
    void Prepare();

    int MapPixel(int32_t x, int32_t y);
    // MapPixel of a turned frame in two steps: the terms of output row y,
    // once per row, then the position (g, f) of pixel x on the frame, the
    // same operations in the same order.
    void TurnRow(int32_t y, double& rowG, double& rowF) const;
    void TurnedPosition(int32_t x, double rowG, double rowF, double& g, double& f) const;
    // MapPixel's edge rules on a position it computed.
    int MapPosition(double g, double f);
    // For a frame for which MapsInside holds: true when the bilinear sample
    // at (g, f) has all four neighbours on the frame, the axes then set as
    // MapPixel sets them (code 7). False leaves the axes undefined.
    bool MapInside(double g, double f);
    // A turned frame sampled bilinearly at scale 1 from unsigned pixels:
    // MapInside and SampleTurnedPixels may stand for MapPixel and SampleGrey.
    bool MapsInside() const;
    bool GreySource() const { return grey_; }
    int MapRow(int32_t y);
    int MapColumn(int32_t x);
    bool IsLeftOfSource(int32_t x) const;
    // Modes without rotation or polynomial may be scanned by rows and columns.
    bool IsSeparable() const { return mode <= kShiftXY || mode == kScale; }

    void SampleRGB(int32_t out[3]) const;
    // The first colour of a sample, which is every colour of a grey frame.
    int32_t SampleGrey() const;
    // The samples of pixels x .. x + n - 1 of a turned row of output row
    // terms rowG, rowF (TurnRow), every one of them inside (MapInside
    // true), written to out: SampleGrey's values on the axes MapInside sets,
    // one pixel at a time. colG and colF hold TurnColumns' terms.
    void SampleTurnedPixels(int32_t x, uint32_t n, double rowG, double rowF, const double* colG,
                            const double* colF, int32_t* out) const;
    // SampleTurnedPixels in the processor's wide registers, only where
    // WideRuns holds: takes the pixels in groups of eight and returns how
    // many it wrote (n rounded down to eight); the rest are the caller's.
    // The values are the same to the bit.
    uint32_t SampleTurnedRun(int32_t x, uint32_t n, double rowG, double rowF, const double* colG, const double* colF,
                             int32_t* out) const;
    // SampleTurnedRun on eight rows at once: the samples of columns x ..
    // x + n - 1 of the rows whose terms rowG[0 .. 8), rowF[0 .. 8) holds,
    // row r's written to out + r stride. Every pixel lies inside; only
    // where WideRuns holds.
    void SampleTurnedBlock(int32_t x, uint32_t n, const double* rowG, const double* rowF, const double* colG,
                           const double* colF, int32_t* out, uint32_t stride) const;
    // A frame held by columns (grey samples one above the other): its
    // neighbours lie closer along the output's columns, which
    // SampleTurnedBlock takes into its lanes.
    bool WideColumns() const;
    // An unturned frame (IsSeparable) whose grey samples are held by
    // columns, sampled bilinearly: SampleSeparableBlock may stand for
    // SampleGrey where all four neighbours lie on the frame.
    bool WideSeparable() const;
    // SampleGrey on eight rows at once where WideSeparable holds: the
    // samples of the columns whose axes cols[0 .. n) holds on the rows whose
    // axes rows[0 .. 8) holds, row r's written to out + r stride. Every
    // column's and row's index lies in 0 .. length - 2, every fraction below
    // a whole pixel, and row r's index is the first row's plus r. The values
    // are SampleGrey's to the bit.
    void SampleSeparableBlock(const ResampleAxis* cols, uint32_t n, const ResampleAxis* rows, int32_t* out,
                              uint32_t stride) const;
    // The terms of TurnedPosition that depend on the column alone, for
    // columns 0 .. w - 1: g[x] = m0 (x - cx), f[x] = m1 (x - cx).
    void TurnColumns(uint32_t w, double* g, double* f) const;
    // Whether SampleTurnedRun takes runs of this frame: the processor has
    // the wide registers, the frame's samples are 16-bit words side by side
    // or packed pixels, and every byte offset on it fits in 31 bits.
    bool WideRuns() const;
    // The registers the runs and the sinks of their samples take: the
    // widest the processor has of AVX2 and AVX-512 (F, BW, DQ, VL) within
    // the limit, which is process-wide and there for comparing the roads
    // (kScalar turns the runs off).
    enum class WidePath { kScalar, kAvx2, kAvx512 };
    static void LimitWidePath(WidePath widest);
    static WidePath WidePathInUse();
    void SampleBayer(int32_t out[6], int columnPhase, int rowPhase) const;
    // R, G, B sums and the weight of alpha-weighted pixels, times gain.
    void SampleWeighted(int64_t out[4], double gain) const;

    double m[9] = {};
    double cx = 0.0, cy = 0.0;
    double scx = 0.0, scy = 0.0;
    // Added to the source centre for a frame of another scale than the
    // master's (see Init).
    double centreOffset = 0.0;
    int mode = kShiftRaw;
    int32_t ix0 = 0, iy0 = 0;
    int regime = 0;
    double footprint = 1.0;
    int32_t norm = 256;
    ResampleAxis ax, ay;
    int interpolation = 0;
    ResamplePoly poly;
    bool isSigned = false;

private:
    bool Reaches(double g, double f) const;
    // What the sampling of turned rows reads (FrameResamplerWide.h).
    WideRunTerms TurnedTerms(const double* rowG, const double* rowF, const double* colG, const double* colF) const;
    int AxisFromPosition(ResampleAxis& a, double p) const;
    // Channel c of the source pixel (x, y), signed when the flag says so.
    int32_t Channel(uint64_t bits, int c) const;
    uint64_t Pixel(int32_t x, int32_t y) const;
    // Nearest, signed and reducing samples.
    void SampleOther(int32_t out[3]) const;
    void SampleReduced(int32_t out[3]) const;

    const uint8_t* base_ = nullptr;
    int64_t sx_ = 0, sy_ = 0;
    bool grey_ = false;
};

#include "stack/FrameResamplerInline.h"
