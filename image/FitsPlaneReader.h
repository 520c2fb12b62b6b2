// Samples of one image plane of a FITS HDU in 16- or 8-bit form. Plain HDUs
// are converted by CFITSIO; tile-compressed HDUs are read as stored (in a
// wide type, unscaled) and scaled and converted here by the same rules,
// because CFITSIO stops reading the tiles of a compressed image after the
// first one that overflows, and keeps handing out a tile it decoded under
// an earlier scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <fitsio.h>

// True when the file holds all the data the current HDU's header declares:
// for an image the product of its axes times the sample size behind the
// header, for a compressed image the table, its heap and every tile inside.
bool FitsHduDataIsWhole(fitsfile* fptr);

class FitsPlaneReader {
public:
    enum SampleType { kUnsigned16, kSigned16, kByte };

    FitsPlaneReader() = default;
    FitsPlaneReader(const FitsPlaneReader&) = delete;
    FitsPlaneReader& operator=(const FitsPlaneReader&) = delete;
    ~FitsPlaneReader();

    // Takes the layout of the current HDU (planes of width x height).
    // inRange: every value the HDU can hold fits the type read without a
    // scale (BITPIX 16 with BZERO 32768, or 8 without scale), so even a
    // compressed HDU may be converted by CFITSIO itself.
    void Begin(fitsfile* fptr, int32_t width, int32_t height, bool inRange);
    // The scale and zero the samples are read with from now on, in place of
    // the header's BSCALE and BZERO (the caller sets the same with
    // fits_set_bscale for a plain HDU).
    void SetScale(double scale, double zero);
    bool IsCompressed() const { return compressed_; }
    // Rows per read: whole rows of tiles of a compressed HDU, so that no
    // tile is decoded twice; about a million samples otherwise.
    int32_t ChunkRows() const { return chunkRows_; }

    // n samples from element first (1-based) into out (uint16_t, int16_t or
    // uint8_t); null pixels read as 0. Returns 0, NUM_OVERFLOW when a value
    // did not fit (clipped as CFITSIO clips), or the library's error.
    int Read(LONGLONG first, size_t n, SampleType type, void* out);
    // Plain unsigned 16-bit samples of a disk file (see ReadDirect).
    bool ReadsDirect() const { return flipped_ && fd_ >= 0; }
    // Then the height rows of the plane from element first (1-based) read
    // and packed as PackFitsGreyRows packs them, in one pass: band after
    // band of rows on all cores through a small buffer of each thread, so
    // the samples pass the memory once. 0 or READ_ERROR.
    int ReadGreyDirect(LONGLONG first, int32_t width, int32_t height, uint16_t* data, size_t columnStride);
    // The same rows kept in the file's order (row y at data + y * width,
    // x fastest): each band is read into its place and converted there, so
    // no sample is moved twice. 0 or READ_ERROR.
    int ReadGreyRowsDirect(LONGLONG first, int32_t width, int32_t height, uint16_t* data);

private:
    int ReadCompressed(LONGLONG first, size_t n, SampleType type, void* out);
    // Plain BITPIX 16 with BZERO 32768: CFITSIO only swaps the bytes (read
    // unscaled as signed) and the sign bit is flipped here on all cores,
    // which is what CFITSIO's own conversion gives.
    int ReadFlipped(LONGLONG first, size_t n, uint16_t* out);
    // The same from a plain disk file: each core reads its blocks of the
    // data itself and converts them.
    int ReadDirect(LONGLONG first, size_t n, uint16_t* out);
    // count samples from byte offset of the file as it holds them; false
    // when the file ends before.
    bool ReadBytes(int64_t offset, size_t count, uint16_t* out) const;
    // The same, swapped and flipped.
    bool ReadSwapped(int64_t offset, size_t count, uint16_t* out) const;

    fitsfile* fptr_ = nullptr;
    bool compressed_ = false;
    bool wide_ = false; // compressed: read as stored and converted here
    int wideType_ = TDOUBLE; // TFLOAT for 32-bit float tiles: the values a plain copy holds
    double scale_ = 1.0;
    double zero_ = 0.0;
    bool flipped_ = false; // plain unsigned 16-bit: see ReadFlipped
    int fd_ = -1;          // the disk file of a flipped HDU, for ReadDirect
    LONGLONG dataStart_ = 0;
    int32_t chunkRows_ = 1;
    std::vector<double> scratch_;
    std::vector<float> floats_;
};

// Rows y0 .. y0 + rows - 1 of a frame of planes (1 to 4) whose samples are
// given row-major per plane (plane[p][r * width + x]) packed into the
// dRGB16Pixel array data (column x at x * columnStride, row 0 at the
// bottom): 1 plane grey with the tag, 2 grey and alpha, 3 R, G, B with the
// tag, 4 R, G, B and alpha. Every element of those rows is written.
void PackFitsRows(double* data, size_t columnStride, int32_t y0, int32_t rows, int32_t width, int planes,
                  const uint16_t* const plane[4]);
// The same for one unsigned plane into one sample a pixel (the grey frame
// layout: column x at x times columnStride).
void PackFitsGreyRows(uint16_t* data, size_t columnStride, int32_t y0, int32_t rows, int32_t width,
                      const uint16_t* plane);
