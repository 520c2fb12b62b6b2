// Plane reads of FITS images: the length check of an HDU's data against the
// file, and the conversion of compressed tiles read as doubles into 16- or
// 8-bit samples with CFITSIO's limits (x.49 beyond the range still rounds
// into it; values inside are truncated toward zero).
#include "image/FitsPlaneReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <vector>

#include "base/ParallelChunks.h"

namespace {

// Columns packed together from the rows of a band (see PackFitsRows).
constexpr int32_t kPackColumns = 16;

// The target columns of block b from row y0 on; their number.
template <class T>
int32_t PackBlockColumns(T* data, size_t columnStride, int32_t y0, int32_t width, int32_t b, T* column[])
{
    const int32_t x0 = b * kPackColumns, n = std::min(kPackColumns, width - x0);
    for (int32_t j = 0; j < n; ++j)
        column[j] = data + static_cast<size_t>(x0 + j) * columnStride + static_cast<size_t>(y0);
    return n;
}

// A sample as a plain 16-bit FITS file holds it: big-endian, offset by
// 32768 (the sign bit flipped).
inline uint16_t FromFileOrder(uint16_t v)
{
    return static_cast<uint16_t>(__builtin_bswap16(v) ^ 0x8000u);
}

#if defined(__SSE2__)
// Eight rows of eight samples (row i at src + i * stride) turned into eight
// columns of eight samples, column j written at column[j] + r0; with
// kFileOrder the samples are converted from the file's order on the way.
template <bool kFileOrder>
inline void TurnEight(const uint16_t* src, size_t stride, uint16_t* const* column, int32_t r0)
{
    __m128i a[8];
    for (int i = 0; i < 8; ++i) {
        a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<size_t>(i) * stride));
        if constexpr (kFileOrder)
            a[i] = _mm_xor_si128(_mm_or_si128(_mm_slli_epi16(a[i], 8), _mm_srli_epi16(a[i], 8)),
                                 _mm_set1_epi16(static_cast<int16_t>(0x8000)));
    }
    // Pairs of rows, then quads, then the whole columns.
    const __m128i b0 = _mm_unpacklo_epi16(a[0], a[1]), b1 = _mm_unpackhi_epi16(a[0], a[1]);
    const __m128i b2 = _mm_unpacklo_epi16(a[2], a[3]), b3 = _mm_unpackhi_epi16(a[2], a[3]);
    const __m128i b4 = _mm_unpacklo_epi16(a[4], a[5]), b5 = _mm_unpackhi_epi16(a[4], a[5]);
    const __m128i b6 = _mm_unpacklo_epi16(a[6], a[7]), b7 = _mm_unpackhi_epi16(a[6], a[7]);
    const __m128i c0 = _mm_unpacklo_epi32(b0, b2), c1 = _mm_unpackhi_epi32(b0, b2);
    const __m128i c2 = _mm_unpacklo_epi32(b1, b3), c3 = _mm_unpackhi_epi32(b1, b3);
    const __m128i c4 = _mm_unpacklo_epi32(b4, b6), c5 = _mm_unpackhi_epi32(b4, b6);
    const __m128i c6 = _mm_unpacklo_epi32(b5, b7), c7 = _mm_unpackhi_epi32(b5, b7);
    const __m128i d[8] = {_mm_unpacklo_epi64(c0, c4), _mm_unpackhi_epi64(c0, c4), _mm_unpacklo_epi64(c1, c5),
                          _mm_unpackhi_epi64(c1, c5), _mm_unpacklo_epi64(c2, c6), _mm_unpackhi_epi64(c2, c6),
                          _mm_unpacklo_epi64(c3, c7), _mm_unpackhi_epi64(c3, c7)};
    for (int j = 0; j < 8; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column[j] + r0), d[j]);
}
#endif

// Block b of kPackColumns columns of PackFitsGreyRows. Squares of 8 x 8
// samples are turned in registers, so that every column takes a run of
// rows at once; with kFileOrder the band holds the file's bytes.
template <bool kFileOrder>
void PackGreyBlock(uint16_t* data, size_t columnStride, int32_t y0, int32_t rows, int32_t width, int32_t b,
                   const uint16_t* plane)
{
    const size_t w = static_cast<size_t>(width);
    uint16_t* column[kPackColumns];
    const int32_t n = PackBlockColumns(data, columnStride, y0, width, b, column);
    const uint16_t* const first = plane + static_cast<size_t>(b) * kPackColumns;
    int32_t r0 = 0;
#if defined(__SSE2__)
    if (n == kPackColumns)
        for (; r0 + 8 <= rows; r0 += 8)
            for (int32_t half = 0; half < kPackColumns; half += 8)
                TurnEight<kFileOrder>(first + static_cast<size_t>(r0) * w + static_cast<size_t>(half), w,
                                      column + half, r0);
#else
    if (n == kPackColumns)
        for (; r0 + kPackColumns <= rows; r0 += kPackColumns) {
            uint16_t tile[kPackColumns][kPackColumns];
            for (int32_t i = 0; i < kPackColumns; ++i)
                for (int32_t j = 0; j < kPackColumns; ++j)
                {
                    const uint16_t v = first[static_cast<size_t>(r0 + i) * w + static_cast<size_t>(j)];
                    tile[j][i] = kFileOrder ? FromFileOrder(v) : v;
                }
            for (int32_t j = 0; j < kPackColumns; ++j)
                std::memcpy(column[j] + r0, tile[j], sizeof tile[j]);
        }
#endif
    for (int32_t r = r0; r < rows; ++r) {
        const uint16_t* row = first + static_cast<size_t>(r) * w;
        for (int32_t j = 0; j < n; ++j)
            column[j][r] = kFileOrder ? FromFileOrder(row[j]) : row[j];
    }
}

#if defined(__SSE2__)
// Rows of a band read for columns (ReadGreyDirect).
constexpr int32_t kBandRows = 64;

// PackGreyBlock<true> of a whole block of a whole band: the block is turned
// in a tile of the core's nearest cache, and each column's run of the band
// then goes to memory past the caches (the frame is sampled a step later,
// after the sums of a frame have gone through the caches), so its lines are
// not read in before they are written. The same samples as PackGreyBlock;
// false, nothing written, where a column is not on a 16-byte boundary.
bool StreamGreyBlock(uint16_t* data, size_t columnStride, int32_t y0, int32_t width, int32_t b, const uint16_t* plane)
{
    uint16_t* column[kPackColumns];
    if (PackBlockColumns(data, columnStride, y0, width, b, column) != kPackColumns)
        return false;
    for (uint16_t* c : column)
        if (reinterpret_cast<uintptr_t>(c) % 16 != 0)
            return false;
    alignas(16) uint16_t tile[kPackColumns][kBandRows];
    uint16_t* turned[kPackColumns];
    for (int32_t j = 0; j < kPackColumns; ++j)
        turned[j] = tile[j];
    const size_t w = static_cast<size_t>(width);
    const uint16_t* const first = plane + static_cast<size_t>(b) * kPackColumns;
    for (int32_t r0 = 0; r0 < kBandRows; r0 += 8)
        for (int32_t half = 0; half < kPackColumns; half += 8)
            TurnEight<true>(first + static_cast<size_t>(r0) * w + static_cast<size_t>(half), w, turned + half, r0);
    for (int32_t j = 0; j < kPackColumns; ++j)
        for (int32_t r = 0; r < kBandRows; r += 8)
            _mm_stream_si128(reinterpret_cast<__m128i*>(column[j] + r),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(tile[j] + r)));
    return true;
}
#endif

// Bytes of one element of a variable-length column of type code t.
LONGLONG ElementBytes(int t, LONGLONG count)
{
    t = std::abs(t);
    if (t == TBIT)
        return (count + 7) / 8;
    return count * std::max(1, t / 10);
}

bool CompressedTableIsWhole(fitsfile* fptr, LONGLONG dataStart, LONGLONG fileLength)
{
    int status = 0;
    LONGLONG rowBytes = 0, rows = 0, heap = 0;
    if (fits_read_key(fptr, TLONGLONG, "NAXIS1", &rowBytes, nullptr, &status) ||
        fits_read_key(fptr, TLONGLONG, "NAXIS2", &rows, nullptr, &status) ||
        fits_read_key(fptr, TLONGLONG, "PCOUNT", &heap, nullptr, &status))
        return false;
    if (rowBytes < 0 || rows < 0 || heap < 0 || rowBytes > fileLength || rows > fileLength || heap > fileLength)
        return false;
    const LONGLONG table = rowBytes * rows;
    LONGLONG heapStart = table;
    if (fits_read_key(fptr, TLONGLONG, "THEAP", &heapStart, nullptr, &status)) {
        status = 0;
        heapStart = table;
    }
    if (heapStart < table || heapStart > table + heap)
        return false;
    if (dataStart + table + heap > fileLength)
        return false;
    const LONGLONG heapBytes = table + heap - heapStart; // what lies behind THEAP
    int columns = 0;
    if (fits_get_num_cols(fptr, &columns, &status))
        return false;
    for (int c = 1; c <= columns; ++c) {
        int type = 0;
        LONGLONG repeat = 0, width = 0;
        if (fits_get_coltypell(fptr, c, &type, &repeat, &width, &status))
            return false;
        if (type >= 0)
            continue;
        for (LONGLONG row = 1; row <= rows; ++row) {
            LONGLONG count = 0, offset = 0;
            if (fits_read_descriptll(fptr, c, row, &count, &offset, &status) || count < 0 || offset < 0)
                return false;
            if (count > heapBytes || offset > heapBytes || offset + ElementBytes(type, count) > heapBytes)
                return false;
        }
    }
    return true;
}

// Limits of the target type as CFITSIO's double conversions use them.
template <typename T>
struct Limits;
template <>
struct Limits<uint16_t> {
    static constexpr double kLow = -0.49, kHigh = 65535.49;
    static constexpr uint16_t kMin = 0, kMax = 65535;
};
template <>
struct Limits<int16_t> {
    static constexpr double kLow = -32768.49, kHigh = 32767.49;
    static constexpr int16_t kMin = -32768, kMax = 32767;
};
template <>
struct Limits<uint8_t> {
    static constexpr double kLow = -0.49, kHigh = 255.49;
    static constexpr uint8_t kMin = 0, kMax = 255;
};

// True when a value was clipped.
template <typename T>
bool Convert(const double* in, size_t n, T* out)
{
    bool clipped = false;
    for (size_t i = 0; i < n; ++i) {
        const double v = in[i];
        if (v < Limits<T>::kLow) {
            out[i] = Limits<T>::kMin;
            clipped = true;
        } else if (v > Limits<T>::kHigh) {
            out[i] = Limits<T>::kMax;
            clipped = true;
        } else if (std::isnan(v)) {
            out[i] = 0;
        } else {
            out[i] = static_cast<T>(v);
        }
    }
    return clipped;
}

}  // namespace

bool FitsHduDataIsWhole(fitsfile* fptr)
{
    int status = 0;
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    if (fits_get_hduaddrll(fptr, &headStart, &dataStart, &dataEnd, &status))
        return false;
    const LONGLONG fileLength = fptr->Fptr->filesize;
    if (fits_is_compressed_image(fptr, &status))
        return CompressedTableIsWhole(fptr, dataStart, fileLength);
    int naxis = 0, bitpix = 0;
    LONGLONG axes[999];
    if (fits_get_img_paramll(fptr, 999, &bitpix, &naxis, axes, &status))
        return false;
    LONGLONG bytes = naxis > 0 ? std::abs(bitpix) / 8 : 0;
    for (int k = 0; k < naxis && bytes > 0; ++k) {
        if (axes[k] < 0 || (axes[k] > 0 && bytes > fileLength / axes[k]))
            return false;
        bytes *= axes[k];
    }
    return dataStart + bytes <= fileLength;
}

void FitsPlaneReader::Begin(fitsfile* fptr, int32_t width, int32_t height, bool inRange)
{
    fptr_ = fptr;
    int status = 0;
    compressed_ = fits_is_compressed_image(fptr, &status) != 0;
    wide_ = compressed_ && !inRange;
    if (wide_) {
        // CFITSIO hands out the values as stored; the header's scale, or
        // the caller's, is applied here (see SetScale).
        scale_ = 1.0;
        zero_ = 0.0;
        int keyStatus = 0;
        if (fits_read_key(fptr, TDOUBLE, "BSCALE", &scale_, nullptr, &keyStatus))
            scale_ = 1.0;
        keyStatus = 0;
        if (fits_read_key(fptr, TDOUBLE, "BZERO", &zero_, nullptr, &keyStatus))
            zero_ = 0.0;
        fits_set_bscale(fptr, 1.0, 0.0, &status);
        int zbitpix = 0;
        keyStatus = 0;
        wideType_ = fits_read_key(fptr, TINT, "ZBITPIX", &zbitpix, nullptr, &keyStatus) == 0 && zbitpix == FLOAT_IMG
                        ? TFLOAT
                        : TDOUBLE;
    }
    int bitpix = 0;
    flipped_ = !compressed_ && inRange && fits_get_img_type(fptr, &bitpix, &status) == 0 && bitpix == SHORT_IMG;
    // A plain disk file (not one CFITSIO unpacked into memory) is read
    // directly; the length check before the read covers the data.
    char url[FLEN_FILENAME] = "";
    char name[FLEN_FILENAME] = "";
    LONGLONG head = 0, end = 0;
    if (flipped_ && fd_ < 0 && fits_url_type(fptr, url, &status) == 0 && std::strcmp(url, "file://") == 0 &&
        fits_file_name(fptr, name, &status) == 0 && fits_get_hduaddrll(fptr, &head, &dataStart_, &end, &status) == 0)
        fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
    constexpr LONGLONG kChunkSamples = LONGLONG(1) << 20;
    LONGLONG tile[3] = {width, 1, 1};
    if (compressed_) {
        for (int k = 0; k < 3; ++k) {
            char name[24];
            std::snprintf(name, sizeof name, "ZTILE%d", k + 1);
            int keyStatus = 0;
            if (fits_read_key(fptr, TLONGLONG, name, &tile[k], nullptr, &keyStatus) || tile[k] < 1)
                tile[k] = k == 0 ? width : 1;
        }
    }
    // Tiles that reach across planes are read a plane at a time.
    LONGLONG rows = height;
    if (tile[2] == 1 && tile[1] < height)
        rows = tile[1] * std::max<LONGLONG>(1, kChunkSamples / (tile[1] * width));
    chunkRows_ = static_cast<int32_t>(std::min<LONGLONG>(rows, height));
}

void FitsPlaneReader::SetScale(double scale, double zero)
{
    scale_ = scale;
    zero_ = zero;
}

int FitsPlaneReader::Read(LONGLONG first, size_t n, SampleType type, void* out)
{
    if (wide_)
        return ReadCompressed(first, n, type, out);
    if (flipped_ && type == kUnsigned16)
        return fd_ >= 0 ? ReadDirect(first, n, static_cast<uint16_t*>(out))
                        : ReadFlipped(first, n, static_cast<uint16_t*>(out));
    int status = 0;
    int anyNull = 0;
    const LONGLONG count = static_cast<LONGLONG>(n);
    switch (type) {
    case kUnsigned16: {
        uint16_t nullValue = 0;
        fits_read_img(fptr_, TUSHORT, first, count, &nullValue, out, &anyNull, &status);
        break;
    }
    case kSigned16: {
        int16_t nullValue = 0;
        fits_read_img(fptr_, TSHORT, first, count, &nullValue, out, &anyNull, &status);
        break;
    }
    case kByte: {
        uint8_t nullValue = 0;
        fits_read_img(fptr_, TBYTE, first, count, &nullValue, out, &anyNull, &status);
        break;
    }
    }
    return status == OVERFLOW_ERR ? NUM_OVERFLOW : status;
}

int FitsPlaneReader::ReadCompressed(LONGLONG first, size_t n, SampleType type, void* out)
{
    scratch_.resize(n);
    int status = 0;
    int anyNull = 0;
    if (wideType_ == TFLOAT) {
        floats_.resize(n);
        float nullValue = 0.0f;
        if (fits_read_img(fptr_, TFLOAT, first, static_cast<LONGLONG>(n), &nullValue, floats_.data(), &anyNull,
                          &status) > 0)
            return status;
        std::copy(floats_.begin(), floats_.end(), scratch_.begin());
    } else {
        double nullValue = 0.0;
        if (fits_read_img(fptr_, TDOUBLE, first, static_cast<LONGLONG>(n), &nullValue, scratch_.data(), &anyNull,
                          &status) > 0)
            return status;
    }
    // As CFITSIO scales the samples of a plain HDU: value * scale + zero.
    if (scale_ != 1.0 || zero_ != 0.0)
        for (double& v : scratch_)
            v = v * scale_ + zero_;
    bool clipped = false;
    switch (type) {
    case kUnsigned16:
        clipped = Convert(scratch_.data(), n, static_cast<uint16_t*>(out));
        break;
    case kSigned16:
        clipped = Convert(scratch_.data(), n, static_cast<int16_t*>(out));
        break;
    case kByte:
        clipped = Convert(scratch_.data(), n, static_cast<uint8_t*>(out));
        break;
    }
    return clipped ? NUM_OVERFLOW : 0;
}

FitsPlaneReader::~FitsPlaneReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FitsPlaneReader::ReadBytes(int64_t offset, size_t count, uint16_t* out) const
{
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    const size_t want = count * 2;
    size_t done = 0;
    while (done < want) {
        const ssize_t r = ::pread(fd_, bytes + done, want - done, static_cast<off_t>(offset) + off_t(done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done == want;
}

bool FitsPlaneReader::ReadSwapped(int64_t offset, size_t count, uint16_t* out) const
{
    if (!ReadBytes(offset, count, out))
        return false;
    // Each sample is swapped where it lies, eight at a time (the compiler
    // leaves the plain loop one sample at a time).
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    for (; i + 8 <= count; i += 8) {
        __m128i* p = reinterpret_cast<__m128i*>(out + i);
        const __m128i v = _mm_loadu_si128(p);
        _mm_storeu_si128(p, _mm_xor_si128(_mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)), flip));
    }
#endif
    for (; i < count; ++i)
        out[i] = FromFileOrder(out[i]);
    return true;
}

int FitsPlaneReader::ReadDirect(LONGLONG first, size_t n, uint16_t* out)
{
    const int64_t count = static_cast<int64_t>(n);
    const int64_t offset = static_cast<int64_t>(dataStart_) + (static_cast<int64_t>(first) - 1) * 2;
    constexpr int64_t kBlock = int64_t(1) << 16; // samples per read
    const int64_t blocks = (count + kBlock - 1) / kBlock;
    const uint64_t failed = ForChunks(blocks, blocks > 1, [&](int64_t b) {
        const int64_t i0 = b * kBlock;
        const int64_t m = std::min(kBlock, count - i0);
        return ReadSwapped(offset + i0 * 2, static_cast<size_t>(m), out + i0) ? 0 : 1;
    });
    return failed ? READ_ERROR : 0;
}

int FitsPlaneReader::ReadGreyDirect(LONGLONG first, int32_t width, int32_t height, uint16_t* data,
                                    size_t columnStride)
{
    // 64 rows a band: every column takes two whole cache lines of it, and
    // a band's samples stay in the cache between the read and the packing.
#if !defined(__SSE2__)
    constexpr int32_t kBandRows = 64;
#endif
    const size_t w = static_cast<size_t>(width);
    const int32_t bands = (height + kBandRows - 1) / kBandRows;
    const int64_t offset = static_cast<int64_t>(dataStart_) + (static_cast<int64_t>(first) - 1) * 2;
    // Bands are handed out one at a time: a thread the system holds back
    // keeps no share of the frame from the others. Each thread keeps its
    // band buffer from frame to frame.
    const uint64_t failed = ForChunks(bands, bands > 1, [&](int64_t b) {
        thread_local std::vector<uint16_t> band;
        try {
            if (band.size() < kBandRows * w)
                band.resize(kBandRows * w);
        } catch (const std::bad_alloc&) {
            return 1;
        }
        const int32_t y0 = static_cast<int32_t>(b) * kBandRows, rows = std::min(kBandRows, height - y0);
        // The band keeps the file's bytes; they are converted as they are
        // turned into the columns.
        if (!ReadBytes(offset + static_cast<int64_t>(y0) * static_cast<int64_t>(w) * 2,
                       static_cast<size_t>(rows) * w, band.data()))
            return 1;
        for (int32_t c = 0; c < (width + kPackColumns - 1) / kPackColumns; ++c) {
#if defined(__SSE2__)
            if (rows == kBandRows && StreamGreyBlock(data, columnStride, y0, width, c, band.data()))
                continue;
#endif
            PackGreyBlock<true>(data, columnStride, y0, rows, width, c, band.data());
        }
#if defined(__SSE2__)
        // The streamed stores are seen by every core before the band counts
        // as done.
        _mm_sfence();
#endif
        return 0;
    });
    return failed ? READ_ERROR : 0;
}

int FitsPlaneReader::ReadGreyRowsDirect(LONGLONG first, int32_t width, int32_t height, uint16_t* data)
{
    // Bands of about a quarter of a megabyte: the swap finds them in the
    // cache the read left them in.
    const size_t w = static_cast<size_t>(width);
    const int32_t bandRows = static_cast<int32_t>(std::max<size_t>(1, (size_t(1) << 17) / std::max<size_t>(w, 1)));
    const int32_t bands = (height + bandRows - 1) / bandRows;
    const int64_t offset = static_cast<int64_t>(dataStart_) + (static_cast<int64_t>(first) - 1) * 2;
    const uint64_t failed = ForChunks(bands, bands > 1, [&](int64_t b) {
        const int32_t y0 = static_cast<int32_t>(b) * bandRows, rows = std::min(bandRows, height - y0);
        const size_t count = static_cast<size_t>(rows) * w;
        return ReadSwapped(offset + static_cast<int64_t>(y0) * static_cast<int64_t>(w) * 2, count,
                           data + static_cast<size_t>(y0) * w)
                   ? 0
                   : 1;
    });
    return failed ? READ_ERROR : 0;
}

int FitsPlaneReader::ReadFlipped(LONGLONG first, size_t n, uint16_t* out)
{
    int status = 0;
    int anyNull = 0;
    int16_t nullValue = 0;
    fits_set_bscale(fptr_, 1.0, 0.0, &status);
    fits_read_img(fptr_, TSHORT, first, static_cast<LONGLONG>(n), &nullValue, out, &anyNull, &status);
    int restore = 0;
    fits_set_bscale(fptr_, 1.0, 32768.0, &restore);
    if (status != 0)
        return status;
    constexpr int64_t kBlock = int64_t(1) << 16;
    const int64_t count = static_cast<int64_t>(n), blocks = (count + kBlock - 1) / kBlock;
    ForChunks(blocks, blocks > 1, [&](int64_t b) {
        for (int64_t i = b * kBlock; i < std::min(count, (b + 1) * kBlock); ++i)
            out[i] ^= 0x8000u;
    });
    return restore;
}

void PackFitsRows(double* data, size_t columnStride, int32_t y0, int32_t rows, int32_t width, int planes,
                  const uint16_t* const plane[4])
{
    constexpr uint64_t kTag = uint64_t(0xBF8D) << 48;
    const size_t w = static_cast<size_t>(width);
    // Columns are independent; spreading them also spreads the first touch
    // (the kernel's zeroing) of a freshly allocated target over the cores.
    // A few columns are walked together, so each row of a plane is read in
    // runs of neighbouring samples while every column is written in turn.
    const bool parallel = static_cast<size_t>(rows) * w >= (size_t(1) << 16);
    const int32_t blocks = (width + kPackColumns - 1) / kPackColumns;
    ForChunks(blocks, parallel, [&](int64_t chunk) {
        const int32_t b = static_cast<int32_t>(chunk);
        double* column[kPackColumns];
        const int32_t n = PackBlockColumns(data, columnStride, y0, width, b, column);
        for (int32_t r = 0; r < rows; ++r) {
            const size_t i0 = static_cast<size_t>(r) * w + static_cast<size_t>(b) * kPackColumns;
            for (int32_t j = 0; j < n; ++j) {
                const size_t i = i0 + static_cast<size_t>(j);
                uint64_t bits;
                if (planes <= 2) {
                    const uint64_t v = plane[0][i];
                    bits = v | v << 16 | v << 32 | (planes == 2 ? uint64_t(plane[1][i]) << 48 : kTag);
                } else {
                    bits = uint64_t(plane[0][i]) | uint64_t(plane[1][i]) << 16 | uint64_t(plane[2][i]) << 32 |
                           (planes == 4 ? uint64_t(plane[3][i]) << 48 : kTag);
                }
                std::memcpy(column[j] + r, &bits, sizeof bits);
            }
        }
    });
}

void PackFitsGreyRows(uint16_t* data, size_t columnStride, int32_t y0, int32_t rows, int32_t width,
                      const uint16_t* plane)
{
    const bool parallel = static_cast<size_t>(rows) * static_cast<size_t>(width) >= (size_t(1) << 16);
    const int32_t blocks = (width + kPackColumns - 1) / kPackColumns;
    ForChunks(blocks, parallel,
              [&](int64_t b) { PackGreyBlock<false>(data, columnStride, y0, rows, width, static_cast<int32_t>(b), plane); });
}
