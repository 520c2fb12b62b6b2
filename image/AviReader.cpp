// The AVI reader of the image reader table: the video stream stays open
// between the frames of one file, each frame comes as a 24-bit bitmap or a
// dRGB16Pixel array (bottom row first), and the frame count comes with the
// list of key frames.
#include "image/ImageFileReaders.h"

#include "base/Arry.h"
#include "base/Arr2DIter.h"
#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/VideoStream.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

class AviReader : public ImageReader {
public:
    bool ClosesSourceFirst() const override { return false; }

    bool Open(ImageFileIter& it, const ImageReadRequest& r) override
    {
        CloseReaderHandle(r.handle);
        if (!OpenStream(it, r.name))
            return false;
        if (const char* error = stream_->PrepareDecoder()) {
            it.SetError(error);
            return false;
        }
        const int32_t w = stream_->Width(), h = stream_->Height();
        Arr2DIter cursor;
        if (!it.PrepareTarget(w, h, r.asArray, &cursor, false))
            return false;
        bool read;
        if (!r.asArray) {
            read = stream_->ReadFrame(r.frameIndex, cursor.SetPos(0, 0), cursor.Lane(1).byteStep);
        } else {
            // The frame goes from the converter to the array in bands that
            // stay in the caches; the first stored row (the bottom one) is
            // array row 0.
            read = stream_->DecodeFrame(r.frameIndex);
            const size_t line = (size_t(w) * 3 + 63) & ~size_t(63);
            band_.resize(line * kBandRows + VideoStream::kRowSlack);
            for (int32_t top = 0; read && top < h; top += kBandRows) {
                const int32_t n = std::min(kBandRows, h - top);
                read = stream_->ConvertRows(top, n, band_.data(), line);
                if (read)
                    StoreRows(cursor, w, h - top - n, n, band_.data() + size_t(n - 1) * line,
                              -static_cast<ptrdiff_t>(line));
            }
#if defined(__x86_64__)
            _mm_sfence();
#endif
        }
        if (!read) {
            it.CloseSource();
            it.SetError(kAviFrameReadText);
            return false;
        }
        it.ResetCursor();
        TakeFacts(it);
        return true;
    }

    bool ReadInfo(ImageFileIter& it, const ImageReadRequest& r) override
    {
        CloseReaderHandle(r.handle);
        if (!OpenStream(it, r.name))
            return false;
        TakeFacts(it);
        return true;
    }

    int FrameCount(const ImageReadRequest& r, Arry* list) override
    {
        CloseReaderHandle(r.handle);
        return GetAviFrameCount(r.name, list);
    }

private:
    static constexpr int32_t kBandRows = 64;

    static constexpr uint64_t kTagBits = uint64_t(dRGB16Pixel::kTag) << 48;

    // A pixel's B, G, R bytes as an element: each byte the high byte of its
    // 16-bit channel, red first, under the colour tag.
    static uint64_t BgrBits(const uint8_t* bgr)
    {
        return uint64_t(bgr[2]) << 8 | uint64_t(bgr[1]) << 24 | uint64_t(bgr[0]) << 40 | kTagBits;
    }

    // Rows of B, G, R pixels into array rows firstRow … firstRow + h - 1.
    // Array columns are contiguous and the rows come row by row, so the band
    // is turned in tiles: a tile is read row by row into a small
    // column-major buffer, then written out column by column, each page of
    // the array visited once per tile for a run of bytes. A frame's array is
    // far larger than the caches and is not read again before the next
    // frame overwrites it: the elements are streamed past the caches, which
    // saves reading every line in before it is written (the caller fences).
    static void StoreRows(Arr2DIter& cursor, int32_t w, int32_t firstRow, int32_t h, const uint8_t* rows,
                          ptrdiff_t step)
    {
#if defined(__x86_64__)
        if (cursor.Lane(1).byteStep == sizeof(double) && HasAvx2()) {
            StoreRowsAvx2(cursor.SetPos(0, firstRow), cursor.Lane(0).byteStep, w, h, rows, step);
            return;
        }
#endif
        constexpr int32_t kTile = 64;
        alignas(64) uint64_t tile[kTile][kTile]; // [x][y]
        uint8_t* origin = cursor.SetPos(0, firstRow);
        const int64_t xStep = cursor.Lane(0).byteStep;
        const int64_t yStep = cursor.Lane(1).byteStep;
        for (int32_t y0 = 0; y0 < h; y0 += kTile) {
            const int32_t ny = std::min(h - y0, kTile);
            for (int32_t x0 = 0; x0 < w; x0 += kTile) {
                const int32_t nx = std::min(w - x0, kTile);
                for (int32_t y = 0; y < ny; ++y) {
                    const uint8_t* bgr = rows + (y0 + y) * step + size_t(x0) * 3;
                    for (int32_t x = 0; x < nx; ++x, bgr += 3)
                        tile[x][y] = BgrBits(bgr);
                }
                for (int32_t x = 0; x < nx; ++x) {
                    uint8_t* column = origin + (x0 + x) * xStep + y0 * yStep;
                    StoreRun(column, yStep, tile[x], ny);
                }
            }
        }
    }

#if defined(__x86_64__)
    static bool HasAvx2()
    {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }

    // Four pixels of B, G, R bytes as four elements. The second load reads
    // two bytes past the fourth pixel; at a row's end they come from a copy.
    __attribute__((target("avx2"), always_inline)) static inline __m256i SpreadFour(const uint8_t* bgr, bool rowEnd,
                                                                                    __m256i spread, __m256i tag)
    {
        const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bgr));
        __m128i hi;
        if (!rowEnd) {
            hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bgr + 6));
        } else {
            uint64_t bytes = 0;
            std::memcpy(&bytes, bgr + 6, 6);
            hi = _mm_cvtsi64_si128(static_cast<long long>(bytes));
        }
        return _mm256_or_si256(_mm256_shuffle_epi8(_mm256_set_m128i(hi, lo), spread), tag);
    }

    // Four rows of four pixels from row as four columns of four elements.
    __attribute__((target("avx2"), always_inline)) static inline void TurnFour(const uint8_t* row, ptrdiff_t step,
                                                                               bool rowEnd, __m256i spread,
                                                                               __m256i tag, __m256i col[4])
    {
        const __m256i r0 = SpreadFour(row, rowEnd, spread, tag);
        const __m256i r1 = SpreadFour(row + step, rowEnd, spread, tag);
        const __m256i r2 = SpreadFour(row + 2 * step, rowEnd, spread, tag);
        const __m256i r3 = SpreadFour(row + 3 * step, rowEnd, spread, tag);
        const __m256i t0 = _mm256_unpacklo_epi64(r0, r1), t1 = _mm256_unpackhi_epi64(r0, r1);
        const __m256i t2 = _mm256_unpacklo_epi64(r2, r3), t3 = _mm256_unpackhi_epi64(r2, r3);
        col[0] = _mm256_permute2x128_si256(t0, t2, 0x20);
        col[1] = _mm256_permute2x128_si256(t1, t3, 0x20);
        col[2] = _mm256_permute2x128_si256(t0, t2, 0x31);
        col[3] = _mm256_permute2x128_si256(t1, t3, 0x31);
    }

    __attribute__((target("avx2"), always_inline)) static inline void PutFour(__m256i* to, __m256i v, bool streamed)
    {
        if (streamed)
            _mm256_stream_si256(to, v);
        else
            _mm256_storeu_si256(to, v);
    }

    // The same pixels with wide registers, for arrays whose columns are
    // contiguous: four rows of four pixels are spread into four registers
    // (a shuffle each) and turned four by four, so that each of the four
    // columns receives its run in 32-byte stores. Bits as the scalar path's.
    __attribute__((target("avx2"))) static void StoreRowsAvx2(uint8_t* origin, int64_t xStep, int32_t w, int32_t h,
                                                              const uint8_t* rows, ptrdiff_t step)
    {
        // Two pixels of B, G, R bytes per 128-bit lane become two elements
        // as BgrBits makes them.
        const __m256i spread = _mm256_setr_epi8(-1, 2, -1, 1, -1, 0, -1, -1, -1, 5, -1, 4, -1, 3, -1, -1, //
                                                -1, 2, -1, 1, -1, 0, -1, -1, -1, 5, -1, 4, -1, 3, -1, -1);
        const __m256i tag = _mm256_set1_epi64x(static_cast<long long>(kTagBits));
        // When every column starts at the same place within a cache line
        // (the column step a multiple of 64; else within 32 bytes), the
        // groups of four bypass the caches in 32-byte stores over whole
        // lines only. The elements of a run's first and last lines, which
        // the band before or after shares, are stored through the caches:
        // a line that the write-combining buffers flush half written costs
        // a read of the line in memory, many times the store itself. Columns
        // not even 32-byte aligned alike get their groups as they lie.
        const uintptr_t base = reinterpret_cast<uintptr_t>(origin);
        const bool streamed = (base & 7) == 0 && (xStep & 31) == 0;
        const uintptr_t span = (xStep & 63) == 0 ? 64 : 32;
        const int32_t unit = streamed ? int32_t(span / 8) : 4; // elements a stretch of groups is made of
        const int32_t first = std::min(streamed ? int32_t(((span - (base & (span - 1))) & (span - 1)) / 8) : 0, h);
        const int32_t last = first + ((h - first) & ~(unit - 1)); // the groups are rows first … last - 1

        auto element = [&](int32_t x, int32_t y) { return BgrBits(rows + y * step + size_t(x) * 3); };
        for (int32_t x = 0; x + 4 <= w; x += 4) {
            uint8_t* c = origin + x * xStep;
            const bool rowEnd = x + 4 == w;
            const uint8_t* pixels = rows + size_t(x) * 3;
            // Eight rows at a time, so that each column gets a whole line
            // in two neighbouring stores; four where only four are left.
            int32_t g = first;
            for (; g + 8 <= last; g += 8) {
                __m256i a[4], b[4];
                TurnFour(pixels + g * step, step, rowEnd, spread, tag, a);
                TurnFour(pixels + (g + 4) * step, step, rowEnd, spread, tag, b);
#pragma GCC unroll 4
                for (int k = 0; k < 4; ++k) {
                    auto* to = reinterpret_cast<__m256i*>(c + k * xStep + g * 8);
                    PutFour(to, a[k], streamed);
                    PutFour(to + 1, b[k], streamed);
                }
            }
            if (g < last) {
                __m256i a[4];
                TurnFour(pixels + g * step, step, rowEnd, spread, tag, a);
#pragma GCC unroll 4
                for (int k = 0; k < 4; ++k)
                    PutFour(reinterpret_cast<__m256i*>(c + k * xStep + g * 8), a[k], streamed);
            }
            // The rows before and after the groups.
            for (int32_t k = 0; k < 4; ++k) {
                for (int32_t y = 0; y < first; ++y)
                    SetElementBits(reinterpret_cast<double*>(c + k * xStep + y * 8), element(x + k, y));
                for (int32_t y = last; y < h; ++y)
                    SetElementBits(reinterpret_cast<double*>(c + k * xStep + y * 8), element(x + k, y));
            }
        }
        // The columns past the last group of four.
        for (int32_t x = w & ~3; x < w; ++x)
            for (int32_t y = 0; y < h; ++y)
                SetElementBits(reinterpret_cast<double*>(origin + x * xStep + y * 8), element(x, y));
    }
#endif

    static void StoreRun(uint8_t* first, int64_t step, const uint64_t* bits, int32_t n)
    {
#if defined(__x86_64__)
        if (step == sizeof(double) && (reinterpret_cast<uintptr_t>(first) & 7) == 0) {
            auto* out = reinterpret_cast<long long*>(first);
            for (int32_t i = 0; i < n; ++i)
                _mm_stream_si64(out + i, static_cast<long long>(bits[i]));
            return;
        }
#endif
        for (int32_t i = 0; i < n; ++i)
            SetElementBits(reinterpret_cast<double*>(first + i * step), bits[i]);
    }

    void TakeFacts(ImageFileIter& it) const
    {
        it.SetError(nullptr);
        it.width = stream_->Width();
        it.height = stream_->Height();
        it.channels = 3;
        it.bits = 8;
        it.formatCode = kFormatAvi;
    }

    // The stream of the file, kept open from the frame before when it is the
    // same file.
    bool OpenStream(ImageFileIter& it, const char* name)
    {
        if (stream_ && name_ == name)
            return true;
        stream_.reset();
        name_.clear();
        it.SetOpenReader(0, nullptr);
        const char* error = nullptr;
        std::unique_ptr<VideoStream> stream = VideoStream::Open(name, &error);
        if (!stream) {
            it.SetError(error);
            return false;
        }
        // A stream without frames is no video to read from.
        if (stream->Length() < 1) {
            it.SetError(kAviNoFramesText);
            return false;
        }
        stream_ = std::move(stream);
        name_ = name;
        it.SetOpenReader(FileKindAvi, name);
        return true;
    }

    std::unique_ptr<VideoStream> stream_;
    std::vector<uint8_t> band_;
    std::string name_;
};

}  // namespace

int GetAviFrameCount(const char* fileName, Arry* keyFrames)
{
    const char* error = nullptr;
    const std::unique_ptr<VideoStream> stream = VideoStream::Open(fileName, &error);
    if (!stream || stream->Length() <= 0)
        return 0;
    if (keyFrames) {
        // The stream's length is bounded by the file's size; a list that
        // still cannot be made leaves the caller's list as it was and the
        // file counts as holding no frames, as the frame-count callers
        // expect no exception.
        try {
            const std::vector<int32_t> keys = stream->KeyFrames(0);
            Arry list;
            list.Init1D(ArryElemType::Int, static_cast<uint32_t>(stream->Length()) + 1);
            list.FillZero();
            auto* slots = reinterpret_cast<int32_t*>(list.Data());
            slots[0] = static_cast<int32_t>(keys.size());
            for (size_t i = 0; i < keys.size(); ++i)
                slots[i + 1] = keys[i];
            *keyFrames = std::move(list);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return stream->Length();
}

std::unique_ptr<ImageReader> MakeAviReader()
{
    return std::make_unique<AviReader>();
}
