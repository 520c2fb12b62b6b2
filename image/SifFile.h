// Andor SIF files of scientific cameras: a text header of lines per image
// block (at most three blocks) followed by 32-bit little-endian float
// samples. Every size the header gives is checked against the file's length
// before anything is skipped or allocated.
#pragma once

#include <cstdint>

class ImageFileIter;

// Reads frame frameIndex of the SIF file (an open handle is adopted, else
// the name is opened) into the iterator's target as grey pixels, or with
// infoOnly only its width and height. Returns the frames counted up to and
// including the block that holds the frame (without an iterator: the frames
// of the whole file), 0 when the file is no SIF file or the frame cannot be
// read (the iterator then holds the error text). The report of the header
// is appended to the iterator's infoText when it has one.
int ReadSifImage(const char* name, int handle, int32_t frameIndex, bool asArray, ImageFileIter* iter, bool infoOnly);
