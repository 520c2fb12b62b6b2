// Frames of PNG, JPEG, TIFF and FITS files: the format reader fills an
// ImageFrame with the iterator's settings, and the iterator takes over its
// facts, its texts and its pixels. The FITS file stays open between frames.
#include "image/ImageFileIter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/Dib.h"
#include "image/FitsFile.h"
#include "image/ImageFrame.h"
#include "image/JpegReader.h"
#include "image/PngReader.h"
#include "image/TiffReader.h"

namespace {

// The reader's settings from the iterator; its reports go to text.
void PrepareFrame(ImageFrame& frame, const ImageFileIter& iter, std::string& text)
{
    frame.raw = iter.raw;
    frame.crop.badPixelMap = iter.crop.badPixelMap;
    frame.pattern = iter.pattern;
    frame.infoText = iter.infoText ? &text : nullptr;
}

}  // namespace

void ImageFileIter::TakeFrameFacts(ImageFrame& frame, const std::string& text)
{
    width = frame.width;
    height = frame.height;
    is16Bit = frame.is16Bit;
    hasAlpha = frame.hasAlpha;
    signedOffset = frame.signedOffset;
    bits = frame.bits;
    channels = frame.channels;
    pattern = frame.pattern;
    raw.rawFlags = frame.raw.rawFlags;
    if (infoText && !text.empty())
        infoText->AppendN(text.c_str(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
    if (frame.errorCode == -1)
        SetError(frame.errorText.c_str());
    else if (!frame.errorText.empty())
        SetErrorIfNone(frame.errorCode, frame.errorText.c_str());
}

bool ImageFileIter::AdoptFrame(ImageFrame& frame)
{
    if (frame.target == ImageFrame::kArray) {
        AdoptArray(std::make_unique<Arry>(std::move(frame.array)));
    } else if (frame.target == ImageFrame::kBitmap) {
        std::unique_ptr<Dib> dib = Dib::Create(frame.bitmap.width, frame.bitmap.height, 24);
        if (!dib || dib->RowBytes() != frame.bitmap.stride) {
            SetOutOfMemory();
            return false;
        }
        std::memcpy(dib->Bits(), frame.bitmap.bytes.data(), frame.bitmap.bytes.size());
        AdoptDib(std::move(dib));
    } else {
        return false;
    }
    // A row reader that cropped while reading (a map with margins and no bad
    // pixels) has done the finishing step; otherwise it follows.
    const CropWindow& w = frame.crop.window;
    readerCropped_ = w.width > 0 && (w.Width() != w.width || w.Height() != w.height);
    crop.window = w;
    cropLeft = frame.crop.cropLeft;
    cropRight = frame.crop.cropRight;
    cropTop = frame.crop.cropTop;
    cropBottom = frame.crop.cropBottom;
    return true;
}

bool ImageFileIter::OpenFileFormat(uint16_t kind, const char* name, int32_t frameIndex, bool asArray)
{
    SetError(nullptr);
    ImageFrame frame;
    std::string text;
    PrepareFrame(frame, *this, text);
    bool read = false;
    switch (kind) {
    case FileKindPng:
        read = ReadPngFrame(name, frame, asArray);
        formatCode = kFormatPng;
        break;
    case FileKindJpeg:
        read = ReadJpegFrame(name, frame, asArray);
        formatCode = kFormatJpeg;
        break;
    case FileKindTiff:
        read = ReadTiffFrame(name, asArray, frame, false);
        formatCode = kFormatTiff;
        break;
    case FileKindFits:
        if (!OpenFits(name, frameIndex))
            return false;
        read = fits_->ReadFrame(frameIndex, asArray, frame);
        formatCode = kFormatFits;
        break;
    default:
        return ReportPendingReader(kind);
    }
    TakeFrameFacts(frame, text);
    return read && AdoptFrame(frame);
}

bool ImageFileIter::ReadFileFormatInfo(uint16_t kind, const char* name, int32_t frameIndex)
{
    SetError(nullptr);
    ImageFrame frame;
    std::string text;
    PrepareFrame(frame, *this, text);
    bool read = false;
    switch (kind) {
    case FileKindPng:
        read = ReadPngInfo(name, frame);
        formatCode = kFormatPng;
        break;
    case FileKindJpeg:
        read = ReadJpegInfo(name, frame);
        formatCode = kFormatJpeg;
        break;
    case FileKindTiff:
        // The info read delivers no frame; it succeeds without a message.
        (void)ReadTiffFrame(name, false, frame, true);
        read = frame.errorText.empty();
        formatCode = kFormatTiff;
        break;
    case FileKindFits:
        if (!OpenFits(name, frameIndex))
            return false;
        read = fits_->ReadHeader(frameIndex, frame);
        formatCode = kFormatFits;
        break;
    default:
        return ReportPendingReader(kind);
    }
    TakeFrameFacts(frame, text);
    return read;
}

// The FITS reader on name, opened unless it is open on it already, with the
// frame index checked against its frames.
bool ImageFileIter::OpenFits(const char* name, int32_t frameIndex)
{
    SetError(nullptr);
    if (!fits_)
        fits_ = std::make_unique<FitsFile>();
    if (!fits_->IsOpen() || fits_->FileName() != name) {
        openReaderKind_ = 0;
        openFileName.Free();
        const int count = fits_->Open(name);
        if (count < 0) {
            SetError(kFitsOpenErrorText);
            return false;
        }
        openReaderKind_ = FileKindFits;
        openFileName.Assign(name);
    }
    if (frameIndex < 0 || frameIndex >= fits_->frameCount) {
        SetError(kFitsNoImageText);
        return false;
    }
    return true;
}
