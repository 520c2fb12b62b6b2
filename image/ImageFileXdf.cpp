// Frames of xdf containers: a 2-D array record read as doubles becomes the
// iterator's owned array; the info reads only the record's shape.
#include "image/ImageFileIter.h"

#include "base/Arry.h"
#include "base/ArryShape.h"
#include "data/XtdDataFile.h"

#include <memory>
#include <unistd.h>

namespace {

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

} // namespace

bool ImageFileIter::OpenXdf(const char* name, int handle, int32_t frameIndex)
{
    XtdDataFile file;
    if (const char* error = OpenContainer(file, name, handle)) {
        SetError(error);
        return false;
    }
    Arry* read = nullptr;
    if (const char* error = file.ReadArray(frameIndex, read, 0, static_cast<int32_t>(ArryElemType::Double))) {
        SetError(error);
        return false;
    }
    std::unique_ptr<Arry> array(read);
    if (array->Rank() != 2) {
        SetError("Kann kein 2D-Feld lesen!");
        return false;
    }
    hasAlpha = file.GetEntryKey(frameIndex, XdfArray) == kXdfImageWithWeightsKey;
    AdoptArray(std::move(array));
    SetError(nullptr);
    formatCode = kFormatXdfArray;
    channels = 3;
    bits = 16;
    return true;
}

bool ImageFileIter::ReadXdfInfo(const char* name, int handle, int32_t frameIndex)
{
    XtdDataFile file;
    if (const char* error = OpenContainer(file, name, handle)) {
        SetError(error);
        return false;
    }
    ArryShape shape;
    int32_t type = 0;
    if (const char* error = file.ReadArrayShape(frameIndex, shape, &type)) {
        SetError(error);
        return false;
    }
    if (shape.Count() != 2) {
        SetError("Kein 2D-Feld!");
        return false;
    }
    SetError(nullptr);
    formatCode = kFormatXdfArray;
    hasAlpha = file.GetEntryKey(frameIndex, XdfArray) == kXdfImageWithWeightsKey;
    width = shape.Values()[0];
    height = shape.Values()[1];
    channels = 3;
    bits = 16;
    return true;
}
