// Reading and writing BMP files: the 14-byte file header, a core (12-byte) or
// info (40 bytes and longer) header, the palette and the pixel rows, all
// checked against the file's length before the DIB is allocated.
#include "image/BmpFile.h"

#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "data/FileReplacement.h"
#include "image/BmpRle.h"
#include "image/Dib.h"
#include "image/ImageTexts.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves bitmaps between BMP files and Dib objects. Both readers open the file through
// OpenForReading and have ReadBmpHeader check the fields against the file's length; ReadBmpFile
// then creates the Dib and fills it, through DecodeBmpRle for run-length codes or by one direct
// read for plain rows. The reading code relies on that check having passed, so it must come before
// any allocation of pixels. WriteBmpFile builds headers, masks and palette in one buffer and
// writes it and the pixel rows through a FileReplacement.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

// Seeks to an absolute offset first, so the reads do not depend on where an earlier one left the
// handle.
bool ReadAt(int handle, int64_t offset, void* buffer, uint32_t n)
{
    if (lseek(handle, offset, SEEK_SET) != offset)
        return false;
    return ReadHandleCode(handle, buffer, n) == 0;
}

// Besides choosing the layouts, this list bounds the read into the 124-byte info buffer of
// ReadBmpHeader; a longer size would need a larger buffer there.
bool KnownHeaderSize(uint32_t size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
           size == 124;
}

// The masks the program reads: 5-5-5 or 5-6-5 for 16 bits, bytes B, G, R
// for 32; false for others. rgb565 tells which 16-bit layout they give.
bool KnownMasks(int bitCount, const uint8_t* masks, bool& rgb565)
{
    const uint32_t r = GetU32LE(masks), g = GetU32LE(masks + 4), b = GetU32LE(masks + 8);
    // Set before the result is known, so it is false for 5-5-5, for 32 bits and for unknown masks.
    rgb565 = bitCount == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F;
    if (bitCount == 16)
        return rgb565 || (r == 0x7C00 && g == 0x03E0 && b == 0x001F);
    return r == 0xFF0000 && g == 0xFF00 && b == 0xFF;
}

// Bit fields (3) and plain rows (0) both take the direct read.
bool IsRunLengthCoded(const BmpHeader& h)
{
    return h.compression == kRle8 || h.compression == kRle4;
}

// On success the caller owns the handle and must close it; on failure it is already closed and set
// to 0. Only regular files pass, since the later checks rest on st_size being the length of the
// data.
const char* OpenForReading(const char* path, int& handle, int64_t& length)
{
    handle = 0;
    if (!path || OpenFileHandle(path, 0, &handle) || handle <= 0)
        return kImageDecodeFailed;
    struct stat st;
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(handle);
        handle = 0;
        return kImageDecodeFailed;
    }
    length = st.st_size;
    return nullptr;
}

} // namespace

bool ReadBmpHeader(int handle, int64_t length, BmpHeader& h)
{
    h = BmpHeader{};
    // The extra 4 bytes are the size field that opens the second header, needed to know how much
    // more to read.
    uint8_t head[kFileHeaderSize + 4];
    if (length < static_cast<int64_t>(sizeof head) || !ReadAt(handle, 0, head, sizeof head))
        return false;
    if (GetU16LE(head) != 0x4D42)
        return false;
    h.bitsOffset = GetU32LE(head + 10);
    h.headerSize = GetU32LE(head + 14);
    // The size is matched against the known list first, so the sum is at most 138 and cannot wrap.
    if (!KnownHeaderSize(h.headerSize) || kFileHeaderSize + h.headerSize > length)
        return false;

    uint8_t info[124];
    if (!ReadAt(handle, kFileHeaderSize, info, h.headerSize))
        return false;
    uint32_t paletteEntryBytes = 4;
    uint32_t colours = 0;
    int64_t paletteStart = kFileHeaderSize + h.headerSize;
    // The core header has 16-bit dimensions, 3-byte palette entries and no compression field, so
    // compression stays 0 and the rows bottom-up.
    if (h.headerSize == 12) {
        h.width = GetU16LE(info + 4);
        h.height = GetU16LE(info + 6);
        h.bitCount = GetU16LE(info + 10);
        paletteEntryBytes = 3;
    } else {
        h.width = GetI32LE(info + 4);
        const int32_t height = GetI32LE(info + 8);
        // This value has no positive counterpart in int32_t, so negating it below would overflow.
        if (height == INT32_MIN)
            return false;
        h.topDown = height < 0;
        h.height = h.topDown ? -height : height;
        h.bitCount = GetU16LE(info + 14);
        h.compression = GetU32LE(info + 16);
        h.xPelsPerMeter = GetI32LE(info + 24);
        h.yPelsPerMeter = GetI32LE(info + 28);
        colours = GetU32LE(info + 32);
    }
    if (h.width < 1 || h.height < 1 || !Dib::IsSupportedDepth(h.bitCount))
        return false;

    if (h.compression == kBitFields) {
        if (h.bitCount != 16 && h.bitCount != 32)
            return false;
        uint8_t masks[12];
        // Headers of 52 bytes or more hold the masks at offset 40. With a 40-byte header they
        // follow it, which moves the end of the headers from 54 to 66.
        if (h.headerSize >= 52) {
            std::memcpy(masks, info + kInfoHeaderSize, sizeof masks);
        } else {
            if (paletteStart + 12 > length || !ReadAt(handle, paletteStart, masks, sizeof masks))
                return false;
            paletteStart += 12;
        }
        if (!KnownMasks(h.bitCount, masks, h.rgb565))
            return false;
    } else if ((h.compression == kRle8 && h.bitCount != 8) || (h.compression == kRle4 && h.bitCount != 4) ||
               h.compression > kRle4) {
        return false;
    }

    int64_t paletteEnd = paletteStart;
    if (h.bitCount <= 8) {
        const uint32_t full = 1u << h.bitCount;
        // A count of 0 means the full table, for example 16 entries for 4 bits.
        if (colours == 0)
            colours = full;
        // Also keeps the read below within its 256 * 4 byte buffer.
        if (colours > full)
            return false;
        paletteEnd = paletteStart + static_cast<int64_t>(colours) * paletteEntryBytes;
        if (paletteEnd > length)
            return false;
        uint8_t bytes[256 * 4];
        if (!ReadAt(handle, paletteStart, bytes, colours * paletteEntryBytes))
            return false;
        h.palette.resize(colours);
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* e = bytes + i * paletteEntryBytes;
            const uint32_t reserved = paletteEntryBytes == 4 ? e[3] : 0;
            // File entries are in the order blue, green, red, reserved. The reserved byte is kept
            // in the top 8 bits, from where WriteBmpFile puts it back.
            h.palette[i] = PackColour(e[2], e[1], e[0]) | (reserved << 24);
        }
    }
    // A zero offset is taken to mean that the rows follow directly after the headers, masks and
    // palette.
    if (h.bitsOffset == 0)
        h.bitsOffset = static_cast<uint32_t>(paletteEnd);
    // An offset past the end would wrap the length check below.
    if (h.bitsOffset < paletteEnd || h.bitsOffset > length)
        return false;
    // Coded rows are bottom-up only. Escapes can skip any number of pixels,
    // so the file's length does not bound the frame: a cap does.
    if (IsRunLengthCoded(h))
        return h.bitsOffset < length && !h.topDown &&
               static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) <= kMaxRleBmpPixels;
    const uint64_t rowBytes = Dib::RowBytesFor(h.width, h.bitCount);
    const uint64_t bitsSize = rowBytes * static_cast<uint64_t>(h.height);
    // The offset is known to be no greater than the length, so the subtraction cannot wrap.
    // Passing this test bounds a plain frame by the size of its file.
    return bitsSize <= static_cast<uint64_t>(length) - h.bitsOffset;
}

const char* ReadBmpInfo(const char* path, BmpHeader& header)
{
    int handle;
    int64_t length;
    if (const char* error = OpenForReading(path, handle, length))
        return error;
    HandleCloser closer(handle);
    // After a failure the header may be partly filled and must not be used.
    return ReadBmpHeader(handle, length, header) ? nullptr : kImageDecodeFailed;
}

const char* ReadBmpFile(const char* path, std::unique_ptr<Dib>& out)
{
    // Cleared first and set only at the end, so after any error out is null.
    out.reset();
    int handle;
    int64_t length;
    if (const char* error = OpenForReading(path, handle, length))
        return error;
    HandleCloser closer(handle);
    BmpHeader h;
    if (!ReadBmpHeader(handle, length, h))
        return kImageDecodeFailed;
    std::unique_ptr<Dib> dib = Dib::Create(h.width, h.height, h.bitCount);
    // Create gives no reason for a null, so the size is worked out again: a frame above the Dib
    // limit is reported as a bad file, anything else as lack of memory.
    if (!dib)
        return Dib::RowBytesFor(h.width, h.bitCount) * h.height > Dib::kMaxBitsBytes
                   ? kImageDecodeFailed
                   : kImageOutOfMemory;
    // The palette is moved out, so h.palette must not be read after this.
    if (h.bitCount <= 8)
        dib->SetPalette(std::move(h.palette));
    dib->xPelsPerMeter = h.xPelsPerMeter;
    dib->yPelsPerMeter = h.yPelsPerMeter;
    dib->rgb565 = h.rgb565;
    if (IsRunLengthCoded(h)) {
        // Everything from the offset to the end of the file is taken as code. ReadBmpHeader has
        // made sure that this is at least one byte.
        std::vector<uint8_t> code(static_cast<size_t>(length - h.bitsOffset));
        if (!ReadAt(handle, h.bitsOffset, code.data(), static_cast<uint32_t>(code.size())) ||
            !DecodeBmpRle(code.data(), code.size(), *dib))
            return kImageDecodeFailed;
        out = std::move(dib);
        return nullptr;
    }
    if (!ReadAt(handle, h.bitsOffset, dib->Bits(), static_cast<uint32_t>(dib->BitsSize())))
        return kImageDecodeFailed;
    // Mirrors the rows in place. With 5 rows, 0 and 4 then 1 and 3 change places, and the middle
    // row stays.
    if (h.topDown) {
        const uint32_t n = dib->RowBytes();
        for (int32_t a = 0, b = h.height - 1; a < b; ++a, --b)
            std::swap_ranges(dib->Row(a), dib->Row(a) + n, dib->Row(b));
    }
    out = std::move(dib);
    return nullptr;
}

const char* WriteBmpFile(const Dib& dib, const char* path)
{
    if (!path || !*path)
        return DataFileErrorText(DFE_NotOpenForWrite);
    const uint32_t colours = static_cast<uint32_t>(dib.Palette().size());
    const bool masks = dib.BitCount() == 16 && dib.rgb565;
    // For 256 colours this is 14 + 40 + 1024 = 1078; for 5-6-5 pixels without a palette, 54 + 12 =
    // 66.
    const uint32_t bitsOffset = kFileHeaderSize + kInfoHeaderSize + 4 * colours + (masks ? 12 : 0);
    const uint64_t fileSize = bitsOffset + dib.BitsSize();

    // Zero filling supplies the fields not set below, such as the reserved words at offset 6.
    std::vector<uint8_t> head(bitsOffset, 0);
    uint8_t* p = head.data();
    PutU16LE(p, 0x4D42);
    PutU32LE(p + 2, static_cast<uint32_t>(fileSize));
    PutU32LE(p + 10, bitsOffset);
    p += kFileHeaderSize;
    PutU32LE(p, kInfoHeaderSize);
    PutU32LE(p + 4, static_cast<uint32_t>(dib.Width()));
    // A positive height declares bottom-up rows, the order in which the Dib holds them, so its
    // bits are written unchanged.
    PutU32LE(p + 8, static_cast<uint32_t>(dib.Height()));
    PutU16LE(p + 12, 1);
    PutU16LE(p + 14, static_cast<uint16_t>(dib.BitCount()));
    PutU32LE(p + 16, masks ? kBitFields : 0);
    PutU32LE(p + 20, static_cast<uint32_t>(dib.BitsSize()));
    PutU32LE(p + 24, static_cast<uint32_t>(dib.xPelsPerMeter));
    PutU32LE(p + 28, static_cast<uint32_t>(dib.yPelsPerMeter));
    PutU32LE(p + 32, colours);
    PutU32LE(p + 36, colours);
    p += kInfoHeaderSize;
    // The masks go between header and palette, where ReadBmpHeader looks for them after a 40-byte
    // header.
    if (masks) {
        PutU32LE(p, 0xF800);
        PutU32LE(p + 4, 0x07E0);
        PutU32LE(p + 8, 0x001F);
        p += 12;
    }
    for (uint32_t c : dib.Palette()) {
        p[0] = static_cast<uint8_t>(c >> 16);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c);
        p[3] = static_cast<uint8_t>(c >> 24);
        p += 4;
    }

    FileReplacement replacement;
    int fd = 0;
    if (int32_t code = replacement.Begin(path, &fd))
        return DataFileErrorText(code);
    // The pixel rows are written only if the headers succeeded, and the first error code is the
    // one reported.
    int32_t code = WriteHandleCode(fd, head.data(), bitsOffset);
    if (code == 0)
        code = WriteHandleCode(fd, dib.Bits(), static_cast<uint32_t>(dib.BitsSize()));
    if (code != 0) {
        // Gives up the new file; the target path is only replaced through Commit.
        replacement.Abort(fd);
        return DataFileErrorText(code);
    }
    if ((code = replacement.Commit(fd)) != 0)
        return DataFileErrorText(code);
    return nullptr;
}
