// TIFF reading through libtiff 4.5: the probe, the sample-code table, the
// program's own strip decoder for layouts of more than 8 bits (delivering a
// 16-bit dRGB16Pixel frame) and libtiff's RGBA interface for the rest.
// Each open file has its own handlers: warnings dropped, errors kept as text.
#pragma once

#include <cstdint>

#include <tiffio.h>

class ImageFrame;

inline constexpr const char* kTiffReadErrorText = "Fehler beim Lesen eines TIFF-Bildes!";
inline constexpr const char* kTiffReadErrorFormat = "Fehler beim Lesen eines TIFF-Bildes!\n(%s)";
inline constexpr const char* kTiffOnly8BitText = "Das TIFF-Bild konnte nur mit 8 Bit Auflösung gelesen werden!";
inline constexpr const char* kTiffCmykText = "Nicht unterstütztes TIFF Format: CMYK als RGB eingelesen!";

// TiffSampleCode bits.
enum TiffSampleCodeBits : int {
    kTiffBytesMask = 0x07,   // bytes per sample - 1
    kTiffLayoutMask = 0x18,  // 0 grey, 8 RGB, 16 grey + alpha, 24 RGBA
    kTiffSigned = 0x20,
    kTiffFloat = 0x40,
    kTiffComplex = 0xC0,
    kTiffPacked = 0x100,     // 9 to 15 bits per sample
};

// True when libtiff can open the file for reading (silently).
bool IsTiffFile(const char* fileName);

// The code of the program's own decoder for the layout, 0 when it does not
// handle it (SampleFormat read from the file, 1 when absent).
int GetTiffSampleCode(TIFF* tif, int bits, int samples);

// Reads the frame into frame (infoOnly: only the facts, result false).
// Signed integer samples are mapped to unsigned by adding half the range
// (the sign bit flipped): -32768 -> 0, 0 -> 32768, 32767 -> 65535.
[[nodiscard]] bool ReadTiffFrame(const char* fileName, bool want16, ImageFrame& frame, bool infoOnly);
