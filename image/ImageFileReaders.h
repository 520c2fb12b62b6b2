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
