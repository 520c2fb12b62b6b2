// Pixels of an opened frame: the cursor over each kind of source, one pixel
// in the common 16-bit packed form, the conversion of any source into an
// owned array or a display bitmap, and the targets the readers write into.
// A borrowed array is only read; every change goes to an owned copy.
#include "image/ImageFileIter.h"

#include "base/Arry.h"
#include "base/BlockMemory.h"
#include "base/Errors.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/ImageTexts.h"
#include "image/StreamedRows.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Bytes per pixel of a row source.
uint32_t RowPixelBytes(bool alpha, bool sixteen)
{
    // Three or four samples, doubled for 16 bits: 3 bytes for plain 8-bit pixels, 6 for 16-bit
    // ones and 8 for 16-bit ones with alpha.
    return (alpha ? 4u : 3u) << (sixteen ? 1 : 0);
}

// A 24- or 32-bit bitmap into packed pixels (bytes B, G, R as high bytes
// under the colour tag). The bitmap's rows run along x, the array's columns
// along y, so the copy goes in bands of rows: each band's rows stay in the
// cache while every column of the band is written contiguously.
void BitmapToPixels(const Dib& dib, uint8_t* out, int64_t xStep, int64_t yStep)
{
    constexpr int32_t kBand = 64;
    // 3 or 4 bytes; the fourth byte of a 32-bit bitmap is skipped over and not used. ReadInto
    // sends bitmaps of fewer bits to DibToImageArray instead.
    const uint32_t bytes = static_cast<uint32_t>(dib.BitCount() / 8);
    for (int32_t y0 = 0; y0 < dib.Height(); y0 += kBand) {
        const int32_t y1 = std::min(y0 + kBand, dib.Height());
        for (int32_t x = 0; x < dib.Width(); ++x) {
            uint8_t* column = out + x * xStep;
            for (int32_t y = y0; y < y1; ++y) {
                const uint8_t* p = dib.Row(y) + x * bytes;
                // Red goes to word 0, green to word 1 and blue to word 2, each in the high byte.
                // The bytes 10, 20, 30 hex (B, G, R) become the words 3000, 2000, 1000 hex;
                // kBlackBits supplies the fourth word.
                const uint64_t bits = dRGB16Pixel::kBlackBits | (uint64_t(p[2]) << 8) |
                                      (uint64_t(p[1]) << 24) | (uint64_t(p[0]) << 40);
                SetElementBits(reinterpret_cast<double*>(column + y * yStep), bits);
            }
        }
    }
}

// A factor of 256 means 1. The limit 0xFFFF00 is the first product that shifts down to 0xFFFF, so
// larger ones saturate instead of wrapping in the 16-bit result: 128 x 1000 gives 500, while 512 x
// 36864 gives 0xFFFF. The 64-bit product cannot overflow.
uint16_t ScaleChannel(uint32_t factor, uint32_t v)
{
    const uint64_t p = static_cast<uint64_t>(factor) * v;
    return p >= 0xFFFF00 ? 0xFFFF : static_cast<uint16_t>(p >> 8);
}

} // namespace

// Points the cursor at the first pixel of the current source. It has to run after every change of
// source or narrowing of the array, because Columns(), Rows() and Ptr() all answer from the
// cursor.
void ImageFileIter::ResetCursor()
{
    switch (sourceKind_) {
    case kSourceBitmap:
        InitDib(dib_.get());
        break;
    case kSourceRows: {
        // The step and size come from hasAlpha, is16Bit, width and height, so these must describe
        // rows_ before this runs; AdoptRows sets them first for that reason.
        const uint32_t step = RowPixelBytes(hasAlpha, is16Bit);
        InitRaw(rows_.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), step,
                static_cast<uint32_t>(width) * step);
        break;
    }
    case kSourceOwnedArray:
    case kSourceBorrowedArray:
        InitArray(array_);
        break;
    case kSourceGrey:
        // Columns lie one after another: a step in x skips a whole column of 2 x rows bytes, a
        // step in y one sample. With 4 rows, pixel (3, 1) is at byte 3 x 8 + 2 = 26, which is
        // sample 13.
        InitRaw(grey_.get(), greyColumns_, greyRows_, 2 * greyRows_, 2);
        break;
    case kSourceGreyRows:
        // Here the steps are exchanged: with 5 columns, pixel (3, 1) is at byte 3 x 2 + 10 = 16,
        // which is sample 8.
        InitRaw(grey_.get(), greyColumns_, greyRows_, 2, 2 * greyColumns_);
        break;
    default:
        InitDib(nullptr);
        break;
    }
}

bool ImageFileIter::NextPixel()
{
    return Step();
}

void ImageFileIter::GetPixel(dRGB16Pixel& out) const
{
    const uint8_t* p = Ptr();
    // A cursor without a pixel under it reads as black, so callers need no check of their own.
    if (!p) {
        out = dRGB16Pixel(0, 0, 0);
        return;
    }
    switch (sourceKind_) {
    case kSourceBitmap: {
        // The colour value holds red in its lowest byte, then green, then blue, so the bytes are
        // taken from the bottom up.
        const uint32_t c = GetDibColor();
        out = dRGB16Pixel(WidenByte(c & 0xFF), WidenByte((c >> 8) & 0xFF), WidenByte((c >> 16) & 0xFF));
        break;
    }
    case kSourceGrey:
    case kSourceGreyRows: {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        out = dRGB16Pixel(v, v, v);
        break;
    }
    case kSourceRows:
        if (is16Bit) {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(p);
            // Sixteen-bit alpha travels in the fourth word in place of the colour tag. Code that
            // reads this word must therefore know whether the source has alpha.
            out = dRGB16Pixel(s[0], s[1], s[2], hasAlpha ? s[3] : dRGB16Pixel::kTag);
        } else {
            out = dRGB16Pixel(WidenByte(p[0]), WidenByte(p[1]), WidenByte(p[2]));
        }
        break;
    default:
        out = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(p));
        break;
    }
}

void ImageFileIter::GetPixelInts(int32_t out[3]) const
{
    dRGB16Pixel px;
    GetPixel(px);
    for (int c = 0; c < 3; ++c)
        out[c] = px.word[c];
}

uint16_t ImageFileIter::GetChannel(int c) const
{
    // Channel 3 is refused as well, because the fourth word holds a tag, a weight or alpha and is
    // no colour.
    if (!HasSource() || c < 0 || c > 2)
        return 0;
    dRGB16Pixel px;
    GetPixel(px);
    return px.word[c];
}

bool ImageFileIter::ReadInto(Arry& target)
{
    if (sourceKind_ == kSourceOwnedArray) {
        // The swap hands over the pixels without a copy, and CloseSource then frees what target
        // held before. The iterator has no source afterwards, so the frame can be taken this way
        // only once.
        target.Swap(*ownedArray_);
        CloseSource();
        return true;
    }
    // The borrowed array stays the source here; MakeOwnedArray uses this branch to get its own
    // copy before anything is changed.
    if (sourceKind_ == kSourceBorrowedArray) {
        target.Assign(*array_, 0);
        return true;
    }
    if (!HasSource())
        return false;
    // Bitmaps below 24 bits have no B, G, R bytes to copy, so the converter handles them; it
    // returns an error text, or null when it succeeded.
    if (sourceKind_ == kSourceBitmap && dib_->BitCount() < 24) {
        if (const char* error = DibToImageArray(nullptr, target, *dib_, kDibHighBytes)) {
            SetError(error);
            return false;
        }
        return true;
    }
    const int32_t extents[2] = {static_cast<int32_t>(Columns()), static_cast<int32_t>(Rows())};
    target.InitN(ArryElemType::Double, 2, extents);
    // Every element is written below before anyone reads it: on huge pages a
    // fresh target costs one fault per 2 MiB, not one per 4 KiB page.
    BlockAdviseHugePages(target.Data(), size_t(uint32_t(extents[0])) * size_t(uint32_t(extents[1])) * sizeof(double));
    if (sourceKind_ == kSourceGreyRows) {
        // Rows into columns: bands of rows stay in the cache while each
        // column takes its run of them.
        constexpr int64_t kBand = 64;
        double* e = reinterpret_cast<double*>(target.Data());
        const uint16_t* g = grey_.get();
        // Sample y x w + x goes to element x x h + y: with w = 5 and h = 4, pixel (3, 1) moves
        // from sample 8 to element 13. Each thread takes whole bands of columns, so no two threads
        // write the same element. Frames below 65536 pixels stay on one thread.
        const int64_t w = greyColumns_, h = greyRows_;
#pragma omp parallel for schedule(static) if (w * h >= (int64_t(1) << 16))
        for (int64_t x0 = 0; x0 < w; x0 += kBand)
            for (int64_t y0 = 0; y0 < h; y0 += kBand)
                for (int64_t x = x0; x < std::min(w, x0 + kBand); ++x)
                    for (int64_t y = y0; y < std::min(h, y0 + kBand); ++y)
                        SetElementBits(e + x * h + y, dRGB16Pixel::GreyBits(g[y * w + x]));
        return true;
    }
    if (sourceKind_ == kSourceGrey) {
        // Both hold column after column: element k is sample k widened.
        double* e = reinterpret_cast<double*>(target.Data());
        const uint16_t* g = grey_.get();
        const int64_t n = static_cast<int64_t>(greyCount_);
#pragma omp parallel for schedule(static) if (n >= (int64_t(1) << 16))
        for (int64_t k = 0; k < n; ++k)
            SetElementBits(e + k, dRGB16Pixel::GreyBits(g[k]));
        return true;
    }
    // Bitmaps and row sources reach this point; the bitmap is copied in one go and only rows take
    // the pixel loop further down.
    Arr2DIter out;
    out.Init(&target);
    if (sourceKind_ == kSourceBitmap) {
        BitmapToPixels(*dib_, out.Ptr(), out.Lane(0).byteStep, out.Lane(1).byteStep);
        return true;
    }
    // Source and target have the same size and are stepped together from their first pixels, so
    // the cursor must be rewound before the loop. The loop writes before it tests, which relies on
    // a frame of at least one pixel.
    ResetCursor();
    // 8-bit rows with alpha keep the alpha byte as the fourth word of the
    // array, although a single pixel read drops it.
    const bool alphaByte = sourceKind_ == kSourceRows && hasAlpha && !is16Bit;
    dRGB16Pixel px;
    do {
        GetPixel(px);
        // The byte is stored as it is, without widening, so full alpha is 255 in the fourth word.
        // Ptr() is still on the pixel just read, because Step runs only in the loop condition.
        if (alphaByte)
            px.word[3] = Ptr()[3];
        px.StoreTo(reinterpret_cast<double*>(out.Ptr()));
        out.Step();
    } while (Step());
    ResetCursor();
    return true;
}

// For a bitmap, rows or grey samples the conversion replaces the source: SourceKind() changes, and
// pointers from GreySamples() are no longer valid. A borrowed array is returned as it is, hence
// the const result.
const Arry* ImageFileIter::GetArray()
{
    if (sourceKind_ == kSourceOwnedArray || sourceKind_ == kSourceBorrowedArray)
        return array_;
    return MakeOwnedArray();
}

Arry* ImageFileIter::MakeOwnedArray()
{
    if (sourceKind_ == kSourceOwnedArray)
        return ownedArray_.get();
    // The stream is tested on its own, so a streamed frame gets through whether or not a source is
    // set; it is then read by TakeStreamedFrame.
    if (!stream_ && !HasSource())
        return nullptr;
    try {
        if (stream_)
            return TakeStreamedFrame() ? ownedArray_.get() : nullptr;
        auto a = std::make_unique<Arry>();
        if (!ReadInto(*a))
            return nullptr;
        // The old source is closed only now that its copy is complete, so a failure above leaves
        // the frame as it was. The returned pointer stays the iterator's property and ends with
        // the next change of source.
        AdoptArray(std::move(a));
        return ownedArray_.get();
    } catch (const std::bad_alloc&) {
        SetOutOfMemory();
    } catch (const ArryError&) {
        SetOutOfMemory();
    }
    return nullptr;
}

// The iterator given back points into the frame's array and must not be used once the source has
// been replaced or closed.
bool ImageFileIter::InitArrayCursor(Arr2DIter& iter)
{
    const Arry* a = GetArray();
    if (!a)
        return false;
    iter.Init(a);
    return true;
}

bool ImageFileIter::PrepareTarget(int32_t w, int32_t h, bool asArray, Arr2DIter* iter, bool clear)
{
    try {
        if (asArray) {
            // The size is compared through the cursor, and a narrowed array is refused even if its
            // visible part fits, because the reader needs a whole block. Reused memory still holds
            // the previous frame unless clear is set.
            const bool reuse = sourceKind_ == kSourceOwnedArray && ownedArray_->Rank() == 2 &&
                               ownedArray_->CountNarrowedDims() == 0 &&
                               static_cast<int64_t>(Columns()) == w && static_cast<int64_t>(Rows()) == h;
            if (!reuse) {
                // An array always gets at least one element in each direction, so its cursor has a
                // pixel to start on.
                const int32_t extents[2] = {w < 1 ? 1 : w, h < 1 ? 1 : h};
                auto a = std::make_unique<Arry>();
                a->InitN(ArryElemType::Double, 2, extents);
                // Written whole by the reader before anyone reads it: on huge
                // pages the reader's stores down the columns, one page per
                // column on small pages, do not miss the TLB at every column.
                BlockAdviseHugePages(a->Data(), size_t(extents[0]) * size_t(extents[1]) * sizeof(double));
                AdoptArray(std::move(a));
            }
            if (clear) {
                // An array pixel is not black when all its bytes are zero, since the fourth word
                // must carry the colour tag. A bitmap has no such word, and zero bytes serve
                // there.
                double black;
                SetElementBits(&black, dRGB16Pixel::kBlackBits);
                ownedArray_->ScalarOp(ArryOp::Assign, &black, nullptr);
            }
        } else {
            const bool reuse = sourceKind_ == kSourceBitmap && dib_->BitCount() == 24 &&
                               dib_->Width() == w && dib_->Height() == h;
            if (!reuse) {
                std::unique_ptr<Dib> dib = NewDib24(w, h);
                if (!dib) {
                    SetOutOfMemory();
                    return false;
                }
                AdoptDib(std::move(dib));
            } else if (clear) {
                std::fill(dib_->Bits(), dib_->Bits() + dib_->BitsSize(), uint8_t(0));
            }
        }
    } catch (const std::bad_alloc&) {
        SetOutOfMemory();
        return false;
    } catch (const ArryError&) {
        SetOutOfMemory();
        return false;
    }
    // A reused target may have its cursor anywhere. The caller's iter is separate, so writing
    // through it leaves this cursor on the first pixel.
    ResetCursor();
    if (iter) {
        if (sourceKind_ == kSourceBitmap)
            iter->InitRaw(dib_->Bits(), Columns(), Rows(), 3, dib_->RowBytes());
        else
            iter->Init(ownedArray_.get());
    }
    return true;
}

bool ImageFileIter::PrepareCropTarget(bool asArray, Arr2DIter* iter, bool clear)
{
    // The window must already be set, for example by PrepareCropOnly or ApplyCrop, because its
    // size becomes the size of the target.
    return PrepareTarget(crop.window.Width(), crop.window.Height(), asArray, iter, clear);
}

bool ImageFileIter::SetArray(const Arry* a)
{
    // The test comes before CloseSource, so a refused array leaves the current source in place. An
    // accepted one is only pointed to and has to outlive its use as the source.
    if (!a || a->IsEmpty() || !a->Data())
        return false;
    CloseSource();
    array_ = a;
    sourceKind_ = kSourceBorrowedArray;
    is16Bit = 1;
    formatCode = kFormatArrayHandedIn;
    ResetCursor();
    return true;
}

void ImageFileIter::AdoptArray(std::unique_ptr<Arry> a)
{
    CloseSource();
    ownedArray_ = std::move(a);
    // Both kinds of array source are read through array_, so ResetCursor and GetArray can treat
    // them alike; ownedArray_ only adds the ownership.
    array_ = ownedArray_.get();
    sourceKind_ = kSourceOwnedArray;
    is16Bit = 1;
    ResetCursor();
}

void ImageFileIter::ReserveLike(const ImageFileIter& other)
{
    // Does nothing while a source or a spare exists, so it can neither replace a frame nor throw
    // away a block already waiting.
    if (sourceKind_ != kSourceNone || spare_ || spareGrey_)
        return;
    if (IsGreySource(other.sourceKind_) && other.grey_) {
        const size_t bytes = other.greyCount_ * sizeof(uint16_t);
        GreyBlock block = NewGreyBlock(other.greyCount_);
        if (!block)
            return;
        BlockZero(block.get(), bytes);
        spareGrey_ = std::move(block);
        spareGreyCount_ = other.greyCount_;
        return;
    }
    // Only a whole two-dimensional array can serve as the model, much as OpenKind asks of an array
    // it keeps. A borrowed or bitmap source reserves nothing.
    const Arry* a = other.sourceKind_ == kSourceOwnedArray ? other.ownedArray_.get() : nullptr;
    if (!a || a->Rank() != 2 || a->RecordCount() != 2 || a->CountNarrowedDims() != 0 ||
        a->ElemType() != ArryElemType::Double)
        return;
    const int32_t extents[2] = {static_cast<int32_t>(a->GetDimSize(0)), static_cast<int32_t>(a->GetDimSize(1))};
    auto block = std::make_unique<Arry>();
    try {
        block->InitN(ArryElemType::Double, 2, extents);
    } catch (const std::bad_alloc&) {
        // Running out of memory is no error here: no text is set, and the next open simply finds
        // no spare.
        return;
    } catch (const ArryError&) {
        return;
    }
    const size_t bytes = size_t(extents[0]) * size_t(extents[1]) * sizeof(double);
    // The advice has to come before the zeroing, whose first writes bring the pages in.
    BlockAdviseHugePages(block->Data(), bytes);
    BlockZero(block->Data(), bytes);
    spare_ = std::move(block);
}

// The block arrives by value, so CloseSource cannot free it even when it was this iterator's own
// grey_ a moment ago; the copy from another reader depends on that. The count is kept for matching
// block sizes later.
void ImageFileIter::AdoptGrey(GreyBlock block, size_t count, uint32_t columns, uint32_t rows, bool rowOrder)
{
    CloseSource();
    grey_ = std::move(block);
    greyCount_ = count;
    greyColumns_ = columns;
    greyRows_ = rows;
    sourceKind_ = rowOrder ? kSourceGreyRows : kSourceGrey;
    is16Bit = 1;
    ResetCursor();
}

bool ImageFileIter::InitGreyIter(Arr2DIter& iter) const
{
    if (!IsGreySource(sourceKind_))
        return false;
    // The steps must stay the same as those in ResetCursor for each layout, otherwise this
    // iterator and the frame's own cursor would disagree about which sample is pixel (x, y).
    if (sourceKind_ == kSourceGreyRows)
        iter.InitRaw(grey_.get(), greyColumns_, greyRows_, 2, 2 * greyColumns_);
    else
        iter.InitRaw(grey_.get(), greyColumns_, greyRows_, 2 * greyRows_, 2);
    return !iter.Done();
}

bool ImageFileIter::AdoptGreyCopy(const Arry& a)
{
    if (!greyFrames || a.Rank() != 2 || a.RecordCount() != 2 || a.CountNarrowedDims() != 0 ||
        a.ElemType() != ArryElemType::Double)
        return false;
    Arr2DIter it;
    it.Init(&a);
    if (it.Done())
        return false;
    const uint32_t columns = it.Lane(0).count, rows = it.Lane(1).count;
    const uint8_t* base = it.SetPos(0, 0);
    const int64_t sx = it.Lane(0).byteStep, sy = it.Lane(1).byteStep;
    // The product is formed in size_t, so large frames do not overflow 32 bits.
    const size_t n = size_t(columns) * rows;
    GreyBlock block = NewGreyBlock(n);
    if (!block)
        return false;
    int colour = 0;
#pragma omp parallel for schedule(static) reduction(| : colour) if (n >= 65536)
    for (int64_t x = 0; x < int64_t(columns); ++x) {
        // In the parallel loop colour is private to each thread and starts at 0. Once a thread has
        // met a coloured pixel, it passes over its remaining columns without reading them.
        int found = colour;
        uint16_t* column = block.get() + size_t(x) * rows;
        for (uint32_t y = 0; y < rows && !found; ++y) {
            uint64_t bits;
            std::memcpy(&bits, base + x * sx + int64_t(y) * sy, sizeof bits);
            // The lowest word is taken as the sample, and the whole element is compared with the
            // grey pixel built from it. This catches the words 500, 500, 501 as well as three
            // equal colours whose fourth word is not the tag.
            const uint16_t v = uint16_t(bits);
            found = bits != dRGB16Pixel::GreyBits(v);
            column[y] = v;
        }
        colour |= found;
    }
    // One coloured pixel anywhere rejects the array. Only the new block has been written so far,
    // so the current source is untouched.
    if (colour)
        return false;
    AdoptGrey(std::move(block), n, columns, rows);
    return true;
}

bool ImageFileIter::AdoptGreyCopy(const ImageFileIter& other)
{
    // The reader itself is refused as its own model, since its block would be moved away before
    // the copy.
    if (!IsGreySource(other.sourceKind_) || &other == this)
        return false;
    // A block of this reader's own of the same size is written over: a new
    // one would leave the old kept back as the spare (NewGreyBlock) while
    // both readers of a stack hold theirs.
    GreyBlock block = IsGreySource(sourceKind_) && grey_ && greyCount_ == other.greyCount_
                          ? std::move(grey_)
                          : NewGreyBlock(other.greyCount_);
    // A recycled block is never null, so this return is taken only after a failed allocation, with
    // the old source still complete. Equal counts are enough for recycling: a block of 200 x 300
    // also serves 300 x 200, as the sizes are set anew.
    if (!block)
        return false;
    BlockCopy(block.get(), other.grey_.get(), sizeof(uint16_t) * other.greyCount_);
    AdoptGrey(std::move(block), other.greyCount_, other.greyColumns_, other.greyRows_,
              other.sourceKind_ == kSourceGreyRows);
    return true;
}

void ImageFileIter::AdoptDib(std::unique_ptr<Dib> dib)
{
    CloseSource();
    dib_ = std::move(dib);
    // A null bitmap is accepted and leaves the iterator without a source.
    sourceKind_ = dib_ ? kSourceBitmap : kSourceNone;
    // ToDib picks its scale by this flag, so it has to be 0 for the 8-bit channels of a bitmap.
    is16Bit = 0;
    ResetCursor();
}

bool ImageFileIter::AdoptRows(std::vector<uint8_t> rows, int32_t w, int32_t h, bool alpha, bool sixteen)
{
    // The size is worked out in 64 bits: 100000 x 50000 pixels of 8 bytes are 40000000000 bytes,
    // far beyond 32 bits. The checks on w and h below come before the result matters, so a
    // negative size is rejected too.
    const uint64_t rowBytes = static_cast<uint64_t>(w) * RowPixelBytes(alpha, sixteen);
    if (w < 1 || h < 1 || rows.size() < rowBytes * static_cast<uint64_t>(h))
        return false;
    // Rows are swapped in pairs from both ends without a second buffer: with 5 rows, 0 changes
    // with 4 and 1 with 3, while row 2 stays.
    CloseSource();
    // The cursor walks the picture's bottom row first, as for every source.
    for (int32_t a = 0, b = h - 1; a < b; ++a, --b)
        std::swap_ranges(rows.begin() + a * rowBytes, rows.begin() + (a + 1) * rowBytes,
                         rows.begin() + b * rowBytes);
    rows_ = std::move(rows);
    width = w;
    height = h;
    hasAlpha = alpha;
    is16Bit = sixteen;
    sourceKind_ = kSourceRows;
    ResetCursor();
    return true;
}

// Drops whatever holds the frame, but leaves the spares alone, which OpenKind needs when it sets
// them aside just before. Size, crop and texts also stay.
void ImageFileIter::CloseSource()
{
    dib_.reset();
    stream_.reset();
    ownedArray_.reset();
    grey_.reset();
    greyCount_ = 0;
    array_ = nullptr;
    // Assigning a new vector releases the memory; clear() would keep the capacity.
    rows_ = std::vector<uint8_t>();
    sourceKind_ = kSourceNone;
    // The cursor still points into the memory just released and has to be detached.
    InitDib(nullptr);
}

bool ImageFileIter::SetFourthWord(uint16_t value)
{
    Arry* a = MakeOwnedArray();
    if (!a)
        return false;
    // An array that was already owned may have its cursor anywhere, so it is rewound before the
    // walk.
    ResetCursor();
    do {
        double* e = reinterpret_cast<double*>(Ptr());
        // The mask keeps the low 48 bits, which are the three colours, and the value fills the top
        // 16.
        const uint64_t bits = (ElementBits(e) & 0x0000FFFFFFFFFFFFull) | (uint64_t(value) << 48);
        SetElementBits(e, bits);
    } while (Step());
    ResetCursor();
    return true;
}

// Every channel v becomes (factor x v) >> 8, saturating at 0xFFFF; bytes of
// 8-bit sources enter as v << 8.
bool ImageFileIter::ScaleLevels(int32_t factor)
{
    // Both values mean no change and succeed even without a source. A negative factor counts as 0
    // further down and turns every channel black.
    if (factor == 0 || factor == 256)
        return true;
    if (!HasSource())
        return false;
    const uint32_t f = factor < 0 ? 0u : static_cast<uint32_t>(factor);
    if (sourceKind_ == kSourceOwnedArray) {
        ResetCursor();
        do {
            double* e = reinterpret_cast<double*>(Ptr());
            // The pixel is loaded whole and only its first three words are scaled, so a weight or
            // alpha in the fourth word survives.
            dRGB16Pixel px = dRGB16Pixel::FromElement(e);
            for (int c = 0; c < 3; ++c)
                px.word[c] = ScaleChannel(f, px.word[c]);
            px.StoreTo(e);
        } while (Step());
        ResetCursor();
        return true;
    }
    try {
        // Every other source is scaled on the way into a new array, which saves a separate
        // conversion and leaves a borrowed array unchanged. The new array replaces the source only
        // when it is complete.
        auto a = std::make_unique<Arry>();
        const int32_t extents[2] = {static_cast<int32_t>(Columns()), static_cast<int32_t>(Rows())};
        a->InitN(ArryElemType::Double, 2, extents);
        Arr2DIter out;
        out.Init(a.get());
        ResetCursor();
        do {
            int32_t v[3];
            GetPixelInts(v);
            dRGB16Pixel(ScaleChannel(f, v[0]), ScaleChannel(f, v[1]), ScaleChannel(f, v[2]))
                .StoreTo(reinterpret_cast<double*>(out.Ptr()));
            out.Step();
        } while (Step());
        AdoptArray(std::move(a));
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const ArryError&) {
    }
    // Reached only through the two empty handlers, since the try block ends in a return.
    SetOutOfMemory();
    return false;
}

// a = trunc(gain x (256 for 16-bit sources, else 65536)); a channel v (the
// 16-bit value, or the byte of an 8-bit source) becomes (a x v) >> 16,
// capped at 255; with subtract the high byte of its channel is taken off
// before the result is clamped to 0..255.
std::unique_ptr<Dib> ImageFileIter::ToDib(const Arry* subtract, double gain)
{
    if (!HasSource())
        return nullptr;
    // With gain 1 a 16-bit source has a = 256, so 65535 becomes 255; an 8-bit source has a =
    // 65536, so 200 stays 200.
    const double scaled = gain * (is16Bit ? 256.0 : 65536.0);
    // The negated test also turns a NaN gain into 0. With a held to 32 bits and v to 16, the
    // product a x v stays below 2^48.
    const uint64_t a = !(scaled > 0.0) ? 0 : scaled >= 4294967295.0 ? 4294967295u : static_cast<uint64_t>(scaled);
    Arr2DIter sub;
    if (subtract && subtract->ElemType() == ArryElemType::Double) {
        sub.Init(subtract);
        // An array of another size is not subtracted at all: clearing the iterator leaves it
        // without a pixel, and the loop then takes the branch without subtraction.
        if (sub.Lane(0).count != Columns() || sub.Lane(1).count != Rows())
            sub.Clear();
    }
    // A 24-bit bitmap is converted within its own memory and given away, which uses up the source.
    // Every other source gets a new bitmap and remains open.
    const bool inPlace = sourceKind_ == kSourceBitmap && dib_->BitCount() == 24;
    std::unique_ptr<Dib> dib = inPlace ? std::move(dib_) : NewDib24(Columns(), Rows());
    if (!dib) {
        SetOutOfMemory();
        return nullptr;
    }
    // The sizes have to be read before ResetCursor, because after the move above dib_ is null and
    // the cursor would be set on nothing.
    const uint32_t w = Columns();
    const uint32_t h = Rows();
    ResetCursor();
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = dib->Row(static_cast<int32_t>(y));
        for (uint32_t x = 0; x < w; ++x, out += 3) {
            int32_t v[3];
            if (inPlace) {
                // Each pixel is read before its own three bytes are overwritten, so working in
                // place never reads a converted value.
                v[0] = out[2];
                v[1] = out[1];
                v[2] = out[0];
            } else {
                GetPixelInts(v);
                if (!is16Bit)
                    for (int32_t& c : v)
                        c >>= 8;
            }
            const double* s = sub.Ptr() ? reinterpret_cast<const double*>(sub.Ptr()) : nullptr;
            const dRGB16Pixel sp = s ? dRGB16Pixel::FromElement(s) : dRGB16Pixel();
            uint8_t bytes[3];
            for (int c = 0; c < 3; ++c) {
                const uint64_t p = (a * static_cast<uint64_t>(v[c])) >> 16;
                if (s) {
                    // p is not capped before the subtraction, so bright pixels keep their excess:
                    // p = 300 less 60 gives 240, where capping first would give 195.
                    const int64_t d = static_cast<int64_t>(p) - (sp.word[c] >> 8);
                    bytes[c] = static_cast<uint8_t>(d < 0 ? 0 : d > 255 ? 255 : d);
                } else {
                    bytes[c] = static_cast<uint8_t>(p > 255 ? 255 : p);
                }
            }
            out[0] = bytes[2];
            out[1] = bytes[1];
            out[2] = bytes[0];
            // In place the pixels are reached through out alone, so the frame's cursor is not
            // moved.
            if (!inPlace)
                Step();
            if (s)
                sub.Step();
        }
    }
    // The bitmap now belongs to the caller, so the source that named it has to be closed as well.
    if (inPlace)
        CloseSource();
    else
        ResetCursor();
    return dib;
}
