// Opening a frame: the texts of failures and warnings, the reuse of a
// multi-frame file kept open, the file-kind detection, and the finishing
// step that repairs bad pixels, crops by the map's margins and reports the
// size.
#include "image/ImageFileIter.h"

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/FileIo.h"
#include "data/UnknownFile.h"
#include "image/BadPixelMap.h"
#include "image/Dib.h"
#include "image/ImageReader.h"
#include "image/ImageTexts.h"
#include "image/StreamedRows.h"

#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// Two null names count as equal and a single null name never matches, so strcmp only ever sees two
// real strings.
bool SameName(const char* a, const char* b)
{
    if (!a || !b)
        return !a && !b;
    return std::strcmp(a, b) == 0;
}

} // namespace

ImageFileIter::ImageFileIter(const ImageViewParams* params)
{
    raw.InitFrom(params);
}

ImageFileIter::~ImageFileIter()
{
    CloseSource();
}

// Hands over the block and its sample count as a pair. The count is taken from the block after the
// move, so a missing block always comes with 0, and clearing the stored count keeps the emptied
// spare consistent.
void ImageFileIter::TakeSpareGrey(GreyBlock& block, size_t& count)
{
    block = std::move(spareGrey_);
    count = block ? spareGreyCount_ : 0;
    spareGreyCount_ = 0;
}

// The first pass tries the row of the given kind; if that reader rejects the name, the second pass
// takes the reader of row 0 and returns it without asking Accepts. Readers are made once and stay
// in readers_, which lets a multi-frame reader keep its file open between calls.
ImageReader& ImageFileIter::ReaderFor(uint16_t kind, const char* name)
{
    if (readers_.empty())
        readers_.resize(ImageReaderCount());
    size_t row = ImageReaderIndex(kind);
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<ImageReader>& reader = readers_[row];
        if (!reader)
            reader = ImageReaderAt(row).make();
        if (attempt == 1 || reader->Accepts(name))
            return *reader;
        row = ImageReaderIndex(0); // the camera-RAW reader
    }
    return *readers_[row];
}

// The one dispatch point of the readers (ImageReader.h); every kind closes
// the current source first except the one whose reader says otherwise.
bool ImageFileIter::OpenKind(uint16_t kind, const char* name, int handle, int32_t frameIndex, bool asArray)
{
    stream_.reset();
    ImageReader& reader = ReaderFor(kind, name);
    // Whole, unshared blocks are moved out before CloseSource, which would free them. With no
    // current source neither branch below runs, so a spare that ReserveLike put there beforehand
    // stays for this open.
    if (reader.ClosesSourceFirst()) {
        if (sourceKind_ == kSourceOwnedArray && ownedArray_ && ownedArray_->Rank() == 2 &&
            ownedArray_->RecordCount() == 2 && ownedArray_->CountNarrowedDims() == 0 && !ownedArray_->IsShared() &&
            ownedArray_->ElemType() == ArryElemType::Double)
            spare_ = std::move(ownedArray_);
        if (IsGreySource(sourceKind_)) {
            spareGrey_ = std::move(grey_);
            spareGreyCount_ = greyCount_;
        }
        CloseSource();
    }
    ImageReadRequest request;
    request.name = name;
    request.handle = handle;
    request.frameIndex = frameIndex;
    request.asArray = asArray;
    // The spares live only while the reader opens the frame.
    struct SpareEnd {
        ImageFileIter& it;
        ~SpareEnd()
        {
            it.spare_.reset();
            it.spareGrey_.reset();
            it.spareGreyCount_ = 0;
        }
    } end{*this};
    // The guard above empties the spares after Open has returned or thrown, so whatever the reader
    // did not take is freed at this point.
    return reader.Open(*this, request);
}

Arry ImageFileIter::TakeSpareArray()
{
    Arry a;
    // Swapping hands over the memory without copying pixels; spare_ is left with the new empty
    // array, which is then dropped.
    if (spare_) {
        a.Swap(*spare_);
        spare_.reset();
    }
    return a;
}

bool ImageFileIter::ReadInfoKind(uint16_t kind, const char* name, int handle, int32_t frameIndex)
{
    // Unlike OpenKind, this neither drops the stream nor closes the current source before calling
    // the reader.
    ImageReadRequest request;
    request.name = name;
    request.handle = handle;
    request.frameIndex = frameIndex;
    return ReaderFor(kind, name).ReadInfo(*this, request);
}

// Kind and name are what Open and ReadInfo compare to go back to a reader without detecting the
// file again; kind 0 forgets the name too.
void ImageFileIter::SetOpenReader(uint16_t kind, const char* name)
{
    openReaderKind_ = kind;
    if (kind && name)
        openFileName.Assign(name);
    else
        openFileName.Free();
}

uint16_t ImageFileIter::SetError(const char* text)
{
    if (!text) {
        errorText.Free();
        errorCode = 0;
        return 0;
    }
    errorText.Assign(text);
    errorCode = -1;
    return 0xFFFF;
}

void ImageFileIter::SetOutOfMemory()
{
    SetError(kImageOutOfMemory);
}

// The first text wins, and its code stays with it. Open and ReadInfo preset a text, so a note can
// only take hold once that text has been cleared.
void ImageFileIter::SetErrorIfNone(int16_t code, const char* text)
{
    if (errorText.Length() > 0)
        return;
    errorText.Assign(text);
    errorCode = code;
}

void ImageFileIter::SetNoteIfNone(const char* text)
{
    SetErrorIfNone(0, text);
}

int32_t ImageFileIter::CroppedSize(int axis, int method)
{
    // The call on crop must come first, because it sets the margins that are then copied into the
    // frame's own fields.
    const int32_t n = crop.CroppedSize(axis, width, height, method, Columns(), Rows());
    cropLeft = crop.cropLeft;
    cropRight = crop.cropRight;
    cropTop = crop.cropTop;
    cropBottom = crop.cropBottom;
    return n;
}

uint16_t GetFileKind(const char* name, int* handle)
{
    if (handle)
        *handle = 0;
    // A handle of 0 stands for no file throughout, which is why *handle is cleared first and h
    // must be above 0.
    int h = 0;
    if (!name || OpenFileHandle(name, 0, &h) || h <= 0)
        return FileKindNone;
    UnknownFile file;
    const uint16_t kind = file.DetectKind(h, name);
    // An undetected file is closed even when the caller wanted the handle. Otherwise the open
    // handle passes to the caller, who becomes responsible for it.
    if (kind == FileKindNone || !handle) {
        close(h);
        return kind;
    }
    *handle = h;
    return kind;
}

bool ImageFileIter::ReadInfo(const char* name, int32_t frameIndex, uint16_t kind)
{
    // The preset text makes failure the default: the result is true only if the text has been
    // cleared by the end.
    SetError(kImageFileNotOpened);
    // A multi-frame file kept open by the same name: video frames keep their
    // info, a FITS frame is described afresh.
    bool keep = false;
    if (kind == FileKindUnknown && openReaderKind_ && SameName(name, openFileName.Text())) {
        kind = openReaderKind_;
        keep = kind == FileKindMlv || kind == FileKindAvi;
    }
    if (!keep)
        ResetFormat();
    int handle = 0;
    if (kind == FileKindUnknown) {
        kind = GetFileKind(name, &handle);
        if (kind == FileKindNone)
            return false;
    }
    try {
        // Every failure of ReadInfoKind leaves its text in errorText, which
        // decides the result below.
        (void)ReadInfoKind(kind, name, handle, frameIndex);
    } catch (const std::bad_alloc&) {
        SetOutOfMemory();
    }
    return errorText.Length() == 0;
}

bool ImageFileIter::Open(const char* name, int32_t frameIndex, bool asArray, uint16_t kind)
{
    // FinishOpen looks at the window's width and at both flags to decide what is left to do.
    // Values from the frame before would make it skip the crop or the repair of this one.
    crop.window = CropWindow{};
    readerCropped_ = false;
    rawRepaired_ = false;
    SetError(kImageFileNotOpened);
    // Another frame of the file kept open goes straight to its reader and keeps the format fields;
    // any other request starts from reset ones. Only the latter with an unknown kind needs
    // detection.
    if (kind == FileKindUnknown && openReaderKind_ && SameName(name, openFileName.Text()))
        kind = openReaderKind_;
    else
        ResetFormat();
    int handle = 0;
    if (kind == FileKindUnknown) {
        kind = GetFileKind(name, &handle);
        if (kind == FileKindNone)
            return false;
    }
    try {
        if (!OpenKind(kind, name, handle, frameIndex, asArray))
            return false;
        return FinishOpen();
    } catch (const std::bad_alloc&) {
        SetOutOfMemory();
        return false;
    } catch (const ArryError&) {
        SetOutOfMemory();
        return false;
    }
}

// The repair and crop that a reader has not done itself, then the size text.
bool ImageFileIter::FinishOpen()
{
    // A reader may report success without leaving a source; that still fails here, with a general
    // text if the reader gave none.
    if (!HasSource()) {
        if (errorText.Length() == 0)
            SetError(kImageFileNotOpened);
        return false;
    }
    if (!readerCropped_) {
        // The full size is stored before any narrowing, since AppendSizeText later prints it
        // beside the cropped size from Columns() and Rows().
        width = static_cast<int32_t>(Columns());
        height = static_cast<int32_t>(Rows());
        const bool repaired = crop.badPixelMap && BadPixelCount(*crop.badPixelMap) > 0;
        // Repair comes before the crop and so works on the whole frame. A map without bad pixels
        // skips it, but its margins are still applied below when no window has been set.
        if (repaired && !rawRepaired_ && !RepairBadPixels())
            return false;
        if ((repaired || crop.window.Width() == 0) && !ApplyCrop())
            return false;
    }
    AppendSizeText();
    return true;
}

bool ImageFileIter::PrepareCropOnly(int32_t w, int32_t h)
{
    const bool cropped = crop.PrepareCropOnly(w, h, true);
    cropLeft = crop.cropLeft;
    cropRight = crop.cropRight;
    cropTop = crop.cropTop;
    cropBottom = crop.cropBottom;
    return cropped;
}

// False also means that there was nothing to repair, so FinishOpen checks the count before it
// treats false as a failure.
bool ImageFileIter::RepairBadPixels()
{
    if (!crop.badPixelMap || BadPixelCount(*crop.badPixelMap) == 0)
        return false;
    // Any other source is turned into an owned array first, so a borrowed array is repaired in a
    // copy and the caller's pixels stay as they were.
    Arry* a = MakeOwnedArray();
    if (!a)
        return false;
    crop.RepairBadPixels(*a);
    ResetCursor();
    return true;
}

// Narrows the frame to the map's margins (array row order, at least one
// pixel); true also when the map does not crop.
bool ImageFileIter::ApplyCrop()
{
    if (!crop.badPixelMap || BadPixelCursor(*crop.badPixelMap).GetCrop().IsZero())
        return true;
    // The window starts as the whole frame and is then cut by the margins, so it has to be set
    // from the sizes before the array is narrowed.
    crop.window.SetWhole(static_cast<int32_t>(Columns()), static_cast<int32_t>(Rows()));
    crop.ApplyCrop(crop.window, 1, false);
    cropLeft = crop.cropLeft;
    cropRight = crop.cropRight;
    cropTop = crop.cropTop;
    cropBottom = crop.cropBottom;
    Arry* a = MakeOwnedArray();
    if (!a)
        return false;
    const CropWindow& w = crop.window;
    // Dimension 0 is x and dimension 1 is y. For a frame 100 wide with x0 = 10 and a window width
    // of 85, columns 10 to 94 remain. The cursor must be reset afterwards, because Columns() and
    // Rows() come from it and would still give the old size.
    a->NarrowDimArgs(static_cast<uint32_t>(w.x0), static_cast<uint32_t>(w.Width()), 1, 0);
    a->NarrowDimArgs(static_cast<uint32_t>(w.y0), static_cast<uint32_t>(w.Height()), 1, 1);
    ResetCursor();
    return true;
}

void ImageFileIter::AppendSizeText()
{
    // Uncropped frames add nothing to the report. A frame of 100 x 60 with margins 10 and 5 in x
    // gives "[85 x 60], Crop(10, 5, 0, 0) aus [100 x 60]".
    if (!infoText || (cropLeft == 0 && cropRight == 0 && cropTop == 0 && cropBottom == 0))
        return;
    infoText->AppendPrintf(32, "[%d x %d]", static_cast<int>(Columns()), static_cast<int>(Rows()));
    infoText->AppendPrintf(64, ", Crop(%d, %d, %d, %d)", cropLeft, cropRight, cropTop, cropBottom);
    infoText->AppendPrintf(32, " aus [%d x %d]", width, height);
}
