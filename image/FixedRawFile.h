// The headerless raw frames of one camera, known only by the file's length:
// little-endian 16-bit samples rotated right by 4 bits, top row first.
#pragma once

#include <cstdint>

class ImageFileIter;

// The size and model text of a file of this length; false for any other
// length.
bool FixedRawSize(int64_t length, int32_t& width, int32_t& height, const char*& model);

// Frame 0 of the file (an open handle is adopted, else the name is opened)
// into the iterator's target as 12-bit grey pixels, or with infoOnly only its
// size. 1 when the file has one of the known lengths (a frame that cannot be
// read leaves the iterator's error text), else 0. The model text is
// appended to the iterator's infoText when it has one.
int ReadFixedRawImage(const char* name, int handle, int32_t frameIndex, bool asArray, ImageFileIter* iter,
                      bool infoOnly);
