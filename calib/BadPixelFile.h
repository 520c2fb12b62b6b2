// The bad-pixel and crop text file: one defective pixel, row or column per
// line ("x y" with optional channel letters r, g, b; -1 for a whole row or
// column), "crop left right top bottom" for the margins, "#" starting a
// comment. Lines are limited to 98 characters, pixel lines to kMaxPixels.
#pragma once

#include "image/BadPixelMap.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class BadPixelFile {
public:
    // Longest line the file may hold, without its line end.
    static constexpr int kMaxLineLength = 98;
    // Most pixel lines read (4 % of a 100-megapixel frame, far more than any
    // sensor's defect list): a larger file is no bad-pixel list, and its
    // records would only fill the memory.
    static constexpr size_t kMaxPixels = size_t(1) << 22;

    // Reads the file; false when it cannot be opened. A line longer than
    // the limit, or a pixel line beyond kMaxPixels, ends the reading with a
    // warning; what was read is kept.
    bool Read(const char* path);
    // The same from an open stream.
    void ReadFrom(std::FILE* file);

    // Interprets one line (without its line end).
    void ParseLine(const std::string& line);

    // Neither pixels nor a non-zero crop.
    bool IsEmpty() const { return pixels.empty() && crop.IsZero(); }

    std::vector<BadPixel> pixels;
    CropMargins crop;      // of the last crop line
    bool hasCrop = false;  // a crop line was read
    std::string warning;   // empty, or why the reading ended early
};
