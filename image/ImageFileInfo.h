// What is known about one frame of an image file before and after it is
// opened: its source format, size, crop margins, channel layout, Bayer
// pattern, raw decoding settings and per-colour factors.
#pragma once

#include "base/NewStr.h"
#include "image/RawDecodeParams.h"

#include <cstdint>

// formatCode values: the source of a frame.
enum ImageFormatCode : uint32_t {
    kFormatArrayHandedIn = 0,
    kFormatPng = 1,
    kFormatFits = 2,
    kFormatJpeg = 3,
    kFormatAvi = 4,
    kFormatBmp = 5,
    kFormatTiff = 6,
    kFormatXdfArray = 7,
    kFormatFixedRaw = 18,
    kFormatTextTable = 19,
    kFormatAndorSif = 20,
    kFormatCameraRaw = 0x11,
    kFormatDecodedRaw = 21,
    kFormatCameraRawDark = 0x91,
    kFormatDecodedRawDark = 149,
};

// Key of an xdf array entry holding an image with pixel weights in the
// fourth channel word (plain images: 11201).
constexpr uint16_t kXdfImageKey = 11201;
constexpr uint16_t kXdfImageWithWeightsKey = 11202;

class ImageFileInfo {
public:
    ImageFileInfo() = default;
    virtual ~ImageFileInfo();

    // The format fields as after construction (hasAlpha, channels, bits,
    // pattern, size, crop, wbMul, rawBlack); raw and the note are kept.
    void ResetFormat();

    NewStr note;
    uint32_t formatCode = 0;
    RawDecodeParams raw;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cropLeft = 0;
    int32_t cropRight = 0;
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
    uint8_t is16Bit = 0;
    uint8_t hasAlpha = 0;
    uint16_t signedOffset = 0;
    // 8, 16, 1 (monochrome BMP), 5 (16-bit BMP), -4 or -8 (palette BMP), or
    // the sensor depth of a raw frame.
    int32_t bits = 8;
    int32_t channels = 3;
    // BayerPattern in bits 0-1, 0x100 when no longer a mosaic; -1 not raw.
    int32_t pattern = -1;
    float wbMul[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float rawBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
