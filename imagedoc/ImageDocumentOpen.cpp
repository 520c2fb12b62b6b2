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

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The two flags are alternative answers to the same warning. They are cleared together before one
// is set, so the two are not combined.
constexpr uint16_t kOverflowBits = kRawAcceptOverflow | kRawSigned;

const char kOffsetCaption[] = "Offset für Raw-Bilder";
const char kOffsetText[] = "Offset, der zu allen Pixelwerten addiert wird:";
const char kOffsetUnsure[] = "(Achtung: Für das vorliegende Datenformat kann der Offset u.U. nicht sicher bestimmt werden.)";
const char kOffsetGain[] = "(Achtung: Begrenzung durch Gain > 1 möglich!)";

// Cuts toward zero and clamps: 2.9 gives 2, -2.9 gives -2, 3e9 gives INT32_MAX. The limits are
// tested before the cast because casting a double outside the range is undefined.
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

// A null or empty text is shown as the out-of-memory message.
void ImageDocument::ReportError(const char* text) const
{
    questions_.Error(text && *text ? text : "Nicht ausreichend Speicher verfügbar!", "Fehler bei der Bilderzeugung:");
}

// Prepares the reader in the order it needs: current parameters, raw dark, bad-pixel map, then the
// open. Unlike OpenListEntryFrame it calls SetRawDark without conditions and passes no report
// name, so failures appear under the general image error title and a reader's remark is not shown.
bool ImageDocument::OpenImageFile(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray)
{
    UpdateImageState();
    iter.raw.InitFrom(view_.currentParams);
    if (!masters_.SetRawDark(iter, false))
        return false;
    masters_.SetBadPixelMap(iter);
    return OpenFrame(iter, name, frameIndex, asArray, FileKindUnknown, nullptr);
}

// With a report name, text must not be null, as it is joined to a string. Without one, ReportError
// copes with null.
void ImageDocument::ReportOpenFailure(const char* reportName, const char* text) const
{
    if (reportName)
        questions_.Error(std::string(reportName) + " :\n\n" + text, "Fehler:");
    else
        ReportError(text);
}

bool ImageDocument::OpenFrame(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray, int kind,
                              const char* reportName)
{
    const bool opened = iter.Open(name, frameIndex, asArray, static_cast<uint16_t>(kind));
    // Tested before the result of Open, because error code 1 is a warning the user can answer,
    // whether or not the open succeeded.
    if (iter.errorCode == 1)
        return OpenAfterWarning(iter, name, frameIndex, asArray, kind, reportName);
    if (!opened) {
        ReportOpenFailure(reportName, iter.ErrorText());
        return false;
    }
    // A reader's remark on a frame it could open is shown as a warning.
    if (reportName && *iter.ErrorText())
        questions_.Inform(std::string(reportName) + " :\n\n" + iter.ErrorText(), "Achtung:");
    return true;
}

// Asks what to do about negative values. Keeping the image or accepting overflow goes on with the
// source already open, signed reading opens the file anew, and any other answer gives up without a
// message.
bool ImageDocument::OpenAfterWarning(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray,
                                     int kind, const char* reportName)
{
    ImageViewParams& params = *view_.currentParams;
    const std::string path = name ? name : "";
    const size_t slash = path.find_last_of("/\\");
    // A path of more than 40 characters is cut to its last part for the title. One without a
    // separator stays whole.
    const std::string title = path.size() > 40 && slash != std::string::npos ? path.substr(slash + 1) : path;
    switch (questions_.AskReaderWarning(title, ImageQuestions::kNegativeValuesText)) {
    case ImageQuestions::KeepImage:
        break;
    case ImageQuestions::AcceptOverflow:
        // Not asked again until the flag is cleared elsewhere.
        params.rawFlags = static_cast<uint16_t>((params.rawFlags & ~kOverflowBits) | kRawAcceptOverflow);
        // The reader was set up before the question, so it needs the same answer as the
        // parameters; those only reach later opens.
        iter.raw.rawFlags = static_cast<uint16_t>((iter.raw.rawFlags & ~kOverflowBits) | kRawAcceptOverflow);
        break;
    case ImageQuestions::ReadSigned:
        return OpenWithChosenOffset(iter, name, frameIndex, asArray, kind, reportName);
    default:
        return false;
    }
    if (!iter.HasSource()) {
        ReportOpenFailure(reportName, iter.ErrorText());
        return false;
    }
    // Drops the warning the user has just answered, so that it is not taken for a failure
    // afterwards.
    iter.SetError(nullptr);
    return true;
}

// Opens the file twice: once as signed data with offset 0, so that the reader can work out an
// offset, and once with the offset the user confirms or changes. Cancelling returns false and
// leaves the parameters alone.
bool ImageDocument::OpenWithChosenOffset(ImageFileIter& iter, const char* name, int32_t frameIndex, bool asArray,
                                         int kind, const char* reportName)
{
    // The reader finds the offset itself; the view's settings change only
    // once the user accepts an offset.
    ImageViewParams& params = *view_.currentParams;
    iter.raw.whiteScale = params.whiteScale;
    iter.raw.decodeChoice = params.decodeChoice;
    iter.raw.blackOffset = 0.0;
    iter.raw.rawFlags = static_cast<uint16_t>((params.rawFlags & ~kOverflowBits) | kRawSigned);
    // Error code 1 is let through here and at the second open: the user has already answered that
    // warning and would otherwise be asked in a circle.
    if (!iter.Open(name, frameIndex, asArray, static_cast<uint16_t>(kind)) && iter.errorCode != 1) {
        ReportOpenFailure(reportName, iter.ErrorText());
        return false;
    }
    // kRawSigned was set before the open, so neither bit left means the reader took it back, and
    // the prompt then says the offset is uncertain.
    const uint16_t kept = iter.raw.rawFlags & kOverflowBits;
    iter.raw.rawFlags &= static_cast<uint16_t>(~kOverflowBits);
    const double divisor = params.whiteScale;
    std::string text = kOffsetText;
    if (kept == 0)
        text += std::string("\n") + kOffsetUnsure;
    else if (iter.signedOffset == 0x8000 && divisor > 1.0)
        text += std::string("\n") + kOffsetGain;
    // The offset is read as an unsigned 16-bit value and divided by the white scale: 0x8000 is
    // 32768, and with a scale of 2.0 the prompt proposes 16384. A scale of 0 leaves the value
    // undivided.
    const double found = static_cast<uint16_t>(iter.signedOffset);
    int32_t offset = TruncToInt32(divisor != 0.0 ? found / divisor : found);
    // 65535 is left out: the reader takes it for a missing offset.
    if (!questions_.AskInteger(kOffsetCaption, text, offset, 0, 0xFFFE))
        return false;
    params.blackOffset = offset;
    // Replaces the trial settings in the reader, so the second open runs with the same parameters
    // as later ones.
    iter.raw.InitFrom(&params);
    if (!iter.Open(name, frameIndex, asArray, static_cast<uint16_t>(kind)) && iter.errorCode != 1) {
        ReportOpenFailure(reportName, iter.ErrorText());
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

// Opens and reads into a local array first. Until both succeed only the read counter changes, so a
// failed load keeps the current image.
bool ImageDocument::LoadImageFile(const char* name, int32_t frameIndex)
{
    ImageFileIter iter(view_.currentParams);
    Arry image;
    ++source_.fileReads;
    if (!OpenImageFile(iter, name, frameIndex, true) || !ReadImageInto(iter, image, name))
        return false;
    // A list frame still marked as shown would otherwise stay in force over the new local image.
    source_.listImageShown = false;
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
    channels = iter.channels;
    pattern = iter.pattern;
    // Green is the mean of both greens when the second one is given.
    multipliers[0] = iter.wbMul[0];
    // A second green of exactly 1.0 counts as not given. Greens of 2.0 and 1.8 give 1.9, while 2.0
    // and 1.0 give 2.0.
    multipliers[1] = iter.wbMul[3] != 1.0f ? (iter.wbMul[1] + iter.wbMul[3]) / 2.0f : iter.wbMul[1];
    multipliers[2] = iter.wbMul[2];
    // Sizes below zero become 0 instead of wrapping to huge unsigned numbers.
    rawWidth = static_cast<uint32_t>(iter.width > 0 ? iter.width : 0);
    rawHeight = static_cast<uint32_t>(iter.height > 0 ? iter.height : 0);
    crop[0] = iter.cropLeft;
    crop[1] = iter.cropRight;
    crop[2] = iter.cropTop;
    crop[3] = iter.cropBottom;
}

bool ImageDocument::ReloadImage()
{
    // A list frame in force is read again from its entry, with the masters,
    // bad pixels and crop as they are now.
    if (ListFrameShown() && source_.shownListPos >= 0)
        return LoadListImage(source_.shownListPos, 1, false);
    // A local image that did not come from a file has nothing to be read from again.
    if (!file_.fromFile || localImage_.IsEmpty())
        return false;
    // A copy is needed: LoadImageFile ends in FileImageState::Take, which assigns to file_.name
    // while still using the pointer passed in.
    const std::string name = file_.name;
    return LoadImageFile(name.c_str(), file_.frameIndex);
}

// Switches the document to a caller's parameters for a preview, or back to its own with null. The
// pointer is kept, not the contents, so the parameters must live until the call with null.
void ImageDocument::SetPreviewParams(ImageViewParams* params)
{
    if (params) {
        view_.currentParams = params;
        // A state already above 1 is kept, since it tells the end of the preview that the image
        // has to be read again.
        view_.previewState = std::max(view_.previewState, 1);
    } else {
        const bool reread = view_.previewState > 1;
        // Set back before ReloadImage, which would otherwise read the file with the preview's
        // parameters.
        view_.currentParams = &view_.ownParams;
        view_.previewState = 0;
        if (reread)
            ReloadImage();
    }
    Redraw(false);
}
