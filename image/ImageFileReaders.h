// Factories of the readers in the image reader table: one class per format
// behind the ImageReader interface (BMP and xdf in ImageFileReaders.cpp and
// ImageFileXdf.cpp, PNG, JPEG, TIFF and FITS in ImageFileFormats.cpp).
#pragma once

#include <memory>

#include "image/ImageReader.h"

std::unique_ptr<ImageReader> MakeBmpReader();
std::unique_ptr<ImageReader> MakeXdfReader();
std::unique_ptr<ImageReader> MakePngReader();
std::unique_ptr<ImageReader> MakeJpegReader();
std::unique_ptr<ImageReader> MakeTiffReader();
std::unique_ptr<ImageReader> MakeFitsReader();
// Andor SIF, fixed-size camera raw and text tables (ScientificReaders.cpp).
std::unique_ptr<ImageReader> MakeSifReader();
std::unique_ptr<ImageReader> MakeFixedRawReader();
std::unique_ptr<ImageReader> MakeTextTableReader();
// Raw video files (MlvFile.cpp).
std::unique_ptr<ImageReader> MakeMlvReader();
// AVI videos through the video stream interface (AviReader.cpp).
std::unique_ptr<ImageReader> MakeAviReader();

class Arry;
// Frames of the AVI file's first video stream (0 without one); the list,
// when given, becomes an Int array of length + 1 slots: slot 0 the number
// of key frames, then their positions in ascending order.
int GetAviFrameCount(const char* fileName, Arry* keyFrames);
