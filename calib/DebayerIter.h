// Streaming Bayer interpolation: a mosaic (or any one-sample-per-pixel
// source) is read row by row into three row buffers, corrected by dark and
// flat and scaled by a gain on the way, and each pixel's missing colours are
// interpolated bilinearly or from its 2 x 2 block, with a red/green balance
// in 16.16 fixed point. The same object keeps the Bayer-cell coverage that
// normalises a Bayer-drizzle stack.
#pragma once

#include "base/Arr2DIter.h"

#include <cstdint>
#include <memory>

class CorrIter;
class ImageFileIter;
struct ImageViewParams;
struct SubFieldRange;

class DebayerIter {
public:
    // Flags byte.
    enum : uint8_t {
        kSourceDouble8 = 0,  // a double holding an 8-bit value
        kSourceWord16 = 1,   // the first 16-bit word of the element
        kSourceByte3 = 2,    // the third byte of the element x 256
        kSourceInt32 = 3,    // the element as a signed 32-bit integer
        kSourceKindMask = 0x03,
        kStreamed = 0x04,
        kPassThrough = 0x08,
        kBayerInput = 0x10,
    };

    DebayerIter();
    ~DebayerIter();
    DebayerIter(const DebayerIter&) = delete;
    DebayerIter& operator=(const DebayerIter&) = delete;

    void Init();
    void FreeRows();
    // Bits 0-7 flags, 8 column phase, 9 row phase, 12 signed (reported
    // only), 16-23 size mode.
    void SetMode(uint32_t word);
    uint32_t GetMode() const;
    void SetPassThrough(bool interpolate);
    void SetBayerInput(bool on);
    bool SetBalance(const ImageViewParams& params);
    bool SetBalanceFactors(double red, double green);
    void EnsureRows(uint32_t w);
    // The file iterator as the source: a frame whose rows the iterator reads
    // from the file on demand (its file-order cursor over packed pixels)
    // gets source kind 1 and the streamed flag, and each row read first asks
    // the iterator for that row; any other frame source kind 1 for 16-bit
    // samples, else 2; the other flags stay.
    void SetFileSource(ImageFileIter& file);

    void Begin(Arr2DIter& src, CorrIter* corr);
    void BeginSection(Arr2DIter& src, CorrIter* corr, int32_t y0, int32_t x0, int32_t w);
    // The next row; false past the source, and once a streamed source could
    // not give a row (the file iterator then holds the reader's text, and
    // the pass ends there).
    bool NextRow(Arr2DIter& src, CorrIter* corr);

    // R, G, B of column x of the current row; x is not advanced.
    void Interpolate();
    void ClampResult();
    void WriteRow(Arr2DIter& dst);
    void WriteRowClamped(Arr2DIter& dst);
    void WriteRowSigned(Arr2DIter& dst);
    void WriteRowInt(Arr2DIter& dst);

    // Bayer-drizzle coverage.
    void SetGridSize(uint32_t n);
    void AddCoverage(double x, double y);
    void SetCellOrigin(const SubFieldRange* section);
    bool CellFactors(double vectors[4][3], bool force, double scale) const;
    int NormFactors(double vectors[4][3], double scale) const;
    bool BalanceVector(double vector[3], double scale) const;
    int CoverageEvenness(int* out) const;

    uint8_t colPhase = 255;
    uint8_t rowPhase = 0;
    uint32_t capacity = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t x0 = 0;
    int32_t x1 = 0;
    int32_t R = 0, G = 0, B = 0;
    int32_t redFactor = 0;
    int32_t greenFactor = 0;
    uint32_t gain = 256;
    double cellWeight[3] = {0, 0, 0}; // cells 1, 2, 3
    uint32_t coverageCount = 0;
    uint32_t gridSize = 1;
    uint8_t cellOrigin = 0;
    int32_t rowParity = 0;
    uint8_t flags = 0;
    int8_t sizeMode = 1;
    bool signedResult = false;

private:
    int32_t* Row(int k) const { return rows_[k] + 1; } // indexed by column
    void LoadRow(int32_t* row, Arr2DIter& src, CorrIter* corr);
    void MirrorRow(int which);
    void ClearRow(int32_t* row);
    bool HasRows(const Arr2DIter& src) const { return srcRow_ < int32_t(src.Lane(1).count); }
    bool Interpolating() const { return sizeMode != 0; }
    void Rotate();
    void WriteRow16(Arr2DIter& dst, int kind);

    ImageFileIter* file_ = nullptr; // the streamed source's iterator
    std::unique_ptr<int32_t[]> block_;
    int32_t* rows_[3] = {nullptr, nullptr, nullptr}; // previous, current, next
    std::unique_ptr<double[]> grid_;
    int32_t srcRow_ = 0;    // next source row to read
    int32_t loadedLo_ = 0;  // first and last column slot of the rows read
    int32_t loadedHi_ = 0;
};

// Bayer cell (0..3) of the cursor's position in an output array of the
// given scale (see the cpp).
int BayerCell(const Arr2DIter& cursor, int scale);
// The same for the output position (x, y).
int BayerCellAt(int64_t x, int64_t y, int scale);
