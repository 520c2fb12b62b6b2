// Samples of one image plane of a FITS HDU in 16- or 8-bit form. Plain HDUs
// are converted by CFITSIO; tile-compressed HDUs are read in a wide signed
// type and converted here by the same rules, because CFITSIO stops reading
// the tiles of a compressed image after the first one that overflows.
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

    // Takes the layout of the current HDU (planes of width x height).
    void Begin(fitsfile* fptr, int32_t width, int32_t height);
    bool IsCompressed() const { return compressed_; }

    // n samples from element first (1-based) into out (uint16_t, int16_t or
    // uint8_t); null pixels read as 0. Returns 0, NUM_OVERFLOW when a value
    // did not fit (clipped as CFITSIO clips), or the library's error.
    int Read(LONGLONG first, size_t n, SampleType type, void* out);

private:
    int ReadCompressed(LONGLONG first, size_t n, SampleType type, void* out);

    fitsfile* fptr_ = nullptr;
    bool compressed_ = false;
    size_t chunk_ = 0; // elements per compressed read: whole rows of tiles
    std::vector<double> scratch_;
};
