// The header scan against FITS files made to swell or crash CFITSIO: a gzip
// file whose header never ends (1 MB inflating to 300 MB of blank cards), a
// table whose HIERARCH TFIELDS claims 10^8 columns before a good image, a
// Rice float image dithered from a negative seed, a Rice image whose ZIMAGE
// is "TRUE" and whose ZTILE2 is 0, and small gzip files of many headers
// (100,000 empty extensions, 600 KB inflating to 288 MB; 700 extensions of
// 999 blocks, 2 MB inflating to 2 GB). Each is refused by the scan; the
// time is the scan's, and the counter held_MB is the most memory the
// process grew by over the runs (the refused headers are not kept). The
// last case is a file of just under the most headers that is read: the
// time is its open, scan and CFITSIO's walk over its headers together.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fitsio.h>

#include "image/FitsFile.h"
#include "image/FitsHeaderScan.h"
#include "image/FitsMemoryFile.h"

namespace {

constexpr size_t kBlock = 2880;

std::string Card(const std::string& key, const std::string& value)
{
    std::string card = key;
    card.resize(8, ' ');
    card += "= " + std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
    card.resize(80, ' ');
    return card;
}

std::string Raw(std::string text)
{
    text.resize(80, ' ');
    return text;
}

std::string Header(const std::vector<std::string>& cards)
{
    std::string text;
    for (const std::string& c : cards)
        text += c;
    text += Raw("END");
    text.resize((text.size() + kBlock - 1) / kBlock * kBlock, ' ');
    return text;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string BenchPath(const char* name)
{
    return "/tmp/orvanex-fits-hostile-bench-" + std::to_string(::getpid()) + name;
}

// A primary header's first cards, then blank cards without END up to
// inflated bytes, gzip-compressed a megabyte at a time.
std::string GzipEndlessHeader(size_t inflated)
{
    std::string first = Card("SIMPLE", "T") + Card("BITPIX", "8") + Card("NAXIS", "2") + Card("NAXIS1", "8") +
                        Card("NAXIS2", "8");
    first.resize(kBlock, ' ');
    const std::string blanks(size_t(1) << 20, ' ');
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    char buffer[1 << 16];
    const auto feed = [&](const std::string& in, size_t n, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
    };
    feed(first, first.size(), Z_NO_FLUSH);
    for (size_t left = inflated - first.size(); left > 0;) {
        const size_t n = std::min(left, blanks.size());
        left -= n;
        feed(blanks, n, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    deflateEnd(&z);
    return out;
}

std::string TableOfHugeTfields()
{
    std::string bytes = Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0"), Card("EXTEND", "T")});
    bytes += Header({Card("XTENSION", "'BINTABLE'"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "0"),
                     Card("NAXIS2", "0"), Card("PCOUNT", "0"), Card("GCOUNT", "1"),
                     Raw("HIERARCH TFIELDS = 100000000"), Card("TFIELDS", "0")});
    bytes += Header({Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "8"),
                     Card("NAXIS2", "8"), Card("PCOUNT", "0"), Card("GCOUNT", "1")});
    bytes += std::string(kBlock, '\0');
    return bytes;
}

// The bytes of path.
std::string ReadFile(const std::string& path)
{
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    return bytes;
}

// The card of key in the second header replaced.
void ReplaceCard(std::string& bytes, const char* key, const std::string& card)
{
    for (size_t p = kBlock; p + 80 <= bytes.size(); p += 80)
        if (bytes.compare(p, 8, Card(key, "").substr(0, 8)) == 0) {
            bytes.replace(p, 80, card);
            return;
        }
}

// A 256 x 256 image in Rice tiles of 32 x 32: float values dithered from
// seed 5 (FLOAT_IMG), or 16-bit integers (SHORT_IMG).
std::string RiceImage(const std::string& path, int imageType)
{
    ::unlink(path.c_str());
    fitsfile* f = nullptr;
    int status = 0;
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_set_compression_type(f, RICE_1, &status);
    long tile[2] = {32, 32};
    fits_set_tile_dim(f, 2, tile, &status);
    if (imageType == FLOAT_IMG) {
        fits_set_quantize_method(f, SUBTRACTIVE_DITHER_1, &status);
        fits_set_dither_seed(f, 5, &status);
    }
    long axes[2] = {256, 256};
    fits_create_img(f, imageType, 2, axes, &status);
    std::vector<float> v(256 * 256);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 1000.0f + static_cast<float>(i % 256) * (imageType == FLOAT_IMG ? 0.3f : 1.0f) +
               static_cast<float>(i % 7);
    fits_write_img(f, TFLOAT, 1, LONGLONG(v.size()), v.data(), &status);
    fits_close_file(f, &status);
    return ReadFile(path);
}

// The float image with its ZDITHER0 card made -5.
std::string NegativeDitherSeed(const std::string& path)
{
    std::string bytes = RiceImage(path, FLOAT_IMG);
    ReplaceCard(bytes, "ZDITHER0", Card("ZDITHER0", "-5"));
    return bytes;
}

// The 16-bit image whose ZIMAGE is "TRUE" and whose ZTILE2 is 0 (CFITSIO
// divides by it when it opens the HDU).
std::string TrueWordZeroTile(const std::string& path)
{
    std::string bytes = RiceImage(path, SHORT_IMG);
    ReplaceCard(bytes, "ZIMAGE", Card("ZIMAGE", "TRUE"));
    ReplaceCard(bytes, "ZTILE2", Card("ZTILE2", "0"));
    return bytes;
}

// A gzip stream of an empty primary header, count empty image extensions
// of blocks blocks each, and a small image: a group of extensions is
// deflated once and repeated.
std::string GzipManyHeaders(size_t count, size_t blocks)
{
    std::string extension = Card("XTENSION", "'IMAGE   '") + Card("BITPIX", "8") + Card("NAXIS", "0") +
                            Card("PCOUNT", "0") + Card("GCOUNT", "1");
    extension.resize(kBlock * blocks - 80, ' ');
    extension += Raw("END");
    const size_t perUnit = std::max<size_t>(1, 64 / blocks);
    std::string unit;
    for (size_t k = 0; k < perUnit; ++k)
        unit += extension;
    std::string head = Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0"), Card("EXTEND", "T")});
    for (size_t k = 0; k < count % perUnit; ++k)
        head += extension;
    std::string tail = Header({Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                               Card("NAXIS1", "8"), Card("NAXIS2", "8"), Card("PCOUNT", "0"), Card("GCOUNT", "1")});
    tail += std::string(kBlock, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    const auto deflated = [&z](const std::string& in, int flush) {
        std::string out;
        char buffer[1 << 16];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        int status = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            status = deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (flush == Z_FINISH ? status != Z_STREAM_END : z.avail_out == 0);
        return out;
    };
    std::string out = {'\x1F', '\x8B', 8, 0, 0, 0, 0, 0, 0, 3};
    out += deflated(head, Z_FULL_FLUSH);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    const std::string packed = deflated(unit, Z_FULL_FLUSH);
    const uLong unitCrc = crc32(0, reinterpret_cast<const Bytef*>(unit.data()), static_cast<uInt>(unit.size()));
    for (size_t k = 0; k < count / perUnit; ++k) {
        out += packed;
        crc = crc32_combine(crc, unitCrc, static_cast<z_off_t>(unit.size()));
    }
    out += deflated(tail, Z_FINISH);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(tail.data()), static_cast<uInt>(tail.size()));
    deflateEnd(&z);
    const uint64_t size = head.size() + uint64_t(unit.size()) * (count / perUnit) + tail.size();
    for (uint32_t v : {static_cast<uint32_t>(crc), static_cast<uint32_t>(size)})
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<char>(v >> (8 * k)));
    return out;
}

long MaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void ScanRefused(benchmark::State& state, const std::string& path)
{
    const long before = MaxRssKb();
    FitsMemoryFile inflated;
    std::string refusal;
    for (auto _ : state) {
        const FitsHeaderVerdict verdict = ScanFitsFile(path.c_str(), inflated, refusal);
        if (verdict != FitsHeaderVerdict::kUnsafe)
            state.SkipWithError("the file was not refused");
        benchmark::DoNotOptimize(refusal);
    }
    state.counters["held_MB"] = static_cast<double>(MaxRssKb() - before) / 1024.0;
    ::unlink(path.c_str());
}

void BM_GzipHeaderWithoutEnd300MB(benchmark::State& state)
{
    const std::string path = BenchPath("-endless.fits");
    WriteFile(path, GzipEndlessHeader(size_t(300) << 20));
    ScanRefused(state, path);
}
BENCHMARK(BM_GzipHeaderWithoutEnd300MB)->Unit(benchmark::kMillisecond);

void BM_HierarchTfields100Million(benchmark::State& state)
{
    const std::string path = BenchPath("-tfields.fits");
    WriteFile(path, TableOfHugeTfields());
    ScanRefused(state, path);
}
BENCHMARK(BM_HierarchTfields100Million)->Unit(benchmark::kMillisecond);

void BM_RiceFloatNegativeDitherSeed(benchmark::State& state)
{
    const std::string path = BenchPath("-dither.fits");
    WriteFile(path, NegativeDitherSeed(path));
    ScanRefused(state, path);
}
BENCHMARK(BM_RiceFloatNegativeDitherSeed)->Unit(benchmark::kMillisecond);

void BM_TrueWordBeforeZeroTile(benchmark::State& state)
{
    const std::string path = BenchPath("-true-word.fits");
    WriteFile(path, TrueWordZeroTile(path));
    ScanRefused(state, path);
}
BENCHMARK(BM_TrueWordBeforeZeroTile)->Unit(benchmark::kMillisecond);

void BM_GzipHundredThousandEmptyExtensions(benchmark::State& state)
{
    const std::string path = BenchPath("-many-headers.fits");
    WriteFile(path, GzipManyHeaders(100000, 1));
    ScanRefused(state, path);
}
BENCHMARK(BM_GzipHundredThousandEmptyExtensions)->Unit(benchmark::kMillisecond);

void BM_GzipSevenHundredHeadersOf999Blocks(benchmark::State& state)
{
    const std::string path = BenchPath("-long-headers.fits");
    WriteFile(path, GzipManyHeaders(700, 999));
    ScanRefused(state, path);
}
BENCHMARK(BM_GzipSevenHundredHeadersOf999Blocks)->Unit(benchmark::kMillisecond);

void BM_GzipEmptyExtensionsUnderTheBoundOpened(benchmark::State& state)
{
    const std::string path = BenchPath("-headers-under-bound.fits");
    WriteFile(path, GzipManyHeaders(kFitsMostHdus - 2, 1));
    const long before = MaxRssKb();
    for (auto _ : state) {
        FitsFile file;
        if (file.Open(path.c_str()) != 1)
            state.SkipWithError("the image was not read");
        (void)file.Close();
    }
    state.counters["held_MB"] = static_cast<double>(MaxRssKb() - before) / 1024.0;
    ::unlink(path.c_str());
}
BENCHMARK(BM_GzipEmptyExtensionsUnderTheBoundOpened)->Unit(benchmark::kMillisecond);

}  // namespace
