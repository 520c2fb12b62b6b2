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
        constexpr int32_t kTile = 64;
        alignas(64) uint64_t tile[kTile][kTile]; // [x][y]
        uint8_t* origin = cursor.SetPos(0, firstRow);
        const int64_t xStep = cursor.Lane(0).byteStep;
        const int64_t yStep = cursor.Lane(1).byteStep;
        constexpr uint64_t kTag = uint64_t(dRGB16Pixel::kTag) << 48;
        for (int32_t y0 = 0; y0 < h; y0 += kTile) {
            const int32_t ny = std::min(h - y0, kTile);
            for (int32_t x0 = 0; x0 < w; x0 += kTile) {
                const int32_t nx = std::min(w - x0, kTile);
                for (int32_t y = 0; y < ny; ++y) {
                    const uint8_t* bgr = rows + (y0 + y) * step + size_t(x0) * 3;
                    for (int32_t x = 0; x < nx; ++x, bgr += 3)
                        tile[x][y] = uint64_t(bgr[2]) << 8 | uint64_t(bgr[1]) << 24 | uint64_t(bgr[0]) << 40 | kTag;
                }
                for (int32_t x = 0; x < nx; ++x) {
                    uint8_t* column = origin + (x0 + x) * xStep + y0 * yStep;
                    StoreRun(column, yStep, tile[x], ny);
                }
            }
        }
    }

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
        const std::vector<int32_t> keys = stream->KeyFrames(0);
        keyFrames->Init1D(ArryElemType::Int, static_cast<uint32_t>(stream->Length()) + 1);
        keyFrames->FillZero();
        auto* slots = reinterpret_cast<int32_t*>(keyFrames->Data());
        slots[0] = static_cast<int32_t>(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            slots[i + 1] = keys[i];
    }
    return stream->Length();
}

std::unique_ptr<ImageReader> MakeAviReader()
{
    return std::make_unique<AviReader>();
}
