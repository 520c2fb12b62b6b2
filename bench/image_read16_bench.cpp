// Reading a 6000 x 4000 16-bit frame through the image-file iterator against
// the library's own read of the same samples into 16-bit values, in the same
// run: FITS (plain and Rice-compressed) and strip TIFF, grey and colour.
// Counters: iter_MP/s, lib_MP/s and ratio = iterator time / library time,
// both writing into new memory for every frame as the reading of a new
// frame does; ratio_warm against the library writing into the buffer it
// filled before (no page faults).
// The PNG case reports read and write rates and the share of the time spent
// inside libpng and zlib (the library's own read of the same file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include <fitsio.h>
#include <png.h>
#include <tiffio.h>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/PngWriter.h"
#include "image/TiffWriter.h"
#include "image/dRGB16Pixel.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr double kMegapixels = kWidth * double(kHeight) / 1e6;

// Sky-like: a smooth gradient with a little noise; grey frames have R = G = B.
const Arry& Frame(bool grey)
{
    static Arry* frames[2] = {nullptr, nullptr};
    Arry*& a = frames[grey ? 1 : 0];
    if (!a) {
        a = new Arry;
        const int32_t extents[2] = {kWidth, kHeight};
        a->InitN(ArryElemType::Double, 2, extents);
        double* e = reinterpret_cast<double*>(a->Data());
        std::mt19937 rng(42);
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t y = 0; y < kHeight; ++y) {
                const uint16_t base = static_cast<uint16_t>(2000 + x / 4 + y / 3);
                const uint16_t r = static_cast<uint16_t>(base + rng() % 64);
                const dRGB16Pixel p = grey ? dRGB16Pixel(r, r, r)
                                           : dRGB16Pixel(r, static_cast<uint16_t>(base + rng() % 64),
                                                         static_cast<uint16_t>(base + rng() % 64));
                p.StoreTo(e + static_cast<size_t>(x) * kHeight + y);
            }
    }
    return *a;
}

std::string BenchPath(const char* name)
{
    return "/tmp/orvanex-read16-bench-" + std::to_string(::getpid()) + name;
}

// Plain FITS: USHORT_IMG (BITPIX 16, BZERO 32768) planes of the frame.
bool WritePlainFits(const std::string& path, const Arry& frame, int planes)
{
    ::unlink(path.c_str());
    fitsfile* f = nullptr;
    int status = 0;
    if (fits_create_diskfile(&f, path.c_str(), &status))
        return false;
    long axes[3] = {kWidth, kHeight, planes};
    fits_create_img(f, USHORT_IMG, planes > 1 ? 3 : 2, axes, &status);
    const size_t n = static_cast<size_t>(kWidth) * kHeight;
    std::vector<uint16_t> plane(n);
    const double* e = reinterpret_cast<const double*>(frame.Data());
    for (int p = 0; p < planes; ++p) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                plane[static_cast<size_t>(y) * kWidth + x] =
                    static_cast<uint16_t>(ElementBits(e + static_cast<size_t>(x) * kHeight + y) >> (16 * p));
        fits_write_img(f, TUSHORT, 1 + static_cast<LONGLONG>(p) * static_cast<LONGLONG>(n), static_cast<LONGLONG>(n),
                       plane.data(), &status);
    }
    fits_close_file(f, &status);
    return status == 0;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Output of a library read: new memory (not cleared) for every frame, or
// the warm buffer of the frame before.
struct LibraryOutput {
    bool fresh = true;
    std::unique_ptr<uint16_t[]> block;
    std::vector<uint16_t> warm;

    uint16_t* Get(size_t n)
    {
        if (!fresh) {
            warm.resize(n);
            return warm.data();
        }
        block.reset(new uint16_t[n]);
        return block.get();
    }
};

// CFITSIO's own read of every plane into 16-bit samples (BZERO applied).
bool LibraryReadFits(const std::string& path, LibraryOutput& out)
{
    fitsfile* f = nullptr;
    int status = 0;
    if (fits_open_diskfile(&f, path.c_str(), READONLY, &status))
        return false;
    int type = 0;
    fits_get_hdu_type(f, &type, &status);
    int naxis = 0, bitpix = 0;
    long axes[3] = {1, 1, 1};
    fits_get_img_param(f, 3, &bitpix, &naxis, axes, &status);
    if (naxis == 0) { // the compressed image lies in the first extension
        fits_movabs_hdu(f, 2, nullptr, &status);
        fits_get_img_param(f, 3, &bitpix, &naxis, axes, &status);
    }
    const LONGLONG n = static_cast<LONGLONG>(axes[0]) * axes[1] * (naxis > 2 ? axes[2] : 1);
    uint16_t* samples = out.Get(static_cast<size_t>(n));
    uint16_t nullValue = 0;
    int anyNull = 0;
    fits_read_img(f, TUSHORT, 1, n, &nullValue, samples, &anyNull, &status);
    fits_close_file(f, &status);
    return status == 0;
}

// libtiff's own read of every strip into 16-bit samples.
bool LibraryReadTiff(const std::string& path, LibraryOutput& output)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return false;
    const tmsize_t strip = TIFFStripSize(tif);
    const uint32_t strips = TIFFNumberOfStrips(tif);
    uint8_t* out = reinterpret_cast<uint8_t*>(output.Get(static_cast<size_t>(strip) * strips / 2 + 1));
    bool ok = true;
    for (uint32_t s = 0; s < strips; ++s) {
        const tmsize_t got = TIFFReadEncodedStrip(tif, s, out, strip);
        ok = ok && got >= 0;
        out += got > 0 ? got : 0;
    }
    TIFFClose(tif);
    return ok;
}

// libpng's own read of every row with the transformations the program asks
// for (palette and grey expanded to R, G, B, 16-bit samples swapped to the
// machine's order): the time spent inside libpng and zlib.
bool LibraryReadPng(const std::string& path, std::vector<uint8_t>& rows)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    const int colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const uint32_t height = png_get_image_height(png, info);
    rows.resize(rowBytes);
    for (uint32_t y = 0; y < height; ++y)
        png_read_row(png, rows.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

enum Case { kFitsPlain, kFitsRice, kTiffStrips, kPng };

const char* Write(Case c, bool grey, const std::string& path)
{
    const Arry& frame = Frame(grey);
    switch (c) {
    case kFitsPlain:
        return WritePlainFits(path, frame, grey ? 1 : 3) ? nullptr : "FITS";
    case kFitsRice:
        return WriteFitsImage(path.c_str(), frame, false, grey, nullptr);
    case kTiffStrips:
        return WriteTiffImage(path.c_str(), frame, true, false, grey, nullptr);
    default:
        return WritePngImage(path.c_str(), frame, true, false, grey);
    }
}

bool LibraryRead(Case c, const std::string& path, LibraryOutput& samples, std::vector<uint8_t>& rows)
{
    switch (c) {
    case kFitsPlain:
    case kFitsRice:
        return LibraryReadFits(path, samples);
    case kTiffStrips:
        return LibraryReadTiff(path, samples);
    default:
        return LibraryReadPng(path, rows);
    }
}

// Arguments: case (0 plain FITS, 1 Rice FITS, 2 strip TIFF, 3 PNG), grey.
void BM_Read16(benchmark::State& state)
{
    const Case c = static_cast<Case>(state.range(0));
    const bool grey = state.range(1) != 0;
    const char* names[] = {".fits", "-rice.fits", ".tif", ".png"};
    const std::string path = BenchPath(names[c]);
    if (const char* error = Write(c, grey, path)) {
        state.SkipWithError(error);
        return;
    }
    double iterTime = 0.0, libTime = 0.0, warmTime = 0.0;
    LibraryOutput warm;
    warm.fresh = false;
    std::vector<uint8_t> rows;
    LibraryRead(c, path, warm, rows);
    for (auto _ : state) {
        LibraryOutput fresh;
        auto start = std::chrono::steady_clock::now();
        if (!LibraryRead(c, path, fresh, rows)) {
            state.SkipWithError("library read");
            break;
        }
        libTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        LibraryRead(c, path, warm, rows);
        warmTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        ImageFileIter it;
        if (!it.Open(path.c_str(), 0, true, FileKindUnknown)) {
            state.SkipWithError(it.ErrorText());
            break;
        }
        benchmark::DoNotOptimize(it.GetArray());
        iterTime += Seconds(start);
    }
    ::unlink(path.c_str());
    const double n = static_cast<double>(state.iterations());
    state.counters["iter_MP/s"] = kMegapixels * n / iterTime;
    state.counters["lib_MP/s"] = kMegapixels * n / libTime;
    state.counters["ratio"] = iterTime / libTime;
    state.counters["ratio_warm"] = iterTime / warmTime;
    if (c == kPng)
        state.counters["lib_share"] = warmTime / iterTime;
}

BENCHMARK(BM_Read16)
    ->ArgsProduct({{kFitsPlain, kFitsRice, kTiffStrips, kPng}, {1, 0}})
    ->ArgNames({"case", "grey"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_WritePng(benchmark::State& state)
{
    const bool grey = state.range(0) != 0;
    const std::string path = BenchPath("-write.png");
    Frame(grey);
    for (auto _ : state) {
        if (const char* error = Write(kPng, grey, path)) {
            state.SkipWithError(error);
            break;
        }
    }
    ::unlink(path.c_str());
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WritePng)->Arg(1)->Arg(0)->ArgName("grey")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
