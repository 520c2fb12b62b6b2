// Reads everything the image-file iterator offers for one file: its kind,
// its frame count, the info and the frame of the first two frames as array
// and as bitmap, with and without a bad-pixel map that crops, and every
// pixel through the cursor; and the first frame row by row, which must
// agree with opening it. Shared by the fuzz target and the seeded-
// mutation test; it must return for any input without a crash, a hang or an
// unbounded allocation, and every failure must leave a message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/BadPixelMap.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"

// Writes the bytes to path; false when that fails.
inline bool ImageFileWrite(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Walks the frame under the iterator's cursor; a checksum keeps the reads.
inline uint64_t ImageFileWalk(ImageFileIter& it)
{
    uint64_t sum = 0;
    it.ResetCursor();
    uint32_t n = 0;
    do {
        dRGB16Pixel p;
        it.GetPixel(p);
        sum += p.Bits();
    } while (it.NextPixel() && ++n < (1u << 22));
    return sum;
}

// Reads the first frame row by row, as the convert job reads a mosaic, to
// its last row; it must read the files that opening reads and refuse the
// others with the same text. Returns whether it read the frame.
inline bool ImageFileStreamAll(const std::string& path, bool opened, const std::string& text)
{
    ImageFileIter it;
    bool read = it.OpenStreamed(path.c_str(), FileKindUnknown);
    if (read && it.StreamsRows()) {
        for (int32_t k = 0; k < it.height && read; ++k)
            read = it.MakeRowAvailable(static_cast<uint32_t>(k));
    }
    if (read != opened || (!read && text != it.ErrorText()))
        std::abort(); // the two roads disagree
    return read;
}

// Returns the number of frames opened (the caller may ignore it).
inline int ImageFileReadAll(const uint8_t* data, size_t size, const std::string& path)
{
    if (!ImageFileWrite(path, data, size))
        return 0;
    int opened = 0;
    {
        ImageFileIter whole;
        const bool first = whole.Open(path.c_str(), 0, true, FileKindUnknown);
        ImageFileStreamAll(path, first, whole.ErrorText());
    }
    Arry list;
    const int count = GetImageFileFrameCount(path.c_str(), FileKindUnknown, &list);
    const int frames = count < 0 ? -count : count;
    Arry cropMap;
    const CropMargins margins{3, 2, 1, 2};
    SetBadPixelCrop(&margins, cropMap);
    for (const Arry* map : {static_cast<const Arry*>(nullptr), static_cast<const Arry*>(&cropMap)}) {
        ImageFileIter it;
        it.SetBadPixelMap(map);
        NewStr info;
        it.infoText = &info;
        for (int32_t frame = 0; frame < (frames > 1 ? 2 : 1); ++frame) {
            (void)it.ReadInfo(path.c_str(), frame, FileKindUnknown);
            for (bool asArray : {true, false}) {
                if (it.Open(path.c_str(), frame, asArray, FileKindUnknown)) {
                    ++opened;
                    ImageFileWalk(it);
                } else if (it.ErrorText()[0] == '\0') {
                    std::abort(); // a failure without a message
                }
            }
        }
    }
    return opened;
}
