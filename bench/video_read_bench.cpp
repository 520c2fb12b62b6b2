// Reading video frames of 1920 x 1080: AVI files (rawvideo, MJPEG) of 300
// generated frames through ImageFileIter::Open into 16-bit arrays as the
// stack job does, beside FFmpeg's own decode loop of the same file in the
// same run (same threads, no conversion); and the raw video samples: 14-bit
// packed unpacking and lossless JPEG decoding of one frame, mosaic kept,
// and a recording of such frames read frame by frame, beside FFmpeg's own
// demuxer and decoder of raw video recordings where it reads the same file.
// And the index of a 2 GB recording (a sparse file of block headers).
// Counters: MP/s (megapixels per second of wall time).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/Lj92Decoder.h"
#include "image/MlvFile.h"
#include "image/MlvIndex.h"
#include "tests/image/VideoFixtures.h"

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kFrames = 300;
constexpr double kMegapixels = kW * double(kH) / 1e6;

// The generated files (gigabytes) are removed when the program ends.
struct TempFiles {
    std::vector<std::string> paths;
    ~TempFiles()
    {
        for (const std::string& p : paths)
            std::remove(p.c_str());
    }
};

std::string TempPath(const char* name)
{
    static TempFiles files;
    const char* dir = std::getenv("TMPDIR");
    files.paths.push_back(std::string(dir ? dir : "/tmp") + "/orvanex-bench-" + name);
    return files.paths.back();
}

const std::string& VideoFile(AVCodecID codec)
{
    static std::string raw, mjpeg;
    std::string& path = codec == AV_CODEC_ID_RAWVIDEO ? raw : mjpeg;
    if (path.empty()) {
        path = TempPath(codec == AV_CODEC_ID_RAWVIDEO ? "raw.avi" : "mjpeg.avi");
        if (!videotest::EncodeAvi(path, codec, codec == AV_CODEC_ID_RAWVIDEO ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUVJ420P,
                                  kW, kH, kFrames, 1))
            std::abort();
    }
    return path;
}

void ReadThroughIterator(benchmark::State& state, AVCodecID codec)
{
    const std::string& path = VideoFile(codec);
    for (auto _ : state) {
        ImageFileIter it;
        for (int n = 0; n < kFrames; ++n)
            if (!it.Open(path.c_str(), n, true, FileKindUnknown))
                state.SkipWithError(it.ErrorText());
        benchmark::DoNotOptimize(it.GetArray());
    }
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels * kFrames * double(state.iterations()), benchmark::Counter::kIsRate);
}

// FFmpeg's own loop: demux and decode every frame, no conversion.
void ReadThroughFfmpeg(benchmark::State& state, AVCodecID codec)
{
    const std::string& path = VideoFile(codec);
    for (auto _ : state)
        if (videotest::DecodeAll(path, false, [](const AVFrame&) {}) != kFrames)
            state.SkipWithError("frames");
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels * kFrames * double(state.iterations()), benchmark::Counter::kIsRate);
}

std::vector<uint16_t> Samples(int bits)
{
    std::vector<uint16_t> s(size_t(kW) * kH);
    std::mt19937 rng(7);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<uint16_t>((2048 + (i % kW) / 2 + rng() % 200) & ((1u << bits) - 1));
    return s;
}

void BM_MlvUnpack14(benchmark::State& state)
{
    const std::vector<uint8_t> packed = videotest::Pack(Samples(14), 14);
    std::vector<uint16_t> out(size_t(kW) * kH);
    for (auto _ : state) {
        UnpackMlvSamples(packed.data(), out.size(), 14, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Lj92Decode14(benchmark::State& state)
{
    const std::vector<uint8_t> stream = videotest::EncodeLj92(Samples(14), kW, kH, 14, 1);
    std::vector<uint16_t> out(size_t(kW) * kH);
    for (auto _ : state) {
        Lj92Decoder d;
        if (!d.ParseHeader(stream.data(), stream.size()) || !d.DecodeScan(out.data(), out.size()))
            state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

void PutLe(uint8_t* p, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 2 GB recording of 14-bit 1920 x 1080 frames as a sparse file: only the
// block headers are written, the frame data are holes.
const std::string& SparseRecording()
{
    static std::string path;
    if (!path.empty())
        return path;
    path = TempPath("2gb.mlv");
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0)
        std::abort();
    uint8_t mlvi[52] = {'M', 'L', 'V', 'I'};
    PutLe(mlvi + 4, sizeof mlvi, 4);
    uint8_t rawi[180] = {'R', 'A', 'W', 'I'};
    PutLe(rawi + 4, sizeof rawi, 4);
    PutLe(rawi + 16, kW, 2);
    PutLe(rawi + 18, kH, 2);
    PutLe(rawi + 44, 14, 4);
    uint64_t pos = 0;
    bool ok = ::pwrite(fd, mlvi, sizeof mlvi, 0) == ssize_t(sizeof mlvi) &&
              ::pwrite(fd, rawi, sizeof rawi, sizeof mlvi) == ssize_t(sizeof rawi);
    pos = sizeof mlvi + sizeof rawi;
    const uint64_t frameBlock = 32 + uint64_t(kW) * kH * 14 / 8;
    const uint64_t size = uint64_t(2) << 30;
    for (uint64_t n = 0; ok && pos + frameBlock <= size; ++n, pos += frameBlock) {
        uint8_t vidf[32] = {'V', 'I', 'D', 'F'};
        PutLe(vidf + 4, frameBlock, 4);
        PutLe(vidf + 8, n * 40000, 8);
        ok = ::pwrite(fd, vidf, sizeof vidf, static_cast<off_t>(pos)) == ssize_t(sizeof vidf);
    }
    ok = ok && ::ftruncate(fd, static_cast<off_t>(pos)) == 0;
    if (::close(fd) != 0 || !ok)
        std::abort();
    return path;
}

constexpr int kMlvFrames = 60;

// A recording of kMlvFrames frames of 1920 x 1080, 14-bit packed or
// lossless JPEG, all frames the same samples.
const std::string& MlvRecording(bool compressed)
{
    static std::string paths[2];
    std::string& path = paths[compressed];
    if (!path.empty())
        return path;
    path = TempPath(compressed ? "lj92.mlv" : "packed.mlv");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    uint8_t mlvi[52] = {'M', 'L', 'V', 'I', 0, 0, 0, 0, 'v', '2', '.', '0'};
    PutLe(mlvi + 4, sizeof mlvi, 4);
    PutLe(mlvi + 32, compressed ? 0x21 : 0x01, 2);
    PutLe(mlvi + 36, kMlvFrames, 4);
    PutLe(mlvi + 44, 25, 4);
    PutLe(mlvi + 48, 1, 4);
    uint8_t rawi[180] = {'R', 'A', 'W', 'I'};
    PutLe(rawi + 4, sizeof rawi, 4);
    PutLe(rawi + 16, kW, 2);
    PutLe(rawi + 18, kH, 2);
    PutLe(rawi + 44, 14, 4);
    PutLe(rawi + 48, 2048, 4);
    PutLe(rawi + 52, 15000, 4);
    PutLe(rawi + 80, 0x02010100, 4); // the colour filter pattern as FFmpeg's demuxer wants it: R G / G B
    PutLe(rawi + 96, 2, 4);
    const std::vector<uint16_t> samples = Samples(14);
    const std::vector<uint8_t> data =
        compressed ? videotest::EncodeLj92(samples, kW, kH, 14, 1) : videotest::Pack(samples, 14);
    bool ok = std::fwrite(mlvi, sizeof mlvi, 1, f) == 1 && std::fwrite(rawi, sizeof rawi, 1, f) == 1;
    for (int n = 0; ok && n < kMlvFrames; ++n) {
        uint8_t vidf[32] = {'V', 'I', 'D', 'F'};
        PutLe(vidf + 4, sizeof vidf + data.size(), 4);
        PutLe(vidf + 8, uint64_t(n) * 40000, 8);
        PutLe(vidf + 16, uint64_t(n), 4);
        ok = std::fwrite(vidf, sizeof vidf, 1, f) == 1 && std::fwrite(data.data(), data.size(), 1, f) == 1;
    }
    if (std::fclose(f) != 0 || !ok)
        std::abort();
    return path;
}

// Every frame's samples, mosaic kept, as the raw decoding receives them.
void ReadMlvSamples(benchmark::State& state, bool compressed)
{
    const std::string& path = MlvRecording(compressed);
    std::vector<uint16_t> samples;
    for (auto _ : state) {
        MlvFile file;
        if (file.Open(path.c_str()) != kMlvFrames)
            state.SkipWithError("frames");
        for (int n = 0; n < kMlvFrames; ++n)
            if (const char* error = file.ReadSamples(n, samples))
                state.SkipWithError(error);
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels * kMlvFrames * double(state.iterations()), benchmark::Counter::kIsRate);
}

// FFmpeg's demuxer and decoder of the same recording; skipped with the
// library's answer where it does not decode it.
void ReadMlvThroughFfmpeg(benchmark::State& state, bool compressed)
{
    const std::string& path = MlvRecording(compressed);
    for (auto _ : state) {
        const int decoded = videotest::DecodeAll(path, true, [](const AVFrame&) {});
        if (decoded == -1) {
            state.SkipWithError("FFmpeg does not open the recording");
            return;
        }
        if (decoded == -2) {
            state.SkipWithError("FFmpeg has no decoder for the recording's frames");
            return;
        }
        if (decoded != kMlvFrames) {
            state.SkipWithError(("FFmpeg decoded " + std::to_string(decoded) + " frames").c_str());
            return;
        }
    }
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels * kMlvFrames * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MlvIndex2GB(benchmark::State& state)
{
    const std::string& path = SparseRecording();
    for (auto _ : state) {
        MlvFile file;
        if (file.Open(path.c_str()) < 500)
            state.SkipWithError("frames");
    }
}

}  // namespace

BENCHMARK(BM_MlvIndex2GB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadThroughIterator, Rawvideo, AV_CODEC_ID_RAWVIDEO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadThroughFfmpeg, Rawvideo, AV_CODEC_ID_RAWVIDEO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadThroughIterator, Mjpeg, AV_CODEC_ID_MJPEG)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadThroughFfmpeg, Mjpeg, AV_CODEC_ID_MJPEG)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MlvUnpack14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lj92Decode14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadMlvSamples, Packed14, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadMlvThroughFfmpeg, Packed14, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadMlvSamples, Lj92, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadMlvThroughFfmpeg, Lj92, true)->Unit(benchmark::kMillisecond)->UseRealTime();
