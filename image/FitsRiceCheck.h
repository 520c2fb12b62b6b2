// A check of the Rice-compressed tiles of a FITS image before CFITSIO
// decodes them: its decoder reads past the end of a damaged tile's bytes,
// so every tile stream is walked here first with bounds checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include <fitsio.h>

// True when a Rice stream of bytes..bytes+length decodes nx pixels of
// bytePix bytes in blocks of blockSize without running past its end.
bool RiceStreamIsWhole(const uint8_t* bytes, size_t length, uint64_t nx, int blockSize, int bytePix);

// For the current HDU: true unless it is a Rice-compressed image with a tile
// whose stream is damaged or lies outside the heap or the file (other HDUs
// and compressions are left to CFITSIO).
bool RiceTilesAreWhole(fitsfile* fptr);
