// The xdf reader of the image reader table: a 2-D array record read as
// doubles becomes the iterator's owned array, the info reads only the
// record's shape, and the frames of a container are its 2-D double arrays.
#include "image/ImageFileReaders.h"

#include "base/Arry.h"
#include "base/ArryShape.h"
#include "base/LeBytes.h"
#include "data/XtdDataFile.h"
#include "image/ImageFileIter.h"

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kArrayHeadSize = 14;
constexpr uint16_t kArrayTag = 0x726C; // "lr"
constexpr uint16_t kArrayShapeOnly = 2;

// Opens the container on the handle (which it then owns) or by name; null
// or the error text.
const char* OpenContainer(XtdDataFile& file, const char* name, int handle)
{
    if (handle <= 0)
        return file.Open(name, 0);
    const char* error = file.OpenHandle(handle, 0);
    if (error)
        close(handle);
    return error;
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

class XdfReader : public ImageReader {
public:
    bool Open(ImageFileIter& it, const ImageReadRequest& request) override
    {
        XtdDataFile file;
        if (const char* error = OpenContainer(file, request.name, request.handle)) {
            it.SetError(error);
            return false;
        }
        Arry* read = nullptr;
        if (const char* error =
                file.ReadArray(request.frameIndex, read, 0, static_cast<int32_t>(ArryElemType::Double))) {
            it.SetError(error);
            return false;
        }
        std::unique_ptr<Arry> array(read);
        if (array->Rank() != 2) {
            it.SetError("Kann kein 2D-Feld lesen!");
            return false;
        }
        it.hasAlpha = file.GetEntryKey(request.frameIndex, XdfArray) == kXdfImageWithWeightsKey;
        it.AdoptArray(std::move(array));
        it.SetError(nullptr);
        it.formatCode = kFormatXdfArray;
        it.channels = 3;
        it.bits = 16;
        return true;
    }

    bool ReadInfo(ImageFileIter& it, const ImageReadRequest& request) override
    {
        XtdDataFile file;
        if (const char* error = OpenContainer(file, request.name, request.handle)) {
            it.SetError(error);
            return false;
        }
        ArryShape shape;
        int32_t type = 0;
        if (const char* error = file.ReadArrayShape(request.frameIndex, shape, &type)) {
            it.SetError(error);
            return false;
        }
        if (shape.Count() != 2) {
            it.SetError("Kein 2D-Feld!");
            return false;
        }
        it.SetError(nullptr);
        it.formatCode = kFormatXdfArray;
        it.hasAlpha = file.GetEntryKey(request.frameIndex, XdfArray) == kXdfImageWithWeightsKey;
        it.width = shape.Values()[0];
        it.height = shape.Values()[1];
        it.channels = 3;
        it.bits = 16;
        return true;
    }

    // The number of 2-D double arrays; list (when given) becomes an Int
    // array of n + 1 slots: the count, then each frame's record index.
    int FrameCount(const ImageReadRequest& request, Arry* list) override
    {
        XtdDataFile file;
        if (OpenContainer(file, request.name, request.handle))
            return 0;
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
};

}  // namespace

std::unique_ptr<ImageReader> MakeXdfReader()
{
    return std::make_unique<XdfReader>();
}
