// Run-length coded pixel rows of BMP files (BI_RLE8 and BI_RLE4) decoded
// into a DIB of 8 or 4 bits per pixel, as Windows' DIB loading reads them.
#pragma once

#include <cstddef>
#include <cstdint>

class Dib;

// Decodes the coded bytes into the DIB's rows (the first coded row is the
// bottom row); pixels the code skips keep palette index 0. Runs that reach
// past a row's end are cut there; the code may end early (no end marker),
// the rest of the picture then stays at index 0. False when a literal run
// or a move reaches past the coded bytes.
bool DecodeBmpRle(const uint8_t* code, size_t length, Dib& dib);
