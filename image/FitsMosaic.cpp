// Decoding of FITS mosaics (see FitsMosaic.h).
#include "image/FitsMosaic.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "base/Arr2DIter.h"
#include "image/FitsFile.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "image/RawFrameIter.h"

bool DecodeFitsMosaic(ImageFileIter& it)
{
    if (it.channels != 1 || it.pattern < 0 || (it.pattern & 0x100) || it.raw.GetMethod() == kDecodeKeepMosaic)
        return true;
    // A reader keeping grey frames as samples hands the mosaic over as an
    // array first: decoded, it is a colour frame.
    if (IsGreySource(it.SourceKind()) && !it.MakeOwnedArray())
        return false;
    if (it.SourceKind() != kSourceOwnedArray)
        return true;
    Arr2DIter in;
    if (!it.InitArrayCursor(in) || !in.Ptr())
        return false;
    const auto w = static_cast<int32_t>(in.Lane(0).count);
    const auto h = static_cast<int32_t>(in.Lane(1).count);
    // Every sample is written below: no need to clear the block first.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::unique_ptr<uint16_t[]> samples(new (std::nothrow) uint16_t[count]);
    if (!samples) {
        it.SetOutOfMemory();
        return false;
    }
    // The raw cursor counts rows from the top of the picture, the array from
    // the bottom; the grey level is each pixel's first word. Columns are
    // read along their contiguous y, a band of them per core.
    const uint8_t* const base = in.Ptr();
    const int64_t xStep = in.Lane(0).byteStep, yStep = in.Lane(1).byteStep;
    uint16_t* const out = samples.get();
#pragma omp parallel for schedule(static) if (count >= (size_t(1) << 16))
    for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = base + int64_t(x) * xStep;
        for (int32_t y = 0; y < h; ++y, p += yStep)
            std::memcpy(out + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x), p,
                        sizeof(uint16_t));
    }
    // The reader's code names the picture's top row for an even height (its
    // bottom row, named by the file, is then a row of the other kind); an
    // odd height turns the top row into one of the bottom row's kind.
    const int32_t topPattern = (it.pattern & 3) ^ ((h & 1) ? 2 : 0);
    RAWRawIter mosaic;
    mosaic.Init(samples.get(), w, h, w, topPattern);
    // The levels were scaled as the header and the settings say when the
    // file was read: the decoding takes them as they are (black 0, white
    // 65535, no offset or scale again), and a raw dark is for camera files.
    const RawDecodeParams given = it.raw;
    RawDarkSource* const dark = it.rawDark;
    const uint32_t formatCode = it.formatCode;
    const int32_t filePattern = it.pattern & 3;
    it.raw.blackOffset = 0.0;
    it.raw.whiteScale = 1.0;
    it.raw.rawFlags = static_cast<uint16_t>(it.raw.rawFlags & ~kRawDarkIsRaw);
    it.rawDark = nullptr;
    const bool decoded = it.DecodeRaw(mosaic, 0, 65535, true);
    if (!decoded && !*it.ErrorText())
        it.SetError(kFitsReadErrorText); // a superpixel block larger than the frame
    if (decoded) {
        // The decoded frame keeps the file's pattern, moved by what the crop
        // took from the left and the bottom, marked as no longer a mosaic.
        const CropWindow& cut = mosaic.window;
        const int32_t parity = (cut.x0 & 1) | (((h - cut.y1) & 1) << 1);
        it.pattern = (filePattern ^ parity) | 0x100;
    }
    it.raw = given;
    it.rawDark = dark;
    it.formatCode = formatCode;
    return decoded;
}
