// Bounds-checked walks of HCOMPRESS and PLIO tile streams as CFITSIO's
// decoders read them. Neither decoder knows the length of its stream:
// the H-decoder reads bits for as long as the quadtree codes ask and
// writes as many pixels as the stream's header names, the PLIO decoder
// reads as many words as the line list's header claims. A tile is handed
// to CFITSIO only when its walk stays inside the tile's bytes and pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// True when an HCOMPRESS stream of bytes..bytes+length names an image of
// exactly pixels pixels and its bit planes and sign bits all lie within
// the stream.
bool HcompressStreamIsWhole(const uint8_t* bytes, size_t length, uint64_t pixels);

// True when a PLIO line list of count words (as CFITSIO reads them, in the
// machine's order) is read by CFITSIO's decoder of pixels pixels without
// taking a word beyond the list.
bool PlioStreamIsWhole(const int16_t* words, size_t count, uint64_t pixels);
