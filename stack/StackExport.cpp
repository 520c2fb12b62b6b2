// The stack writers bind the accumulator's cells to the common TIFF and FITS
// writers (temporary file, renamed once whole); the export normalises a copy
// of the accumulator and hands it to the writer of the chosen type.
#include "stack/StackExport.h"

#include "base/Arry.h"
#include "image/FitsWriter.h"
#include "image/ImageFileType.h"
#include "image/ImageTexts.h"
#include "image/PngWriter.h"
#include "image/TiffWriter.h"
#include "stack/HiResExportIter.h"
#include "stack/StackAccumulator.h"

#include <algorithm>
#include <new>

namespace {

// The 32-bit export keeps the means with 15 bits of fraction: a 16-bit mean
// times 32768 still fits a signed 32-bit FITS sample.
constexpr double kStackExportLevel = 32768.0;

}  // namespace

const char* WriteTiffStack(const char* fileName, const FrameAccumulator& accumulator, bool bits32, bool alpha,
                           const char* comment)
{
    HiResExportIter rows;
    rows.SetFormat(bits32 ? 4 : 2, alpha, false, true);
    rows.SetAccumulator(accumulator);
    return WriteTiffRows(fileName, rows, comment);
}

const char* WriteFitsStack(const char* fileName, const FrameAccumulator& accumulator, bool bits32, bool weights,
                           const char* comment)
{
    if (!accumulator.HasBuffer())
        return kFitsCreateErrorText;
    const int colourPlanes = accumulator.topChannel == 0 ? 1 : 3;
    const int planes = colourPlanes + (weights ? 1 : 0);
    const uint64_t n = uint64_t(accumulator.Width()) * accumulator.Height();
    const auto fill = [&accumulator, colourPlanes, bits32, n](int plane, void* samples) {
        const int word = plane < colourPlanes ? plane : 3;
        const uint32_t* cell = accumulator.Cell(0, 0) + word;
        if (bits32) {
            int32_t* out = static_cast<int32_t*>(samples);
            for (uint64_t k = 0; k < n; ++k, cell += 4)
                out[k] = static_cast<int32_t>(std::min<uint32_t>(*cell, INT32_MAX));
        } else {
            uint16_t* out = static_cast<uint16_t*>(samples);
            for (uint64_t k = 0; k < n; ++k, cell += 4)
                out[k] = static_cast<uint16_t>(std::min<uint32_t>(*cell, 65535u));
        }
    };
    return WriteFitsPlanes(fileName, static_cast<int32_t>(accumulator.Width()),
                           static_cast<int32_t>(accumulator.Height()), planes, bits32, weights, fill, comment);
}

StackExportResult ExportStack(int type, const char* fileName, const StackAccumulator& accumulator,
                              int32_t normalisation, double factor, bool weights, const char* comment)
{
    StackExportResult r;
    try {
        StackAccumulator copy;
        copy.CopyFrom(accumulator);
        switch (type) {
        case kStackExportTiff:
        case kStackExportFits:
            copy.Normalize(normalisation, kStackExportLevel);
            r.message = type == kStackExportTiff ? WriteTiffStack(fileName, copy, true, weights, comment)
                                                 : WriteFitsStack(fileName, copy, true, weights, comment);
            r.result = r.message ? 0 : 4;
            break;
        case kStackExportPng:
        case kStackExportXdf: {
            Arry image;
            copy.GetResult(normalisation, factor, image);
            // Nothing stacked gives no image: the old file stays untouched.
            if (image.IsEmpty()) {
                r.message = kImageWriteErrorText;
                break;
            }
            r.message = type == kStackExportPng ? WritePngImage(fileName, image, true, weights, false)
                                                : WriteXdfImage(fileName, image, weights, comment);
            r.result = r.message ? 0 : 2;
            break;
        }
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        r.result = 0;
        r.message = kImageOutOfMemory;
    }
    return r;
}
