// The save sequence the four image writers share: a picture to write, a
// temporary file beside the target, the format's write into it, and the
// rename over the target only when that write succeeded, so a failed save
// never costs the old file.
#pragma once

#include <functional>

struct ImageSaveTexts {
    const char* create; // nothing to write, or no temporary file
    const char* write;  // the finished file could not take the target's place
};

// Null on success, else the message: texts.create when hasPixels is false or
// the temporary name cannot be reserved, the write's own message (the
// temporary file is then removed), or texts.write when the rename fails.
const char* SaveImageFile(const char* fileName, bool hasPixels, const ImageSaveTexts& texts,
                          const std::function<const char*(const char* tempPath)>& write);
