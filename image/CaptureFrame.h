// One frame of a live video source and its conversion into the program's
// 16-bit colour image: pixels of 3 bytes (B, G, R), 4 bytes (B, G, R and a
// spare byte) or 2 bytes (5-5-5, blue in the low bits), rows in buffer order
// (the bottom row first, as a bitmap stores them); each channel's 8-bit value
// goes to the high byte of a tagged pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class Arry;
class Dib;

struct CaptureFrame {
    const uint8_t* data = nullptr;
    size_t bytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    // A four-character code of a compressed format that was not decoded,
    // 0 for uncompressed pixels.
    uint32_t fourcc = 0;

    // Bytes per pixel: bytes / (width x height), 0 for an empty frame.
    uint32_t BytesPerPixel() const;
};

// The four characters of a code, low byte first.
std::string FourccText(uint32_t fourcc);

// The frame as a width x height array of tagged pixels; false (image
// untouched) for a compressed frame, an empty one or one of 1 or more than
// 4 bytes per pixel.
bool CaptureFrameToImage(const CaptureFrame& frame, Arry& image);
// The frame as a 24-bit bitmap; null where the image conversion fails.
std::unique_ptr<Dib> CaptureFrameToDib(const CaptureFrame& frame);
