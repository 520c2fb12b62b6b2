// What a file reader delivers for one frame: the facts about it (size,
// channels, bits, pattern, alpha), its pixels as a dRGB16Pixel array or a
// 24-bit bottom-up bitmap, and the German message of a failure or warning.
// The image-file iterator hands one in with its settings and takes the result.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/GreyBlock.h"
#include "base/Arry.h"
#include "image/FrameCrop.h"
#include "image/RawDecodeParams.h"

// A 24-bit bitmap in the layout of a device-independent bitmap: rows bottom
// row first, each B, G, R per pixel and padded to a multiple of 4 bytes.
struct Bitmap24 {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> bytes;

    uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * stride; }
    const uint8_t* Row(int32_t y) const { return bytes.data() + static_cast<size_t>(y) * stride; }
};

class ImageFrame {
public:
    // Largest frame a reader prepares (pixels); larger claims in a file are
    // treated as damage, not as a request for gigabytes.
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

    enum Target : int { kNone = 0, kBitmap = 1, kArray = 3, kGrey = 4 };

    // --- Given by the caller. ---
    RawDecodeParams raw;
    std::string* infoText = nullptr; // not owned; reports are appended
    FrameCrop crop;                  // its bad-pixel map may narrow row readers
    // A reader may deliver an unsigned 16-bit one-plane frame as grey
    // samples (kGrey) instead of packed pixels, in the layout asked for (a
    // GreyFrameForm).
    uint8_t greyWanted = kGreyNone;

    // --- Filled by the reader. ---
    int32_t width = 0;  // size in the file before cropping
    int32_t height = 0;
    bool is16Bit = false;
    bool hasAlpha = false;
    uint16_t signedOffset = 0;
    int32_t bits = 8;
    int32_t channels = 3;
    int32_t pattern = -1;

    std::string errorText;
    int16_t errorCode = 0;
    // The reader's report replaces the caller's text (a JPEG's metadata
    // report) instead of being appended to it.
    bool replacesInfoText = false;

    Target target = kNone;
    Arry array;      // kArray: rank 2 (x, y) of dRGB16Pixel, row 0 at the bottom
    Arry spare;      // an earlier frame's array that PrepareWholeTarget may refill
    Bitmap24 bitmap; // kBitmap
    // kGrey: one sample a pixel in the array's layout (column x at x times
    // the height, row 0 at the bottom), or row after row when greyWanted is
    // kGreyRows; each stands for the packed pixel with three equal colours
    // under the colour tag.
    GreyBlock grey;
    size_t greyCount = 0; // samples the grey block holds (a spare block's too)

    // A target of w x h pixels: 16-bit an array of black dRGB16Pixel when
    // clear (else zeros), 8-bit a black bitmap. False (with the memory
    // message) when the size is not positive, too large or not available.
    [[nodiscard]] bool PrepareTarget(int32_t w, int32_t h, bool sixteenBit, bool clear);
    // A 16-bit target of w x h pixels whose every element the caller
    // writes: the spare array when it has that size, else a new one (the
    // spare freed first). The spare is gone either way.
    [[nodiscard]] bool PrepareWholeTarget(int32_t w, int32_t h);
    // A grey target of w x h samples whose every sample the caller writes:
    // the grey block handed in (an earlier frame's) when it has that size.
    [[nodiscard]] bool PrepareGreyTarget(int32_t w, int32_t h);
    // Crop window for the frame size (rows in file order), then a target of
    // the window's size.
    [[nodiscard]] bool PrepareCropTarget(int32_t w, int32_t h, bool sixteenBit);
    void DropTarget();

    int32_t TargetWidth() const;
    int32_t TargetHeight() const;
    // Element (x, y) of the array target; y counts from the bottom row.
    double* Element(int32_t x, int32_t y);
    // Sample (x, y) of the grey target; y counts from the bottom row.
    uint16_t* GreyElement(int32_t x, int32_t y)
    {
        return grey.get() + static_cast<size_t>(x) * columnStride_ + static_cast<size_t>(y);
    }
    // First byte (B) of pixel (x, y) of the bitmap target.
    uint8_t* BitmapPixel(int32_t x, int32_t y) { return bitmap.Row(y) + 3 * static_cast<size_t>(x); }

    // Null clears the message (code 0); a text sets it with code -1.
    void SetError(const char* text);
    void SetOutOfMemory();
    // Only when no message is set: the text with the given code (a warning
    // level), or as a note with code 0.
    void SetErrorIfNone(int16_t code, const char* text);
    void SetNoteIfNone(const char* text);

private:
    uint32_t columnStride_ = 0; // elements between two columns of the array
};

inline constexpr const char* kOutOfMemoryText = "Nicht ausreichend Speicher verfügbar!";
inline constexpr const char* kImageOpenErrorText = "Die Bild-Datei konnte nicht geöffnet werden!";
inline constexpr const char* kNoImageText = "Die Datei enthält kein Bild oder ist beschädigt!";
