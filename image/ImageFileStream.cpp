// ImageFileIter's frames whose rows are read from the file on demand: a PNG
// that is not interlaced or a JPEG is opened without reading its rows, and a
// reader of rows (the Bayer interpolation) asks for each row as it needs it,
// so that a large file is never held whole.
#include "image/ImageFileIter.h"

#include "base/Arr2DIter.h"
#include "data/UnknownFile.h"
#include "image/ImageTexts.h"
#include "image/StreamedRows.h"

#include <string>

bool ImageFileIter::OpenStreamed(const char* name, uint16_t kind)
{
    if (kind == FileKindUnknown)
        kind = GetFileKind(name, nullptr);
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
            return true;
        case StreamedRows::Opened::kFailed:
            SetError(error.c_str());
            return false;
        case StreamedRows::Opened::kWholeOnly:
            break;
        }
    }
    return Open(name, 0, true, kind);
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

uint32_t ImageFileIter::RowsHeld() const
{
    if (stream_)
        return static_cast<uint32_t>(StreamedRows::kRowsHeld);
    return HasSource() ? Lane(1).count : 0;
}
