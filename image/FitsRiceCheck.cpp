// Bounds-checked walk of Rice streams as CFITSIO's decoder reads them: per
// block a code of 3, 4 or 5 bits (1-, 2-, 4-byte pixels) selects all-equal,
// raw or split coding; only the bytes consumed are followed, not the values.
// GZIP tiles are held to what their compressed length can produce, and each
// stream must end within its tile's bytes. HCOMPRESS and PLIO tiles are
// walked by FitsTileStreams; tiles stored uncompressed must fit their pixels.
#include "image/FitsRiceCheck.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <zlib.h>

#include "image/FitsPlaneReader.h"
#include "image/FitsTileStreams.h"

namespace {

class BitReader {
public:
    BitReader(const uint8_t* bytes, size_t length) : p_(bytes), end_(bytes + length) {}

    // Next byte of the stream; false past its end.
    bool Next(uint32_t& byte)
    {
        if (p_ >= end_)
            return false;
        byte = *p_++;
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Position of the highest set bit plus one (b is not 0).
int HighestBit(uint32_t b)
{
    return 32 - __builtin_clz(b);
}

// The tiles of a compressed image: its axes and tile sizes.
struct TileGrid {
    int naxis = 0;
    LONGLONG axes[9] = {};
    LONGLONG tiles[9] = {};

    bool Read(fitsfile* fptr)
    {
        int status = 0;
        if (fits_read_key(fptr, TINT, "ZNAXIS", &naxis, nullptr, &status) || naxis < 1 || naxis > 9)
            return false;
        for (int k = 0; k < naxis; ++k) {
            char name[24];
            std::snprintf(name, sizeof name, "ZNAXIS%d", k + 1);
            if (fits_read_key(fptr, TLONGLONG, name, &axes[k], nullptr, &status) || axes[k] <= 0)
                return false;
            std::snprintf(name, sizeof name, "ZTILE%d", k + 1);
            int keyStatus = 0;
            if (fits_read_key(fptr, TLONGLONG, name, &tiles[k], nullptr, &keyStatus))
                tiles[k] = k == 0 ? axes[0] : 1; // row by row when absent
            if (tiles[k] <= 0)
                return false;
        }
        return true;
    }

    // Pixels of the tile in table row row (1-based): tiles at the far edges
    // are cut by the image. Saturates rather than wraps.
    uint64_t Pixels(LONGLONG row) const
    {
        LONGLONG index = row - 1;
        uint64_t nx = 1;
        for (int k = 0; k < naxis; ++k) {
            const LONGLONG count = (axes[k] + tiles[k] - 1) / tiles[k];
            const LONGLONG t = index % count;
            index /= count;
            const auto n = static_cast<uint64_t>(std::min(tiles[k], axes[k] - t * tiles[k]));
            nx = nx > UINT64_MAX / n ? UINT64_MAX : nx * n;
        }
        return nx;
    }
};

int CompressionType(fitsfile* fptr, char (&type)[FLEN_VALUE])
{
    int status = 0;
    if (!fits_is_compressed_image(fptr, &status) || status)
        return 0;
    return fits_read_key(fptr, TSTRING, "ZCMPTYPE", type, nullptr, &status) ? -1 : 1;
}

// Reads the bytes of every tile stored in column (a tile without bytes
// there: in floatColumn when it is not 0) a batch at a time and walks the
// batch's tiles with check(bytes, length, pixels) in parallel: each walk
// only reads its own bytes, so the verdict is the one of a walk tile by
// tile. False when a descriptor or a tile's bytes cannot be read, or check
// refuses a tile. A batch holds at least one tile and stops near
// kBatchBytes.
template <class T, class Check>
bool EveryTileStreamPasses(fitsfile* fptr, const TileGrid& grid, int column, int floatColumn, const Check& check)
{
    // The elements as CFITSIO reads them for its decoder: bytes, or the
    // 16-bit words of a PLIO line list.
    constexpr int kType = sizeof(T) == 1 ? TBYTE : TSHORT;
    int status = 0;
    LONGLONG rows = 0;
    fits_get_num_rowsll(fptr, &rows, &status);
    if (status)
        return false;
    constexpr size_t kBatchTiles = 256;
    constexpr size_t kBatchBytes = size_t(16) << 20;
    constexpr size_t kParallelBytes = size_t(1) << 20;
    std::vector<std::vector<T>> streams(kBatchTiles);
    std::vector<uint64_t> pixels(kBatchTiles);
    for (LONGLONG row = 1; row <= rows;) {
        size_t batch = 0, bytes = 0;
        for (; row <= rows && batch < kBatchTiles && bytes < kBatchBytes; ++row) {
            int from = column;
            LONGLONG repeat = 0, offset = 0;
            if (fits_read_descriptll(fptr, column, row, &repeat, &offset, &status) || repeat < 0)
                return false;
            if (repeat == 0 && floatColumn > 0) {
                from = floatColumn;
                if (fits_read_descriptll(fptr, floatColumn, row, &repeat, &offset, &status) || repeat < 0)
                    return false;
            }
            if (repeat == 0)
                continue; // a tile stored another way (uncompressed or null)
            if (repeat > (LONGLONG(1) << 31))
                return false;
            std::vector<T>& stream = streams[batch];
            stream.resize(static_cast<size_t>(repeat));
            int anyNull = 0;
            if (fits_read_col(fptr, kType, from, row, 1, repeat, nullptr, stream.data(), &anyNull, &status))
                return false;
            pixels[batch++] = grid.Pixels(row);
            bytes += stream.size() * sizeof(T);
        }
        const int count = static_cast<int>(batch);
        int refused = 0;
        // A batch of small tiles is walked faster than the threads are woken;
        // on a busy machine a parallel region per such batch costs far more.
        const bool parallel = count > 1 && bytes >= kParallelBytes;
#pragma omp parallel for schedule(dynamic) reduction(| : refused) if (parallel)
        for (int j = 0; j < count; ++j) {
            const std::vector<T>& stream = streams[static_cast<size_t>(j)];
            if (!check(stream.data(), stream.size(), pixels[static_cast<size_t>(j)]))
                refused |= 1;
        }
        if (refused)
            return false;
        // Large streams are not kept across batches, so at most a batch's
        // worth of memory stays in use.
        for (size_t j = 0; j < batch; ++j)
            if (streams[j].capacity() * sizeof(T) > kBatchBytes / kBatchTiles)
                std::vector<T>().swap(streams[j]);
    }
    return true;
}

}  // namespace

bool GzipStreamEndsWithin(const uint8_t* bytes, size_t length, uint64_t most)
{
    uint64_t produced = 0;
    return GzipStreamInflatesWithin(bytes, length, most, produced);
}

bool GzipStreamInflatesWithin(const uint8_t* bytes, size_t length, uint64_t most, uint64_t& produced)
{
    produced = 0;
    if (length > UINT32_MAX)
        return false;
    z_stream z{};
    // A gzip member as CFITSIO writes it, or a bare zlib stream.
    if (inflateInit2(&z, 15 + 32) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = static_cast<uInt>(length);
    // The output is counted, not kept.
    uint8_t scratch[16384];
    int result = Z_OK;
    // Every call that returns Z_OK has used input or made output, and both
    // are bounded: the loop ends.
    while (result == Z_OK && produced <= most) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        result = inflate(&z, Z_NO_FLUSH);
        produced += sizeof scratch - z.avail_out;
    }
    inflateEnd(&z);
    return result == Z_STREAM_END && produced <= most;
}

bool RiceStreamIsWhole(const uint8_t* bytes, size_t length, uint64_t nx, int blockSize, int bytePix)
{
    int fsBits, fsMax, bBits;
    switch (bytePix) {
    case 1: fsBits = 3; fsMax = 6; bBits = 8; break;
    case 2: fsBits = 4; fsMax = 14; bBits = 16; break;
    case 4: fsBits = 5; fsMax = 25; bBits = 32; break;
    default: return false;
    }
    if (blockSize <= 0 || length < static_cast<size_t>(bytePix) + 1)
        return false;
    BitReader in(bytes + bytePix, length - bytePix);
    uint32_t byte;
    uint64_t b; // bit buffer; nbits valid low bits
    if (!in.Next(byte))
        return false;
    b = byte;
    int nbits = 8;
    for (uint64_t i = 0; i < nx;) {
        nbits -= fsBits;
        while (nbits < 0) {
            if (!in.Next(byte))
                return false;
            b = (b << 8) | byte;
            nbits += 8;
        }
        const int fs = static_cast<int>(b >> nbits) - 1;
        b &= (uint64_t(1) << nbits) - 1;
        const uint64_t imax = std::min<uint64_t>(i + static_cast<uint64_t>(blockSize), nx);
        if (fs < 0) {
            i = imax;
        } else if (fs == fsMax) {
            // Raw differences of bBits bits each.
            for (; i < imax; ++i) {
                int k = bBits - nbits;
                for (k -= 8; k >= 0; k -= 8)
                    if (!in.Next(byte))
                        return false;
                if (nbits > 0) {
                    if (!in.Next(byte))
                        return false;
                    b = byte & ((uint32_t(1) << nbits) - 1);
                } else {
                    b = 0;
                }
            }
        } else if (fs > fsMax) {
            return false;
        } else {
            for (; i < imax; ++i) {
                // Unary high part: zero bits up to the next one bit.
                while (b == 0) {
                    if (!in.Next(byte))
                        return false;
                    b = byte;
                    nbits += 8;
                }
                const int nzero = nbits - HighestBit(static_cast<uint32_t>(b));
                nbits -= nzero + 1;
                b ^= uint64_t(1) << nbits;
                nbits -= fs;
                while (nbits < 0) {
                    if (!in.Next(byte))
                        return false;
                    b = (b << 8) | byte;
                    nbits += 8;
                }
                b &= (uint64_t(1) << nbits) - 1;
            }
        }
    }
    return true;
}

bool GzipTilesCanHoldTheirPixels(fitsfile* fptr)
{
    char type[FLEN_VALUE] = "";
    if (CompressionType(fptr, type) != 1 || (std::strcmp(type, "GZIP_1") != 0 && std::strcmp(type, "GZIP_2") != 0))
        return true;
    TileGrid grid;
    int status = 0;
    if (!FitsHduDataIsWhole(fptr) || !grid.Read(fptr))
        return false;
    int zbitpix = 0;
    if (fits_read_key(fptr, TINT, "ZBITPIX", &zbitpix, nullptr, &status))
        return false;
    const uint64_t bytePix = static_cast<uint64_t>(std::clamp(std::abs(zbitpix) / 8, 1, 8));
    int column = 0;
    if (fits_get_colnum(fptr, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status))
        return false;
    // Unquantised floating-point tiles go to a column of their own.
    int floatColumn = 0;
    int floatStatus = 0;
    fits_get_colnum(fptr, CASEINSEN, const_cast<char*>("GZIP_COMPRESSED_DATA"), &floatColumn, &floatStatus);
    if (floatStatus)
        floatColumn = 0;
    LONGLONG rows = 0;
    fits_get_num_rowsll(fptr, &rows, &status);
    if (status)
        return false;
    // First the claims alone, from the descriptors: no byte is read for a
    // tile that no stream of its length could fill.
    for (LONGLONG row = 1; row <= rows; ++row) {
        LONGLONG repeat = 0, offset = 0;
        if (fits_read_descriptll(fptr, column, row, &repeat, &offset, &status) || repeat < 0)
            return false;
        if (repeat == 0 && floatColumn > 0 &&
            (fits_read_descriptll(fptr, floatColumn, row, &repeat, &offset, &status) || repeat < 0))
            return false;
        if (repeat == 0)
            continue; // a tile stored another way (uncompressed or null)
        const uint64_t pixels = grid.Pixels(row);
        const uint64_t most = (static_cast<uint64_t>(repeat) + 1) * kDeflateMaxRatio;
        if (pixels > most / bytePix)
            return false;
    }
    // Then every stream must end within its tile's bytes: CFITSIO grows its
    // buffer for as long as a stream has not ended, without a bound. It
    // takes the tile's sample type from the size it inflated to and
    // converts it by ZBITPIX, so the size must be one ZBITPIX allows:
    // its own sample size, or 4-byte quantised samples of a double image.
    const uint64_t other = zbitpix == DOUBLE_IMG ? 4 : bytePix;
    return EveryTileStreamPasses<uint8_t>(fptr, grid, column, floatColumn,
                                          [bytePix, other](const uint8_t* bytes, size_t length, uint64_t pixels) {
                                              uint64_t produced = 0;
                                              return GzipStreamInflatesWithin(bytes, length, pixels * bytePix,
                                                                              produced) &&
                                                     (produced == pixels * bytePix || produced == pixels * other);
                                          });
}

bool RiceTilesAreWhole(fitsfile* fptr)
{
    char type[FLEN_VALUE] = "";
    int status = 0;
    if (CompressionType(fptr, type) != 1 || (std::strcmp(type, "RICE_1") != 0 && std::strcmp(type, "RICE_ONE") != 0))
        return true;
    // Every tile's bytes lie in the heap and the file before any is read.
    TileGrid grid;
    if (!FitsHduDataIsWhole(fptr) || !grid.Read(fptr))
        return false;
    // The block size and sample size CFITSIO decodes with: ZVAL1 and ZVAL2
    // whatever ZNAME1 and ZNAME2 say, 4 bytes when ZVAL2 is absent, the two
    // swapped when they are given the other way round; a sample size other
    // than 1 or 2 decodes 4-byte samples.
    int blockSize = 0;
    if (fits_read_key(fptr, TINT, "ZVAL1", &blockSize, nullptr, &status))
        return false;
    int bytePix = 4;
    int keyStatus = 0;
    if (fits_read_key(fptr, TINT, "ZVAL2", &bytePix, nullptr, &keyStatus))
        bytePix = 4;
    if (blockSize < 16 && bytePix > 8)
        std::swap(blockSize, bytePix);
    if (bytePix != 1 && bytePix != 2)
        bytePix = 4;
    int column = 0;
    if (fits_get_colnum(fptr, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status))
        return false;
    return EveryTileStreamPasses<uint8_t>(fptr, grid, column, 0,
                                          [blockSize, bytePix](const uint8_t* bytes, size_t length, uint64_t pixels) {
                                              return RiceStreamIsWhole(bytes, length, pixels, blockSize, bytePix);
                                          });
}

namespace {

// The tiles of a table compressed as compression (its ZCMPTYPE), each
// stream of COMPRESSED_DATA passed to check; true for another compression.
template <class T, class Check>
bool StreamsOfCompressionAreWhole(fitsfile* fptr, const char* compression, const Check& check)
{
    char type[FLEN_VALUE] = "";
    if (CompressionType(fptr, type) != 1 || std::strcmp(type, compression) != 0)
        return true;
    TileGrid grid;
    int status = 0, column = 0;
    if (!FitsHduDataIsWhole(fptr) || !grid.Read(fptr) ||
        fits_get_colnum(fptr, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status))
        return false;
    return EveryTileStreamPasses<T>(fptr, grid, column, 0, check);
}

}  // namespace

bool HcompressTilesAreWhole(fitsfile* fptr)
{
    return StreamsOfCompressionAreWhole<uint8_t>(fptr, "HCOMPRESS_1", HcompressStreamIsWhole);
}

bool PlioTilesAreWhole(fitsfile* fptr)
{
    return StreamsOfCompressionAreWhole<int16_t>(fptr, "PLIO_1", PlioStreamIsWhole);
}

bool UncompressedTilesFitTheirPixels(fitsfile* fptr)
{
    char type[FLEN_VALUE] = "";
    if (CompressionType(fptr, type) != 1)
        return true;
    int status = 0, column = 0;
    if (fits_get_colnum(fptr, CASEINSEN, const_cast<char*>("UNCOMPRESSED_DATA"), &column, &status))
        return true; // no such column
    TileGrid grid;
    int compressed = 0;
    LONGLONG rows = 0;
    if (!FitsHduDataIsWhole(fptr) || !grid.Read(fptr) ||
        fits_get_colnum(fptr, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &compressed, &status) ||
        fits_get_num_rowsll(fptr, &rows, &status))
        return false;
    // CFITSIO reads such a tile's elements into the tile's buffer as the
    // descriptor counts them.
    for (LONGLONG row = 1; row <= rows; ++row) {
        LONGLONG repeat = 0, offset = 0;
        if (fits_read_descriptll(fptr, compressed, row, &repeat, &offset, &status))
            return false;
        if (repeat != 0)
            continue;
        if (fits_read_descriptll(fptr, column, row, &repeat, &offset, &status) || repeat < 0 ||
            static_cast<uint64_t>(repeat) > grid.Pixels(row))
            return false;
    }
    return true;
}

bool LosslessFloatTilesFitTheirPixels(fitsfile* fptr)
{
    char type[FLEN_VALUE] = "";
    if (CompressionType(fptr, type) != 1)
        return true;
    int status = 0, floatColumn = 0, column = 0;
    if (fits_get_colnum(fptr, CASEINSEN, const_cast<char*>("GZIP_COMPRESSED_DATA"), &floatColumn, &status))
        return true; // no such column
    TileGrid grid;
    int zbitpix = 0;
    LONGLONG rows = 0;
    if (!FitsHduDataIsWhole(fptr) || !grid.Read(fptr) ||
        fits_read_key(fptr, TINT, "ZBITPIX", &zbitpix, nullptr, &status) ||
        fits_get_colnum(fptr, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status) ||
        fits_get_num_rowsll(fptr, &rows, &status))
        return false;
    // CFITSIO converts such a tile by the size it inflated to, and finds
    // its float buffer only when that size is the one ZBITPIX gives.
    const uint64_t bytePix = zbitpix == FLOAT_IMG ? 4 : zbitpix == DOUBLE_IMG ? 8 : 0;
    for (LONGLONG row = 1; row <= rows; ++row) {
        LONGLONG repeat = 0, offset = 0;
        if (fits_read_descriptll(fptr, column, row, &repeat, &offset, &status))
            return false;
        if (repeat != 0)
            continue;
        if (fits_read_descriptll(fptr, floatColumn, row, &repeat, &offset, &status) || repeat < 0 ||
            repeat > (LONGLONG(1) << 31))
            return false;
        if (repeat == 0)
            continue;
        if (bytePix == 0)
            return false;
        std::vector<uint8_t> stream(static_cast<size_t>(repeat));
        int anyNull = 0;
        if (fits_read_col(fptr, TBYTE, floatColumn, row, 1, repeat, nullptr, stream.data(), &anyNull, &status))
            return false;
        const uint64_t want = grid.Pixels(row) * bytePix;
        uint64_t produced = 0;
        if (!GzipStreamInflatesWithin(stream.data(), stream.size(), want, produced) || produced != want)
            return false;
    }
    return true;
}

bool IntegerTilesAreScaledToFloat(fitsfile* fptr)
{
    int status = 0;
    if (!fits_is_compressed_image(fptr, &status) || status)
        return true;
    const FITSfile& hdu = *fptr->Fptr;
    if (hdu.zbitpix > 0 ||
        (hdu.compress_type != RICE_1 && hdu.compress_type != HCOMPRESS_1 && hdu.compress_type != PLIO_1))
        return true;
    // The scale and zero CFITSIO has found: a column of each, or a key.
    if (hdu.cn_zscale != 0 && hdu.cn_zzero != 0)
        return true;
    // Without them, only tiles stored another way (losslessly gzipped,
    // uncompressed, or null) may be read.
    LONGLONG rows = 0;
    if (fits_get_num_rowsll(fptr, &rows, &status))
        return false;
    for (LONGLONG row = 1; row <= rows; ++row) {
        LONGLONG repeat = 0, offset = 0;
        if (fits_read_descriptll(fptr, hdu.cn_compressed, row, &repeat, &offset, &status) || repeat != 0)
            return false;
    }
    return true;
}

bool CompressedTilesAreSafe(fitsfile* fptr)
{
    return FitsHduDataIsWhole(fptr) && IntegerTilesAreScaledToFloat(fptr) && RiceTilesAreWhole(fptr) && GzipTilesCanHoldTheirPixels(fptr) &&
           HcompressTilesAreWhole(fptr) && PlioTilesAreWhole(fptr) && UncompressedTilesFitTheirPixels(fptr) &&
           LosslessFloatTilesFitTheirPixels(fptr);
}
