// Images into DIBs and DIBs into arrays. Both keep the picture's bottom row
// first, so the cursors walk them in the same order; packed pixels are moved
// as 64-bit patterns, never through floating-point operations.
#include "image/DibConvert.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "image/Dib.h"
#include "image/DibCursor.h"
#include "image/ImageTexts.h"
#include "image/dRGB16Pixel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kNoBitmap = "Keine Bitmap gefunden!";
constexpr const char* kShapeMismatch = "Die Form der Bitmap passt nicht!";
constexpr const char* kGreyQuestion =
    "Bitmap-Grafik mit %.0f Farben (oder Grauwerten) gelesen.\n"
    "RGB-Farbwerte in 256 Graustufen umrechnen?";
constexpr const char* kImportCaption = "Bitmap-Import:";
constexpr int kImportHelpTopic = 7169;

// 16-bit channel to a display byte: rounded, the top 127 steps saturating.
inline uint8_t ChannelToByte(uint16_t v)
{
    // From 65409 on, adding 127 reaches 65536, and the shift would give 256, which wraps to 0 in a
    // byte. 65408 still gives 255, while 128 gives 0 and 129 gives 1.
    return v >= 65409 ? 255 : static_cast<uint8_t>((v + 127) >> 8);
}

inline uint16_t AddSaturated(uint16_t a, uint32_t b)
{
    // The sum is formed in 32 bits so that the overflow is visible: 65000 + 1000 is 66000 and is
    // cut to 65535.
    const uint32_t s = a + b;
    return static_cast<uint16_t>(s > 0xFFFF ? 0xFFFF : s);
}

// Stops at the first pixel whose channels differ. The loop reads a pixel before it steps, so the
// DIB needs at least one; DibToImageArray has tested the size before it calls this.
bool OnlyGreyPixels(const Dib& dib)
{
    DibCursor c;
    c.InitDib(&dib);
    do {
        const uint32_t colour = c.GetDibColor();
        const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        if (r != g || g != b)
            return false;
    } while (c.Step());
    return true;
}

// Shape of the array for the DIB; false when adding to an array of another
// shape (or not of doubles).
bool PrepareArray(Arry& array, const Dib& dib, bool add)
{
    const uint32_t w = static_cast<uint32_t>(dib.Width());
    const uint32_t h = static_cast<uint32_t>(dib.Height());
    // Adding needs existing values, so the array is only checked here and never reshaped.
    // Dimension 0 is the width and dimension 1 the height, the order also used for the extents
    // below.
    if (add)
        return array.Rank() == 2 && array.Data() && array.ElemType() == ArryElemType::Double &&
               array.GetDimSize(0) == w && array.GetDimSize(1) == h;
    const int32_t extents[2] = {dib.Width(), dib.Height()};
    if (array.ElemType() == ArryElemType::Double && !array.IsShared())
        array.Reshape(2, extents);
    else
        array.InitN(ArryElemType::Double, 2, extents);
    return true;
}

} // namespace

std::unique_ptr<Dib> NewDib24(int32_t width, int32_t height)
{
    // Raising the sizes to 1 lets an empty image still produce a DIB of one black pixel instead of
    // null.
    return Dib::Create(width < 1 ? 1 : width, height < 1 ? 1 : height, 24);
}

bool DibFromRgb16Array(std::unique_ptr<Dib>& owner, const Arry& image)
{
    if (image.ElemType() != ArryElemType::Double)
        return false;
    Arr2DIter src;
    src.Init(&image);
    const uint32_t w = src.Lane(0).count;
    const uint32_t h = src.Lane(1).count;
    if (w > INT32_MAX || h > INT32_MAX)
        return false;
    // The new DIB is built apart from the owner's and moved over only when it is filled, so a
    // failure on the way leaves the old one in place.
    std::unique_ptr<Dib> dib = NewDib24(static_cast<int32_t>(w), static_cast<int32_t>(h));
    if (!dib)
        return false;
    // Without source data the DIB stays as Create zeroed it, which is black.
    if (src.Ptr()) {
        const uint8_t* base = src.Ptr();
        const int64_t xStep = src.Lane(0).byteStep;
        const int64_t yStep = src.Lane(1).byteStep;
        for (uint32_t y = 0; y < h; ++y) {
            // The output pointer is set anew for each row because the row's padding bytes must be
            // skipped: 5 pixels fill 15 of 16 bytes.
            uint8_t* out = dib->Row(static_cast<int32_t>(y));
            const uint8_t* in = base + y * yStep;
            for (uint32_t x = 0; x < w; ++x, in += xStep, out += 3) {
                const dRGB16Pixel px = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(in));
                out[0] = ChannelToByte(px.Blue());
                out[1] = ChannelToByte(px.Green());
                out[2] = ChannelToByte(px.Red());
            }
        }
    }
    owner = std::move(dib);
    return true;
}

const char* DibToImageArray(DibImportQuestion* owner, Arry& array, const Dib& dib, uint32_t flags)
{
    if (dib.Width() <= 0 || dib.Height() <= 0)
        return kNoBitmap;
    bool grey = (flags & kDibGreyConversion) != 0;
    // Despite the name this also holds for 24 bits; for 16 and 32 bits the question is never
    // asked.
    const bool palette = dib.BitCount() <= 8 || dib.BitCount() == 24;
    // The pixel scan comes last in the condition, so the bitmap is read through only when the
    // other conditions already allow the question.
    if (palette && (flags & kDibOfferGreyConversion) && !grey && owner && OnlyGreyPixels(dib)) {
        char text[200];
        std::snprintf(text, sizeof text, kGreyQuestion, dib.ColourCount());
        grey = owner->AskYesNo(text, kImportCaption, kImportHelpTopic);
    }
    const bool add = (flags & kDibAddToArray) != 0;
    try {
        if (!PrepareArray(array, dib, add))
            return kShapeMismatch;
    } catch (const std::bad_alloc&) {
        return kImageOutOfMemory;
    } catch (const ArryError&) {
        return kImageOutOfMemory;
    }

    DibCursor in;
    in.InitDib(&dib);
    Arr2DIter out;
    out.Init(&array);
    // Both cursors advance once per pixel, and the input alone ends the loop. This relies on
    // PrepareArray having given or confirmed an array of exactly the DIB's width and height.
    do {
        const uint32_t colour = in.GetDibColor();
        const uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        double* element = reinterpret_cast<double*>(out.Ptr());
        // The packed formats take precedence over the grey conversion, and kDibHighBytes wins when
        // both byte flags are set.
        if (flags & (kDibHighBytes | kDibLowBytes)) {
            // As a high byte 200 becomes 51200, which ChannelToByte turns back into 200 when the
            // image is written to a DIB again.
            const unsigned shift = (flags & kDibHighBytes) ? 8 : 0;
            dRGB16Pixel px;
            if (add) {
                px = dRGB16Pixel::FromElement(element);
                // Each channel is added and limited by itself, so an overflow cannot carry into
                // its neighbour as it would in a sum of the whole pattern.
                px.word[0] = AddSaturated(px.word[0], uint32_t(r) << shift);
                px.word[1] = AddSaturated(px.word[1], uint32_t(g) << shift);
                px.word[2] = AddSaturated(px.word[2], uint32_t(b) << shift);
            } else {
                px = dRGB16Pixel(static_cast<uint16_t>(r << shift), static_cast<uint16_t>(g << shift),
                                 static_cast<uint16_t>(b << shift));
            }
            px.StoreTo(element);
        } else {
            // Grey is the plain mean of the channels: 90, 120 and 150 give about 120. Otherwise
            // the element holds the colour as a number: r = 1, g = 2, b = 3 give 197121. When
            // adding, these values are summed as doubles without a limit.
            const double v = grey ? (r + g + b) * 0.3333333333333333 : double(r + 256u * g + 65536u * b);
            *element = add ? *element + v : v;
        }
        out.Step();
    } while (in.Step());
    return nullptr;
}

void TiffSamplesToPixel(dRGB16Pixel& pixel, const uint8_t* p0, const uint8_t* p1,
                        const uint8_t* p2, float factor, int bytesPerSample)
{
    const uint8_t* samples[3] = {p0, p1, p2};
    for (int c = 0; c < 3; ++c) {
        const uint8_t* p = samples[c];
        uint32_t v;
        // In both sizes p + 1 is the sample's last byte, so a sample begins at p - 1 or at p - 2
        // and those bytes must be readable. Any size other than 3 is read as 4 bytes.
        if (bytesPerSample == 3) {
            uint16_t low;
            // Copied with memcpy because p - 1 need not be aligned for a 16-bit read. On a
            // little-endian machine the bytes 11, 22, 33 (hex) give 0x332211.
            std::memcpy(&low, p - 1, sizeof low);
            v = low + 65536u * p[1];
        } else {
            std::memcpy(&v, p - 2, sizeof v);
        }
        // A float holds 24 significant bits, so large 4-byte samples are rounded: 0xFFFFFFFF
        // becomes 2^32, and with a factor of 1/65536 the product is 65536, which the limit below
        // catches.
        const float x = static_cast<float>(v) * factor;
        // Zero is the result when neither comparison holds, as for NaN. The range is tested before
        // the cast because converting a float outside the range of uint16_t is undefined.
        uint16_t channel = 0;
        if (x >= 65535.0f)
            channel = 65535;
        else if (x > 0.0f)
            channel = static_cast<uint16_t>(x);
        pixel.word[c] = channel;
    }
}
