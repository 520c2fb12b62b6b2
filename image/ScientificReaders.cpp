// The readers of the image reader table for Andor SIF files, text tables and
// the fixed-size camera raw frames: each hands its call to its file's reader
// and sets the format code.
#include "image/ImageFileReaders.h"

#include "image/FixedRawFile.h"
#include "image/ImageFileIter.h"
#include "image/ImageTexts.h"
#include "image/SifFile.h"
#include "image/TextTableImage.h"

namespace {

// A reader whose result is the frame count or 1, and 0 when the file is not
// of its kind.
template <int (*Read)(const char*, int, int32_t, bool, ImageFileIter*, bool), uint32_t Code>
class CountingReader : public ImageReader {
public:
    bool Open(ImageFileIter& it, const ImageReadRequest& request) override
    {
        return Run(it, request, false);
    }
    bool ReadInfo(ImageFileIter& it, const ImageReadRequest& request) override
    {
        return Run(it, request, true);
    }

protected:
    bool Run(ImageFileIter& it, const ImageReadRequest& request, bool infoOnly)
    {
        it.SetError(nullptr);
        const int n = Read(request.name, request.handle, request.frameIndex, request.asArray, &it, infoOnly);
        if (n <= 0 && it.errorCode >= 0)
            it.SetError(kImageDecodeFailed);
        if (it.errorCode < 0)
            return false;
        it.formatCode = Code;
        return true;
    }
};

class SifReader : public CountingReader<ReadSifImage, kFormatAndorSif> {
public:
    int FrameCount(const ImageReadRequest& request, Arry*) override
    {
        return ReadSifImage(request.name, request.handle, 0, true, nullptr, true);
    }
};

using FixedRawReader = CountingReader<ReadFixedRawImage, kFormatFixedRaw>;

class TextTableReader : public ImageReader {
public:
    bool Open(ImageFileIter& it, const ImageReadRequest& request) override { return Run(it, request, false); }
    bool ReadInfo(ImageFileIter& it, const ImageReadRequest& request) override { return Run(it, request, true); }

private:
    static bool Run(ImageFileIter& it, const ImageReadRequest& request, bool infoOnly)
    {
        it.SetError(nullptr);
        if (!ReadTextTableImage(request.name, request.handle, request.frameIndex, request.asArray, it, infoOnly))
            return false;
        it.formatCode = kFormatTextTable;
        return true;
    }
};

}  // namespace

std::unique_ptr<ImageReader> MakeSifReader()
{
    return std::make_unique<SifReader>();
}

std::unique_ptr<ImageReader> MakeFixedRawReader()
{
    return std::make_unique<FixedRawReader>();
}

std::unique_ptr<ImageReader> MakeTextTableReader()
{
    return std::make_unique<TextTableReader>();
}
