// The window's frame source of its image list (see WindowListFrames.h).
#include "imagewin/WindowListFrames.h"

#include <cstring>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "imagewin/VideoFrameDialog.h"

int32_t WindowListFrames::FrameCount(const std::string& fileName, std::vector<uint32_t>& usable)
{
    usable.clear();
    Arry list;
    const int r = GetImageFileFrameCount(fileName.c_str(), FileKindUnknown, &list);
    if (r <= 0 || list.IsEmpty() || list.ElemType() != ArryElemType::Int)
        return r;
    // Slot 0 counts the frames listed behind it; a count beyond the array
    // or a negative frame number ends the list.
    const uint32_t slotCount = list.GetDimSize(0);
    auto slot = [&](uint32_t i) {
        int32_t v = 0;
        std::memcpy(&v, list.ElemAddress(&i, 0), sizeof v);
        return v;
    };
    const int32_t k = slot(0);
    for (uint32_t i = 1; k > 0 && i <= static_cast<uint32_t>(k) && i < slotCount; ++i) {
        const int32_t frame = slot(i);
        if (frame < 0)
            break;
        usable.push_back(static_cast<uint32_t>(frame));
    }
    return r;
}

int32_t WindowListFrames::AskVideoFrames(bool withoutFirst)
{
    return AskVideoFrameMode(owner_, -1, withoutFirst);
}
