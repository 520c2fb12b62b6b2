// FITS writing through CFITSIO: created under a temporary name beside the
// target (CFITSIO refuses an existing file) and renamed over it when closed.
#include "image/FitsWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/BlockMemory.h"
#include "base/ParallelChunks.h"
#include "image/ImageSave.h"
#include "image/dRGB16Pixel.h"

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The comment line in ASCII: UTF-8 characters decoded (a byte that starts no
// valid sequence is taken as a Windows-1252 character).
std::string TransliterateLine(const char* p, const char* end)
{
    static const char32_t kFrom[7] = {0xE4, 0xF6, 0xFC, 0xC4, 0xD6, 0xDC, 0xDF};
    static const char* const kTo[7] = {"ae", "oe", "ue", "Ae", "Oe", "Ue", "ss"};
    std::string out;
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
            ++p;
            continue;
        }
        char32_t code = c;
        int length = 1;
        const int need = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (need > 0 && end - p >= need) {
            char32_t value = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            bool valid = true;
            for (int k = 1; k < need; ++k) {
                const unsigned char t = static_cast<unsigned char>(p[k]);
                if ((t & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                value = (value << 6) | (t & 0x3F);
            }
            if (valid) {
                code = value;
                length = need;
            }
        }
        p += length;
        const char* spelt = nullptr;
        for (int k = 0; k < 7; ++k)
            if (code == kFrom[k])
                spelt = kTo[k];
        out += spelt ? spelt : "?";
    }
    return out;
}

}  // namespace

bool WriteFitsComments(fitsfile* fptr, const char* text)
{
    if (!text || !*text)
        return false;
    const char* p = text;
    while (*p) {
        const char* end = p + std::strcspn(p, "\r\n");
        if (end > p) {
            const std::string line = TransliterateLine(p, end);
            int status = 0;
            fits_write_comment(fptr, line.c_str(), &status);
        }
        p = end + std::strspn(end, "\r\n");
    }
    return true;
}

namespace {

// Bits written first to last, each byte filled from its top bit: up to 32
// bits at a time into a 64-bit store, and after each the whole bytes out in
// one 8-byte write while the room has 8 bytes left (one at a time near its
// end).
class RiceBits {
public:
    RiceBits(uint8_t* out, int32_t room) : start_(out), p_(out), end_(out + room) {}

    // The low n bits of bits (0 < n <= 32; the rest of bits zero).
    void Put(uint64_t bits, int n)
    {
        store_ = store_ << n | bits;
        count_ += n;
        if (end_ - p_ >= 8) {
            const uint64_t top = __builtin_bswap64(store_ << (64 - count_));
            std::memcpy(p_, &top, 8);
            p_ += count_ >> 3;
            count_ &= 7;
        } else {
            Bytes();
        }
    }
    // n zero bits.
    void Zeros(int64_t n)
    {
        for (; n > 0; n -= 32)
            Put(0, static_cast<int>(std::min<int64_t>(n, 32)));
    }
    // The last byte filled with zero bits; the bytes written, or -1 when
    // they did not fit.
    int Finish()
    {
        if (count_ > 0)
            Put(0, 8 - count_);
        return failed_ ? -1 : static_cast<int>(p_ - start_);
    }

private:
    void Bytes()
    {
        for (; count_ >= 8; count_ -= 8) {
            if (p_ == end_) {
                failed_ = true;
                continue;
            }
            *p_++ = static_cast<uint8_t>(store_ >> (count_ - 8));
        }
    }

    uint64_t store_ = 0;
    int count_ = 0;
    uint8_t* const start_;
    uint8_t* p_;
    uint8_t* const end_;
    bool failed_ = false;
};

}  // namespace

int RiceCodeRow(const uint16_t* samples, int32_t count, uint8_t* out, int32_t room, int blockSize)
{
    // The coder's constants for 16-bit samples: 4 bits of split level, at
    // most 14 split bits, else the differences as they are.
    constexpr int kCodeBits = 4, kMaxSplit = 14, kRawBits = 16;
    if (count < 1 || blockSize < 1 || blockSize > 64 || room < 0)
        return -1;
    RiceBits bits(out, room);
    // The first sample as a signed short, then its difference (zero).
    bits.Put(static_cast<uint16_t>(samples[0] ^ 0x8000u), 16);
    uint16_t last = samples[0];
    uint32_t diff[64];
    for (int32_t i = 0; i < count; i += blockSize) {
        const int block = std::min<int32_t>(blockSize, count - i);
        // Differences of neighbours as 16-bit signed values (they wrap),
        // folded to unsigned: 2d for d >= 0, -2d - 1 below.
        uint32_t sum = 0;
        for (int j = 0; j < block; ++j) {
            const uint16_t next = samples[i + j];
            const int32_t d = static_cast<int16_t>(static_cast<uint16_t>(next - last));
            diff[j] = static_cast<uint32_t>(d < 0 ? ~(d * 2) : d * 2);
            sum += diff[j];
            last = next;
        }
        // The split level from the block's mean, as the coder works it out
        // in double.
        double mean = (static_cast<double>(sum) - (block / 2) - 1) / block;
        if (mean < 0)
            mean = 0.0;
        uint32_t half = static_cast<uint32_t>(mean) >> 1;
        int split = 0;
        for (; half > 0; ++split)
            half >>= 1;
        if (split >= kMaxSplit) {
            bits.Put(kMaxSplit + 1, kCodeBits);
            for (int j = 0; j < block; ++j)
                bits.Put(diff[j] & 0xFFFFu, kRawBits);
        } else if (split == 0 && sum == 0) {
            bits.Put(0, kCodeBits);
        } else {
            bits.Put(static_cast<uint32_t>(split + 1), kCodeBits);
            const uint32_t low = (1u << split) - 1;
            for (int j = 0; j < block; ++j) {
                // The top as that many zeros and a one, then the split bits.
                const uint32_t top = diff[j] >> split;
                if (top + 1 + static_cast<uint32_t>(split) <= 32) {
                    bits.Put(uint64_t(1) << split | (diff[j] & low), static_cast<int>(top) + 1 + split);
                } else {
                    bits.Zeros(top);
                    bits.Put(uint64_t(1) << split | (diff[j] & low), 1 + split);
                }
            }
        }
    }
    return bits.Finish();
}

namespace {

// The layout CFITSIO gave a new Rice-compressed unsigned 16-bit image HDU
// when its tiles are single rows of the image: the table's column of
// compressed bytes and the coder's block size.
struct RowTiles {
    int column = 0;
    int blockSize = 0;
};

bool LongKeyIs(fitsfile* fptr, const char* key, long expected)
{
    long value = 0;
    int status = 0;
    return fits_read_key_lng(fptr, key, &value, nullptr, &status) == 0 && value == expected;
}

bool TextKeyIs(fitsfile* fptr, const char* key, const char* expected)
{
    char value[FLEN_VALUE] = {};
    int status = 0;
    return fits_read_key_str(fptr, key, value, nullptr, &status) == 0 && std::strcmp(value, expected) == 0;
}

// The row tiling of the current HDU, or false when its header says anything
// else (tiles of several rows, another coder, samples stored otherwise).
bool ReadRowTiles(fitsfile* fptr, int32_t width, int32_t height, int planes, RowTiles& tiles)
{
    long blockSize = 0;
    int status = 0;
    if (fits_read_key_lng(fptr, "ZVAL1", &blockSize, nullptr, &status) || blockSize < 1 || blockSize > 64)
        return false;
    const bool rows = TextKeyIs(fptr, "ZCMPTYPE", "RICE_1") && LongKeyIs(fptr, "ZBITPIX", SHORT_IMG) &&
                      TextKeyIs(fptr, "ZNAME1", "BLOCKSIZE") && TextKeyIs(fptr, "ZNAME2", "BYTEPIX") &&
                      LongKeyIs(fptr, "ZVAL2", 2) && LongKeyIs(fptr, "BZERO", 32768) && LongKeyIs(fptr, "BSCALE", 1) &&
                      LongKeyIs(fptr, "ZTILE1", width) && LongKeyIs(fptr, "ZTILE2", 1) &&
                      (planes == 1 || LongKeyIs(fptr, "ZTILE3", 1)) &&
                      LongKeyIs(fptr, "NAXIS2", static_cast<long>(height) * planes);
    char name[] = "COMPRESSED_DATA";
    if (!rows || fits_get_colnum(fptr, CASEINSEN, name, &tiles.column, &status))
        return false;
    tiles.blockSize = static_cast<int>(blockSize);
    return true;
}

// Gets a file being written to the disk while the rest of it is still
// coded, so that the flush before it replaces the old file finds little
// left to do. On a handle of its own (CFITSIO keeps its handle to itself),
// for what already reached the system: the pages are handed to the disk as
// they come and, for a large file, flushed on a thread of its own (a flush
// costs the longer the more it has to carry). The final flush and all that
// keeps the save safe stay as they are; a flush here that fails fails the
// save, for the final one would no longer hear of that failure.
class EarlyWriteback {
public:
    EarlyWriteback(const char* path, bool large) : fd_(::open(path, O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0 || !large)
            return;
        try {
            flusher_ = std::thread([this] { Flush(); });
        } catch (const std::system_error&) {
        }
    }
    ~EarlyWriteback()
    {
        Finish();
        if (fd_ >= 0)
            ::close(fd_);
    }
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;

    // After a write: whole pages up to a little before the file's end once
    // enough of them came together. The end is left alone, for CFITSIO's
    // records still in its buffers are written there, and so is what it
    // writes again at the close (the headers, the table of row lengths).
    void Written()
    {
        struct stat st;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0)
            return;
        const off_t end = (st.st_size - kTrail) & ~off_t(kPage - 1);
        if (end - posted_ < kStep)
            return;
        posted_ = end;
        if (flusher_.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                end_ = end;
            }
            wake_.notify_one();
        } else if (::sync_file_range(fd_, started_, end - started_, SYNC_FILE_RANGE_WRITE) == 0) {
            started_ = end;
        }
    }

    // Ends the flushing (a flush under way is waited for); false when one
    // failed.
    bool Finish()
    {
        if (flusher_.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                stop_ = true;
            }
            wake_.notify_one();
            flusher_.join();
        }
        return !failed_;
    }

private:
    static constexpr off_t kPage = 4096, kStep = off_t(1) << 19, kTrail = off_t(1) << 18;

    // The flushing thread: each new stretch handed to the disk, then all of
    // the file flushed.
    void Flush()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || end_ > started_; });
            if (stop_)
                return;
            const off_t end = end_;
            lock.unlock();
            // A file system that cannot start the writes still flushes.
            ::sync_file_range(fd_, started_, end - started_, SYNC_FILE_RANGE_WRITE);
            const bool flushed = ::fdatasync(fd_) == 0 || errno == EINVAL || errno == EROFS;
            lock.lock();
            started_ = end;
            if (!flushed) {
                failed_ = true;
                return;
            }
        }
    }

    int fd_;
    off_t posted_ = 0;   // the writer's last request
    off_t started_ = 0;  // where the pages handed to the disk end
    std::thread flusher_;
    std::mutex mutex_;
    std::condition_variable wake_;
    off_t end_ = 0;  // the flusher's next stretch ends here
    bool stop_ = false, failed_ = false;
};

// Rows [y0, y0 + rows) of plane i as 16-bit samples, row y0 first (x
// fastest). Bands that do not overlap may be filled by several threads at once.
using FitsBandFill = std::function<void(int plane, int32_t y0, int32_t rows, uint16_t* samples)>;

constexpr int64_t kRowsPerChunk = 16;

// The rows of one plane Rice-coded in parallel, each as CFITSIO's own
// writer codes a tile (samples stored less 32768 as signed shorts), then
// written in row order into the table, so the file is the one CFITSIO writes
// on one core. Table row firstRow + y holds image row y. The rows come from
// the plane's samples, or else each chunk of rows from band straight into
// its member's own buffer. False on a fault.
bool WriteRiceRows(fitsfile* fptr, const RowTiles& tiles, const uint16_t* samples, const FitsBandFill* band,
                   int plane, int32_t width, int32_t height, LONGLONG firstRow, EarlyWriteback& writeback)
{
    const int64_t chunks = (height + kRowsPerChunk - 1) / kRowsPerChunk;
    // Where a chunk's code lies: in its member's buffer, from offset.
    struct Chunk {
        int slot = 0;
        size_t offset = 0;
        int lengths[kRowsPerChunk] = {};
    };
    std::vector<Chunk> coded(static_cast<size_t>(chunks));
    // Each member's band of samples and the code of its chunks one behind
    // the other, each row coded in place: a raw block takes 16 bits a sample
    // behind its 4-bit code, so twice the row's bytes is ample room for a
    // row. The buffer starts at the member's share of the plane's bytes
    // (pages untouched until coded into, huge ones asked for) and grows by
    // doubling.
    struct Scratch {
        std::vector<uint16_t> band;
        std::unique_ptr<uint8_t[]> code;
        size_t size = 0, used = 0;
    };
    const int slots = ChunkSlots();
    std::vector<Scratch> scratch(static_cast<size_t>(slots));
    const int room = static_cast<int>(std::min<int64_t>(4 * int64_t(width) + 64, INT32_MAX));
    const size_t share = 2 * static_cast<size_t>(width) * static_cast<size_t>(height) / static_cast<size_t>(slots);
    const bool parallel = int64_t(width) * height >= 65536;
    // The coded chunks go into the table in row order as they are done, by
    // whichever member finds the writer free, while the others code on: the
    // file is written by one thread at a time, and only its tail after the
    // loop. A member's buffer grows only under the writer's lock.
    std::mutex writing;
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[static_cast<size_t>(chunks)]);
    for (int64_t c = 0; c < chunks; ++c)
        done[c].store(false, std::memory_order_relaxed);
    int64_t next = 0;
    bool writeFailed = false;
    // Under the lock: the chunks from next on that are done, in turn.
    const auto writeReady = [&] {
        for (; !writeFailed && next < chunks && done[next].load(std::memory_order_acquire); ++next) {
            const Chunk& chunk = coded[static_cast<size_t>(next)];
            uint8_t* bytes = scratch[static_cast<size_t>(chunk.slot)].code.get() + chunk.offset;
            const int64_t count = std::min<int64_t>(kRowsPerChunk, height - next * kRowsPerChunk);
            int status = 0;
            for (int64_t k = 0; k < count && !writeFailed; ++k) {
                const LONGLONG row = firstRow + next * kRowsPerChunk + k;
                writeFailed = fits_write_col(fptr, TBYTE, tiles.column, row, 1, chunk.lengths[k], bytes, &status) != 0;
                bytes += chunk.lengths[k];
            }
            writeback.Written();
        }
    };
    const uint64_t faults = ForSlotChunks(chunks, parallel, [&](int64_t c, int slot) -> uint64_t {
        // A fault (no room for a code, no memory) fails the file, never the
        // team's region.
        try {
            Scratch& own = scratch[static_cast<size_t>(slot)];
            Chunk& chunk = coded[static_cast<size_t>(c)];
            chunk.slot = slot;
            chunk.offset = own.used;
            const int64_t first = c * kRowsPerChunk, count = std::min<int64_t>(kRowsPerChunk, height - first);
            const uint16_t* rows = samples ? samples + first * width : nullptr;
            if (!rows) {
                own.band.resize(static_cast<size_t>(kRowsPerChunk * width));
                (*band)(plane, static_cast<int32_t>(first), static_cast<int32_t>(count), own.band.data());
                rows = own.band.data();
            }
            for (int64_t k = 0; k < count; ++k) {
                if (own.used + static_cast<size_t>(room) > own.size) {
                    const size_t size = std::max({2 * own.size, own.used + static_cast<size_t>(room), share});
                    std::unique_ptr<uint8_t[]> grown(new uint8_t[size]);
                    BlockAdviseHugePages(grown.get(), size);
                    if (own.used)
                        std::memcpy(grown.get(), own.code.get(), own.used);
                    const std::lock_guard<std::mutex> swap(writing);
                    own.code.swap(grown);
                    own.size = size;
                }
                const int n = RiceCodeRow(rows + k * width, width, own.code.get() + own.used, room, tiles.blockSize);
                if (n < 0)
                    return 1;
                chunk.lengths[k] = n;
                own.used += static_cast<size_t>(n);
            }
            done[c].store(true, std::memory_order_release);
            if (writing.try_lock()) {
                writeReady();
                writing.unlock();
            }
            return 0;
        } catch (const std::bad_alloc&) {
            return 1;
        }
    });
    if (faults)
        return false;
    const std::lock_guard<std::mutex> last(writing);
    writeReady();
    return !writeFailed && next == chunks;
}

// Whether the closed file at path holds every HDU it announces, whole, and
// nothing behind them. CFITSIO does not hear of a write that fails while it
// empties its last buffers at the close (a disk that fills just then): the
// file then simply ends short, and such a file must not replace the old one.
bool FitsFileIsWhole(const char* path)
{
    fitsfile* fptr = nullptr;
    int status = 0;
    if (fits_open_diskfile(&fptr, path, READONLY, &status))
        return false;
    int hdus = 0;
    LONGLONG head = 0, data = 0, end = -1;
    if (fits_get_num_hdus(fptr, &hdus, &status) == 0 && hdus > 0 &&
        fits_movabs_hdu(fptr, hdus, nullptr, &status) == 0)
        fits_get_hduaddrll(fptr, &head, &data, &end, &status);
    int closeStatus = 0;
    fits_close_file(fptr, &closeStatus);
    struct stat st;
    return status == 0 && ::stat(path, &st) == 0 && st.st_size == end;
}

// The planes into a new FITS file at path; null or the text. The samples
// come from fill (a whole plane at a time) or, for 16-bit planes, from band.
// 16-bit planes in CFITSIO's default row tiles are coded on the team's
// threads, others (and all inside a parallel region) go through CFITSIO's
// own writer.
const char* WriteFitsFile(const char* path, int32_t width, int32_t height, int planes, bool bits32, bool alpha,
                          const FitsPlaneFill* fill, const FitsBandFill* band, const char* comment)
{
    // CFITSIO refuses an existing file: it makes the reserved name again.
    ::unlink(path);
    fitsfile* fptr = nullptr;
    int status = 0;
    if (fits_create_diskfile(&fptr, path, &status))
        return kFitsCreateErrorText;
    if (!bits32)
        fits_set_compression_type(fptr, RICE_1, &status);
    long axes[3] = {width, height, planes};
    fits_create_img(fptr, bits32 ? LONG_IMG : USHORT_IMG, planes > 1 ? 3 : 2, axes, &status);
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    const char* message = nullptr;
    std::optional<EarlyWriteback> writeback;
    if (status) {
        message = kFitsWriteErrorText;
    } else {
        // The rows are coded by the writer's own coder on any number of
        // threads (on one it still codes faster than CFITSIO's writer).
        RowTiles tiles;
        const bool rowTiles = !bits32 && !omp_in_parallel() && ReadRowTiles(fptr, width, height, planes, tiles);
        // The rows of a band go from the image to the coder without a plane
        // in between. Otherwise a plane of samples, zeroed as calloc gives
        // it: a large block comes as fresh pages that are not written over
        // first, so the fill below (spread over the cores) is what touches
        // them.
        std::unique_ptr<uint32_t, FreeDeleter> samples;
        if (rowTiles)
            writeback.emplace(path, int64_t(n) * planes >= (int64_t(1) << 21));
        if (!(rowTiles && band)) {
            samples.reset(static_cast<uint32_t*>(std::calloc(bits32 ? n : (n + 1) / 2, sizeof(uint32_t))));
            if (!samples)
                message = kFitsWriteErrorText;
        }
        for (int i = 0; i < planes && !message; ++i) {
            if (samples && fill) {
                (*fill)(i, samples.get());
            } else if (samples) {
                uint16_t* const out = reinterpret_cast<uint16_t*>(samples.get());
                ForChunks((height + kRowsPerChunk - 1) / kRowsPerChunk, int64_t(n) >= 65536, [&](int64_t c) {
                    const int64_t first = c * kRowsPerChunk;
                    (*band)(i, static_cast<int32_t>(first),
                            static_cast<int32_t>(std::min<int64_t>(kRowsPerChunk, height - first)),
                            out + first * width);
                });
            }
            if (rowTiles) {
                if (!WriteRiceRows(fptr, tiles, reinterpret_cast<const uint16_t*>(samples.get()), band, i, width,
                                   height, 1 + static_cast<LONGLONG>(i) * height, *writeback))
                    message = kFitsWriteErrorText;
                continue;
            }
            const LONGLONG first = 1 + static_cast<LONGLONG>(i) * static_cast<LONGLONG>(n);
            if (fits_write_img(fptr, bits32 ? TINT : TUSHORT, first, static_cast<LONGLONG>(n), samples.get(),
                               &status))
                message = kFitsWriteErrorText;
        }
    }
    if (!message) {
        int keyStatus = 0;
        if (alpha)
            fits_update_key_str(fptr, "CTYPE4", "RGBA", "Color modell", &keyStatus);
        keyStatus = 0;
        fits_update_key_str(fptr, "CTYPE3", "RGB", "Color modell", &keyStatus);
        WriteFitsComments(fptr, comment);
    }
    int closeStatus = 0;
    fits_close_file(fptr, &closeStatus);
    if (!message && (closeStatus || !FitsFileIsWhole(path)))
        message = kFitsWriteErrorText;
    // The last early flush ran on while the file was closed and checked.
    if (writeback && !writeback->Finish())
        message = kFitsWriteErrorText;
    return message;
}

// The common save road of both forms.
const char* SaveFitsFile(const char* fileName, int32_t width, int32_t height, int planes, bool bits32, bool alpha,
                         const FitsPlaneFill* fill, const FitsBandFill* band, const char* comment)
{
    return SaveImageFile(fileName, width > 0 && height > 0 && planes > 0, {kFitsCreateErrorText, kFitsWriteErrorText},
                         [&](const char* temp) {
                             return WriteFitsFile(temp, width, height, planes, bits32, alpha, fill, band, comment);
                         });
}

}  // namespace

const char* WriteFitsPlanes(const char* fileName, int32_t width, int32_t height, int planes, bool bits32,
                            bool alpha, const FitsPlaneFill& fill, const char* comment)
{
    return SaveFitsFile(fileName, width, height, planes, bits32, alpha, &fill, nullptr, comment);
}

const char* WriteFitsImage(const char* fileName, const Arry& image, bool alpha, bool grey, const char* comment)
{
    if (image.IsEmpty() || image.Rank() != 2 || !image.Data() || image.ElemType() != ArryElemType::Double)
        return kFitsCreateErrorText;
    const int planes = (grey ? 1 : 3) + (alpha ? 1 : 0);
    Arr2DIter cursor;
    cursor.Init(&image);
    const uint8_t* const start = cursor.Ptr();
    const int64_t sx = cursor.Lane(0).byteStep, sy = cursor.Lane(1).byteStep;
    const int64_t w = cursor.Lane(0).count;
    // A band of rows read a column at a time: an image held by columns
    // gives each column's run of the band from one or two cache lines,
    // where a row at a time would take a line for every sample.
    const FitsBandFill band = [=](int plane, int32_t y0, int32_t rows, uint16_t* out) {
        const int shift = 16 * (alpha && plane == planes - 1 ? 3 : plane);
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t* p = start + x * sx + y0 * sy;
            // The run of a column a few steps on, fetched early.
            if (x + 8 < w) {
                __builtin_prefetch(p + 8 * sx);
                __builtin_prefetch(p + 8 * sx + (rows - 1) * sy);
            }
            for (int32_t r = 0; r < rows; ++r, p += sy)
                out[r * w + x] = static_cast<uint16_t>(ElementBits(reinterpret_cast<const double*>(p)) >> shift);
        }
    };
    return SaveFitsFile(fileName, static_cast<int32_t>(image.GetDimSize(0)), static_cast<int32_t>(image.GetDimSize(1)),
                        planes, false, alpha, nullptr, &band, comment);
}
