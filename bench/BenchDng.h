// A 6000 x 4000 camera RAW mosaic (DNG, RGGB, 16-bit samples) written once
// per benchmark program into the temporary folder and removed at its end.
#pragma once

#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace benchdng {

// DngPath writes a synthetic sensor image through libtiff on its first call and returns the same
// path afterwards. A function-local static TempFile holds the path and deletes the file at normal
// program exit, so callers can use it until then. The samples are a ramp plus seeded noise, so the
// image repeats from run to run.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The file is removed when the program ends.
struct TempFile {
    std::string path;
    ~TempFile() { std::filesystem::remove(path); }
};

inline const std::string& DngPath()
{
    static const TempFile file{[] {
        // The process id keeps benchmark programs running at the same time from sharing a file.
        const std::string p =
            (std::filesystem::temp_directory_path() / ("orv_bench_" + std::to_string(getpid()) + ".dng"))
                .string();
        TIFF* t = TIFFOpen(p.c_str(), "w");
        const uint8_t version[4] = {1, 4, 0, 0};
        const uint16_t dims[2] = {2, 2};
        const uint8_t cfa[4] = {0, 1, 1, 2};
        float black = 512;
        uint32_t white = 16383;
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
        TIFFSetField(t, TIFFTAG_MAKE, "Orvanex");
        TIFFSetField(t, TIFFTAG_MODEL, "Bench");
        TIFFSetField(t, TIFFTAG_DNGVERSION, version);
        TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Orvanex Bench");
        TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dims);
        TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, cfa);
        TIFFSetField(t, TIFFTAG_BLACKLEVEL, 1, &black);
        TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
        std::mt19937 rng(42);
        std::vector<uint16_t> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            // A ramp of 0 to 11999 and noise of 0 to 999 on a floor of 600 give 600 to 13598,
            // between the black level 512 and the white level 16383.
            for (int x = 0; x < kWidth; ++x)
                row[x] = uint16_t(600 + (x * 7 + y * 3) % 12000 + rng() % 1000);
            TIFFWriteScanline(t, row.data(), y, 0);
        }
        // Closing writes out the buffered data and the tag directory, which must happen before a
        // reader gets the path.
        TIFFClose(t);
        return p;
    }()};
    return file.path;
}

} // namespace benchdng
