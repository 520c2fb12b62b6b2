// A small DNG camera RAW file written with libtiff for the camera RAW
// tests: a mosaic of 16-bit samples with its pattern, black and white
// levels, and the iterator that opens it.
#pragma once

#include "ImageFileTestUtil.h"
#include "base/Arry.h"
#include "base/NewStr.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"

#include <tiffio.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace dngtest {

using imagetest::PixelAt;

// CFA colours of the top-left 2 x 2 cell (0 red, 1 green, 2 blue).
struct Dng {
    int w = 24, h = 22;
    uint8_t cfa[4] = {0, 1, 1, 2};
    uint16_t black = 512, white = 16383;
    // Blacks of the 2 x 2 cells when not all 0 (BlackLevelRepeatDim 2 x 2).
    float cellBlack[4] = {0, 0, 0, 0};
    // Exposure tags in the main directory when shutter is not 0.
    float shutter = 0, fNumber = 0;
    std::vector<uint16_t> s;

    uint16_t& At(int x, int y) { return s[size_t(y) * w + x]; }
};

inline Dng MakeDng(int w, int h, const uint8_t cfa[4], uint32_t seed)
{
    Dng d;
    d.w = w;
    d.h = h;
    std::copy(cfa, cfa + 4, d.cfa);
    d.s.resize(size_t(w) * h);
    std::mt19937 rng(seed);
    for (auto& v : d.s)
        v = static_cast<uint16_t>(400 + rng() % 16100);
    return d;
}

// ExposureTime and FNumber are EXIF tags that libtiff does not
// know in a main directory.
inline void AddExposureTags(TIFF* t)
{
    static const TIFFFieldInfo kInfo[] = {
        {33434, 1, 1, TIFF_RATIONAL, FIELD_CUSTOM, 1, 0, const_cast<char*>("ExposureTime")},
        {33437, 1, 1, TIFF_RATIONAL, FIELD_CUSTOM, 1, 0, const_cast<char*>("FNumber")},
    };
    TIFFMergeFieldInfo(t, kInfo, 2);
}

inline bool WriteDng(const std::string& path, const Dng& d)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t)
        return false;
    const uint8_t version[4] = {1, 4, 0, 0};
    const uint16_t dims[2] = {2, 2};
    float black = d.black;
    uint32_t white = d.white;
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, d.w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, d.h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, d.h);
    TIFFSetField(t, TIFFTAG_MAKE, "Orvanex");
    TIFFSetField(t, TIFFTAG_MODEL, "Testcam");
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Orvanex Testcam");
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dims);
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, d.cfa);
    if (d.cellBlack[0] != 0) {
        const uint16_t repeat[2] = {2, 2};
        TIFFSetField(t, TIFFTAG_BLACKLEVELREPEATDIM, repeat);
        TIFFSetField(t, TIFFTAG_BLACKLEVEL, 4, d.cellBlack);
    } else {
        TIFFSetField(t, TIFFTAG_BLACKLEVEL, 1, &black);
    }
    TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
    if (d.shutter != 0) {
        AddExposureTags(t);
        TIFFSetField(t, 33434, double(d.shutter));
        TIFFSetField(t, 33437, double(d.fNumber));
    }
    for (int y = 0; y < d.h; ++y)
        TIFFWriteScanline(t, const_cast<uint16_t*>(&d.s[size_t(y) * d.w]), y, 0);
    TIFFClose(t);
    return true;
}

inline const uint8_t kRggb[4] = {0, 1, 1, 2};
inline const uint8_t kGbrg[4] = {1, 2, 0, 1};

inline dRGB16Pixel Pixel(ImageFileIter& f, int x, int y)
{
    return imagetest::PixelAt(*f.GetArray(), x, y);
}

struct OpenedDng {
    Dng dng;
    std::string path;
    ImageFileIter it;
    NewStr text;

    OpenedDng(const char* name, const uint8_t cfa[4], uint16_t choice, uint16_t flags = 0, int w = 24, int h = 22)
        : dng(MakeDng(w, h, cfa, 7)), path(TestTempPath(std::string(name) + ".dng"))
    {
        WriteDng(path, dng);
        it.raw.decodeChoice = choice;
        it.raw.rawFlags = flags;
        it.infoText = &text;
    }
    bool Open() { return it.Open(path.c_str(), 0, true, 1); }
};

} // namespace dngtest
