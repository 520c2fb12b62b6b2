// File-type choice by name and filter index, and the writer dispatch.
#include "image/ImageFileType.h"

#include "base/Arry.h"
#include "data/XtdDataFile.h"
#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/FitsWriter.h"
#include "image/ImageFileInfo.h"
#include "image/JpegWriter.h"
#include "image/PngWriter.h"
#include "image/TiffWriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <new>

// Turns a file name and a dialog's filter position into a type code, adjusts that code for 8-bit
// output and hands the image to the matching writer. A code is the 1-based position in the list
// searched, so the order here must match the ImageFileType constants. The other two lists count by
// their own order: "tif" is 1 among the stack extensions, while 1 means Png16 to WriteImageFile.
const char* const kImageSaveExtensions[8] = {"png", "png", "jpg", "tif", "tif", "fits", "bmp", "xdf"};
const char* const kStackExportExtensions[4] = {"tif", "fits", "png", "xdf"};
const char* const kWeightsExportExtensions[4] = {"png", "tif", "fits", "xdf"};

namespace {

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

FileTypeChoice ChooseFileTypeByName(const std::string& name, int filterIndex, const char* const* list, int count)
{
    FileTypeChoice choice;
    std::string ext = std::filesystem::path(name).extension().string();
    // A name ending in a dot yields "."; one such as ".png" yields an empty extension, since its
    // leading dot belongs to the stem.
    if (ext.empty() || ext == ".") {
        if (filterIndex < 1 || filterIndex > count) {
            choice.message = kNoFileTypeText;
            return choice;
        }
        choice.code = filterIndex;
        // With filter 3 of the image-save list, both "a" and "a." become "a.jpg". byExtension
        // stays false, so the filter's own bit depth stands.
        choice.name = (ext == "." ? name : name + ".") + list[filterIndex - 1];
        return choice;
    }
    ext = Lower(ext.substr(1));
    for (int i = 0; i < count; ++i) {
        const std::string entry = list[i];
        // The first match wins, so "png" gives code 1 and never its twin 2; EightBitCorrection
        // needs the filter index to tell them apart.
        if (ext == entry || (entry == "fits" && (ext == "fit" || ext == "fts"))) {
            choice.code = i + 1;
            choice.name = name;
            choice.byExtension = true;
            return choice;
        }
    }
    choice.message = kUnknownFileTypeText;
    return choice;
}

int EightBitCorrection(const FileTypeChoice& choice, int filterIndex, int depth)
{
    int code = choice.code;
    // "a.png" under filter 2 arrives as code 1 and leaves as 2.
    if (choice.byExtension && code == ImageFileType::Png16 && filterIndex == ImageFileType::Png8)
        code = ImageFileType::Png8;
    if (choice.byExtension && code == ImageFileType::Tiff16 && filterIndex == ImageFileType::Tiff8)
        code = ImageFileType::Tiff8;
    // Only the low three bits count, so 1 and 9 both force 8 bits, even for a type picked by
    // filter.
    if ((depth & 7) == 1) {
        if (code == ImageFileType::Png16)
            code = ImageFileType::Png8;
        if (code == ImageFileType::Tiff16)
            code = ImageFileType::Tiff8;
    }
    return code;
}

int SavedDepthResult(int code)
{
    // FITS keeps 16 bits per channel like PNG and TIFF 16.
    switch (code) {
    case ImageFileType::Png16:
    case ImageFileType::Tiff16:
    case ImageFileType::Fits:
    case ImageFileType::Xdf:
        return 2;
    default:
        return 1;
    }
}

const char* WriteXdfImage(const char* fileName, const Arry& image, bool alpha, const char* comment)
{
    XtdDataFile file;
    if (const char* error = file.Create(fileName, 0, comment ? comment : "", 1))
        return error;
    const Arry* arrays[1] = {&image};
    const char* error =
        file.WriteArrays(arrays, 1, 0, comment ? comment : "", alpha ? kXdfImageWithWeightsKey : kXdfImageKey);
    // Closing unfinished drops the temporary file and keeps the old one.
    const char* closed = file.Close(error == nullptr);
    // The write error takes precedence; after a good write, a failed close still fails the save.
    return error ? error : closed;
}

const char* WriteImageFile(int code, const char* fileName, const Arry& image, bool alpha, int quality, bool grey,
                           const char* comment)
{
    try {
        switch (code) {
        case ImageFileType::Png16:
        case ImageFileType::Png8:
            return WritePngImage(fileName, image, code == ImageFileType::Png16, alpha, grey);
        case ImageFileType::Tiff16:
        case ImageFileType::Tiff8:
            return WriteTiffImage(fileName, image, code == ImageFileType::Tiff16, alpha, grey, comment);
        case ImageFileType::Jpeg:
            return WriteJpegImage(fileName, image, quality);
        case ImageFileType::Fits:
            return WriteFitsImage(fileName, image, alpha, grey, comment);
        case ImageFileType::Xdf:
            return WriteXdfImage(fileName, image, alpha, comment);
        // Code 0 from a failed choice would land here too, so callers must stop on it first.
        default: {
            std::unique_ptr<Dib> dib;
            if (!DibFromRgb16Array(dib, image) || !dib)
                return kImageWriteErrorText;
            // WriteBmpFile reports failure by a true result, the reverse of DibFromRgb16Array.
            return WriteBmpFile(*dib, fileName) ? kImageWriteErrorText : nullptr;
        }
        }
    } catch (const std::bad_alloc&) {
        return kDispatchMemoryText;
    }
}
