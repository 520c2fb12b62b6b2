// The format and preview parameters of an image: how its data is interpreted
// (data format word, raw decoding) and how it is previewed and exported
// (levels, gains, offsets, Bayer balance, gradation, saturation, filters and
// which corrections are on). Stored as a 252-byte record followed by the
// gradation curve.
#pragma once

#include "data/d2DSet.h"

#include <cstdint>
#include <string>

class xdfile;

// displayFlags bits.
enum ViewDisplayFlags : uint16_t {
    kDisplayLogCount = 0x0001,
    kDisplayKeepHue = 0x0002,
    kDisplayGradationR = 0x0004,
    kDisplayGradationG = 0x0008,
    kDisplayGradationB = 0x0010,
    kDisplayChannelsTogether = 0x0400,
    kDisplayLogLevel = 0x4000,
};

// correctionFlags bits (0x20, 0x40, 0x80 and 0x200 are the ViewFormatFlags
// the effective data format depends on).
enum ViewCorrectionFlags : uint16_t {
    kCorrRedActive = 0x0004,
    kCorrGreenActive = 0x0008,
    kCorrBlueActive = 0x0010,
    kCorrDebayer = 0x0020,
    kCorrBayerBalance = 0x0040,
    kCorrDark = 0x0080,
    kCorrHotPixelsOnly = 0x0100,
    kCorrFlat = 0x0200,
    kCorrKeepNegative = 0x0800,
    kCorrNonLinearSaturation = 0x1000,
    kCorrComputedImage = 0x2000,
};

enum GradationType : uint16_t {
    kGradationGamma = 0,
    kGradationOff = 1,
    kGradationAsinh = 2,
    kGradationCurve = 3,
};

struct ImageViewParams {
    static constexpr int kRecordSize = 252;
    static constexpr int kReservedSize = 130;
    static constexpr uint16_t kVersion = 5;

    double intensityThreshold = 0.01;
    double gamma = 1.0;
    double gain = 1.0;
    double gainFactorR = 1.0;
    double gainFactorG = 1.0;
    double darkWeight = 1.0;
    double bayerBalanceR = 0.8;
    double bayerBalanceG = 0.7;
    uint32_t black = 0;
    uint32_t white = 65535;
    int16_t offset = 0;
    int16_t offsetDeltaR = 0;
    int16_t offsetDeltaG = 0;
    uint16_t edgeCompression = 100;
    uint16_t displayFlags = 0x001D;
    uint16_t correctionFlags = 0x083C;
    uint16_t format = 0x0060;
    int16_t starFringeWidth = 0;
    int16_t starFringeKey = 0;
    uint16_t version = kVersion;
    int16_t saturation = 0;
    uint16_t noiseThreshold = 0;
    double whiteScale = 1.0;
    double blackOffset = 0.0;
    uint16_t rawFlags = 0x0008;
    uint16_t decodeChoice = 0;
    uint16_t histogramFlags = 0;
    uint16_t objectMask = 0;
    uint16_t gradationType = kGradationAsinh;
    uint8_t reserved[kReservedSize] = {};

    // The gradation curve: X the input levels, Y the output levels, both as
    // fractions 0..1 of the 16-bit range (not part of the stored block).
    d2DSet curve;

    ImageViewParams() { curve.twoD = 1; }
    ImageViewParams(const ImageViewParams&) = delete;
    ImageViewParams& operator=(const ImageViewParams&) = delete;

    // The defaults of every stored field; the curve is not touched.
    void Init();
    // The stored block, then the curve, of other.
    void Assign(const ImageViewParams& other);
    // Levels, gains, balances, offsets back to the defaults; gradation off,
    // saturation and noise threshold 0, 0x1C set in both flag words.
    void ResetDisplay();
    void ResetLevels();

    bool UsesGammaValue() const;
    // Linear display: no curve in use, the full level range, and gamma 1
    // where the gradation type uses it. hasCurve: the curve holds data.
    bool IsLinear(bool hasCurve) const;
    bool NeedsLevelStretch(bool hasCurve) const;
    bool IsLinear() const { return IsLinear(HasCurve()); }
    bool NeedsLevelStretch() const { return NeedsLevelStretch(HasCurve()); }

    // The curve (x and y assigned, gradation type 3), or none (type 1).
    void SetCurve(const Arry* x, const Arry* y);
    void SetCurveType(bool on);
    // Type 3 becomes 1: true; otherwise false.
    bool DropCurveType();
    bool HasCurve() const;
    bool UsesCurve() const;

    double ChannelGain(int c) const;
    double ChannelGainScaled(int c, double x) const;
    int32_t ChannelOffset(int c) const;
    int32_t ChannelOffsetScaled(int c, double x) const;

    // Saturation amount (see the cpp) and its companion value.
    int32_t SaturationParams(int32_t* out) const;

    // Appends "Gamma = %.3g" or "Grad. asinh(), %.3g" when gamma is not 1 and
    // the gradation type uses it; false when nothing was appended.
    bool DescribeGradation(std::string& text) const;

    // The stored 252-byte block, little-endian at fixed offsets.
    void EncodeRecord(uint8_t* out) const;
    // Takes every field from a stored block as it is (no upgrade).
    void DecodeRecord(const uint8_t* in);

    // Upgrades a record read with an older version to the current one.
    void Upgrade();

    // The block as record type 39 with objectMask set (1 when a curve
    // follows), then the curve as a data set; null or the error text.
    [[nodiscard]] const char* Write(xdfile& file);
    // Record index of type 39, upgraded, with the curve and any further
    // records it announces; null or the error text.
    [[nodiscard]] const char* Read(xdfile& file, int32_t index);
};

// Effective data format word of a frame shown with these parameters; listCode
// is the image-list entry's 8-bit format code, 0 for a free image.
uint16_t GetImageDataFormat(const ImageViewParams& view, int listCode);
