// The interface of one image format behind the image-file iterator, and the
// table that names the reader of each file kind. A new format plugs in as
// one class with these few operations and one row in the table
// (ImageReaderTable.cpp); the iterator keeps the reuse of an open
// multi-frame file, the crop and the bad-pixel repair for every format.
#pragma once

#include <cstdint>
#include <memory>

class Arry;
class ImageFileIter;

// What one call asks of a reader. The handle (0 when none) is the reader's
// to close, also when it does not use it.
struct ImageReadRequest {
    const char* name = nullptr;
    int handle = 0;
    int32_t frameIndex = 0;
    bool asArray = true; // a dRGB16Pixel array, else a 24-bit bitmap
};

class ImageReader {
public:
    virtual ~ImageReader() = default;

    // False when the file is not of this format after all (the TIFF probe);
    // the camera-RAW reader then takes it.
    virtual bool Accepts(const char* name) const;
    // False for a format that reads its frame without closing the current
    // source first (a video file kept open between its frames).
    virtual bool ClosesSourceFirst() const { return true; }

    // Opens frame request.frameIndex as the iterator's source: the pixels
    // through ImageFileIter::PrepareTarget or an adopted source, the facts
    // into the iterator, texts through SetError / SetErrorIfNone.
    virtual bool Open(ImageFileIter& it, const ImageReadRequest& request) = 0;
    // The frame's facts without its pixels.
    virtual bool ReadInfo(ImageFileIter& it, const ImageReadRequest& request) = 0;
    // Frames of the file (see GetImageFileFrameCount); 0 when it is no
    // container of several frames.
    virtual int FrameCount(const ImageReadRequest& request, Arry* list);
};

// One row of the table: the file kind (0 for the camera-RAW reader, which
// takes every kind without a row) and the reader's factory.
struct ImageReaderRow {
    uint16_t kind;
    std::unique_ptr<ImageReader> (*make)();
};

// The row of kind (the camera-RAW row for a kind without one) and its
// index in the table.
size_t ImageReaderIndex(uint16_t kind);
const ImageReaderRow& ImageReaderAt(size_t index);
size_t ImageReaderCount();

// Closes a handle a reader was given and does not use.
void CloseReaderHandle(int handle);
