// A file's Bayer mosaic interpolated bilinearly into a colour frame while the
// file is read: a PNG that is not interlaced and a JPEG give their rows as the
// interpolation asks for them, so that only a row of the file and the three
// rows of the interpolation are in memory beside the result; other files are
// read whole first.
#pragma once

#include <cstdint>

class Arry;
class ImageFileIter;
struct ImageViewParams;

struct FileDebayerReport {
    bool streamed = false;  // the rows came from the file on demand
    uint32_t rowsHeld = 0;  // the most rows of the frame in memory at once
};

// Opens frame 0 of name through file and writes the interpolated frame into
// out: packed pixels of the frame's size, row 0 at the bottom as every frame
// has it. The mosaic is the first sample of each pixel, its phase the data
// format's (array order) and the colour balance that of params. False with
// the file's text when the file cannot be read.
bool DebayerFile(ImageFileIter& file, const char* name, const ImageViewParams& params, Arry& out,
                 FileDebayerReport* report = nullptr);
