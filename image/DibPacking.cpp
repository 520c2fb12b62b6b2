// Packing DIBs for the clipboard (see DibPacking.h).
#include "image/DibPacking.h"

#include <cstring>

#include "data/ClipboardPort.h"
#include "data/ClipboardTexts.h"
#include "image/Dib.h"
#include "image/ImageTexts.h"

namespace {

constexpr uint32_t kDibInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// Builds the value from single bytes, lowest first, so neither the alignment of p nor the
// machine's byte order matters. The caller must have checked that four bytes are there.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Appends the lowest byte first, the order U32 reads. The fields have no offsets of their own: the
// sequence of Put calls in PackDib is the layout.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

std::vector<uint8_t> PackDib(const Dib& dib)
{
    // Only 5-6-5 needs masks, since 16-bit pixels under BI_RGB are 5-5-5 by definition.
    const bool masks = dib.BitCount() == 16 && dib.rgb565;
    const std::vector<uint32_t>& palette = dib.Palette();
    const size_t colours = dib.BitCount() <= 8 ? palette.size() : 0;
    std::vector<uint8_t> out;
    // Always counts the 12 bytes of the masks, so the reservation is an upper bound and the
    // appends below do not reallocate.
    out.reserve(kDibInfoHeaderSize + 12 + colours * 4 + dib.BitsSize());
    Put32(out, kDibInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(dib.Width()));
    // A positive height marks the rows as bottom-up, which is how the DIB stores them; the bits
    // can therefore be appended unchanged at the end.
    Put32(out, static_cast<uint32_t>(dib.Height()));
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(dib.BitCount()));
    Put32(out, masks ? kBiBitfields : kBiRgb);
    Put32(out, static_cast<uint32_t>(dib.BitsSize()));
    Put32(out, static_cast<uint32_t>(dib.xPelsPerMeter));
    Put32(out, static_cast<uint32_t>(dib.yPelsPerMeter));
    // The real number of entries is written, so an 8-bit DIB with a palette of 200 colours keeps
    // 200 and the reader finds the pixels right behind them.
    Put32(out, static_cast<uint32_t>(colours));
    Put32(out, 0);
    if (masks) {
        Put32(out, 0xF800);
        Put32(out, 0x07E0);
        Put32(out, 0x001F);
    }
    // Palette entries are stored blue, green, red, reserved.
    for (size_t i = 0; i < colours; ++i) {
        const uint32_t c = palette[i];
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 24));
    }
    out.insert(out.end(), dib.Bits(), dib.Bits() + dib.BitsSize());
    return out;
}

const char* UnpackDib(const uint8_t* bytes, size_t n, std::unique_ptr<Dib>& out)
{
    if (!bytes || n < 12)
        return kDibNotFoundText;
    const uint32_t headerSize = U32(bytes);
    int64_t width = 0, height = 0;
    int bitCount = 0;
    uint32_t compression = kBiRgb, used = 0;
    // The short header has 16-bit sizes and no fields for compression, colours used or resolution,
    // so the defaults set above stay in force. The test for 12 bytes at the top covers its reads.
    if (headerSize == 12) {
        width = U16(bytes + 4);
        height = static_cast<int16_t>(U16(bytes + 6));
        bitCount = U16(bytes + 10);
    } else if (headerSize >= kDibInfoHeaderSize && headerSize <= n) {
        // The header is at least 40 bytes long and lies within n, so the fixed offsets read here
        // and the resolution fields read later are inside the block.
        width = static_cast<int32_t>(U32(bytes + 4));
        height = static_cast<int32_t>(U32(bytes + 8));
        bitCount = U16(bytes + 14);
        compression = U32(bytes + 16);
        used = U32(bytes + 32);
    } else {
        return kDibNotFoundText;
    }
    // A negative height means the top row comes first. Heights are kept in 64 bits so that the
    // smallest 32-bit value can be negated; it becomes 2147483648 and is then refused as above
    // INT32_MAX.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX || !Dib::IsSupportedDepth(bitCount))
        return kDibNotFoundText;
    uint64_t offset = headerSize;
    bool rgb565 = false;
    if (compression == kBiBitfields) {
        if (bitCount != 16 && bitCount != 32)
            return kDibNotFoundText;
        // An info header of 40 bytes has the masks behind it, longer ones in it.
        const uint64_t at = headerSize == kDibInfoHeaderSize ? headerSize : 40;
        if (at + 12 > n)
            return kDibNotFoundText;
        const uint32_t r = U32(bytes + at), g = U32(bytes + at + 4), b = U32(bytes + at + 8);
        if (bitCount == 16) {
            // Both usual 16-bit layouts are accepted and the flag tells them apart; other masks
            // are refused because GetDibColor can read only these two.
            rgb565 = r == 0xF800 && g == 0x07E0 && b == 0x001F;
            if (!rgb565 && !(r == 0x7C00 && g == 0x03E0 && b == 0x001F))
                return kDibNotFoundText;
        } else if (!(r == 0xFF0000 && g == 0xFF00 && b == 0xFF)) {
            return kDibNotFoundText;
        }
        // Masks behind the header push the palette and pixels back by 12 bytes; masks inside a
        // longer header are already counted in headerSize.
        if (headerSize == kDibInfoHeaderSize)
            offset += 12;
    } else if (compression != kBiRgb) {
        return kDibNotFoundText;
    }
    uint64_t colours = 0;
    if (bitCount <= 8) {
        // A count of 0 stands for the full palette: 16 entries at 4 bits. A larger count than the
        // depth can index, such as 17, is refused.
        colours = used ? used : (uint64_t(1) << bitCount);
        if (colours > (uint64_t(1) << bitCount))
            return kDibNotFoundText;
    }
    const uint64_t entry = headerSize == 12 ? 3 : 4;
    const uint64_t rowBytes = Dib::RowBytesFor(static_cast<int32_t>(width), bitCount);
    // For an 8-bit DIB with a 40-byte header and 256 colours this is 40 + 1024 = 1064. It is
    // compared with n first, since n - bitsStart would wrap otherwise. The division bounds the
    // height, so the product tested after it cannot overflow.
    const uint64_t bitsStart = offset + colours * entry;
    // The rows the header claims must lie inside the block: a header cannot
    // make us allocate what the block does not hold.
    if (bitsStart > n || rowBytes == 0 || static_cast<uint64_t>(height) > (n - bitsStart) / rowBytes ||
        rowBytes * static_cast<uint64_t>(height) > Dib::kMaxBitsBytes)
        return kDibNotFoundText;
    // Depth, dimensions and size limit have been checked by now, so null here means that memory
    // ran out.
    std::unique_ptr<Dib> dib = Dib::Create(static_cast<int32_t>(width), static_cast<int32_t>(height), bitCount);
    if (!dib)
        return kImageOutOfMemory;
    if (colours) {
        // Replaces the grey palette from Create. It may be shorter than 2^bits; PaletteColour
        // returns black for the indexes beyond it.
        std::vector<uint32_t> palette(static_cast<size_t>(colours));
        const uint8_t* p = bytes + offset;
        for (uint64_t i = 0; i < colours; ++i, p += entry)
            palette[i] = uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16) |
                         (entry == 4 ? uint32_t(p[3]) << 24 : 0);
        dib->SetPalette(std::move(palette));
    }
    dib->rgb565 = rgb565;
    if (headerSize >= kDibInfoHeaderSize) {
        dib->xPelsPerMeter = static_cast<int32_t>(U32(bytes + 24));
        dib->yPelsPerMeter = static_cast<int32_t>(U32(bytes + 28));
    }
    for (int64_t y = 0; y < height; ++y) {
        // Turns a top-down picture over: with 3 rows, stored rows 0, 1 and 2 come from source rows
        // 2, 1 and 0.
        const int64_t from = topDown ? height - 1 - y : y;
        std::memcpy(dib->Row(static_cast<int32_t>(y)), bytes + bitsStart + static_cast<uint64_t>(from) * rowBytes,
                    static_cast<size_t>(rowBytes));
    }
    // The caller's DIB is replaced only here, so it survives every error return above.
    out = std::move(dib);
    return nullptr;
}

const char* CopyBitmapToClipboard(ClipboardPort& port, const Dib& dib)
{
    if (!port.Open())
        return kClipBusyText;
    // Once the clipboard is open, failures of Empty and SetDib are noted rather than returned at
    // once, so that Close still follows them.
    const char* error = nullptr;
    if (!port.Empty()) {
        error = kClipSetFailedText;
    } else {
        const std::vector<uint8_t> packed = PackDib(dib);
        if (!port.SetDib(packed.data(), packed.size()))
            error = kClipSetFailedText;
    }
    port.Close();
    return error;
}

const char* GetDibFromClipboard(ClipboardPort& port, std::unique_ptr<Dib>& out)
{
    if (!port.Open())
        return kClipBusyText;
    std::vector<uint8_t> bytes;
    // The result is kept until after Close, so the clipboard is released on failure too and is not
    // held open while the copied bytes are unpacked.
    const bool got = port.GetDib(bytes);
    port.Close();
    if (!got)
        return kDibNotFoundText;
    return UnpackDib(bytes.data(), bytes.size(), out);
}
