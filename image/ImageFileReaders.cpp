// Dispatch of an image file to the reader of its kind, in the same order for
// the info and the frame, with the BMP reader, and the count of the frames
// of an image container. Kinds whose reader is not part of the program yet
// report so with a clear text at the single dispatch point below.
#include "image/ImageFileIter.h"

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "data/UnknownFile.h"
#include "data/XtdDataFile.h"
#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/FitsFile.h"
#include "image/TiffReader.h"
#include "image/ImageTexts.h"

#include <unistd.h>

namespace {

constexpr uint32_t kArrayHeadSize = 14;
constexpr uint16_t kArrayTag = 0x726C; // "lr"
constexpr uint16_t kArrayShapeOnly = 2;

void CloseHandle(int handle)
{
    if (handle > 0)
        close(handle);
}

// Name of a format whose reader is not built into the program yet, or null
// for the kinds read here.
const char* PendingFormatName(uint16_t kind)
{
    switch (kind) {
    case FileKindAvi:
        return "AVI";
    case FileKindPng:
        return "PNG";
    case FileKindJpeg:
        return "JPEG";
    case FileKindTiff:
        return "TIFF";
    case FileKindFits:
        return "FITS";
    case FileKindMlv:
        return "MLV";
    case FileKindAndorSif:
        return "Andor-SIF";
    case FileKindLockIn:
        return "Lock-In-Tabellen";
    case FileKindRawFrame:
        return "Kamera-Rohdaten";
    case FileKindBmp:
    case FileKindXdf:
        return nullptr;
    default:
        return "Kamera-RAW";
    }
}

// A frame of an xdf container is a 2-D array of doubles with data.
bool IsXdfFrame(xdfile& file, uint32_t index)
{
    if (file.SeekEntry(static_cast<int32_t>(index), XdfArray))
        return false;
    uint8_t head[kArrayHeadSize];
    if (file.ReadCode(head, kArrayHeadSize) != 0)
        return false;
    return GetU16LE(head) == kArrayTag && GetU16LE(head + 2) == 2 &&
           GetU16LE(head + 4) == static_cast<uint16_t>(ArryElemType::Double) &&
           (GetU16LE(head + 6) & kArrayShapeOnly) == 0 && GetU16LE(head + 8) != 0;
}

} // namespace

// The one dispatch point of the readers. A reader of a pending format plugs
// in by replacing its case: it reads frame frameIndex of the open handle or
// of name into a target of PrepareTarget (or adopts a source) and leaves its
// texts through SetError / SetErrorIfNone; the handle is its to close.
bool ImageFileIter::OpenKind(uint16_t kind, const char* name, int handle, int32_t frameIndex,
                             bool asArray)
{
    CloseSource();
    switch (kind) {
    case FileKindXdf:
        return OpenXdf(name, handle, frameIndex);
    case FileKindBmp:
        CloseHandle(handle);
        return OpenBmp(name);
    case FileKindPng:
    case FileKindJpeg:
    case FileKindFits:
        CloseHandle(handle);
        return OpenFileFormat(kind, name, frameIndex, asArray);
    case FileKindTiff:
        CloseHandle(handle);
        if (IsTiffFile(name))
            return OpenFileFormat(kind, name, frameIndex, asArray);
        return ReportPendingReader(0); // camera RAW
    default:
        CloseHandle(handle);
        return ReportPendingReader(kind);
    }
}

bool ImageFileIter::ReportPendingReader(uint16_t kind)
{
    SetError(nullptr);
    errorText.Printf(64, "Das Lesen von %s-Dateien ist noch nicht eingebaut!", PendingFormatName(kind));
    errorCode = -1;
    return false;
}

bool ImageFileIter::ReadInfoKind(uint16_t kind, const char* name, int handle, int32_t frameIndex)
{
    switch (kind) {
    case FileKindXdf:
        return ReadXdfInfo(name, handle, frameIndex);
    case FileKindPng:
    case FileKindJpeg:
    case FileKindFits:
        CloseHandle(handle);
        return ReadFileFormatInfo(kind, name, frameIndex);
    case FileKindTiff:
        CloseHandle(handle);
        if (IsTiffFile(name))
            return ReadFileFormatInfo(kind, name, frameIndex);
        return ReportPendingReader(0); // camera RAW
    case FileKindBmp: {
        CloseHandle(handle);
        BmpHeader h;
        if (const char* error = ReadBmpInfo(name, h)) {
            SetError(error);
            return false;
        }
        SetError(nullptr);
        width = h.width;
        height = h.height;
        TakeBmpDepth(h.bitCount);
        formatCode = kFormatBmp;
        return true;
    }
    default:
        CloseHandle(handle);
        return ReportPendingReader(kind);
    }
}

void ImageFileIter::TakeBmpDepth(int bitCount)
{
    switch (bitCount) {
    case 1:
        channels = 1;
        bits = 1;
        break;
    case 4:
    case 8:
        channels = 3;
        bits = -bitCount;
        break;
    case 16:
        channels = 3;
        bits = 5;
        break;
    case 24:
    case 32:
        channels = 3;
        bits = 8;
        break;
    default:
        break;
    }
}

bool ImageFileIter::OpenBmp(const char* name)
{
    std::unique_ptr<Dib> dib;
    if (const char* error = ReadBmpFile(name, dib)) {
        SetError(error);
        return false;
    }
    const int bitCount = dib->BitCount();
    AdoptDib(std::move(dib));
    formatCode = kFormatBmp;
    SetError(nullptr);
    TakeBmpDepth(bitCount);
    return true;
}

int GetImageFileFrameCount(const char* name, uint16_t kind, Arry* list)
{
    int handle = 0;
    if (kind == FileKindUnknown) {
        kind = GetFileKind(name, &handle);
        if (kind == FileKindNone)
            return 0;
    }
    // The frame counts of Andor SIF, AVI, MLV, FITS and camera RAW files
    // come with their readers, here.
    if (kind == FileKindFits) {
        CloseHandle(handle);
        return -GetFitsFrameCount(name);
    }
    if (kind != FileKindXdf) {
        CloseHandle(handle);
        return 0;
    }
    XtdDataFile file;
    const char* error = handle > 0 ? file.OpenHandle(handle, 0) : file.Open(name, 0);
    if (error) {
        CloseHandle(handle);
        return 0;
    }
    const uint32_t n = file.CountEntries(XdfArray);
    std::vector<int32_t> frames;
    for (uint32_t i = 0; i < n; ++i) {
        if (IsXdfFrame(file, i))
            frames.push_back(static_cast<int32_t>(i));
    }
    if (list) {
        list->Init1D(ArryElemType::Int, n + 1);
        list->FillZero();
        auto* slots = reinterpret_cast<int32_t*>(list->Data());
        slots[0] = static_cast<int32_t>(frames.size());
        for (size_t k = 0; k < frames.size(); ++k)
            slots[k + 1] = frames[k];
    }
    return static_cast<int>(frames.size());
}
