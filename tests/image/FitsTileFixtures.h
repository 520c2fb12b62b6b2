// Tile-compressed FITS files as other programs write them, made here with
// CFITSIO: sky images with a gradient, blended stars and hot pixels in any
// sample type and compression, with square tiles, and the damages found in
// the wild (a tile stream that names more pixels than its tile, a line list
// longer than its words, header values CFITSIO cannot take).
#pragma once

#include <fitsio.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/ImageFileTestUtil.h"

namespace fitstiles {

// Keywords written into the image's header besides the structure.
struct ExtraKeys {
    bool range = false; // DATAMIN and DATAMAX
    double dataMin = 0.0;
    double dataMax = 0.0;
    bool scaled = false; // BSCALE and BZERO, the samples written as stored
    double bscale = 1.0;
    double bzero = 0.0;
};

// A w x h sky of the given peak: a gradient across the frame, noise, a few
// stars (two of them blended) and hot pixels; integer images get whole
// numbers, float images fractions.
inline std::vector<double> SkyImage(int w, int h, uint32_t seed, double peak, bool integral)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, peak * 0.002);
    std::vector<double> v(static_cast<size_t>(w) * h);
    struct Star {
        double x, y, flux, sigma;
    };
    std::vector<Star> stars = {{w * 0.3, h * 0.4, peak * 0.6, 1.6},
                               {w * 0.3 + 2.5, h * 0.4 + 1.0, peak * 0.3, 1.4},
                               {w * 0.7, h * 0.65, peak * 0.9, 2.0},
                               {w * 0.15, h * 0.8, peak * 0.2, 1.2}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = peak * (0.05 + 0.1 * x / w + 0.03 * y / h) + noise(rng);
            for (const Star& st : stars) {
                const double dx = x - st.x, dy = y - st.y;
                s += st.flux * std::exp(-(dx * dx + dy * dy) / (2 * st.sigma * st.sigma));
            }
            v[static_cast<size_t>(y) * w + x] = integral ? std::floor(s) : s;
        }
    // Hot pixels.
    for (int k = 0; k < 5; ++k)
        v[(rng() % static_cast<uint32_t>(h)) * static_cast<size_t>(w) + rng() % static_cast<uint32_t>(w)] = peak;
    return v;
}

// One image written by CFITSIO: plain (compression 0) or tile-compressed in
// tiles of tileW x tileH; integer data as int32 (LONG_IMG), else float. A
// float image is quantised as CFITSIO does unless lossless is set.
inline bool WriteTiledImage(const std::string& path, int imageType, int w, int h, const std::vector<double>& data,
                            int compression, int tileW, int tileH, const ExtraKeys& keys = {}, bool lossless = false)
{
    ::unlink(path.c_str());
    fitsfile* f = nullptr;
    int status = 0;
    if (fits_create_diskfile(&f, path.c_str(), &status))
        return false;
    if (compression) {
        fits_set_compression_type(f, compression, &status);
        long tile[2] = {tileW, tileH};
        fits_set_tile_dim(f, 2, tile, &status);
        if (lossless)
            fits_set_quantize_level(f, 0.0f, &status);
    }
    long axes[2] = {w, h};
    fits_create_img(f, imageType, 2, axes, &status);
    if (keys.range) {
        double lo = keys.dataMin, hi = keys.dataMax;
        fits_update_key(f, TDOUBLE, "DATAMIN", &lo, nullptr, &status);
        fits_update_key(f, TDOUBLE, "DATAMAX", &hi, nullptr, &status);
    }
    if (keys.scaled) {
        double scale = keys.bscale, zero = keys.bzero;
        fits_update_key(f, TDOUBLE, "BSCALE", &scale, nullptr, &status);
        fits_update_key(f, TDOUBLE, "BZERO", &zero, nullptr, &status);
        fits_set_bscale(f, 1.0, 0.0, &status);
    }
    const LONGLONG n = static_cast<LONGLONG>(data.size());
    if (imageType == FLOAT_IMG) {
        std::vector<float> v(data.begin(), data.end());
        fits_write_img(f, TFLOAT, 1, n, v.data(), &status);
    } else if (imageType == SHORT_IMG) {
        std::vector<int16_t> v(data.begin(), data.end());
        fits_write_img(f, TSHORT, 1, n, v.data(), &status);
    } else {
        std::vector<int32_t> v(data.begin(), data.end());
        fits_write_img(f, TINT, 1, n, v.data(), &status);
    }
    fits_close_file(f, &status);
    return status == 0;
}

// The values of the first image of a file as stored (before BSCALE and
// BZERO): what a plain copy of a compressed image holds.
inline std::vector<double> StoredValues(const std::string& path, int imageType, size_t n)
{
    fitsfile* f = nullptr;
    int status = 0;
    std::vector<double> out;
    if (fits_open_diskfile(&f, path.c_str(), READONLY, &status))
        return out;
    int type = 0;
    fits_get_hdu_type(f, &type, &status);
    int naxis = 0;
    fits_get_img_dim(f, &naxis, &status);
    if (naxis == 0)
        fits_movrel_hdu(f, 1, nullptr, &status);
    fits_set_bscale(f, 1.0, 0.0, &status);
    int anyNull = 0;
    if (imageType == FLOAT_IMG) {
        std::vector<float> v(n);
        float null = 0.0f;
        fits_read_img(f, TFLOAT, 1, static_cast<LONGLONG>(n), &null, v.data(), &anyNull, &status);
        out.assign(v.begin(), v.end());
    } else {
        std::vector<int32_t> v(n);
        int null = 0;
        fits_read_img(f, TINT, 1, static_cast<LONGLONG>(n), &null, v.data(), &anyNull, &status);
        out.assign(v.begin(), v.end());
    }
    fits_close_file(f, &status);
    if (status)
        out.clear();
    return out;
}

// Where the first tile's stream lies in the file: its byte offset and its
// element count (bytes, or 16-bit words of a PLIO list).
struct TileSpot {
    long offset = -1;
    long count = 0;
};

inline TileSpot FirstTile(const std::string& path)
{
    TileSpot spot;
    fitsfile* f = nullptr;
    int status = 0;
    if (fits_open_diskfile(&f, path.c_str(), READONLY, &status))
        return spot;
    fits_movabs_hdu(f, 2, nullptr, &status);
    int column = 0;
    fits_get_colnum(f, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status);
    LONGLONG repeat = 0, offset = 0, head = 0, dataStart = 0, dataEnd = 0;
    fits_read_descriptll(f, column, 1, &repeat, &offset, &status);
    fits_get_hduaddrll(f, &head, &dataStart, &dataEnd, &status);
    LONGLONG rowBytes = 0, rows = 0;
    fits_read_key(f, TLONGLONG, "NAXIS1", &rowBytes, nullptr, &status);
    fits_read_key(f, TLONGLONG, "NAXIS2", &rows, nullptr, &status);
    fits_close_file(f, &status);
    if (status == 0) {
        spot.offset = static_cast<long>(dataStart + rowBytes * rows + offset);
        spot.count = static_cast<long>(repeat);
    }
    return spot;
}

// The card of keyword key in the header that starts at headerStart
// replaced by the 80 bytes of card (blank-padded); false when absent.
inline bool ReplaceCard(std::vector<uint8_t>& bytes, size_t headerStart, const std::string& key,
                        const std::string& card)
{
    for (size_t p = headerStart; p + 80 <= bytes.size(); p += 80) {
        std::string name(reinterpret_cast<const char*>(&bytes[p]), 8);
        name.erase(name.find_last_not_of(' ') + 1);
        if (name == key) {
            std::string padded = card;
            padded.resize(80, ' ');
            std::memcpy(&bytes[p], padded.data(), 80);
            return true;
        }
        if (name == "END")
            return false;
    }
    return false;
}

}  // namespace fitstiles
