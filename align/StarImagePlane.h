// The colour plane of an image that star detection reads: one Bayer plane of
// a mosaic or one channel word of packed 16-bit pixels, copied into a
// compact buffer with its mean and noise, within an optional section.
#pragma once

#include <cstdint>

#include "align/StarPlane.h"
#include "image/ColourPlaneIter.h"

struct SubFieldRange;

// The plane detection takes for a plane mask: green when the mask is 0 or
// has the green bit (2), else red with the red bit (1), else blue.
int StarPlaneIndex(int32_t planeMask);

// Copies plane `plane` (0 red, 1 green, 2 blue) of a two-dimensional array
// of packed pixels (or a grey frame's samples) into iter, within section (x, then y; null = whole): the
// Bayer sites of that colour when the format word marks a mosaic (its
// pattern in bits 5-6), else channel word `plane` of every pixel; out reads
// iter's buffer and statistics. False when the plane is empty.
bool ExtractStarPlane(const PlaneSource& image, int32_t formatWord, int plane,
                      const SubFieldRange* section, ColourPlaneIter& iter, StarPlane& out);

// The plane that reads iter's buffer: its size and axes (the statistics are
// the caller's to set).
StarPlane StarPlaneOver(const ColourPlaneIter& iter);
