// The codes that say how an image array is to be read: the ImageDataFormat
// word, the Bayer pattern of a mosaic with its two phase rules and names, the
// decoding methods, and the small functions that derive and guess them.
#pragma once

#include <cstdint>

// Bits of the 16-bit ImageDataFormat word.
enum ImageDataFormatBits : uint16_t {
    kFormatKindMask = 0x0007,     // 0 RGB 8 bit, 1 RGB 16 bit, 2 grey 8.8
    kFormatBayer = 0x0010,        // a Bayer mosaic, one sample per pixel
    kFormatPatternMask = 0x0060,  // the BayerPattern code, bits 5-6
    kFormatOddHeight = 0x0100,    // the pattern refers to an odd image height
    kFormatFromList = 0x0200,     // built from an image-list format code
    kFormatRawMosaic = 0x0400,    // mosaic shown without interpolation
    kFormatBayerBalance = 0x0800, // Bayer colour balance to be applied
    kFormatNoCalibration = 0x1000,
    kFormatDark = 0x2000,
    kFormatFlat = 0x4000,
};

enum ImageDataKind : int {
    kKindRGB8 = 0,   // element = R + 256 G + 65536 B
    kKindRGB16 = 1,  // packed dRGB16Pixel elements
    kKindGrey88 = 2, // grey value, 16-bit equivalent min(v x 256, 65535)
};

// View flag bits (correction flags of the format and preview parameters)
// that the effective data format depends on.
enum ViewFormatFlags : uint16_t {
    kViewDebayer = 0x0020,
    kViewBayerBalance = 0x0040,
    kViewDark = 0x0080,
    kViewFlat = 0x0200,
};

// Colour-interpolation methods; a decoding method is one of these, -1 (keep
// the mosaic) or -n (n x n superpixel or binning).
enum DemosaicMethod : int {
    kDemosaicBilinear = 0,
    kDemosaicVNG = 1,
    kDemosaicPPG = 2,
    kDemosaicAHD = 3,
};
constexpr int kDecodeKeepMosaic = -1;

// BayerPattern: 2-bit phase code of a mosaic (bit 0 column, bit 1 row),
// -1 where an int holds "not a mosaic".
constexpr int kNoBayerPattern = -1;

// Array rule (bottom-up image arrays): first column and row of colour plane
// p (0 red, 1 green on red rows, 2 blue, 3 green on blue rows).
int BayerPlaneStartColumn(int code, int plane);
int BayerPlaneStartRow(int code, int plane);

// Pattern code of a section of an image: an odd x origin toggles bit 0, an
// odd y origin bit 1.
int BayerPatternAtOrigin(int code, int32_t x0, int32_t y0);

// Raw-frame rule (rows in file order): colour at (row y, column x):
// 0 red, 1 green, 2 blue, 3 green on the blue row.
int RawBayerColour(int code, int32_t y, int32_t x);

// Index into the pattern names for the image height: the code for an odd
// height, code XOR 2 for an even one.
int BayerDisplayIndex(int code, int32_t height);
// "GB/RG", "BG/GR", "RG/GB", "GR/BG" for 0..3, "" otherwise.
const char* BayerPatternName(int index);

// A stored format word applied to an image of the given height: the height
// is taken one less when the word marks an odd reference height, and an odd
// result toggles the row-phase bit 0x40.
uint16_t AdaptPatternToHeight(uint16_t format, int32_t height);

// Cells of the corner colour in an n x n checkerboard:
// ((n + 1) / 2)^2 + (n / 2)^2.
int CheckerCount(int n);

// Decoding choice (low 7 bits) to method: 0 -> -1, 1 -> -2, 2..5 -> 0..3,
// n >= 6 -> -(n - 3).
int DecodeModeToMethod(int choice);

// Image-list format code (bit 0 valid, bit 1 Bayer, bits 2-3 pattern, bit 4
// calibration applies) to a data format word; fallback when not valid.
uint16_t ImageListFormatToDataFormat(int code, uint16_t fallback);

// Effective format word of a frame from the view's own format word, the
// view's correction flags and the list entry's 8-bit code (0 for a free
// image).
uint16_t GetImageDataFormat(uint16_t viewFormat, uint16_t viewFlags, int listCode);

// How one raw sample is read from an element: the data kind, or with the
// Bayer flag 2 for kind 0 (grey 8.8) and 7 for kind 1 (the u16 in bits 0-15).
int GetSampleKind(uint16_t format);

// Counts for the guess of an image's data kind, fed element by element.
class ImageFormatGuess {
public:
    void Add(const double* element);
    // 1 (RGB 16 bit), 2 (grey 8.8), 0 (RGB 8 bit integers) or -1 (undecided).
    int Result() const;
    // Adds the counts of a guess over other elements.
    void Merge(const ImageFormatGuess& other);

private:
    uint64_t count_ = 0;
    uint64_t colourLike_ = 0; // colour-tagged, not finite, or in (0, 1]
    uint64_t small_ = 0;      // in (0, 255]
    uint64_t large_ = 0;      // above 255
};

class Arry;

// Guess of a double image's data kind over the elements of its last two
// dimensions (see ImageFormatGuess); -1 for an array not of doubles.
int GuessImageDataFormat(const Arry& array);
