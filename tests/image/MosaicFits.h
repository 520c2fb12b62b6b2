// A Bayer mosaic as a 16-bit FITS file, for the tests and benchmarks of
// mosaic decoding: w x h samples, the first file row (the bottom of the
// picture) first, with BAYERPAT naming the pattern from that row.
#pragma once

#include <fitsio.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mosaictest {

// sample(x, r) is the sample of column x in file row r; false when CFITSIO
// failed.
template <class F>
bool WriteMosaicFits(const std::string& path, int w, int h, const char* pattern, F sample)
{
    ::unlink(path.c_str());
    std::vector<uint16_t> data;
    data.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            data.push_back(sample(x, r));
    long axes[2] = {w, h};
    fitsfile* f = nullptr;
    int status = 0;
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    std::string name = pattern;
    fits_write_key(f, TSTRING, "BAYERPAT", name.data(), "mosaic from the bottom row", &status);
    fits_write_img(f, TUSHORT, 1, static_cast<LONGLONG>(data.size()), data.data(), &status);
    fits_close_file(f, &status);
    return status == 0;
}

}  // namespace mosaictest
