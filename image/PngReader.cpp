// PNG reading through libpng 1.6: expansion of palette, grey and
// transparency to R, G, B (and alpha), 16-bit samples little-endian, rows
// converted into the frame target with the bottom row of the picture first.
#include "image/PngReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/FrameRowBand.h"
#include "image/ImageFrame.h"
#include "image/dRGB16Pixel.h"

void PngReader::Init()
{
    pngHandle = nullptr;
    infoHandle = nullptr;
    rowPointers = nullptr;
    rows = nullptr;
    failed = false;
    libraryMessage[0] = '\0';
}

namespace {

void CopyMessage(png_structp png, png_const_charp text)
{
    if (char* buffer = static_cast<char*>(png_get_error_ptr(png)))
        std::snprintf(buffer, sizeof PngReader::libraryMessage, "%s", text ? text : "");
}

}  // namespace

void PngErrorToBuffer(png_structp png, png_const_charp text)
{
    CopyMessage(png, text);
    png_longjmp(png, 1);
}

void PngWarningToBuffer(png_structp png, png_const_charp text)
{
    CopyMessage(png, text);
}

namespace {

// The bound on libpng's allocations below which the file's size does not
// lower it, the most ancillary chunks kept, and the most pixels of a side
// (libpng's own defaults for the last two).
constexpr uint64_t kPngAllocationFloor = uint64_t(32) << 20;
constexpr png_uint_32 kPngMostAncillaryChunks = 1000;
constexpr png_uint_32 kPngMostSide = 1000000;

png_voidp BoundedAllocation(png_structp png, png_alloc_size_t bytes)
{
    const auto* reader = static_cast<const PngReader*>(png_get_mem_ptr(png));
    return reader && bytes > reader->mostAllocation ? nullptr : std::malloc(bytes);
}

void FreeAllocation(png_structp, png_voidp memory)
{
    std::free(memory);
}

}  // namespace

bool PngReader::CreateReadStruct()
{
    pngHandle = png_create_read_struct(PNG_LIBPNG_VER_STRING, libraryMessage, PngErrorToBuffer, PngWarningToBuffer);
    return pngHandle != nullptr;
}

bool PngReader::CreateInfoStruct()
{
    infoHandle = png_create_info_struct(pngHandle);
    return infoHandle != nullptr;
}

// Every operation that lets libpng read sets its own jump target, so a
// library error unwinds no C++ frame but this one.
#define PNG_GUARD()                              \
    if (setjmp(png_jmpbuf(pngHandle))) {         \
        failed = true;                           \
        return false;                            \
    }

bool PngReader::Attach(FILE* stream)
{
    PNG_GUARD();
    png_init_io(pngHandle, stream);
    png_set_sig_bytes(pngHandle, 0);
    // No chunk but the image data can be longer than the file; libpng
    // allocates and clears a chunk's declared length before it reads it
    // (gigabytes for a chunk header of a few bytes), and only warns where
    // the length passes its chunk bound. Its allocations are bounded by the
    // file's size here, and at least kPngAllocationFloor (rows of the widest
    // image, texts and profiles that inflate past the file's size).
    struct stat st;
    const uint64_t fileBytes = fstat(fileno(stream), &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
    mostAllocation = static_cast<size_t>(std::max(fileBytes, kPngAllocationFloor));
    png_set_mem_fn(pngHandle, this, BoundedAllocation, FreeAllocation);
    png_set_chunk_malloc_max(pngHandle, mostAllocation);
    png_set_chunk_cache_max(pngHandle, kPngMostAncillaryChunks);
    png_set_user_limits(pngHandle, kPngMostSide, kPngMostSide);
    return true;
}

bool PngReader::ReadInfo()
{
    PNG_GUARD();
    png_read_info(pngHandle, infoHandle);
    return true;
}

int PngReader::GetChannelCount() const
{
    switch (png_get_color_type(pngHandle, infoHandle)) {
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 3;
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 1;
    default:
        return -1;
    }
}

bool PngReader::SetupColour()
{
    const bool hasTransparency = png_get_valid(pngHandle, infoHandle, PNG_INFO_tRNS) != 0;
    const int colourType = png_get_color_type(pngHandle, infoHandle);
    png_set_expand(pngHandle);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(pngHandle);
    return hasTransparency || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
}

int PngReader::SetupBitDepth()
{
    const int depth = png_get_bit_depth(pngHandle, infoHandle);
    if (depth < 8)
        png_set_packing(pngHandle);
    else if (depth == 16)
        png_set_swap(pngHandle);
    return depth;
}

bool PngReader::UpdateInfo()
{
    PNG_GUARD();
    png_read_update_info(pngHandle, infoHandle);
    return true;
}

bool PngReader::PrepareRows()
{
    if (rows)
        return true;
    PNG_GUARD();
    interlaceType = png_get_interlace_type(pngHandle, infoHandle);
    height = static_cast<int32_t>(png_get_image_height(pngHandle, infoHandle));
    width = static_cast<int32_t>(png_get_image_width(pngHandle, infoHandle));
    if (width <= 0 || height <= 0)
        return false;
    rowBytes = png_get_rowbytes(pngHandle, infoHandle);
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (rowBytes == 0 || pixels > ImageFrame::kMaxPixels)
        return false;
    if (interlaceType != PNG_INTERLACE_NONE) {
        rowPointers = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(height)));
        rows = static_cast<uint8_t*>(std::malloc(rowBytes * static_cast<size_t>(height)));
        if (!rowPointers || !rows)
            return false;
        for (int32_t i = 0; i < height; ++i)
            rowPointers[i] = rows + static_cast<size_t>(i) * rowBytes;
        png_read_image(pngHandle, rowPointers);
        png_read_end(pngHandle, nullptr);
    } else {
        rows = static_cast<uint8_t*>(std::malloc(rowBytes));
        if (!rows)
            return false;
    }
    return true;
}

bool PngReader::ReadRow()
{
    PNG_GUARD();
    png_read_row(pngHandle, rows, nullptr);
    return true;
}

bool PngReader::ReadEnd()
{
    PNG_GUARD();
    png_read_end(pngHandle, nullptr);
    return true;
}

#undef PNG_GUARD

void PngReader::Close()
{
    if (pngHandle)
        png_destroy_read_struct(&pngHandle, infoHandle ? &infoHandle : nullptr, nullptr);
    std::free(rowPointers);
    std::free(rows);
    pngHandle = nullptr;
    infoHandle = nullptr;
    rowPointers = nullptr;
    rows = nullptr;
}

void PackPngRow(const uint8_t* row, int32_t x0, int32_t n, bool alpha, bool wide, uint64_t* out)
{
    const int samples = alpha ? 4 : 3;
    const int bytes = wide ? 2 : 1;
    const uint8_t* p = row + static_cast<size_t>(x0) * samples * bytes;
    // 16-bit samples arrive little-endian (libpng swaps them).
    const auto sample = [wide](const uint8_t* s, int k) -> uint16_t {
        return wide ? static_cast<uint16_t>(s[2 * k] | (s[2 * k + 1] << 8)) : s[k];
    };
    for (int32_t x = 0; x < n; ++x, p += samples * bytes) {
        uint64_t bits = uint64_t(alpha ? sample(p, 3) : dRGB16Pixel::kTag) << 48;
        for (int c = 0; c < 3; ++c)
            bits |= uint64_t(wide ? sample(p, c) : WidenByte(p[c])) << (16 * c);
        out[x] = bits;
    }
}

namespace {

// Converts the window columns of one file row into target row y.
void ConvertRow(ImageFrame& frame, FrameRowBand* band, const uint8_t* row, int32_t x0, int32_t y, bool alpha,
                bool wide)
{
    const int samples = alpha ? 4 : 3;
    const int bytes = wide ? 2 : 1;
    const uint8_t* p = row + static_cast<size_t>(x0) * samples * bytes;
    const int32_t n = frame.TargetWidth();
    if (band) {
        PackPngRow(row, x0, n, alpha, wide, band->Next(y));
    } else {
        uint8_t* out = frame.BitmapPixel(0, y);
        const int high = wide ? 1 : 0;
        for (int32_t x = 0; x < n; ++x, p += samples * bytes, out += 3) {
            out[0] = p[2 * bytes + high];
            out[1] = p[bytes + high];
            out[2] = p[high];
        }
    }
}

bool ReadRows(PngReader& png, ImageFrame& frame, bool asArray)
{
    frame.crop.PrepareCropOnly(png.width, png.height, true);
    const CropWindow& w = frame.crop.window;
    if (!frame.PrepareTarget(w.Width(), w.Height(), asArray, false))
        return false;
    const bool alpha = frame.hasAlpha;
    const bool wide = frame.bits > 8;
    const bool interlaced = png.interlaceType != PNG_INTERLACE_NONE;
    std::unique_ptr<FrameRowBand> band;
    if (asArray)
        band = std::make_unique<FrameRowBand>(frame, w.Width());
    // Every row is read (also those cropped away), so the file is checked to
    // its end; the first file row lands in the last target row.
    for (int32_t k = 0; k < png.height; ++k) {
        if (!interlaced && !png.ReadRow()) {
            frame.SetError(kPngReadErrorText);
            return false;
        }
        if (k < w.y0 || k >= w.y1)
            continue;
        const uint8_t* row = interlaced ? png.InterlacedRow(k) : png.rows;
        ConvertRow(frame, band.get(), row, w.x0, w.y1 - 1 - k, alpha, wide);
    }
    if (band)
        band->Flush();
    if (!interlaced && !png.ReadEnd()) {
        frame.SetError(kPngReadErrorText);
        return false;
    }
    return true;
}

}  // namespace

bool ReadPngHeader(PngReader& png, FILE* stream, ImageFrame& frame)
{
    png.Init();
    if (!png.CreateReadStruct()) {
        frame.SetError(kPngNoReadStructText);
        return false;
    }
    if (!png.CreateInfoStruct()) {
        frame.SetError(kPngNoInfoStructText);
        return false;
    }
    if (!png.Attach(stream) || !png.ReadInfo()) {
        frame.SetError(kPngReadErrorText);
        return false;
    }
    return true;
}

void TakePngColourSetup(PngReader& png, ImageFrame& frame)
{
    frame.channels = png.GetChannelCount();
    frame.hasAlpha = png.SetupColour();
    frame.bits = png.SetupBitDepth();
    frame.is16Bit = frame.bits > 8;
}

bool ReadPngFrame(const char* name, ImageFrame& frame, bool asArray)
{
    FILE* stream = std::fopen(name, "rb");
    if (!stream) {
        frame.SetError(kImageOpenErrorText);
        return false;
    }
    frame.SetError(nullptr);
    PngReader png;
    bool ok = false;
    if (ReadPngHeader(png, stream, frame)) {
        TakePngColourSetup(png, frame);
        if (!png.UpdateInfo()) {
            frame.SetError(kPngReadErrorText);
        } else if (!png.PrepareRows()) {
            frame.SetError(png.failed ? kPngReadErrorText : kNoImageText);
        } else {
            frame.width = png.width;
            frame.height = png.height;
            ok = ReadRows(png, frame, asArray);
        }
    }
    png.Close();
    std::fclose(stream);
    if (!ok)
        frame.DropTarget();
    return ok;
}

bool ReadPngInfo(const char* name, ImageFrame& frame)
{
    FILE* stream = std::fopen(name, "rb");
    if (!stream) {
        frame.SetError(kImageOpenErrorText);
        return false;
    }
    frame.SetError(nullptr);
    PngReader png;
    bool ok = ReadPngHeader(png, stream, frame);
    if (ok) {
        frame.width = static_cast<int32_t>(png_get_image_width(png.pngHandle, png.infoHandle));
        frame.height = static_cast<int32_t>(png_get_image_height(png.pngHandle, png.infoHandle));
        TakePngColourSetup(png, frame);
    }
    png.Close();
    std::fclose(stream);
    return ok;
}
