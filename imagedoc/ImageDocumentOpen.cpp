// Opening and reading image files into the document: the frame is opened
// with the current parameters, the raw dark and the bad-pixel map; after a
// reader's warning the user keeps the image, accepts overflow or reads it
// again as signed data with an offset of his choice.
#include "imagedoc/ImageDocument.h"

#include "base/NewStr.h"
#include "data/UnknownFile.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "image/RawDecodeParams.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "imagedoc/ImageQuestions.h"

#include <cmath>
#include <utility>

namespace {

constexpr uint16_t kOverflowBits = kRawAcceptOverflow | kRawSigned;

const char kOffsetCaption[] = "Offset für Raw-Bilder";
const char kOffsetText[] = "Offset, der zu allen Pixelwerten addiert wird:";
const char kOffsetUnsure[] = "(Achtung: Für das vorliegende Datenformat kann der Offset u.U. nicht sicher bestimmt werden.)";
const char kOffsetGain[] = "(Achtung: Begrenzung durch Gain > 1 möglich!)";

int32_t TruncToInt32(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

void ImageDocument::ReportError(const char* text) const
{
    questions_.Error(text && *text ? text : "Nicht ausreichend Speicher verfügbar!", "Fehler bei der Bilderzeugung:");
}

bool ImageDocument::OpenImageFile(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray)
{
    UpdateImageState();
    iter.raw.InitFrom(currentParams);
    if (!masters.SetRawDark(iter, false))
        return false;
    masters.SetBadPixelMap(iter);
    const bool opened = iter.Open(name, frameIndex, asArray, FileKindUnknown);
    if (iter.errorCode == 1)
        return OpenAfterWarning(iter, name, frameIndex, asArray);
    if (!opened) {
        ReportError(iter.ErrorText());
        return false;
    }
    return true;
}

bool ImageDocument::OpenAfterWarning(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray)
{
    ImageViewParams& params = *currentParams;
    const ImageQuestions::WarningChoice choice = questions_.AskReaderWarning(iter.ErrorText());
    if (choice == ImageQuestions::KeepImage) {
        if (!iter.HasSource()) {
            ReportError(iter.ErrorText());
            return false;
        }
        iter.SetError(nullptr);
        return true;
    }
    uint16_t set = kRawAcceptOverflow;
    if (choice == ImageQuestions::ReadSigned) {
        set = kRawSigned;
        params.blackOffset = 0.0;
        iter.raw.blackOffset = 0.0;
    }
    params.rawFlags = static_cast<uint16_t>((params.rawFlags & ~kOverflowBits) | set);
    iter.raw.rawFlags = static_cast<uint16_t>((iter.raw.rawFlags & ~kOverflowBits) | set);
    if (!iter.Open(name, frameIndex, asArray, FileKindUnknown)) {
        ReportError(iter.ErrorText());
        return false;
    }
    // The reader leaves the bits that still apply to this data.
    const uint16_t kept = iter.raw.rawFlags & kOverflowBits;
    params.rawFlags = static_cast<uint16_t>((params.rawFlags & ~kOverflowBits) | kept);
    iter.raw.rawFlags &= static_cast<uint16_t>(~kOverflowBits);
    std::string text = kOffsetText;
    if (kept == 0)
        text += std::string("\n") + kOffsetUnsure;
    else if (iter.signedOffset == 0x8000 && iter.raw.whiteScale > 1.0)
        text += std::string("\n") + kOffsetGain;
    int32_t offset = TruncToInt32(iter.signedOffset / iter.raw.whiteScale);
    if (!questions_.AskInteger(kOffsetCaption, text, offset)) {
        iter.SetError(nullptr);
        return true;
    }
    params.blackOffset = offset;
    iter.raw.blackOffset = offset;
    if (!iter.Open(name, frameIndex, asArray, FileKindUnknown) && iter.errorCode != 1) {
        ReportError(iter.ErrorText());
        return false;
    }
    iter.SetError(nullptr);
    return true;
}

bool ImageDocument::ReadImageInto(ImageFileIter& iter, Arry& array, const char* name)
{
    if (iter.ReadInto(array))
        return true;
    std::string text = iter.ErrorText();
    if (name && *name)
        text = std::string(name) + ":\n" + text;
    ReportError(text.c_str());
    return false;
}

bool ImageDocument::LoadImageFile(const char* name, int32_t frameIndex)
{
    ImageFileIter iter(currentParams);
    Arry image;
    if (!OpenImageFile(iter, name, frameIndex, true) || !ReadImageInto(iter, image, name))
        return false;
    listImageShown = false;
    SetLocalImage(std::move(image), false);
    file_.Take(iter, name, frameIndex);
    UpdateImageState();
    Redraw(true);
    return true;
}

void FileImageState::Take(const ImageFileIter& iter, const char* fileName, int32_t frame)
{
    fromFile = true;
    name = fileName ? fileName : "";
    frameIndex = frame;
    formatCode = iter.formatCode;
    bits = iter.bits;
    pattern = iter.pattern;
    // Green is the mean of both greens when the second one is given.
    multipliers[0] = iter.wbMul[0];
    multipliers[1] = iter.wbMul[3] != 1.0f ? (iter.wbMul[1] + iter.wbMul[3]) / 2.0f : iter.wbMul[1];
    multipliers[2] = iter.wbMul[2];
    rawWidth = static_cast<uint32_t>(iter.width > 0 ? iter.width : 0);
    rawHeight = static_cast<uint32_t>(iter.height > 0 ? iter.height : 0);
    crop[0] = iter.cropLeft;
    crop[1] = iter.cropRight;
    crop[2] = iter.cropTop;
    crop[3] = iter.cropBottom;
}

bool ImageDocument::ReloadImage()
{
    if (!file_.fromFile || localImage_.IsEmpty())
        return false;
    const std::string name = file_.name;
    return LoadImageFile(name.c_str(), file_.frameIndex);
}
