// The tooltip's calibration values (see PixelCalibration.h).
#include "imagedoc/PixelCalibration.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "image/FrameCrop.h"
#include "image/RawDecodeParams.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"

#include <algorithm>
#include <cstdint>

namespace {

// The pointer is typed as double only because an element is 64 bits wide; its bits are four 16-bit
// words, of which the first three are taken.
void TakeDark(const double* element, PixelCalibration& out)
{
    const dRGB16Pixel dark = dRGB16Pixel::FromElement(element);
    out.dark = true;
    for (int c = 0; c < 3; ++c)
        out.darkValue[c] = dark.word[c];
}

// The raw dark under display pixel (col, row).
void ReadRawDark(ImageDocument& doc, int32_t col, int32_t row, PixelCalibration& out)
{
    // Each early return leaves out as it was, so the tooltip simply shows no dark.
    const Arry* dark = doc.Masters().dark.RawDarkImage();
    const Arry* image = doc.GetImageArray();
    if (!dark || dark->IsEmpty() || !image || image->IsEmpty())
        return;
    int64_t x = col, yBottom = row;
    // Display positions count from the section's corner; adding its start gives the position in
    // the whole image, still counted from the bottom row.
    if (const SubFieldRange* s = doc.Sections().GetActiveSubField()) {
        x += s[0].start;
        yBottom += s[1].start;
    }
    // The crop margins count from the top, so the row is flipped: in an image 1000 high, row 0 of
    // a section starting at 200 becomes 799.
    const int64_t yTop = static_cast<int64_t>(image->GetDimSize(1)) - 1 - yBottom;
    // Checked in 64 bits before the casts to int32_t below, which would otherwise change the
    // value.
    if (x < 0 || yTop < 0 || x > INT32_MAX || yTop > INT32_MAX)
        return;
    RawDecodeParams raw;
    raw.InitFrom(doc.View().currentParams);
    RawDarkPlacement p;
    p.block = FrameCrop::BlockSize(raw.GetMethod());
    p.rawSizeKnown = doc.FileImage().rawWidth != 0 && doc.FileImage().rawHeight != 0;
    p.cropLeft = doc.FileImage().crop[0];
    p.cropTop = doc.FileImage().crop[2];
    Arr2DIter d;
    d.Init(dark);
    int32_t dc = 0, dr = 0;
    if (d.Done() ||
        !RawDarkPosition(p, static_cast<int32_t>(x), static_cast<int32_t>(yTop), static_cast<int32_t>(d.Lane(0).count),
                         static_cast<int32_t>(std::max<uint32_t>(1, d.Lane(1).count)), dc, dr))
        return;
    if (const double* e = PixelElementAt(d, dc, dr)) {
        TakeDark(e, out);
        out.rawDark = true;
    }
}

} // namespace

// Moves the caller's cursor to the pixel, hence the non-const reference. Positions count within
// the cursor's lanes, and a second lane with count 0 is treated as one row.
const double* PixelElementAt(Arr2DIter& it, int32_t col, int32_t row)
{
    if (it.Done() || col < 0 || row < 0 || static_cast<uint32_t>(col) >= it.Lane(0).count ||
        static_cast<uint32_t>(row) >= std::max<uint32_t>(1, it.Lane(1).count))
        return nullptr;
    return reinterpret_cast<const double*>(it.SetPos(static_cast<uint32_t>(col), static_cast<uint32_t>(row)));
}

bool PixelCalibrationHidden(uint32_t formatKind)
{
    return (formatKind & 0x01) && !(formatKind & 0x10);
}

// Example with block 2, margins 4 and 6, and a dark 100 high: x = 10, yTop = 5 gives raw column 24
// and raw row 16 from the top, so the stored row is 83. Block sizes below 2 count as 1, the
// products are 64-bit so they cannot overflow, and column and row stay untouched on false.
bool RawDarkPosition(const RawDarkPlacement& p, int32_t x, int32_t yTop, int32_t darkWidth, int32_t darkHeight,
                     int32_t& column, int32_t& row)
{
    const int64_t n = p.block > 1 ? p.block : 1;
    int64_t rx = static_cast<int64_t>(x) * n;
    int64_t ry = static_cast<int64_t>(yTop) * n;
    if (p.rawSizeKnown) {
        rx += p.cropLeft;
        ry += p.cropTop;
    }
    if (rx < 0 || ry < 0 || rx >= darkWidth || ry >= darkHeight)
        return false;
    column = static_cast<int32_t>(rx);
    row = static_cast<int32_t>(darkHeight - 1 - ry);
    return true;
}

bool ReadPixelCalibration(ImageDocument& doc, int32_t col, int32_t row, PixelCalibration& out)
{
    out = PixelCalibration();
    if (PixelCalibrationHidden(doc.FileFormatKind()))
        return false;
    CorrIter corr;
    const bool applied = doc.SetupDisplayCorrIter(corr, true, 0);
    // The flat's 16-bit words are indices into the table, which delivers the factors to show.
    if (applied && corr.hasFlat && corr.flatTable) {
        if (const double* f = PixelElementAt(corr.flatIter, col, row)) {
            const dRGB16Pixel flat = dRGB16Pixel::FromElement(f);
            out.flat = true;
            for (int c = 0; c < 3; ++c)
                out.flatFactor[c] = corr.flatTable[flat.word[c]];
        }
    }
    // An active raw dark takes precedence: if its position cannot be read, no dark value is
    // reported and the display dark is not used in its place.
    if (doc.IsRawDataImage() && doc.Masters().IsRawDarkActive(false)) {
        ReadRawDark(doc, col, row, out);
    } else if (applied && corr.hasDark) {
        if (const double* d = PixelElementAt(corr.darkIter, col, row))
            TakeDark(d, out);
    }
    // True even when no master supplied a value; callers tell by the flags in out.
    return true;
}
