// Reads an Andor SIF file through its own reader, not the iterator's
// dispatch: the frame count, then the header and the frames (first, second
// and last) as array and as bitmap, every pixel walked. Shared by the fuzz
// target and the seeded-mutation test; it must return for any input
// without a crash, a hang or an unbounded allocation, and a frame that
// cannot be read must leave a message.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ImageFileReadAll.h"
#include "image/SifFile.h"

// Returns the number of frames read (the caller may ignore it).
inline int SifReadAll(const uint8_t* data, size_t size, const std::string& path)
{
    if (!ImageFileWrite(path, data, size))
        return 0;
    const int count = ReadSifImage(path.c_str(), 0, 0, true, nullptr, true);
    int read = 0;
    for (const int32_t frame : {0, 1, count - 1}) {
        if (frame < 0 || (frame > 0 && frame >= count))
            continue;
        for (bool asArray : {true, false}) {
            ImageFileIter it;
            NewStr info;
            it.infoText = &info;
            (void)ReadSifImage(path.c_str(), 0, frame, asArray, &it, true);
            if (ReadSifImage(path.c_str(), 0, frame, asArray, &it, false) > 0) {
                ++read;
                ImageFileWalk(it);
            } else if (it.ErrorText()[0] == '\0') {
                std::abort(); // a failure without a message
            }
        }
    }
    return read;
}
