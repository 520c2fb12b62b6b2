// The gradation curve of the format and preview parameters, and the stored
// form of both in the xdf container: record type 39 with the 252-byte block,
// followed by the curve as a data set when one is present.
#include "image/ImageViewParams.h"

#include "base/Arry.h"
#include "data/xdfile.h"

#include <bit>

void ImageViewParams::Assign(const ImageViewParams& other)
{
    if (&other == this)
        return;
    uint8_t block[kRecordSize];
    other.EncodeRecord(block);
    DecodeRecord(block);
    curve.CopyXY(other.curve, 0);
}

void ImageViewParams::SetCurve(const Arry* x, const Arry* y)
{
    if (!x) {
        gradationType = kGradationOff;
        return;
    }
    curve.X.Assign(*x, 0);
    if (y)
        curve.Y.Assign(*y, 0);
    else
        curve.Y.Free();
    gradationType = kGradationCurve;
}

void ImageViewParams::SetCurveType(bool on)
{
    gradationType = on ? kGradationCurve : kGradationOff;
}

bool ImageViewParams::DropCurveType()
{
    if (gradationType != kGradationCurve)
        return false;
    gradationType = kGradationOff;
    return true;
}

bool ImageViewParams::HasCurve() const
{
    return curve.X.Data() != nullptr;
}

bool ImageViewParams::UsesCurve() const
{
    return gradationType == kGradationCurve && HasCurve();
}

const char* ImageViewParams::Write(xdfile& file)
{
    objectMask = HasCurve() ? 1 : 0;
    uint8_t block[kRecordSize];
    EncodeRecord(block);
    if (const char* error = file.WriteBlock(XdfColorSettings, block, kRecordSize, 0))
        return error;
    if (objectMask & 1)
        return file.WriteDataSet(curve, -1, 0, "", 0);
    return nullptr;
}

const char* ImageViewParams::Read(xdfile& file, int32_t index)
{
    uint8_t block[kRecordSize];
    if (const char* error = file.ReadBlock(index, XdfColorSettings, block, kRecordSize, nullptr))
        return error;
    DecodeRecord(block);
    Upgrade();
    // The records after the block: the curve (bit 0) and any others the
    // mask announces, which are skipped.
    file.SetCursor(file.Cursor() + 1);
    const int n = std::popcount(objectMask);
    if (objectMask & 1) {
        if (const char* error = file.ReadDataSet(-1, curve, -1, nullptr, nullptr))
            return error;
        file.SetCursor(file.Cursor() + 1);
    } else {
        curve.X.Free();
        curve.Y.Free();
    }
    for (int i = 1; i < n; ++i) {
        if (const char* error = file.SkipObject(-1, 0, 0))
            return error;
    }
    return nullptr;
}
