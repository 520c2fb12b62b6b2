// Rows of packed pixels collected in file order before they reach a
// dRGB16Pixel frame column by column: a frame column is contiguous in
// memory, a file row is spread over every column, so storing row by row
// would touch a new page per pixel.
#pragma once

#include <cstdint>
#include <vector>

class ImageFrame;

class FrameRowBand {
public:
    static constexpr int32_t kRows = 64;

    // A band for rows of width pixels of the frame's array target.
    FrameRowBand(ImageFrame& frame, int32_t width);

    // Room for the next file row (width packed pixels), which lands in
    // frame row y; the rows of one band follow each other downward.
    uint64_t* Next(int32_t y);
    // Stores the rows collected so far.
    void Flush();
    // Forgets the rows collected so far.
    void Drop() { count_ = 0; }

private:
    ImageFrame& frame_;
    int32_t width_;
    int32_t count_ = 0;
    int32_t top_ = 0;
    std::vector<uint64_t> pixels_;
};
