// A 6000 x 4000 Bayer mosaic in a 16-bit PNG interpolated into a colour
// frame: read whole first and then interpolated (the frame's rows all in
// memory beside the result), or interpolated while its rows are read from
// the file on demand. Reports megapixels per second, the growth of the peak
// resident memory over one interpolation, and the rows of the file held.
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/DebayerIter.h"
#include "calib/FileDebayer.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// The peak resident memory starts again from what is resident now.
long ResetPeakKb()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKb("VmRSS");
}

// The file goes when the program ends.
struct TempFile {
    std::string path;
    ~TempFile() { std::remove(path.c_str()); }
};

// A sky mosaic with a gradient and structure, RGGB, written once by libpng.
const std::string& MosaicPng()
{
    static const TempFile file{[] {
        const std::string p = "/tmp/orv_streamed_debayer_" + std::to_string(getpid()) + ".png";
        FILE* f = std::fopen(p.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, kWidth, kHeight, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(2 * size_t(kWidth));
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                int v = 3000 + y * 4 + (x * 7 + y * 3) % 9000;
                if ((x & 1) == 0 && (y & 1) == 0)
                    v = v * 7 / 10;
                row[2 * size_t(x)] = uint8_t(v >> 8);
                row[2 * size_t(x) + 1] = uint8_t(v);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return p;
    }()};
    return file.path;
}

// RGGB from the top row, in array order (bottom row first).
void SetRggb(ImageViewParams& params)
{
    params.format = uint16_t(0x0011 | (((kHeight - 1) & 1) << 6));
}

// What the program did before: the frame read whole, then interpolated.
bool DebayerWhole(const ImageViewParams& params, Arry& out, uint32_t& rowsHeld)
{
    ImageFileIter file;
    if (!file.Open(MosaicPng().c_str(), 0, true, 1))
        return false;
    Arr2DIter src;
    if (!file.InitArrayIter(src))
        return false;
    rowsHeld = file.RowsHeld();
    const int32_t ext[2] = {kWidth, kHeight};
    out.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter dst;
    dst.Init(&out);
    DebayerIter it;
    it.Init();
    it.colPhase = uint8_t((params.format >> 5) & 1);
    it.rowPhase = uint8_t((params.format >> 6) & 1);
    it.flags |= DebayerIter::kSourceWord16;
    it.SetBayerInput(true);
    it.Begin(src, nullptr);
    do
        it.WriteRowClamped(dst);
    while (it.NextRow(src, nullptr));
    return true;
}

bool DebayerStreamed(const ImageViewParams& params, Arry& out, uint32_t& rowsHeld)
{
    ImageFileIter file;
    FileDebayerReport report;
    if (!DebayerFile(file, MosaicPng().c_str(), params, out, &report))
        return false;
    rowsHeld = report.rowsHeld;
    return true;
}

// One interpolation per iteration by the way given, with its peak memory
// growth and the rows of the file it held.
template <bool (*Debayer)(const ImageViewParams&, Arry&, uint32_t&)>
void BM_Debayer(benchmark::State& state)
{
    ImageViewParams params;
    SetRggb(params);
    (void)MosaicPng();
    long peak = 0;
    uint32_t rows = 0;
    for (auto _ : state) {
        const long base = ResetPeakKb();
        Arry out;
        if (!Debayer(params, out, rows))
            state.SkipWithError("Die PNG-Datei wurde nicht gelesen");
        peak = std::max(peak, StatusKb("VmHWM") - base);
        benchmark::DoNotOptimize(out.Data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["PeakMB"] = double(peak) / 1024.0;
    state.counters["RowsHeld"] = double(rows);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Debayer, DebayerWhole)->Name("WholeFrameThenDebayer")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_Debayer, DebayerStreamed)->Name("DebayerStreamedRows")->Unit(benchmark::kMillisecond)->Iterations(3);
