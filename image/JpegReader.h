// The JPEG read state of one opened JPEG frame (libjpeg, API 62) with its
// error manager, whose fatal errors long-jump back into the operation that
// called the library, and the frame read that streams the rows top-down
// into an ImageFrame (bottom row of the picture first in the target).
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "image/ExifInfo.h"

class ImageFrame;

inline constexpr const char* kJpegReadErrorText = "Kann JPEG-Datei nicht lesen!";

// The library's error manager with the jump context right behind it, so
// JpegErrorExit finds the context from the manager's address.
struct JpegErrorContext {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// Fills the manager with the library's defaults, then replaces error_exit by
// JpegErrorExit; warnings are silent, except the end of data inside the
// image (a truncated file) and a bad entropy code, which are fatal.
void InitJpegErrors(JpegErrorContext& context);
[[noreturn]] void JpegErrorExit(j_common_ptr object);

struct JpegReader {
    JpegErrorContext error;
    jpeg_decompress_struct decompress;
    bool created = false;
    FILE* stream = nullptr; // owned
    JSAMPARRAY rowBuffer = nullptr;
    ExifInfo metadata;

    JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader();

    // Takes over the stream; creates the decompressor on it.
    [[nodiscard]] bool Create(FILE* file);
    [[nodiscard]] bool ReadHeader();
    // Starts decompression and allocates the one-row buffer.
    [[nodiscard]] bool Start();
    // One scanline (the library's order, top row first) into rowBuffer:
    // the number of lines read, -1 on a library error.
    [[nodiscard]] int ReadRow();
    [[nodiscard]] bool Finish();
    // Reads the metadata sections from the start of the file; when they
    // reach the image data, text becomes the metadata report (true), else
    // text stays as it was (false).
    bool ReadMetadata(std::string& text);
};

// Columns x0 .. x0 + n - 1 of a scanline as packed pixels: each byte
// widened, a grey sample in all three colours.
void PackJpegRow(const uint8_t* row, int components, int32_t x0, int32_t n, uint64_t* out);

// Reads the JPEG file name into frame (dRGB16Pixel array when asArray, else a
// 24-bit bitmap), cropped by the frame's bad-pixel map margins.
[[nodiscard]] bool ReadJpegFrame(const char* name, ImageFrame& frame, bool asArray);

// The frame's size from the header; channels 3 and bits 8 as every JPEG
// frame is delivered.
[[nodiscard]] bool ReadJpegInfo(const char* name, ImageFrame& frame);
