// Checks of the compressed tiles of a FITS image before CFITSIO decodes
// them: its Rice, HCOMPRESS and PLIO decoders read past the end of a
// damaged tile's bytes (the H-decoder also writes as many pixels as the
// stream names), so every tile stream is walked here first with bounds
// checks; GZIP tiles must not claim more than their bytes can hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include <fitsio.h>

// True when a Rice stream of bytes..bytes+length decodes nx pixels of
// bytePix bytes in blocks of blockSize without running past its end.
bool RiceStreamIsWhole(const uint8_t* bytes, size_t length, uint64_t nx, int blockSize, int bytePix);

// Deflate turns at most 258 bytes of a match into a 1-bit code and a length
// of under 2 bits: no stream grows by more than this factor.
inline constexpr uint64_t kDeflateMaxRatio = 1032;

// True when the gzip (or zlib) stream of bytes..bytes+length ends before
// it inflates to more than most bytes; the output is counted in a small
// buffer, never held.
bool GzipStreamEndsWithin(const uint8_t* bytes, size_t length, uint64_t most);
// The same, with the bytes it inflated to.
bool GzipStreamInflatesWithin(const uint8_t* bytes, size_t length, uint64_t most, uint64_t& produced);

// For the current HDU: true unless it is a GZIP-compressed image with a
// tile whose pixels take more bytes than its compressed bytes can produce
// at deflate's largest ratio (CFITSIO would inflate into a buffer of the
// claimed size, for minutes on a file of a few kilobytes), or with a tile
// whose stream does not end within its pixels' bytes (CFITSIO would grow
// its buffer for as long as the stream has not ended).
bool GzipTilesCanHoldTheirPixels(fitsfile* fptr);

// For the current HDU: true unless it is a Rice-compressed image with a tile
// whose stream is damaged or lies outside the heap or the file (other HDUs
// and compressions are left to the other checks). The stream is walked
// with the block size and sample size CFITSIO decodes it with.
bool RiceTilesAreWhole(fitsfile* fptr);

// The same for HCOMPRESS and PLIO tiles.
bool HcompressTilesAreWhole(fitsfile* fptr);
bool PlioTilesAreWhole(fitsfile* fptr);

// For the current HDU: false when a tile stored without compression holds
// more elements than the tile has pixels.
bool UncompressedTilesFitTheirPixels(fitsfile* fptr);

// For the current HDU: false when a float tile stored losslessly (gzipped in
// its own column, beside tiles of any compression) does not inflate to
// exactly its pixels at the sample size of ZBITPIX.
bool LosslessFloatTilesFitTheirPixels(fitsfile* fptr);

// For the current HDU: false when a compressed image whose tiles decode to
// integers (Rice, HCOMPRESS, PLIO) has a floating-point ZBITPIX without
// the ZSCALE and ZZERO (columns or keys) that turn the integers into
// floats: CFITSIO would take the decoded words for floats of ZBITPIX's
// size, read past the tile's buffer where they are narrower, and show
// integers as float bits where they are not.
bool IntegerTilesAreScaledToFloat(fitsfile* fptr);

// Every check above: true when CFITSIO may decode the current HDU's tiles
// (always for an HDU that is no compressed image whose data are whole).
bool CompressedTilesAreSafe(fitsfile* fptr);
