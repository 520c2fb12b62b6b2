// JPEG writing through libjpeg's API 62 with the library's scaled standard
// tables (baseline forced), RGB input from a bottom-up dRGB16ExportIter.
#include "image/JpegWriter.h"

#include <cstdio>

#include "base/Arry.h"
#include "image/ExportRow.h"
#include "image/ImageSave.h"
#include "image/JpegReader.h"
#include "image/PngWriter.h"

namespace {

// The compressor and its error context live in the caller's frame; this
// frame, which the library may jump out of, holds only trivial locals.
bool Compress(jpeg_compress_struct& compress, JpegErrorContext& error, FILE* file, ExportRow& rows,
              int quality)
{
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, file);
    compress.image_width = rows.PixelsPerRow();
    compress.image_height = rows.RowCount();
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, quality, TRUE);
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.NextRow());
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    return true;
}

}  // namespace

const char* WriteJpegImage(const char* fileName, const Arry& image, int quality)
{
    dRGB16ExportIter rows;
    rows.SetFormat(1, false, false, true);
    rows.SetImage(image);
    const bool hasPixels = rows.PixelsPerRow() > 0 && rows.RowCount() > 0;
    return SaveImageFile(fileName, hasPixels, {kImageWriteErrorText, kImageWriteErrorText}, [&](const char* temp) {
        FILE* file = std::fopen(temp, "wb");
        if (!file)
            return kImageWriteErrorText;
        JpegErrorContext error;
        InitJpegErrors(error);
        jpeg_compress_struct compress{};
        compress.err = &error.manager;
        const bool written = Compress(compress, error, file, rows, quality < 0 ? 0 : quality > 100 ? 100 : quality);
        jpeg_destroy_compress(&compress);
        const bool closed = std::fclose(file) == 0;
        if (!written)
            return kJpegWriteErrorText;
        return closed ? static_cast<const char*>(nullptr) : kImageWriteErrorText;
    });
}
