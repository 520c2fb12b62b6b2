// The table of image readers in the order the file kinds are dispatched:
// AVI, PNG, JPEG, TIFF (when its probe accepts the file), xdf, FITS, MLV,
// BMP, Andor SIF, text tables, fixed-size camera raw, and camera RAW for
// every other kind. Also the frame count of a file.
#include "image/ImageReader.h"

#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/DCLibRaw.h"
#include "image/ImageFileReaders.h"
#include "image/ImageTexts.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// Every file no other row takes: camera RAW through LibRaw. What LibRaw does
// not take either is no image file the program knows.
class CameraRawReader : public ImageReader {
public:
    bool Open(ImageFileIter& it, const ImageReadRequest& request) override
    {
        return LoadCameraRaw(request.name, request.handle, request.frameIndex, request.asArray, &it);
    }
    bool ReadInfo(ImageFileIter& it, const ImageReadRequest& request) override
    {
        it.SetError(nullptr);
        if (ReadCameraRawInfo(request.name, request.handle, &it) > 0)
            return true;
        it.SetError(kImageDecodeFailed);
        return false;
    }
    int FrameCount(const ImageReadRequest& request, Arry*) override
    {
        return CountCameraRawImages(request.name, request.handle);
    }
};

std::unique_ptr<ImageReader> MakeCameraRawReader()
{
    return std::make_unique<CameraRawReader>();
}

// An AVI frame is fetched from the open file without closing it first.
const ImageReaderRow kReaders[] = {
    {FileKindAvi, MakeAviReader},
    {FileKindPng, MakePngReader},
    {FileKindJpeg, MakeJpegReader},
    {FileKindTiff, MakeTiffReader},
    {FileKindXdf, MakeXdfReader},
    {FileKindFits, MakeFitsReader},
    {FileKindMlv, MakeMlvReader},
    {FileKindBmp, MakeBmpReader},
    {FileKindAndorSif, MakeSifReader},
    {FileKindLockIn, MakeTextTableReader},
    {FileKindRawFrame, MakeFixedRawReader},
    {0, MakeCameraRawReader},
};

constexpr size_t kCameraRawRow = std::size(kReaders) - 1;

bool HasExtension(const char* name, const char* const* list)
{
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot)
        return false;
    for (; *list; ++list)
        if (strcasecmp(dot + 1, *list) == 0)
            return true;
    return false;
}

}  // namespace

bool ImageReader::Accepts(const char*) const
{
    return true;
}

int ImageReader::FrameCount(const ImageReadRequest& request, Arry*)
{
    CloseReaderHandle(request.handle);
    return 0;
}

void CloseReaderHandle(int handle)
{
    if (handle > 0)
        close(handle);
}

size_t ImageReaderIndex(uint16_t kind)
{
    for (size_t i = 0; i < kCameraRawRow; ++i)
        if (kReaders[i].kind == kind)
            return i;
    return kCameraRawRow;
}

const ImageReaderRow& ImageReaderAt(size_t index)
{
    return kReaders[index < std::size(kReaders) ? index : kCameraRawRow];
}

size_t ImageReaderCount()
{
    return std::size(kReaders);
}

int GetImageFileFrameCount(const char* name, uint16_t kind, Arry* list)
{
    static const char* const kImageExtensions[] = {"bmp", "png", "tif", "tiff", "jpg", "jpeg",
                                                   "avi", "fits", "fts", "fit", nullptr};
    static const char* const kFitsExtensions[] = {"fits", "fts", "fit", nullptr};
    ImageReadRequest request;
    request.name = name;
    const bool detected = kind == FileKindUnknown;
    if (detected) {
        kind = GetFileKind(name, &request.handle);
        if (kind == FileKindNone)
            return 0;
    }
    // What detection leaves unknown: a FITS file by its name, a camera RAW
    // file when the name is none of the image formats'.
    if (detected && kind == FileKindUnknown) {
        if (HasExtension(name, kFitsExtensions))
            kind = FileKindFits;
        else if (HasExtension(name, kImageExtensions))
            kind = FileKindNone; // no container
    }
    const size_t row = ImageReaderIndex(kind);
    // Only an undetected file is counted as camera RAW.
    if (kind == FileKindNone || (row == kCameraRawRow && kind != FileKindUnknown)) {
        CloseReaderHandle(request.handle);
        return 0;
    }
    std::unique_ptr<ImageReader> reader = kReaders[row].make();
    return reader->FrameCount(request, list);
}
