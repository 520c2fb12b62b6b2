// TIFF writing through libtiff: the tags in a fixed order, then one
// scanline per strip; written under a temporary name and renamed.
#include "image/TiffWriter.h"

#include <cstdarg>

#include <tiffio.h>

#include "base/Arry.h"
#include "image/ImageSave.h"
#include "image/ExportRow.h"

namespace {

int DropWriterMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The rows with their tags into a new TIFF file at path; null or the text.
const char* WriteTiffFile(const char* path, ExportRow& rows, const char* comment)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return kTiffCreateErrorText;
    TIFFOpenOptionsSetErrorHandlerExtR(options, DropWriterMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, DropWriterMessage, nullptr);
    // "b": big-endian byte order.
    TIFF* tif = TIFFOpenExt(path, "wb", options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return kTiffCreateErrorText;
    const bool grey = rows.Format() & ExportRow::kGrey;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, rows.PixelsPerRow());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows.RowCount());
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(rows.SamplesPerPixel()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(rows.BytesPerSample() * 8));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (comment && *comment)
        TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, comment);
    TIFFSetField(tif, TIFFTAG_SOFTWARE, kTiffSoftwareText);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
    const char* message = nullptr;
    uint32_t row = 0;
    while (const uint8_t* data = rows.NextRow()) {
        // libtiff swaps the samples in place into the file's byte order.
        if (TIFFWriteScanline(tif, const_cast<uint8_t*>(data), row++, 0) < 0) {
            message = kTiffWriteErrorText;
            break;
        }
    }
    if (!message && !TIFFWriteDirectory(tif))
        message = kTiffWriteErrorText;
    TIFFClose(tif);
    return message;
}


}  // namespace

const char* WriteTiffRows(const char* fileName, ExportRow& rows, const char* comment)
{
    const bool hasPixels = rows.PixelsPerRow() > 0 && rows.RowCount() > 0;
    return SaveImageFile(fileName, hasPixels, {kTiffCreateErrorText, kTiffWriteErrorText},
                         [&](const char* temp) { return WriteTiffFile(temp, rows, comment); });
}

const char* WriteTiffImage(const char* fileName, const Arry& image, bool sixteenBit, bool alpha, bool grey,
                           const char* comment)
{
    dRGB16ExportIter rows;
    rows.SetFormat(sixteenBit ? 2 : 1, alpha, grey, true);
    rows.SetImage(image);
    return WriteTiffRows(fileName, rows, comment);
}
