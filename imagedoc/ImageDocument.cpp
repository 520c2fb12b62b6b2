// The document's image in force, its state queries, sections, description
// and the services the masters ask of the document.
#include "imagedoc/ImageDocument.h"
#include "imagedoc/MasterFiles.h"

#include "base/Arr2DIter.h"
#include "calib/DebayerIter.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileInfo.h"
#include "image/ImageGeometry.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "imagedoc/ImageQuestions.h"
#include "stack/ImageList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Kind of a file frame's source format: the format code without the bit
// that marks a subtracted raw dark.
uint32_t FormatKind(uint32_t formatCode)
{
    // The code 0x91 gives kind 0x11, the same as 0x11 itself, so the kind tests below hold with or
    // without that bit.
    return formatCode & 0x7F;
}

// An element read by the data kind as a 16-bit colour pixel.
void WidenElement(double* e, int kind)
{
    if (kind == kKindRGB16)
        return;
    // The value is copied out first because StoreTo writes the wider pixel over the same element.
    const double v = *e;
    dRGB16Pixel p;
    if (kind == kKindGrey88) {
        const uint16_t g = Grey88ToU16(v);
        p = dRGB16Pixel(g, g, g);
    } else {
        p = PackedRgb8Pixel(v);
    }
    p.StoreTo(e);
}

} // namespace

// The masters take references to members declared before them, so the declaration order in the
// class matters. The constructors of sections_, distortion_ and stars_ run before the body sets
// list_, so they must not call List().
ImageDocument::ImageDocument(ImageQuestions& questions, ImageDocumentObserver* observer)
    : questions_(questions), observer_(observer), masters_(view_.ownParams, imageState_, questions, *this),
      ownList_(std::make_unique<ImageList>()), sections_(*this), distortion_(*this), stars_(*this)
{
    list_ = ownList_.get();
}

ImageDocument::~ImageDocument() = default;

void ImageDocument::ConnectMasters(MasterHost* commands, std::function<bool(int, int, int, int)> cropAdapter)
{
    masterCommands_ = commands;
    cropAdapter_ = std::move(cropAdapter);
}

// --- The own image. ---

void ImageDocument::SetLocalImage(Arry&& image, bool computed)
{
    localImage_ = std::move(image);
    // With the file state reset, fromFile is false and crop margins and raw size no longer
    // describe the old image. This has to come before UpdateImageState, which copies these values
    // for the masters.
    file_ = FileImageState{};
    if (computed)
        view_.ownParams.correctionFlags |= kCorrComputedImage;
    else
        view_.ownParams.correctionFlags &= static_cast<uint16_t>(~kCorrComputedImage);
    // Dimension 1 is the height: 1001 rows set the bit, 1000 clear it. An empty or one-dimensional
    // array leaves the format word as it was.
    if (!localImage_.IsEmpty() && localImage_.Rank() >= 2) {
        if (localImage_.GetDimSize(1) & 1)
            view_.ownParams.format |= kFormatOddHeight;
        else
            view_.ownParams.format &= static_cast<uint16_t>(~kFormatOddHeight);
    }
    UpdateImageState();
}

void ImageDocument::ClearImage()
{
    localImage_.Free();
    file_ = FileImageState{};
    UpdateImageState();
}

void ImageDocument::GetCropMargins(int32_t out[4]) const
{
    for (int k = 0; k < 4; ++k)
        out[k] = FileImage().crop[k];
}

void ImageDocument::ClearCrop()
{
    // Selects the same state as FileImage(), which only gives const access. Only the margins are
    // zeroed; the pixels are not read again.
    FileImageState& shown = ListFrameShown() ? source_.listFrame : file_;
    for (int32_t& m : shown.crop)
        m = 0;
    UpdateImageState();
}

void ImageDocument::UpdateImageState()
{
    const FileImageState& shown = FileImage();
    // The masters see this snapshot, not the document, and current is a bare pointer to an array
    // held elsewhere. It goes stale when the image in force is replaced or freed, hence the call
    // at the end of each such change.
    imageState_.current = GetImageArray();
    imageState_.rawWidth = shown.rawWidth;
    imageState_.rawHeight = shown.rawHeight;
    imageState_.cropLeft = shown.crop[0];
    imageState_.cropRight = shown.crop[1];
    imageState_.cropTop = shown.crop[2];
    imageState_.cropBottom = shown.crop[3];
    imageState_.cameraRaw = IsCameraRawImage();
    imageState_.rawData = IsRawDataImage();
}

// --- The image in force. ---

const Arry* ImageDocument::GetImageArray() const
{
    if (ListFrameShown())
        return &source_.listImage;
    // An attached array of another rank is passed over, and the own image is used instead.
    if (source_.dataSetImage && source_.dataSetImage->Rank() == 2)
        return source_.dataSetImage;
    return localImage_.IsEmpty() ? nullptr : &localImage_;
}

bool ImageDocument::CopyCurrentImage(Arry& target, bool sixteenBit, bool cutToSection) const
{
    const Arry* image = GetImageArray();
    if (!image)
        return false;
    // The whole image is copied when no cut is asked or when CutToSection returns false.
    if (!cutToSection || !sections_.CutToSection(target, *image))
        target.Assign(*image, 0);
    if (!sixteenBit)
        return true;
    // Frames read from files are packed pixels whatever the format says.
    const bool fromFile = ListFrameShown() || (image == &localImage_ && file_.fromFile);
    const int kind = GetImageDataFormat(*view_.currentParams, GetShownFormatCode()) & kFormatKindMask;
    if (fromFile || kind == kKindRGB16)
        return true;
    Arr2DIter it;
    it.Init(&target);
    // The loop below handles an element before it steps, so an empty target must leave here.
    if (it.Done())
        return true;
    do {
        WidenElement(reinterpret_cast<double*>(it.Ptr()), kind);
    } while (it.Step());
    return true;
}

bool ImageDocument::InitFrameIter(Arr2DIter& cursor, const Arry* image, bool inSection) const
{
    if (!image)
        return false;
    cursor.InitSection(image, inSection ? sections_.GetActiveSubField() : nullptr);
    return true;
}

bool ImageDocument::InitImageIter(Arr2DIter& cursor, bool inSection) const
{
    return InitFrameIter(cursor, GetImageArray(), inSection);
}

// --- State queries. ---

bool ImageDocument::HasFileImage() const
{
    if (ListFrameShown())
        return source_.listFrame.fromFile;
    // The own file image counts only while it is in force: a two-dimensional data set hides it, in
    // the same order of precedence as GetImageArray.
    return file_.fromFile && !localImage_.IsEmpty() && !(source_.dataSetImage && source_.dataSetImage->Rank() == 2);
}

bool ImageDocument::IsCameraRawImage() const
{
    const uint32_t kind = FormatKind(FileImage().formatCode);
    // Kind 0x15 passes here but not in IsCameraRawFile, which accepts 0x11 alone.
    return HasFileImage() && (kind == 0x11 || kind == 0x15);
}

bool ImageDocument::IsCameraRawFile() const
{
    return HasFileImage() && FormatKind(FileImage().formatCode) == 0x11;
}

bool ImageDocument::IsDeepFileImage() const
{
    if (!HasFileImage())
        return false;
    const uint32_t kind = FormatKind(FileImage().formatCode);
    // The sign of bits is ignored: a TIFF with -32 or 32 is deep, one with 16 is not.
    return (kind & 0x10) || kind == kFormatFits || (kind == kFormatTiff && std::abs(FileImage().bits) > 16);
}

bool ImageDocument::IsRawSourceImage() const
{
    return HasFileImage() && (FileImage().formatCode & 0x10);
}

uint32_t ImageDocument::FileFormatKind() const
{
    return HasFileImage() ? FormatKind(FileImage().formatCode) : 0;
}

bool ImageDocument::IsRawDataImage() const
{
    // Pattern 2 passes; -1 and 0x102 do not.
    return IsRawSourceImage() && FileImage().pattern >= 0 && !(FileImage().pattern & 0x100);
}

bool ImageDocument::IsFormatFree() const
{
    if (ListFrameShown())
        return FormatKind(source_.listFrame.formatCode) == kFormatXdfArray;
    if (!localImage_.IsEmpty())
        return !(view_.ownParams.correctionFlags & kCorrComputedImage);
    return true;
}

bool ImageDocument::IsEmpty() const
{
    return !HasImageList() && !HasFileImage() && !GetImageArray();
}

bool ImageDocument::HasImageList() const
{
    return List().Count() > 0;
}

bool ImageDocument::IsImageListActive() const
{
    return HasImageList() && List().Is_Active;
}

void ImageDocument::LendList(ImageList* list)
{
    // Null falls back to the own list, which keeps list_ usable without a null test in List().
    list_ = list ? list : ownList_.get();
}

void ImageDocument::SetListFrames(ImageListFrames* frames)
{
    // Goes to the own list even while another is lent; the lent list keeps its own View.
    ownList_->View = frames;
}

int ImageDocument::GetShownFormatCode() const
{
    // An own image gives 0 even when it was read from a file; its code is in FileImage().
    return ListFrameShown() ? source_.shownFormatCode : 0;
}

double ImageDocument::GetPreamp() const
{
    return ListFrameShown() ? source_.shownPreamp : 1.0;
}

// --- Display and the services of the masters. ---

void ImageDocument::Redraw(bool newData)
{
    // The level only rises here: after Redraw(true), a Redraw(false) still requests 2. It is
    // recorded even without an observer.
    view_.redrawLevel = std::max(view_.redrawLevel, newData ? 2 : 1);
    if (!observer_)
        return;
    if (newData)
        observer_->TitleChanged();
    observer_->RedrawRequested(view_.redrawLevel);
}

void ImageDocument::MarkModified()
{
    if (observer_)
        observer_->FrameModified();
}

void ImageDocument::RefreshImage(bool reload)
{
    if (reload)
        ReloadImage();
    else
        Redraw(false);
}

bool ImageDocument::ScaleImage(const Arry& source, double factor, Arry& out)
{
    // ScaleImageArray returns null on success, so the result is turned into true.
    return ScaleImageArray(source, out, factor) == nullptr;
}

bool ImageDocument::DecodeBayerDark(int method)
{
    return masterCommands_ && masterCommands_->DecodeBayerDark(method);
}

bool ImageDocument::SaveMaster(int kind)
{
    return masterCommands_ && masterCommands_->SaveMaster(kind);
}

bool ImageDocument::LoadMasterFile(int kind)
{
    if (masterCommands_)
        return masterCommands_->LoadMasterFile(kind);
    // Without connected commands the document loads the master itself, whereas DecodeBayerDark and
    // SaveMaster then just return false.
    return MasterFiles(*this).Load(kind, nullptr, false);
}

bool ImageDocument::AdaptToCropChange(int left, int right, int top, int bottom)
{
    if (masterCommands_)
        return masterCommands_->AdaptToCropChange(left, right, top, bottom);
    // The adapter serves only while no commands are connected. It is tested first because calling
    // an empty std::function throws.
    return cropAdapter_ && cropAdapter_(left, right, top, bottom);
}

std::string ImageDocument::ChooseMasterFile(const std::string& title, const std::string& preset)
{
    return masterCommands_ ? masterCommands_->ChooseMasterFile(title, preset) : std::string();
}
