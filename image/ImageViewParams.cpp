// Defaults, derived values and version upgrades of the format and preview
// parameters.
#include "image/ImageViewParams.h"

#include "base/LeBytes.h"
#include "image/ImageDataFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Byte offsets of the stored block; part of the file format.
enum RecordOffset : int {
    // Each offset is the previous one plus that field's stored size: 8 bytes for a double, 4 for
    // black and white, 2 for the others. Reordering entries would make stored records read
    // wrongly, whereas the order of the class members does not matter.
    kOffIntensityThreshold = 0,
    kOffGamma = 8,
    kOffGain = 16,
    kOffGainFactorR = 24,
    kOffGainFactorG = 32,
    kOffDarkWeight = 40,
    kOffBayerBalanceR = 48,
    kOffBayerBalanceG = 56,
    kOffBlack = 64,
    kOffWhite = 68,
    kOffOffset = 72,
    kOffOffsetDeltaR = 74,
    kOffOffsetDeltaG = 76,
    kOffEdgeCompression = 78,
    kOffDisplayFlags = 80,
    kOffCorrectionFlags = 82,
    kOffFormat = 84,
    kOffStarFringeWidth = 86,
    kOffStarFringeKey = 88,
    kOffVersion = 90,
    kOffSaturation = 92,
    kOffNoiseThreshold = 94,
    kOffWhiteScale = 96,
    kOffBlackOffset = 104,
    kOffRawFlags = 112,
    kOffDecodeChoice = 114,
    kOffHistogramFlags = 116,
    kOffObjectMask = 118,
    kOffGradationType = 120,
    kOffReserved = 122,
};

// The reserved bytes fill the record to its end. A new 2-byte field at 122 would move kOffReserved
// to 124 and need kReservedSize reduced by 2.
static_assert(kOffReserved + ImageViewParams::kReservedSize == ImageViewParams::kRecordSize);

} // namespace

// Sends a default object through the stored form, so exactly the fields of the record are reset; a
// member outside it would keep its value.
void ImageViewParams::Init()
{
    uint8_t block[kRecordSize];
    ImageViewParams().EncodeRecord(block);
    DecodeRecord(block);
}

// Resets part of the parameters only: format, raw flags, the thresholds for intensity and edge
// compression, and the white scale and black offset stay as they are.
void ImageViewParams::ResetDisplay()
{
    const ImageViewParams d;
    gamma = d.gamma;
    gain = d.gain;
    gainFactorR = d.gainFactorR;
    gainFactorG = d.gainFactorG;
    darkWeight = d.darkWeight;
    bayerBalanceR = d.bayerBalanceR;
    bayerBalanceG = d.bayerBalanceG;
    black = d.black;
    white = d.white;
    offset = d.offset;
    offsetDeltaR = d.offsetDeltaR;
    offsetDeltaG = d.offsetDeltaG;
    // Sets bits 2 to 4 and leaves the other flags as the user has them.
    displayFlags |= 0x1C;
    correctionFlags |= 0x1C;
    gradationType = kGradationOff;
    saturation = 0;
    noiseThreshold = 0;
}

// Gives a span of 65535, which IsLinear and NeedsLevelStretch take as needing no stretch.
void ImageViewParams::ResetLevels()
{
    black = 0;
    white = 65535;
}

bool ImageViewParams::UsesGammaValue() const
{
    return gradationType == kGradationGamma || gradationType == kGradationAsinh;
}

// Gains and offsets play no part in the answer. The curve type without a curve is judged by its
// levels alone, since gamma counts only for the two types that use it.
bool ImageViewParams::IsLinear(bool hasCurve) const
{
    if (gradationType == kGradationCurve && hasCurve)
        return false;
    if (white - black < 65535u)
        return false;
    if (std::fabs(gamma - 1.0) >= 0.001 && UsesGammaValue())
        return false;
    return true;
}

// Not the opposite of IsLinear: with gamma 2 in use and full levels, or with an active curve, both
// return false.
bool ImageViewParams::NeedsLevelStretch(bool hasCurve) const
{
    if (gradationType == kGradationCurve && hasCurve)
        return false;
    return white - black < 65535u;
}

// Channels 0 and 1 are relative to the common gain, which every other channel gets unchanged: gain
// 2 with gainFactorR 1.5 gives 3 for channel 0.
double ImageViewParams::ChannelGain(int c) const
{
    if (c == 0)
        return gain * gainFactorR;
    if (c == 1)
        return gain * gainFactorG;
    return gain;
}

double ImageViewParams::ChannelGainScaled(int c, double x) const
{
    return ChannelGain(c) * x;
}

int32_t ImageViewParams::ChannelOffset(int c) const
{
    if (c >= 2)
        return offset;
    // Added in 32 bits and then limited to the 16-bit range: 30000 + 5000 gives 32767 instead of
    // wrapping.
    int32_t v = offset + (c == 0 ? offsetDeltaR : offsetDeltaG);
    if (v < -32768)
        v = -32768;
    if (v > 32767)
        v = 32767;
    return v;
}

int32_t ImageViewParams::ChannelOffsetScaled(int c, double x) const
{
    // The offset is divided by x, whereas the gain is multiplied by it: 512 with x = 256 gives 2.
    // Zero divided by zero is NaN, which would pass both limit tests below, so it is caught first.
    const double v = ChannelOffset(c) / x;
    // A zero or tiny divisor gives the limits instead of an undefined cast.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Returns a strength whose sign tells the direction, and through out a second value that is -1
// unless the non-linear case applies; out must not be null.
int32_t ImageViewParams::SaturationParams(int32_t* out) const
{
    int n = 0;
    for (uint16_t bit : {kCorrRedActive, kCorrGreenActive, kCorrBlueActive})
        if (correctionFlags & bit)
            ++n;
    *out = -1;
    if (n == 0)
        return 0;
    // One step of the dialog's -99..99 scale is 256 / 99 in units of 1/256.
    // A damaged record may hold any value: outside that range the square
    // below would leave the 32-bit range.
    const int32_t steps = std::clamp<int32_t>(saturation, -99, 99);
    // The factor is negative, so a positive saturation gives a negative s: 50 becomes -129, and
    // -50 becomes 129.
    const int32_t s = static_cast<int32_t>(steps * (-256.0 / 99.0));
    // A raised or neutral saturation is passed on only with all three colours active; with one or
    // two the result is 0.
    if (s <= 0)
        return n == 3 ? s : 0;
    if ((correctionFlags & kCorrNonLinearSaturation) && n >= 2)
        *out = (256 - s) >> 1;
    // The addend rounds the quotient by 16 up, so a positive s never ends as 0. For s = 129 it is
    // (16641 + 15) >> 4 = 1041, with 63 in out if the non-linear case applies.
    return (s * s + 15) >> 4;
}

// Appends to text, for example "Gamma = 2.2". A gamma within 0.001 of 1 or another gradation type
// returns false and leaves text untouched.
bool ImageViewParams::DescribeGradation(std::string& text) const
{
    if (std::fabs(gamma - 1.0) < 0.001)
        return false;
    const char* format = nullptr;
    if (gradationType == kGradationGamma)
        format = "Gamma = %.3g";
    else if (gradationType == kGradationAsinh)
        format = "Grad. asinh(), %.3g";
    else
        return false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, gamma);
    text += buffer;
    return true;
}

// Fills all kRecordSize bytes of out in little-endian order. The version is written as it stands,
// and a new field must be added here and in DecodeRecord alike.
void ImageViewParams::EncodeRecord(uint8_t* out) const
{
    PutF64LE(out + kOffIntensityThreshold, intensityThreshold);
    PutF64LE(out + kOffGamma, gamma);
    PutF64LE(out + kOffGain, gain);
    PutF64LE(out + kOffGainFactorR, gainFactorR);
    PutF64LE(out + kOffGainFactorG, gainFactorG);
    PutF64LE(out + kOffDarkWeight, darkWeight);
    PutF64LE(out + kOffBayerBalanceR, bayerBalanceR);
    PutF64LE(out + kOffBayerBalanceG, bayerBalanceG);
    PutU32LE(out + kOffBlack, black);
    PutU32LE(out + kOffWhite, white);
    PutI16LE(out + kOffOffset, offset);
    PutI16LE(out + kOffOffsetDeltaR, offsetDeltaR);
    PutI16LE(out + kOffOffsetDeltaG, offsetDeltaG);
    PutU16LE(out + kOffEdgeCompression, edgeCompression);
    PutU16LE(out + kOffDisplayFlags, displayFlags);
    PutU16LE(out + kOffCorrectionFlags, correctionFlags);
    PutU16LE(out + kOffFormat, format);
    PutI16LE(out + kOffStarFringeWidth, starFringeWidth);
    PutI16LE(out + kOffStarFringeKey, starFringeKey);
    PutU16LE(out + kOffVersion, version);
    PutI16LE(out + kOffSaturation, saturation);
    PutU16LE(out + kOffNoiseThreshold, noiseThreshold);
    PutF64LE(out + kOffWhiteScale, whiteScale);
    PutF64LE(out + kOffBlackOffset, blackOffset);
    PutU16LE(out + kOffRawFlags, rawFlags);
    PutU16LE(out + kOffDecodeChoice, decodeChoice);
    PutU16LE(out + kOffHistogramFlags, histogramFlags);
    PutU16LE(out + kOffObjectMask, objectMask);
    PutU16LE(out + kOffGradationType, gradationType);
    std::memcpy(out + kOffReserved, reserved, kReservedSize);
}

// Takes the values as stored, without range checks or conversion, so a record of an older version
// still needs Upgrade afterwards.
void ImageViewParams::DecodeRecord(const uint8_t* in)
{
    intensityThreshold = GetF64LE(in + kOffIntensityThreshold);
    gamma = GetF64LE(in + kOffGamma);
    gain = GetF64LE(in + kOffGain);
    gainFactorR = GetF64LE(in + kOffGainFactorR);
    gainFactorG = GetF64LE(in + kOffGainFactorG);
    darkWeight = GetF64LE(in + kOffDarkWeight);
    bayerBalanceR = GetF64LE(in + kOffBayerBalanceR);
    bayerBalanceG = GetF64LE(in + kOffBayerBalanceG);
    black = GetU32LE(in + kOffBlack);
    white = GetU32LE(in + kOffWhite);
    offset = GetI16LE(in + kOffOffset);
    offsetDeltaR = GetI16LE(in + kOffOffsetDeltaR);
    offsetDeltaG = GetI16LE(in + kOffOffsetDeltaG);
    edgeCompression = GetU16LE(in + kOffEdgeCompression);
    displayFlags = GetU16LE(in + kOffDisplayFlags);
    correctionFlags = GetU16LE(in + kOffCorrectionFlags);
    format = GetU16LE(in + kOffFormat);
    starFringeWidth = GetI16LE(in + kOffStarFringeWidth);
    starFringeKey = GetI16LE(in + kOffStarFringeKey);
    version = GetU16LE(in + kOffVersion);
    saturation = GetI16LE(in + kOffSaturation);
    noiseThreshold = GetU16LE(in + kOffNoiseThreshold);
    whiteScale = GetF64LE(in + kOffWhiteScale);
    blackOffset = GetF64LE(in + kOffBlackOffset);
    rawFlags = GetU16LE(in + kOffRawFlags);
    decodeChoice = GetU16LE(in + kOffDecodeChoice);
    histogramFlags = GetU16LE(in + kOffHistogramFlags);
    objectMask = GetU16LE(in + kOffObjectMask);
    gradationType = GetU16LE(in + kOffGradationType);
    std::memcpy(reserved, in + kOffReserved, kReservedSize);
}

void ImageViewParams::Upgrade()
{
    // Each step falls through to the next, as records of every older version
    // need all later changes.
    if (version == 0) {
        // 8-bit offsets to 16-bit units, shifted in unsigned arithmetic.
        offset = static_cast<int16_t>(static_cast<uint16_t>(offset) << 8);
        // Negative values keep their sign: -2 is 0xFFFE, shifted 0xFE00, which is -512.
        offsetDeltaR = static_cast<int16_t>(static_cast<uint16_t>(offsetDeltaR) << 8);
        offsetDeltaG = static_cast<int16_t>(static_cast<uint16_t>(offsetDeltaG) << 8);
    }
    // This toggles the bit, so applying it twice would undo it; the version test prevents that.
    if (version <= 1)
        format ^= 0x40;
    if (version <= 2) {
        whiteScale = 1.0;
        blackOffset = 0.0;
    }
    // Clears bits 5 and 6, then copies bit 4 into bit 5: 0x50 becomes 0x30, and 0x40 becomes 0.
    if (version <= 3)
        rawFlags = static_cast<uint16_t>((rawFlags & 0xFF9F) | ((rawFlags & 0x10) << 1));
    if (version <= 4) {
        // Stretches 0..255 to 0..65535, so 128 becomes 32896. The product is formed in 64 bits
        // because a damaged record may hold any 32-bit value.
        black = static_cast<uint32_t>(uint64_t{black} * 65535u / 255u);
        white = static_cast<uint32_t>(uint64_t{white} * 65535u / 255u);
    }
    // Set last, since every test above must still see the version the record was read with.
    version = kVersion;
}

// Of the view, only the format and the correction flags affect the result.
uint16_t GetImageDataFormat(const ImageViewParams& view, int listCode)
{
    return GetImageDataFormat(view.format, view.correctionFlags, listCode);
}
