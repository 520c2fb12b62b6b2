// Frame targets of the file readers (dRGB16Pixel array or 24-bit bitmap) and
// the message rules of the image-file iterator.
#include "image/ImageFrame.h"

#include <new>

#include "base/BlockMemory.h"
#include "base/Errors.h"
#include "image/dRGB16Pixel.h"

// Allocates and releases the one pixel store a reader fills for a frame, and keeps the message
// that goes with it. The Prepare methods drop the former target, check the size and set target
// last, so that target, columnStride_ and the store agree; the size getters and Element rely on
// that. A failed call leaves target at kNone with the memory message set. PrepareWholeTarget and
// PrepareGreyTarget first take an earlier block out of the frame, so that its memory can be
// refilled instead of being dropped with the rest.
bool ImageFrame::PrepareTarget(int32_t w, int32_t h, bool sixteenBit, bool clear)
{
    DropTarget();
    // The signs are tested before the casts, which would turn a negative size into a huge one.
    // 16384 x 16384 is exactly the limit and still passes.
    if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxPixels) {
        SetOutOfMemory();
        return false;
    }
    try {
        if (sixteenBit) {
            const int32_t extents[2] = {w, h};
            array.InitN(ArryElemType::Double, 2, extents);
            // Written once from end to end right after it is allocated: huge
            // pages spare the kernel one fault per 4 KiB page.
            BlockAdviseHugePages(array.Data(), static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(double));
            // Columns lie one after the other, so element (x, y) is at x * h + y: with h = 100,
            // (2, 5) is element 205.
            columnStride_ = static_cast<uint32_t>(h);
            if (clear) {
                double* e = reinterpret_cast<double*>(array.Data());
                const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
                for (size_t i = 0; i < n; ++i)
                    SetElementBits(e + i, dRGB16Pixel::kBlackBits);
            }
            target = kArray;
        } else {
            bitmap.width = w;
            bitmap.height = h;
            // Rounds the row up to a multiple of 4 bytes: w = 5 needs 15 and gets 16, w = 4 needs
            // 12 and keeps 12.
            bitmap.stride = (static_cast<uint32_t>(w) * 3u + 3u) & ~3u;
            bitmap.bytes.assign(static_cast<size_t>(bitmap.stride) * static_cast<size_t>(h), 0);
            target = kBitmap;
        }
    } catch (const std::bad_alloc&) {
        // The bitmap's size fields are set before its bytes are allocated, so a failed allocation
        // must clear them again.
        DropTarget();
        SetOutOfMemory();
        return false;
    } catch (const ArryError&) {
        DropTarget();
        SetOutOfMemory();
        return false;
    }
    return true;
}

bool ImageFrame::PrepareWholeTarget(int32_t w, int32_t h)
{
    Arry old;
    old.Swap(spare);
    // Only an unshared array laid out as PrepareTarget makes it: columns of
    // h contiguous doubles, w of them.
    auto whole = [](const ArryDim& d, uint32_t n, uint64_t stride) {
        return d.start == 0 && d.count == n && d.step == 1 && d.extent == n && d.byteStride == stride && d.fixed == 0;
    };
    // The order matters: the signs are tested before the casts, and the records are read only once
    // there are known to be two. For w = 3, h = 2 the first record needs count 3 and stride 16,
    // the second count 2 and stride 8.
    const bool fits = !old.IsEmpty() && w > 0 && h > 0 && old.Rank() == 2 && old.RecordCount() == 2 &&
                      !old.IsShared() && old.ElemType() == ArryElemType::Double &&
                      whole(old.Records()[0], static_cast<uint32_t>(w), uint64_t(h) * sizeof(double)) &&
                      whole(old.Records()[1], static_cast<uint32_t>(h), sizeof(double));
    if (!fits) {
        old.Free();
        return PrepareTarget(w, h, true, false);
    }
    // Must precede the next lines, as it would free the adopted array and zero the stride.
    DropTarget();
    array.Swap(old);
    columnStride_ = static_cast<uint32_t>(h);
    target = kArray;
    return true;
}

bool ImageFrame::PrepareGreyTarget(int32_t w, int32_t h)
{
    // Taken out first, because DropTarget frees the grey block and zeroes its count.
    GreyBlock block = std::move(grey);
    const size_t blockCount = greyCount;
    DropTarget();
    if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxPixels) {
        SetOutOfMemory();
        return false;
    }
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Only the total counts, so a block from a 200 x 100 frame also serves 100 x 200. A block that
    // does not fit is freed before the new one is requested, so the two never exist together.
    if (!block || blockCount != n) {
        block.reset();
        block = NewGreyBlock(n);
        if (!block) {
            SetOutOfMemory();
            return false;
        }
    }
    grey = std::move(block);
    greyCount = n;
    columnStride_ = static_cast<uint32_t>(h);
    target = kGrey;
    return true;
}

bool ImageFrame::PrepareCropTarget(int32_t w, int32_t h, bool sixteenBit)
{
    // The window must be set before its size is read below.
    crop.PrepareCropOnly(w, h, true);
    return PrepareTarget(crop.window.Width(), crop.window.Height(), sixteenBit, false);
}

// Clears all three stores whatever target says; spare and the message stay.
void ImageFrame::DropTarget()
{
    array.Free();
    bitmap = Bitmap24();
    grey.reset();
    greyCount = 0;
    columnStride_ = 0;
    target = kNone;
}

int32_t ImageFrame::TargetWidth() const
{
    if (target == kArray)
        return static_cast<int32_t>(array.GetDimSize(0));
    // The grey block has no width of its own: 6000 samples at stride 100 make 60 columns.
    if (target == kGrey)
        return columnStride_ ? static_cast<int32_t>(greyCount / columnStride_) : 0;
    return target == kBitmap ? bitmap.width : 0;
}

int32_t ImageFrame::TargetHeight() const
{
    if (target == kArray || target == kGrey)
        return static_cast<int32_t>(columnStride_);
    return target == kBitmap ? bitmap.height : 0;
}

// Checks neither target nor range; an array target must have been prepared.
double* ImageFrame::Element(int32_t x, int32_t y)
{
    return reinterpret_cast<double*>(array.Data()) +
           static_cast<size_t>(x) * columnStride_ + static_cast<size_t>(y);
}

void ImageFrame::SetError(const char* text)
{
    if (text) {
        errorText = text;
        errorCode = -1;
    } else {
        errorText.clear();
        errorCode = 0;
    }
}

void ImageFrame::SetOutOfMemory()
{
    SetError(kOutOfMemoryText);
}

// The text decides, not the code: a note with code 0 also blocks a later warning. Unlike in
// SetError, text must not be null.
void ImageFrame::SetErrorIfNone(int16_t code, const char* text)
{
    if (errorText.empty()) {
        errorText = text;
        errorCode = code;
    }
}

void ImageFrame::SetNoteIfNone(const char* text)
{
    SetErrorIfNone(0, text);
}
