// The shared save sequence of the image writers over FileReplacement.
#include "image/ImageSave.h"

#include "data/FileReplacement.h"

// Runs the caller's write between BeginNamed and either AbortNamed or CommitNamed, so the target
// is replaced only after a write that returned null.
const char* SaveImageFile(const char* fileName, bool hasPixels, const ImageSaveTexts& texts,
                          const std::function<const char*(const char* tempPath)>& write)
{
    if (!hasPixels)
        return texts.create;
    FileReplacement replacement;
    if (replacement.BeginNamed(fileName) != 0)
        return texts.create;
    if (const char* message = write(replacement.TempPath().c_str())) {
        replacement.AbortNamed();
        // Only the pointer is passed on, so the message must outlive the callback.
        return message;
    }
    return replacement.CommitNamed() == 0 ? nullptr : texts.write;
}
