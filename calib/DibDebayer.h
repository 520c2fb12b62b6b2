// In-place colour interpolation of a grey Bayer mosaic held in a 24-bit
// DIB: the streaming interpolation reads the red byte of each pixel and
// writes the high bytes of R, G and B back into the same bitmap.
#pragma once

class DibCursor;
struct ImageViewParams;
struct SubFieldRange;

// The pattern is that of the whole image; a section shifts it. False (and
// the bitmap unchanged) for a DIB that is not 24-bit.
bool DebayerDib24(DibCursor& cursor, const ImageViewParams& params, int pattern, const SubFieldRange* section);
