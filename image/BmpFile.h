// BMP files read into and written from the program's DIB. Every header field
// is checked against the file's length before anything is allocated; files
// are replaced through a temporary file, so a failed save keeps the old one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Dib;

// What the headers of a BMP file say.
struct BmpHeader {
    uint32_t headerSize = 0;   // 12 (core) or 40 and the longer info headers
    int32_t width = 0;
    int32_t height = 0;        // positive; topDown says the row order
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;  // 0 plain, 1 RLE8, 2 RLE4, 3 with known masks
    bool rgb565 = false;       // 16-bit bit fields with 6 bits of green
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t bitsOffset = 0;   // start of the pixel rows
    std::vector<uint32_t> palette; // as Dib::Palette
};

// Largest run-length coded frame (4096 x 4096 pixels): the codes can skip
// pixels, so a few bytes could otherwise claim any size.
inline constexpr uint64_t kMaxRleBmpPixels = uint64_t(1) << 24;

// Reads and checks the headers and palette of an open file of the given
// length; true when the headers are whole and the pixel rows they describe
// lie inside the file (run-length coded rows: when they start inside it and
// the frame is no larger than kMaxRleBmpPixels).
[[nodiscard]] bool ReadBmpHeader(int handle, int64_t length, BmpHeader& header);

// The headers of a BMP file; null or the error text.
[[nodiscard]] const char* ReadBmpInfo(const char* path, BmpHeader& header);

// A BMP file into a new DIB (rows bottom-up whatever the file's order);
// null, kImageDecodeFailed for a file that cannot be read, or
// kImageOutOfMemory when the DIB cannot be allocated.
[[nodiscard]] const char* ReadBmpFile(const char* path, std::unique_ptr<Dib>& out);

// Writes the DIB as a BMP file with an info header of 40 bytes (5-6-5
// pixels with their bit fields behind it); null or the error text. An existing file is replaced only once the new one is whole.
[[nodiscard]] const char* WriteBmpFile(const Dib& dib, const char* path);
