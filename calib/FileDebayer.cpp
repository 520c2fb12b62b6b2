// DebayerFile (see FileDebayer.h).
#include "calib/FileDebayer.h"

#include <algorithm>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/DebayerIter.h"
#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"

// Connects a cursor over the file's rows to a DebayerIter and writes one output row per step,
// until NextRow reports the end or a failed read. Setup order matters: Init clears the flags that
// SetFileSource and SetBayerInput then set, and Begin already reads rows.
bool DebayerFile(ImageFileIter& file, const char* name, const ImageViewParams& params, Arry& out,
                 FileDebayerReport* report)
{
    if (!file.OpenStreamed(name, FileKindUnknown))
        return false;
    Arr2DIter src;
    if (!file.InitFileOrderCursor(src) || src.Done())
        return false;
    const uint32_t w = src.Lane(0).count, h = src.Lane(1).count;
    const int32_t extents[2] = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
    out.InitN(ArryElemType::Double, 2, extents);
    Arr2DIter dst;
    dst.Init(&out);
    // The file's first row is the top one, while row 0 of the output is the bottom, so the row
    // lane runs backwards.
    dst.ReverseLane(1);

    DebayerIter it;
    it.Init();
    it.colPhase = static_cast<uint8_t>((params.format >> 5) & 1);
    // The format's phase counts rows from the bottom; the file's rows come
    // from the top.
    it.rowPhase = static_cast<uint8_t>((((params.format >> 6) & 1) + h - 1) & 1);
    it.SetBalance(params);
    it.SetFileSource(file);
    it.SetBayerInput(true);
    uint32_t held = file.RowsHeld();
    it.Begin(src, nullptr);
    do {
        held = std::max(held, file.RowsHeld());
        it.WriteRowClamped(dst);
    } while (it.NextRow(src, nullptr));
    if (report) {
        report->streamed = file.StreamsRows();
        report->rowsHeld = held;
    }
    // NextRow returns false in both cases, so the error text tells a finished pass from a broken
    // one.
    return file.ErrorText()[0] == '\0';
}
