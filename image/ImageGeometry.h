// Geometric functions on image arrays (x dimension 0, y dimension 1, 8-byte
// elements): scaling by a factor, mirrors and quarter turns, and a
// colour-interpolated Bayer image turned back into its grey mosaic.
#pragma once

#include <cstdint>

class Arry;

inline constexpr const char* kScaleFailed = "Fehler bei der Skalierung des Bildes";

// Resampling of a factor that is no integer reduction, supplied by the
// stacking layer: returns null or the failure text.
using ScaleResampleFn = const char* (*)(const Arry& src, Arry& dst, double factor);
void SetScaleResampler(ScaleResampleFn fn);

// dst becomes src scaled by factor. A factor of 1/n (n a whole number) takes
// the mean of each n x n block, word by word; other factors go to the
// resampler. Returns null or kScaleFailed.
const char* ScaleImageArray(const Arry& src, Arry& dst, double factor);

// In place: bit 0 reverses every row (columns mirrored), bit 1 every column.
void FlipArray(Arry& array, int flags);

// Bit 0: a quarter turn (transposed, then mirrored: bit 1 clear turns to the
// right as the Bayer phase rule counts 90 degrees, set turns back); bit 0
// clear with bit 1: a half turn.
void RotateArrayQuarter(Arry& array, int flags);

// Every pixel of a colour-interpolated mosaic becomes grey with its own
// colour's channel; pattern is given in display order and the array's
// pattern is returned.
int BayerMosaicToGrey(Arry& array, int pattern);

// A packed colour (red in the low byte) as a number, or its grey mean.
double ColorToDouble(uint32_t color, bool grey);
