// Derivation, guessing and naming of image data format words and Bayer
// pattern codes.
#include "image/ImageDataFormat.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

#include <cmath>
#include <cstdlib>

namespace {

// Indexed by plane, giving the start cell for code 0: red at column 0, row 1, blue at column 1,
// row 0. The code bits then shift each axis by one, modulo 2.
constexpr int kPlaneColumn[4] = {0, 1, 1, 0};
constexpr int kFormatPlaneRow[4] = {1, 1, 0, 0};

const char* const kPatternNames[4] = {"GB/RG", "BG/GR", "RG/GB", "GR/BG"};

} // namespace

int BayerPlaneStartColumn(int code, int plane)
{
    return (kPlaneColumn[plane & 3] + (code & 1)) & 1;
}

int BayerPlaneStartRow(int code, int plane)
{
    return (kFormatPlaneRow[plane & 3] + ((code >> 1) & 1)) & 1;
}

int BayerPatternAtOrigin(int code, int32_t x0, int32_t y0)
{
    // XOR makes this its own inverse: even origins change nothing, and code 0 at origin (3, 2)
    // becomes 1.
    return code ^ static_cast<int>(x0 & 1) ^ (static_cast<int>(y0 & 1) << 1);
}

int RawBayerColour(int code, int32_t y, int32_t x)
{
    // Two bits per cell: for each code two rows (even, odd y) of two
    // columns (even, odd x) packed into one constant.
    const unsigned shift = ((static_cast<unsigned>(code & 3) * 2 + (y & 1)) * 4) +
                           static_cast<unsigned>(x & 1) * 2;
    // Code 1 at y = 1, x = 0 shifts by 12, and the low two bits left are 2, blue.
    return static_cast<int>((0x1E4BE1B4u >> shift) & 3u);
}

int BayerDisplayIndex(int code, int32_t height)
{
    // Array rows run bottom-up, so the top row is height - 1; for an even height that is an odd
    // row, which flips the row phase.
    return (height & 1) ? code : (code ^ 2);
}

const char* BayerPatternName(int index)
{
    if (index < 0 || index > 3)
        return "";
    return kPatternNames[index];
}

uint16_t AdaptPatternToHeight(uint16_t format, int32_t height)
{
    // The row phase thus flips only when the height's parity differs from the reference parity.
    // With the odd flag set, height 101 leaves the word alone and 100 toggles it. The flag stays
    // set, so a second call would undo the toggle.
    if (format & kFormatOddHeight)
        height -= 1;
    if (height & 1)
        format ^= 0x40;
    return format;
}

int CheckerCount(int n)
{
    const int a = (n + 1) / 2;
    const int b = n / 2;
    return a * a + b * b;
}

int DecodeModeToMethod(int choice)
{
    choice &= 0x7F;
    if (choice == 0)
        return kDecodeKeepMosaic;
    if (choice == 1)
        return -2;
    // Choices 2 to 5 are the demosaic methods 0 to 3; from 6 on come blocks, 6 giving -3 (3 x 3).
    if (choice <= 5)
        return choice - 2;
    return -(choice - 3);
}

uint16_t ImageListFormatToDataFormat(int code, uint16_t fallback)
{
    if (!(code & 1))
        return fallback;
    // The base word is kFormatFromList with kind RGB16. Code 0x0B, for example, gives 0x1251:
    // Bayer, pattern 2, no calibration.
    uint16_t w = 0x201;
    if (code & 2)
        w |= kFormatBayer;
    w |= static_cast<uint16_t>((code & 0x0C) << 3);
    if (!(code & 0x10))
        w |= kFormatNoCalibration;
    return w;
}

uint16_t GetImageDataFormat(uint16_t viewFormat, uint16_t viewFlags, int listCode)
{
    uint16_t w = ImageListFormatToDataFormat(listCode, viewFormat);
    // The no-calibration bit may come from the list code or from the fallback word; either way it
    // suppresses both dark and flat.
    if (!(w & kFormatNoCalibration)) {
        if (viewFlags & kViewDark)
            w |= kFormatDark;
        if (viewFlags & kViewFlat)
            w |= kFormatFlat;
    }
    if ((viewFormat & kFormatBayer) && !(viewFlags & kViewDebayer))
        w |= kFormatRawMosaic;
    if (viewFlags & kViewBayerBalance)
        w |= kFormatBayerBalance;
    return w;
}

int GetSampleKind(uint16_t format)
{
    const int kind = format & kFormatKindMask;
    if (!(format & kFormatBayer))
        return kind;
    if (kind == kKindRGB8)
        return 2;
    if (kind == kKindRGB16)
        return 7;
    return kind;
}

void ImageFormatGuess::Add(const double* element)
{
    ++count_;
    const double v = *element;
    // Zero and negative finite values raise only count_, so they weigh against every guess. The
    // colour test comes first because a tagged element's double value is not a sample.
    if (IsColourElement(element) || !std::isfinite(v) || (v > 0.0 && v <= 1.0))
        ++colourLike_;
    else if (v > 0.0 && v <= 255.0)
        ++small_;
    else if (v > 255.0)
        ++large_;
}

int ImageFormatGuess::Result() const
{
    // Colour needs just over a sixteenth of the elements, the other kinds more than half: of 1600,
    // 101 against 801. With no elements every test fails and the result is -1.
    if (16 * colourLike_ > count_)
        return kKindRGB16;
    if (2 * small_ > count_)
        return kKindGrey88;
    if (2 * large_ > count_)
        return kKindRGB8;
    return -1;
}

void ImageFormatGuess::Merge(const ImageFormatGuess& other)
{
    count_ += other.count_;
    colourLike_ += other.colourLike_;
    small_ += other.small_;
    large_ += other.large_;
}

int GuessImageDataFormat(const Arry& array)
{
    if (array.ElemType() != ArryElemType::Double)
        return -1;
    Arr2DIter it;
    it.Init(&array);
    ImageFormatGuess guess;
    if (it.Done())
        return guess.Result();
    // The counts are sums, so lines counted on several cores and merged in
    // any order give the serial result; the inner walk takes the lane of the
    // smaller step.
    const bool oneLane = it.Lane(1).count == 0;
    const int inner = oneLane || std::llabs(it.Lane(0).byteStep) <= std::llabs(it.Lane(1).byteStep) ? 0 : 1;
    const ArrIterLane a = it.Lane(inner);
    const ArrIterLane b = it.Lane(1 - inner);
    // A missing second lane has count 0, which would skip the loop, so it counts as one line.
    const int64_t lines = oneLane ? 1 : b.count;
    const uint8_t* base = it.Ptr();
    // Small images are counted by one thread: waking the others costs more.
    const bool parallel = static_cast<uint64_t>(lines) * a.count >= (uint64_t(1) << 16);
#pragma omp parallel if (parallel)
    {
        // Each thread counts into its own part, so the shared guess is touched only in the
        // critical merge.
        ImageFormatGuess part;
#pragma omp for schedule(static)
        for (int64_t j = 0; j < lines; ++j) {
            const uint8_t* p = base + j * b.byteStep;
            for (uint32_t i = 0; i < a.count; ++i, p += a.byteStep)
                part.Add(reinterpret_cast<const double*>(p));
        }
#pragma omp critical(orv_format_guess)
        guess.Merge(part);
    }
    return guess.Result();
}
