// Live video frames into images (see CaptureFrame.h).
#include "image/CaptureFrame.h"

#include "base/Arry.h"
#include "base/Arr2DIter.h"
#include "image/Dib.h"
#include "image/dRGB16Pixel.h"

namespace {

// Both conversions take the same path: Convertible turns away frames they cannot read, PixelBytes
// brings each source pixel to R, G, B bytes, and the loops walk the buffer with one pointer that
// runs on from row to row, so the rows must lie there without gaps. CaptureFrameToImage packs the
// bytes into tagged 64-bit elements, CaptureFrameToDib writes them back as B, G, R.
constexpr uint64_t kTagBits = uint64_t(dRGB16Pixel::kTag) << 48;

// The pixel at p as R, G, B bytes.
inline void PixelBytes(const uint8_t* p, uint32_t bpp, uint8_t rgb[3])
{
    if (bpp == 2) {
        const uint32_t v = p[0] | (uint32_t(p[1]) << 8);
        // Five bits move to the top of the byte and the low three stay 0, so full scale 31 gives
        // 248, not 255.
        rgb[0] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
        rgb[1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
        rgb[2] = static_cast<uint8_t>((v & 0x1F) << 3);
        return;
    }
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
}

bool Convertible(const CaptureFrame& f)
{
    const uint32_t bpp = f.BytesPerPixel();
    // A quotient of 2 to 4 also implies a positive width and height, and being rounded down it
    // keeps width x height x bpp within the frame's bytes.
    return f.fourcc == 0 && f.data && (bpp == 2 || bpp == 3 || bpp == 4);
}

} // namespace

uint32_t CaptureFrame::BytesPerPixel() const
{
    // Widened before multiplying, so large sizes cannot overflow; a negative side counts as 0.
    // 921600 bytes at 640 x 480 give 3.
    const uint64_t pixels = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0);
    return pixels ? static_cast<uint32_t>(bytes / pixels) : 0;
}

std::string FourccText(uint32_t fourcc)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += static_cast<char>((fourcc >> (8 * i)) & 0xFF);
    return text;
}

bool CaptureFrameToImage(const CaptureFrame& frame, Arry& image)
{
    if (!Convertible(frame))
        return false;
    const uint32_t bpp = frame.BytesPerPixel();
    // Built apart and moved into image at the end, so a failure leaves the caller's array as it
    // was.
    Arry out;
    const int32_t ext[2] = {frame.width, frame.height};
    out.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&out);
    if (it.Done())
        return false;
    const uint8_t* p = frame.data;
    for (int32_t y = 0; y < frame.height; ++y) {
        double* row = reinterpret_cast<double*>(it.SetPos(0, static_cast<uint32_t>(y)));
        // The lane's step is in bytes, while row is indexed in doubles.
        const int64_t step = it.Lane(0).byteStep / int64_t(sizeof(double));
        for (int32_t x = 0; x < frame.width; ++x, p += bpp) {
            uint8_t rgb[3];
            PixelBytes(p, bpp, rgb);
            // Red fills the lowest 16-bit word, then green, blue and the tag: R 0x12, G 0x34, B
            // 0x56 give the words 0x1200, 0x3400, 0x5600.
            const uint64_t bits = kTagBits | (uint64_t(rgb[2]) << 40) | (uint64_t(rgb[1]) << 24) | (uint64_t(rgb[0]) << 8);
            SetElementBits(row + x * step, bits);
        }
    }
    image = std::move(out);
    return true;
}

std::unique_ptr<Dib> CaptureFrameToDib(const CaptureFrame& frame)
{
    if (!Convertible(frame))
        return nullptr;
    auto dib = Dib::Create(frame.width, frame.height, 24);
    if (!dib)
        return nullptr;
    const uint32_t bpp = frame.BytesPerPixel();
    const uint8_t* p = frame.data;
    for (int32_t y = 0; y < frame.height; ++y) {
        // Asked for anew on each row, because bitmap rows are padded to four bytes.
        uint8_t* out = dib->Row(y);
        for (int32_t x = 0; x < frame.width; ++x, p += bpp, out += 3) {
            uint8_t rgb[3];
            PixelBytes(p, bpp, rgb);
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
        }
    }
    return dib;
}
