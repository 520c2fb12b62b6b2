// Mapping an image through a transform vector: the image is the only frame
// of a stacking accumulator, placed by a list entry that holds the
// transform, and the accumulator's mean is the mapped image.
#pragma once

#include <cstdint>

class Arry;

// Options of MapImageArray.
enum : int32_t {
    kMapKeepSize = 0x1, // the result has the image's size, else the mapped image's bounding box
    kMapInvert = 0x2,   // the inverse of the transform
};

// Result codes of MapImageArray.
enum : int32_t {
    kMapDone = 0,
    kMapNoImage = -1,
    kMapRefused = 254, // the accumulator refused the frame, or the transform has no inverse
};

// result becomes image (packed 16-bit colour or grey pixels) resampled
// through transform: 4 numbers (x and y shift in pixels, magnification,
// rotation in radians) place it as an image-list entry does, about the
// image centre; the 23 numbers of a transform vector map pixels of the
// result to pixels of the image (as a star-table match gives them), and
// are moved to the centre of the image here. Without kMapKeepSize the
// result grows to hold the whole mapped image, about the same centre.
// kMapNoImage when image is not a 2-D image of at least one pixel.
// ArryError 7 when the transform is not one-dimensional.
int32_t MapImageArray(Arry& result, const Arry& image, const Arry& transform, int32_t options);
