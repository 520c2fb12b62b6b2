// Conversions between the program's images and DIBs: a new 24-bit DIB, an
// image of packed pixels into a DIB, a DIB of any depth into an array, and the
// 24- and 32-bit integer samples of TIFF files as a packed pixel.
#pragma once

#include <cstdint>
#include <memory>

class Arry;
class Dib;
struct dRGB16Pixel;

// Flags of DibToImageArray.
enum DibToArrayFlags : uint32_t {
    kDibGreyConversion = 0x01,    // one grey double per pixel
    kDibOfferGreyConversion = 0x02, // ask when the DIB holds only grey pixels
    kDibHighBytes = 0x04,         // packed pixels, 8-bit values as high bytes
    kDibLowBytes = 0x08,          // packed pixels, 8-bit values as low bytes
    kDibAddToArray = 0x10,        // add to the array instead of replacing it
};

// The question DibToImageArray asks before converting a grey bitmap; the window
// answers it through its prompts.
class DibImportQuestion {
public:
    virtual ~DibImportQuestion() = default;
    // True for Yes.
    virtual bool AskYesNo(const char* text, const char* caption, int helpTopic) = 0;
};

// A 24-bit DIB of width x height, each at least 1; null when it cannot be
// allocated.
std::unique_ptr<Dib> NewDib24(int32_t width, int32_t height);

// The owner's DIB becomes a new 24-bit DIB of the image's size filled from
// the packed pixels (channel v as 255 for v >= 65409, else (v + 127) >> 8);
// false (the old DIB kept) when the image is not of doubles or the DIB
// cannot be allocated.
[[nodiscard]] bool DibFromRgb16Array(std::unique_ptr<Dib>& owner, const Arry& image);

// Reads the DIB into a rank-2 double array (see the flags); null or the
// error text. A wrong-shaped array given for adding is left unchanged.
// Added channels saturate at 65535.
[[nodiscard]] const char* DibToImageArray(DibImportQuestion* owner, Arry& array, const Dib& dib, uint32_t flags);

// Channels 0..2 from three integer TIFF samples of 3 or 4 bytes, as the TIFF
// reader positions its pointers: 3 bytes: the u16 at p - 1 plus 65536 x the
// byte at p + 1; 4 bytes: the u32 at p - 2. Channel = trunc(min(65535,
// v x factor)) in single precision (negative and NaN products give 0). The
// fourth word is left to the caller.
void TiffSamplesToPixel(dRGB16Pixel& pixel, const uint8_t* p0, const uint8_t* p1,
                        const uint8_t* p2, float factor, int bytesPerSample);
