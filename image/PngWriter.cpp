// PNG writing through libpng 1.6: IHDR of colour type 0, 2, 4 or 6 at depth
// 8 or 16, no other chunk; rows from a bottom-up dRGB16ExportIter. The file
// is written under a temporary name beside the target and renamed over it.
#include "image/PngWriter.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

#include "base/Arry.h"
#include "image/ExportRow.h"
#include "image/ImageSave.h"
#include "image/PngReader.h"

namespace {

// Writes all rows; false when libpng reported an error. Only trivially
// destructible locals live in this frame, which libpng may jump out of.
bool WriteRows(FILE* file, ExportRow& rows, bool sixteenBit, bool alpha, bool grey, const char** message)
{
    // The library's own texts stay off the standard error stream.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorToBuffer, PngWarningToBuffer);
    if (!png) {
        *message = kPngNoWriteStructText;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *message = kPngNoWriteStructText;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *message = kImageWriteErrorText;
        return false;
    }
    png_init_io(png, file);
    // Camera frames carry noise in their low bits, which zlib cannot shrink:
    // a fast level keeps nearly all of the gain of the slow ones.
    png_set_compression_level(png, 1);
    const int colourType = grey ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                                : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    png_set_IHDR(png, info, rows.PixelsPerRow(), rows.RowCount(), sixteenBit ? 16 : 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows hold 16-bit samples in the machine's (little-endian) order.
    png_set_swap(png);
    while (const uint8_t* row = rows.NextRow())
        png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

const char* WritePngImage(const char* fileName, const Arry& image, bool sixteenBit, bool alpha, bool grey)
{
    dRGB16ExportIter rows;
    rows.SetFormat(sixteenBit ? 2 : 1, alpha, grey, true);
    rows.SetImage(image);
    const bool hasPixels = rows.PixelsPerRow() > 0 && rows.RowCount() > 0;
    return SaveImageFile(fileName, hasPixels, {kImageWriteErrorText, kImageWriteErrorText}, [&](const char* temp) {
        FILE* file = std::fopen(temp, "wb");
        if (!file)
            return kImageWriteErrorText;
        const char* message = nullptr;
        const bool written = WriteRows(file, rows, sixteenBit, alpha, grey, &message);
        if (std::fclose(file) != 0 && written)
            message = kImageWriteErrorText;
        return message;
    });
}
