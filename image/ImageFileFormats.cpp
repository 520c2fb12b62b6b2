// The readers of PNG, JPEG, TIFF and FITS files: each fills an ImageFrame
// with the iterator's settings, and the iterator takes over its facts, its
// texts and its pixels. The FITS file stays open between frames.
#include "image/ImageFileReaders.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/Dib.h"
#include "image/FitsFile.h"
#include "image/FitsMosaic.h"
#include "image/ImageFileIter.h"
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
    frame.greyWanted = iter.greyFrames;
}

// A format read by name into an ImageFrame; the iterator takes the result.
class FrameReader : public ImageReader {
public:
    explicit FrameReader(uint32_t formatCode) : formatCode_(formatCode) {}

    bool Open(ImageFileIter& it, const ImageReadRequest& request) override
    {
        CloseReaderHandle(request.handle);
        it.SetError(nullptr);
        ImageFrame frame;
        std::string text;
        PrepareFrame(frame, it, text);
        frame.spare = it.TakeSpareArray();
        it.TakeSpareGrey(frame.grey, frame.greyCount);
        bool read = false;
        if (!ReadFrame(it, request, frame, read))
            return false;
        it.formatCode = formatCode_;
        it.TakeFrameFacts(frame, text);
        return read && it.AdoptFrame(frame);
    }

    bool ReadInfo(ImageFileIter& it, const ImageReadRequest& request) override
    {
        CloseReaderHandle(request.handle);
        it.SetError(nullptr);
        ImageFrame frame;
        std::string text;
        PrepareFrame(frame, it, text);
        bool read = false;
        if (!ReadFrameInfo(it, request, frame, read))
            return false;
        it.formatCode = formatCode_;
        it.TakeFrameFacts(frame, text);
        return read;
    }

protected:
    // False when the reader gave up before reading (its text is set in the
    // iterator); otherwise read tells whether the frame came.
    virtual bool ReadFrame(ImageFileIter& it, const ImageReadRequest& request, ImageFrame& frame, bool& read) = 0;
    virtual bool ReadFrameInfo(ImageFileIter& it, const ImageReadRequest& request, ImageFrame& frame,
                               bool& read) = 0;

private:
    uint32_t formatCode_;
};

// A format read by its name alone, through a frame and an info function.
class NamedFileReader : public FrameReader {
public:
    using FrameFn = bool (*)(const char* name, ImageFrame& frame, bool asArray);
    using InfoFn = bool (*)(const char* name, ImageFrame& frame);

    NamedFileReader(uint32_t formatCode, FrameFn frameFn, InfoFn infoFn)
        : FrameReader(formatCode), frameFn_(frameFn), infoFn_(infoFn)
    {
    }

protected:
    bool ReadFrame(ImageFileIter&, const ImageReadRequest& r, ImageFrame& frame, bool& read) override
    {
        read = frameFn_(r.name, frame, r.asArray);
        return true;
    }
    bool ReadFrameInfo(ImageFileIter&, const ImageReadRequest& r, ImageFrame& frame, bool& read) override
    {
        read = infoFn_(r.name, frame);
        return true;
    }

private:
    FrameFn frameFn_;
    InfoFn infoFn_;
};

class TiffFileReader : public FrameReader {
public:
    TiffFileReader() : FrameReader(kFormatTiff) {}

    // A file libtiff cannot open goes to the camera-RAW reader.
    bool Accepts(const char* name) const override { return IsTiffFile(name); }

protected:
    bool ReadFrame(ImageFileIter&, const ImageReadRequest& r, ImageFrame& frame, bool& read) override
    {
        read = ReadTiffFrame(r.name, r.asArray, frame, false);
        return true;
    }
    bool ReadFrameInfo(ImageFileIter&, const ImageReadRequest& r, ImageFrame& frame, bool& read) override
    {
        // The info read delivers no frame; it succeeds without a message.
        (void)ReadTiffFrame(r.name, false, frame, true);
        read = frame.errorText.empty();
        return true;
    }
};

// The FITS file stays open between the frames of one file.
class FitsFileReader : public FrameReader {
public:
    FitsFileReader() : FrameReader(kFormatFits) {}

    // A mosaic is decoded as the raw settings ask, as a camera's would be.
    bool Open(ImageFileIter& it, const ImageReadRequest& request) override
    {
        return FrameReader::Open(it, request) && DecodeFitsMosaic(it);
    }

    int FrameCount(const ImageReadRequest& r, Arry*) override
    {
        CloseReaderHandle(r.handle);
        return -GetFitsFrameCount(r.name);
    }

protected:
    bool ReadFrame(ImageFileIter& it, const ImageReadRequest& r, ImageFrame& frame, bool& read) override
    {
        if (!OpenFile(it, r.name, r.frameIndex))
            return false;
        read = file_.ReadFrame(r.frameIndex, r.asArray, frame);
        return true;
    }
    bool ReadFrameInfo(ImageFileIter& it, const ImageReadRequest& r, ImageFrame& frame, bool& read) override
    {
        if (!OpenFile(it, r.name, r.frameIndex))
            return false;
        read = file_.ReadHeader(r.frameIndex, frame);
        return true;
    }

private:
    // The file opened unless it is open on name already, with the frame
    // index checked against its frames.
    bool OpenFile(ImageFileIter& it, const char* name, int32_t frameIndex)
    {
        if (!file_.IsOpen() || file_.FileName() != name) {
            it.SetOpenReader(0, nullptr);
            const int frames = file_.Open(name);
            if (frames < 0) {
                it.SetError(frames == kFitsRefused ? file_.RefusalText() : kFitsOpenErrorText);
                return false;
            }
            it.SetOpenReader(FileKindFits, name);
        }
        if (frameIndex < 0 || frameIndex >= file_.frameCount) {
            it.SetError(kFitsNoImageText);
            return false;
        }
        return true;
    }

    FitsFile file_;
};

}  // namespace

std::unique_ptr<ImageReader> MakePngReader()
{
    return std::make_unique<NamedFileReader>(kFormatPng, ReadPngFrame, ReadPngInfo);
}

std::unique_ptr<ImageReader> MakeJpegReader()
{
    return std::make_unique<NamedFileReader>(kFormatJpeg, ReadJpegFrame, ReadJpegInfo);
}

std::unique_ptr<ImageReader> MakeTiffReader()
{
    return std::make_unique<TiffFileReader>();
}

std::unique_ptr<ImageReader> MakeFitsReader()
{
    return std::make_unique<FitsFileReader>();
}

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
    if (infoText && frame.replacesInfoText)
        infoText->Assign("");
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
    } else if (frame.target == ImageFrame::kGrey) {
        const uint32_t columns = static_cast<uint32_t>(frame.TargetWidth());
        const uint32_t rows = static_cast<uint32_t>(frame.TargetHeight());
        AdoptGrey(std::move(frame.grey), frame.greyCount, columns, rows, frame.greyWanted == kGreyRows);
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

