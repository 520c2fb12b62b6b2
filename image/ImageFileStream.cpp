// ImageFileIter's frames whose rows are read from the file on demand: a PNG
// that is not interlaced or a JPEG is opened without reading its rows, and a
// reader of rows (the Bayer interpolation) asks for each row as it needs it,
// so that a large file is never held whole.
#include "image/ImageFileIter.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageTexts.h"
#include "image/JpegReader.h"
#include "image/StreamedRows.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A JPEG's metadata report replaces the text, as when the frame is read whole.
void TakeJpegReport(const char* name, NewStr& text)
{
    FILE* file = std::fopen(name, "rb");
    if (!file)
        return;
    JpegReader metadata;
    std::string report;
    if (metadata.Create(file) && metadata.ReadMetadata(report))
        text.Assign(report.c_str());
}

} // namespace

bool ImageFileIter::OpenStreamed(const char* name, uint16_t requested)
{
    const uint16_t kind = requested == FileKindUnknown ? GetFileKind(name, nullptr) : requested;
    // Bad pixels and crop margins work on the whole frame.
    if (!crop.badPixelMap && (kind == FileKindPng || kind == FileKindJpeg)) {
        CloseSource();
        SetOpenReader(0, nullptr);
        auto stream = std::make_unique<StreamedRows>();
        std::string error;
        switch (stream->Open(name, kind, error)) {
        case StreamedRows::Opened::kRows:
            SetError(nullptr);
            width = stream->Width();
            height = stream->Height();
            channels = stream->Channels();
            bits = stream->Bits();
            is16Bit = bits > 8;
            hasAlpha = stream->Alpha();
            pattern = -1;
            cropLeft = cropRight = cropTop = cropBottom = 0;
            formatCode = kind == FileKindPng ? kFormatPng : kFormatJpeg;
            stream_ = std::move(stream);
            if (infoText && kind == FileKindJpeg)
                TakeJpegReport(name, *infoText);
            return true;
        case StreamedRows::Opened::kFailed:
            SetError(error.c_str());
            return false;
        case StreamedRows::Opened::kWholeOnly:
            break;
        }
    }
    // The whole-frame open detects the kind itself and names its failures.
    return Open(name, 0, true, requested);
}

bool ImageFileIter::InitFileOrderCursor(Arr2DIter& iter)
{
    if (stream_) {
        // Every row lies in the one row buffer: a row step of 0.
        iter.InitRaw(stream_->Row(), static_cast<uint32_t>(stream_->Width()),
                     static_cast<uint32_t>(stream_->Height()), sizeof(uint64_t), 0);
        return true;
    }
    if (!InitArrayCursor(iter) || iter.Done())
        return false;
    // Array row 0 is the bottom row of the picture.
    iter.ReverseLane(1);
    return true;
}

bool ImageFileIter::MakeRowAvailable(uint32_t k)
{
    if (!stream_)
        return true;
    std::string error;
    if (stream_->Load(static_cast<int32_t>(k), error))
        return true;
    SetErrorIfNone(-1, error.empty() ? kImageFileNotOpened : error.c_str());
    return false;
}

bool ImageFileIter::TakeStreamedFrame()
{
    const int32_t w = stream_->Width(), h = stream_->Height();
    // Out of memory throws to the caller (MakeOwnedArray), which says so.
    auto a = std::make_unique<Arry>();
    const int32_t extents[2] = {w, h};
    a->InitN(ArryElemType::Double, 2, extents);
    Arr2DIter dst;
    dst.Init(a.get());
    const int64_t step = dst.Lane(0).byteStep;
    std::string error;
    for (int32_t k = 0; k < h; ++k) {
        if (!stream_->Load(k, error)) {
            SetError(error.empty() ? kImageFileNotOpened : error.c_str());
            return false;
        }
        // File row k is array row h - 1 - k.
        uint8_t* p = dst.SetPos(0, static_cast<uint32_t>(h - 1 - k));
        const uint64_t* row = stream_->Row();
        for (int32_t x = 0; x < w; ++x, p += step)
            std::memcpy(p, &row[x], sizeof row[x]);
    }
    stream_.reset();
    AdoptArray(std::move(a));
    return true;
}

uint32_t ImageFileIter::RowsHeld() const
{
    if (stream_)
        return static_cast<uint32_t>(StreamedRows::kRowsHeld);
    return HasSource() ? Lane(1).count : 0;
}
