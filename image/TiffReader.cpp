// TIFF reading: probe, sample codes, the strip decoder for 16-bit, 24/32-bit,
// packed 9..15-bit and floating-point samples (contiguous or in planes), and
// the RGBA interface of libtiff for 8-bit, palette, tiled and other layouts.
#include "image/TiffReader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "image/DibConvert.h"
#include "image/FrameRowBand.h"
#include "image/ImageFrame.h"
#include "image/dRGB16Pixel.h"

namespace {

// The non-zero return tells libtiff that the message is dealt with, so its global handler is not
// called as well.
int DropMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Keeps the first error of the file as text for the user.
int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    std::string* text = static_cast<std::string*>(user);
    // Once text holds a message, later ones are ignored, so the user sees the failure that came
    // first and not its consequences. vsnprintf cuts the text at 511 characters.
    if (text && text->empty()) {
        char buffer[512];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        *text = buffer;
    }
    return 1;
}

// Opens with handlers of this file only: warnings dropped, errors into errors
// (or dropped when errors is null).
TIFF* OpenTiff(const char* name, const char* mode, std::string* errors)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    // The string becomes the user pointer of the open file and must outlive the handle;
    // ReadTiffFrame declares it before the open and closes the file within its scope.
    TIFFOpenOptionsSetErrorHandlerExtR(options, errors ? KeepError : DropMessage, errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options, DropMessage, nullptr);
    TIFF* tif = TIFFOpenExt(name, mode, options);
    // The open file keeps its own copy of the handlers, so the options can go at once, also when
    // the open failed.
    TIFFOpenOptionsFree(options);
    return tif;
}

// v x scale as a 16-bit level: below 0 (and NaN) 0, above 65535 65535.
uint16_t ClampLevel(double v)
{
    // Written as a negated comparison because comparisons with NaN are false: testing v <= 0.0
    // would let NaN through to the cast.
    if (!(v > 0.0))
        return 0;
    // Casting a double beyond the range of uint16_t is undefined, so the upper end is cut first.
    // The cast then drops the fraction: 65534.9 gives 65534.
    if (v >= 65535.0)
        return 65535;
    return static_cast<uint16_t>(v);
}

}  // namespace

bool IsTiffFile(const char* fileName)
{
    // Opening for reading makes libtiff parse the header and the first directory, so a file with a
    // good signature but an unreadable directory is refused too.
    TIFF* tif = OpenTiff(fileName, "r", nullptr);
    if (!tif)
        return false;
    TIFFClose(tif);
    return true;
}

// The code adds the bytes per sample minus one to the layout and type bits: 16-bit RGB has 48 bits
// in three samples and gives 9 = 8 + 1, 32-bit grey with alpha gives 19 = 16 + 3. Integer layouts
// of 8-bit samples match no case and give 0, which sends the file to ReadRgba.
int GetTiffSampleCode(TIFF* tif, int bits, int samples)
{
    uint16_t format = SAMPLEFORMAT_UINT;
    if (!TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &format))
        format = SAMPLEFORMAT_UINT;
    // Packed samples carry the byte code 1, for two bytes, beside the packed bit: 0x109 = 0x100 +
    // 8 + 1 is packed RGB.
    if (bits >= 9 && bits <= 15) {
        switch (samples) {
        case 1: return 0x101;
        case 3: return 0x109;
        case 2: return 0x111;
        case 4: return 0x119;
        default: return 0;
        }
    }
    const int total = bits * samples;
    int code = 0;
    if (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_INT) {
        // The total alone is ambiguous, 48 bits being three samples of 16 or two of 24, so it is
        // paired with the sample count.
        if (total == 16 && samples == 1)
            code = 1;
        else if (total == 24 && samples == 1)
            code = 2;
        else if (total == 32 && samples == 1)
            code = 3;
        else if (total == 48)
            code = samples == 3 ? 9 : samples == 2 ? 18 : 0;
        else if (total == 64)
            code = samples == 4 ? 25 : samples == 2 ? 19 : 0;
        else if (total == 72)
            code = samples == 3 ? 10 : 0;
        else if (total == 96)
            code = samples == 4 ? 26 : samples == 3 ? 11 : 0;
        else if (total == 128)
            code = samples == 4 ? 27 : 0;
        // An unhandled layout must stay 0; with the sign bit added it would pass for a code of the
        // strip decoder.
        if (code && format == SAMPLEFORMAT_INT)
            code += kTiffSigned;
        return code;
    }
    // These cases go mostly by the total, so two 16-bit floats also give 0x43, which stands for
    // 4-byte samples; ReadTiffFrame compares the code with BitsPerSample and resets it to 0 then.
    // Two 32-bit floats count as grey, and the second is stepped over.
    if (format == SAMPLEFORMAT_IEEEFP) {
        if (total == 32)
            return 0x43;
        if (total == 64)
            return samples == 1 ? 0x47 : 0x43;
        if (total == 96)
            return 0x4B;
        if (total == 192)
            return 0x4F;
        return 0;
    }
    // ReadTiffFrame turns both complex codes into 0, so the strip decoder does not meet them.
    if (format == SAMPLEFORMAT_COMPLEXIEEEFP)
        return total == 64 ? 0xC3 : total == 128 ? 0xC7 : 0;
    return 0;
}

namespace {

// The strip decoder's view of the file.
struct StripLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int code = 0;
    int bits = 0;      // bits per sample
    int bytes = 0;     // bytes per sample (packed: 2)
    int samples = 0;   // samples per pixel
    bool planar = false;
    int planes = 1;    // planes held in the buffer
    size_t line = 0;   // bytes per row (of one plane)
    uint32_t rowsPerStrip = 0;
    // In a planar file this is also the distance between planes in the buffer, even when the last
    // strip is shorter.
    size_t stripBytes = 0;
    // Applied to float samples and to integer RGB samples of more than two bytes; grey integers,
    // 16-bit and packed samples ignore it.
    float scale = 1.0f;

    // Grey with alpha counts as grey: the first sample is used and the second ignored.
    bool Grey() const { return (code & kTiffLayoutMask) == 0 || (code & kTiffLayoutMask) == 16; }
    // Both type bits are compared because the complex codes contain the float bit as well.
    bool Float() const { return (code & 0xC0) == kTiffFloat; }
    bool Packed() const { return (code & kTiffPacked) != 0; }
    bool Signed() const { return (code & kTiffSigned) != 0; }
};

// Bits [offset, offset + bits) of a big-endian bit stream, shifted to 16 bits.
uint16_t PackedSample(const uint8_t* row, uint64_t index, int bits)
{
    // Example: the bytes 12 34 56 (hex) hold the 12-bit samples 123 and 456. For index 1 the
    // offset is 12, so p points at 34; the window is shifted right by 24 - 4 - 12 = 8 and masked
    // to 456, and the result is 4560.
    const uint64_t offset = index * static_cast<uint64_t>(bits);
    const uint8_t* p = row + offset / 8;
    // Three bytes are enough, since at most 7 leading bits and 15 sample bits are involved. They
    // are fetched even where two would do, so the last sample can read past its row; DecodeStrips
    // makes the buffer longer for this.
    const uint32_t window = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    const uint32_t value = (window >> (24 - static_cast<int>(offset % 8) - bits)) & ((1u << bits) - 1u);
    return static_cast<uint16_t>(value << (16 - bits));
}

// The two most significant bytes of an integer sample (little-endian as
// libtiff delivers it); signed samples with the sign bit flipped.
uint16_t HighWord(const uint8_t* s, const StripLayout& l)
{
    // A 24-bit sample stored as 11 22 33 (hex) gives 3322; the lower bytes are cut off, not
    // rounded.
    const uint16_t v = static_cast<uint16_t>(s[l.bytes - 2] | (s[l.bytes - 1] << 8));
    return l.Signed() ? static_cast<uint16_t>(v ^ 0x8000) : v;
}

double FloatSample(const uint8_t* s, const StripLayout& l)
{
    if (l.bytes == 8) {
        double d;
        // Copied because s points into a byte buffer and need not be aligned for a double.
        std::memcpy(&d, s, sizeof d);
        return d;
    }
    float f;
    std::memcpy(&f, s, sizeof f);
    return f;
}

// Converts the window columns of one file row into n packed pixels. In the
// first float pass a sample of 1.0 or more ends the row with false.
bool ConvertRow(const StripLayout& l, const uint8_t* row, int32_t x0, int32_t n, uint64_t* out, bool firstPass)
{
    // The first pass takes samples as 0..1, so 0.5 becomes 32768 at scale 1. The second takes them
    // as 16-bit levels already and applies the scale alone.
    const double floatScale = firstPass ? static_cast<double>(l.scale) * 65536.0 : l.scale;
    // In contiguous 16-bit RGB the next pixel is 6 bytes on and the next sample 2; in planes the
    // next pixel is 2 bytes on and the next sample a whole plane away.
    const size_t pixelStep = l.planar ? l.bytes : static_cast<size_t>(l.bytes) * l.samples;
    const size_t sampleStep = l.planar ? l.stripBytes : l.bytes; // to the next sample of a pixel
    const int colourCount = l.Grey() ? 1 : 3;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t x = static_cast<uint32_t>(x0 + i);
        dRGB16Pixel px;
        if (l.Packed()) {
            for (int c = 0; c < colourCount; ++c) {
                const uint8_t* base = l.planar ? row + c * l.stripBytes : row;
                // Contiguous samples are counted through the whole row: pixel 5 of RGB has its
                // green at index 5 * 3 + 1 = 16.
                const uint64_t index = l.planar ? x : static_cast<uint64_t>(x) * l.samples + c;
                px.word[c] = PackedSample(base, index, l.bits);
            }
        } else {
            const uint8_t* s = row + x * pixelStep;
            if (l.Float()) {
                for (int c = 0; c < colourCount; ++c) {
                    const double v = FloatSample(s + c * sampleStep, l);
                    // NaN does not trigger the restart and becomes 0 in ClampLevel. The pixels
                    // already written to out are abandoned, as the caller drops the band.
                    if (firstPass && v >= 1.0)
                        return false;
                    px.word[c] = ClampLevel(v * floatScale);
                }
            } else if (l.bytes == 2 || l.Grey() || l.scale == 1.0f) {
                for (int c = 0; c < colourCount; ++c)
                    px.word[c] = HighWord(s + c * sampleStep, l);
            } else {
                // Whole samples scaled to 16 bits: factor / 2^(bits - 16).
                uint8_t copy[3][4];
                const uint8_t* top[3];
                for (int c = 0; c < 3; ++c) {
                    // The sign flip below needs a copy, because row is read-only here.
                    std::memcpy(copy[c], s + c * sampleStep, l.bytes);
                    if (l.Signed())
                        copy[c][l.bytes - 1] ^= 0x80;
                    // Points at the upper two bytes of the sample: copy + 1 for 24 bits, copy + 2
                    // for 32.
                    top[c] = copy[c] + l.bytes - 2;
                }
                // With 24 bits and a scale of 1.5 the factor is 1.5 / 256, so a whole sample of
                // 65536 corresponds to level 384.
                TiffSamplesToPixel(px, top[0], top[1], top[2], std::ldexp(l.scale, 16 - l.bits), l.bytes);
            }
            if (l.Grey())
                px.word[1] = px.word[2] = px.word[0];
            // Contiguous integer pixels keep the fourth word they were constructed with. For
            // planar files DecodeStrips has read a fourth plane whenever samples is 4 or more.
            if (!l.Grey() && l.samples >= 4 && (l.planar || l.Float())) {
                const uint8_t* a = s + 3 * sampleStep;
                px.word[3] = l.Float() ? ClampLevel(std::trunc(FloatSample(a, l))) : HighWord(a, l);
            }
        }
        if (l.Grey() && l.Packed())
            px.word[1] = px.word[2] = px.word[0];
        out[i] = px.Bits();
    }
    return true;
}

// kNotHandled is returned before the frame is touched, so ReadRgba can still take the file. After
// kFailed there is no second attempt.
enum class DecodeResult { kDelivered, kNotHandled, kFailed };

// The program's own decoder for codes other than 0 on stripped files.
DecodeResult DecodeStrips(TIFF* tif, StripLayout& l, ImageFrame& frame, const std::string& errors)
{
    const tmsize_t line = TIFFScanlineSize(tif);
    if (line <= 0)
        return DecodeResult::kNotHandled;
    l.line = static_cast<size_t>(line);
    // The row must hold every sample the conversion touches.
    const uint64_t valuesPerRow = static_cast<uint64_t>(l.width) * (l.planar ? 1 : l.samples);
    // Packed rows are rounded up to whole bytes: 101 RGB pixels of 12 bits are 303 samples, 3636
    // bits, 455 bytes.
    const uint64_t needed = l.Packed() ? (valuesPerRow * l.bits + 7) / 8 : valuesPerRow * l.bytes;
    if (l.line < needed)
        return DecodeResult::kNotHandled;
    // An absent RowsPerStrip arrives as the largest 32-bit number, meaning one strip for the
    // image. Zero would divide by zero in the row loop.
    if (l.rowsPerStrip == 0 || l.rowsPerStrip > l.height)
        l.rowsPerStrip = l.height;
    l.stripBytes = l.line * l.rowsPerStrip;
    if (l.stripBytes > (size_t(1) << 31))
        return DecodeResult::kNotHandled;
    // Planes after the fourth are not read, since a pixel has four words.
    l.planes = l.planar ? std::min(l.samples, 4) : 1;

    if (!frame.PrepareCropTarget(static_cast<int32_t>(l.width), static_cast<int32_t>(l.height), true))
        return DecodeResult::kFailed;
    std::vector<uint8_t> buffer;
    const CropWindow& w = frame.crop.window;
    std::unique_ptr<FrameRowBand> band;
    try {
        // The 8 extra bytes take the reads of PackedSample beyond the last row of the last plane.
        buffer.assign(l.planes * l.stripBytes + 8, 0);
        band = std::make_unique<FrameRowBand>(frame, w.Width());
    } catch (const std::bad_alloc&) {
        frame.DropTarget();
        frame.SetOutOfMemory();
        return DecodeResult::kFailed;
    }
    bool firstPass = l.Float();
    uint32_t row = static_cast<uint32_t>(w.y0);
    while (row < static_cast<uint32_t>(w.y1)) {
        // The window may begin inside a strip: with 16 rows per strip and y0 = 20 the strip from
        // row 16 is read and conversion starts at its fifth row.
        const uint32_t stripRow = row - row % l.rowsPerStrip;
        // The last strip can be shorter: 100 rows in strips of 16 leave 4 rows from row 96 on, and
        // asking for more would fail the length test below.
        const uint32_t rows = std::min(l.rowsPerStrip, l.height - stripRow);
        const tmsize_t want = static_cast<tmsize_t>(rows * l.line);
        for (int i = 0; i < l.planes; ++i) {
            const uint32_t strip = TIFFComputeStrip(tif, stripRow, static_cast<uint16_t>(i));
            // A short read counts as failure too, because the rest of the buffer would still hold
            // older data.
            if (TIFFReadEncodedStrip(tif, strip, buffer.data() + i * l.stripBytes, want) != want) {
                char text[600];
                std::snprintf(text, sizeof text, kTiffReadErrorFormat, errors.empty() ? "Strip" : errors.c_str());
                frame.DropTarget();
                frame.SetError(text);
                return DecodeResult::kFailed;
            }
        }
        bool restart = false;
        const uint32_t end = std::min(stripRow + rows, static_cast<uint32_t>(w.y1));
        for (; row < end; ++row) {
            const uint8_t* data = buffer.data() + (row - stripRow) * l.line;
            // File rows run from the top, frame rows from the bottom: for a window of rows 10 to
            // 29, file row 10 goes to 19 and file row 29 to 0.
            uint64_t* out = band->Next(w.y1 - 1 - static_cast<int32_t>(row));
            if (!ConvertRow(l, data, w.x0, w.Width(), out, firstPass)) {
                restart = true;
                break;
            }
        }
        if (restart) {
            // Values of 1.0 and more: the image is not normalised to 0..1,
            // read it again without the factor 65536.
            band->Drop();
            // With firstPass off ConvertRow cannot return false again, so there is one restart at
            // most. Going back to y0 also makes the loop read the first strip again.
            firstPass = false;
            row = static_cast<uint32_t>(w.y0);
        }
    }
    band->Flush();
    return DecodeResult::kDelivered;
}

// libtiff's RGBA interface: 8 bits per channel of the crop window.
bool ReadRgba(TIFF* tif, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples, bool use16,
              ImageFrame& frame)
{
    TIFFRGBAImage image;
    char message[1024] = "";
    if (!TIFFRGBAImageBegin(&image, tif, 1, message)) {
        char text[1100];
        std::snprintf(text, sizeof text, kTiffReadErrorFormat, message);
        frame.SetError(text);
        return false;
    }
    // This sets the crop window without a pixel target; the target is made after libtiff has
    // delivered the raster, so a failed read allocates none.
    frame.crop.PrepareCropOnly(static_cast<int32_t>(width), static_cast<int32_t>(height), true);
    const CropWindow w = frame.crop.window;
    // With whole-byte samples the columns right of the window are left out of the raster; other
    // sizes are read at full width.
    const uint32_t rasterWidth = bits % 8 == 0 ? static_cast<uint32_t>(w.x1) : width;
    // libtiff fills the raster from the bottom up with the first y1 rows of the file. For a window
    // of rows 10 to 29 raster row 0 is file row 29 and row 19 is file row 10, so the copy below
    // needs no row offset.
    const uint32_t rasterHeight = static_cast<uint32_t>(w.y1);
    bool delivered = false;
    uint32_t* raster = nullptr;
    // The product is formed in 64 bits so that it cannot wrap before the comparison. A raster over
    // the limit is reported as out of memory.
    if (static_cast<uint64_t>(rasterWidth) * rasterHeight <= ImageFrame::kMaxPixels)
        raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(rasterWidth) * rasterHeight * 4));
    if (!raster) {
        frame.SetOutOfMemory();
    } else if (!TIFFRGBAImageGet(&image, raster, rasterWidth, rasterHeight)) {
        char text[1100];
        std::snprintf(text, sizeof text, kTiffReadErrorFormat, message[0] ? message : "RGBA");
        frame.SetError(text);
    } else if (frame.PrepareTarget(w.Width(), w.Height(), use16, false)) {
        for (int32_t r = 0; r < w.Height(); ++r) {
            const uint32_t* src = raster + static_cast<size_t>(r) * rasterWidth + w.x0;
            for (int32_t x = 0; x < w.Width(); ++x) {
                const uint32_t abgr = src[x];
                const uint8_t red = TIFFGetR(abgr), green = TIFFGetG(abgr), blue = TIFFGetB(abgr);
                if (use16) {
                    // The alpha byte goes into the fourth word as 0..255, without widening; pixels
                    // of files without four samples carry kTag there.
                    dRGB16Pixel(WidenByte(red), WidenByte(green), WidenByte(blue),
                                samples == 4 ? static_cast<uint16_t>(TIFFGetA(abgr)) : dRGB16Pixel::kTag)
                        .StoreTo(frame.Element(x, r));
                } else {
                    uint8_t* p = frame.BitmapPixel(x, r);
                    p[0] = blue;
                    p[1] = green;
                    p[2] = red;
                }
            }
        }
        delivered = true;
    }
    if (raster)
        _TIFFfree(raster);
    // The frame counts as delivered here; the text tells the user that the extra precision was
    // lost.
    if (delivered && bits > 8)
        frame.SetError(kTiffOnly8BitText);
    TIFFRGBAImageEnd(&image);
    return delivered;
}

// Largest first strip or tile decoded on trial before the frame is made.
constexpr uint64_t kLargestProbe = uint64_t(64) << 20;

// The most bytes of samples one byte of the file can give in an encoding
// whose densest form is known (PackBits: 2 bytes for a run of 128; LZW:
// a 12-bit code for at most 4096 bytes; Deflate: 1032 to 1); 0 when the
// encoding has no such bound.
uint64_t DensestExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    // 4096 bytes from 12 bits are 2730.67 to 1, rounded up so that the densest legal stream still
    // passes.
    case COMPRESSION_LZW: return 2731;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return 1032;
    // Encodings such as JPEG come here; CheckTiffData then tests the position of their data but
    // not the amount.
    default: return 0;
    }
}

// Before any frame is made: every strip or tile lies inside the file, its
// bytes can give its samples in the file's encoding (and all of them the
// claimed frame), and the first
// strip or tile of a compressed file decodes. Null, or what failed.
const char* CheckTiffData(TIFF* tif, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples)
{
    const uint64_t fileSize = static_cast<uint64_t>(TIFFGetSizeProc(tif)(TIFFClientdata(tif)));
    const bool tiled = TIFFIsTiled(tif);
    const char* what = tiled ? "Tile" : "Strip";
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0)
        return what;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const uint64_t expansion = DensestExpansion(compression);
    // Each strip or tile must be able to give its own samples: a frame
    // whose strips are mostly a few bytes long cannot be filled by one
    // large one.
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // An absent RowsPerStrip, the largest 32-bit number, becomes the height, and zero becomes 1.
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, std::max<uint32_t>(height, 1));
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const uint32_t planes = planar == PLANARCONFIG_SEPARATE ? std::max<uint32_t>(samples, 1) : 1;
    // Separate planes store all strips of the first plane, then those of the next, so i % perPlane
    // is the place within a plane. With 100 rows, 16 per strip and 3 planes there are 7 per plane:
    // strip 13 is number 6 of its plane and has 4 rows.
    const uint32_t perPlane = std::max<uint32_t>(count / planes, 1);
    const uint64_t tileBytes = tiled ? static_cast<uint64_t>(std::max<tmsize_t>(TIFFTileSize(tif), 0)) : 0;
    uint64_t stored = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int err = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &err);
        const uint64_t bytes = err ? 0 : TIFFGetStrileByteCountWithErr(tif, i, &err);
        // The offset is tested first so that the subtraction cannot wrap; offset + bytes could
        // overflow with values taken from the file.
        if (err || offset > fileSize || bytes > fileSize - offset)
            return what;
        stored += bytes;
        if (expansion == 0)
            continue;
        uint64_t needed = tileBytes;
        if (!tiled) {
            const uint64_t top = uint64_t(i % perPlane) * rowsPerStrip;
            // Surplus strips that begin below the image need no data.
            const uint32_t rows = top >= height ? 0 : static_cast<uint32_t>(std::min<uint64_t>(rowsPerStrip, height - top));
            needed = rows ? static_cast<uint64_t>(std::max<tmsize_t>(TIFFVStripSize(tif, rows), 0)) : 0;
        }
        // Ten bytes of LZW, for example, can give 27310 bytes at most, so a strip that needs 30000
        // is refused.
        if (bytes * expansion < needed)
            return what;
    }
    const uint64_t rowBytes = (uint64_t(width) * bits * samples + 7) / 8;
    if (expansion != 0 && stored * expansion < rowBytes * height)
        return what;
    if (compression == COMPRESSION_NONE)
        return nullptr;
    const tmsize_t size = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (size <= 0 || (expansion != 0 && uint64_t(size) > stored * expansion))
        return what;
    // A strip too large to try on its own is left to the frame's decoding.
    if (uint64_t(size) > kLargestProbe)
        return nullptr;
    try {
        std::vector<uint8_t> first(static_cast<size_t>(size));
        // Any positive count passes, as this only tries whether the data decodes. A libtiff
        // message raised here reaches the caller's errors string and is shown in place of the
        // returned word.
        const tmsize_t got = tiled ? TIFFReadEncodedTile(tif, 0, first.data(), size)
                                   : TIFFReadEncodedStrip(tif, 0, first.data(), size);
        return got > 0 ? nullptr : what;
    } catch (const std::bad_alloc&) {
        return what;
    }
}

void AppendTextTag(TIFF* tif, uint32_t tag, const char* format, std::string& info)
{
    // The string belongs to the open file, so this must run before TIFFClose. The format needs
    // exactly one %s.
    const char* value = nullptr;
    if (TIFFGetField(tif, tag, &value) && value && *value) {
        char text[1024];
        std::snprintf(text, sizeof text, format, value);
        info += text;
    }
}

}  // namespace

// The path is: read the tags, choose a sample code, check the data, then try DecodeStrips and, if
// it declines, ReadRgba. The facts in frame are filled in before any check, so they are there for
// infoOnly and for files that fail later.
bool ReadTiffFrame(const char* fileName, bool want16, ImageFrame& frame, bool infoOnly)
{
    frame.DropTarget();
    frame.SetError(nullptr);
    std::string errors;
    TIFF* tif = OpenTiff(fileName, "r", &errors);
    bool delivered = false;
    if (tif) {
        uint16_t photometric = 0, samples = 1, bits = 1, planarConfig = PLANARCONFIG_CONTIG;
        uint32_t width = 0, height = 0, rowsPerStrip = 0;
        if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
            photometric = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        if (!TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples))
            samples = 1;
        if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits))
            bits = 1;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planarConfig);
        // Asks the codec for float samples; this has to be set before the first strip is decoded.
        if (photometric == PHOTOMETRIC_LOGLUV)
            TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
        const bool use16 = want16 || bits > 8;
        // Palette samples are indices and not levels, so they are left to the RGBA interface,
        // which looks up the colours.
        int code = photometric == PHOTOMETRIC_PALETTE ? 0 : GetTiffSampleCode(tif, bits, samples);
        if ((code & kTiffComplex) == kTiffComplex)
            code = 0;
        // A code whose sample size disagrees with BitsPerSample would make the
        // decoder step past its rows.
        if (code && !(code & kTiffPacked) && ((code & kTiffBytesMask) + 1) * 8 != bits)
            code = 0;
        // A negative channel count marks a palette image, and a negative bit count below marks
        // float samples decoded by code, such as -32.
        frame.channels = photometric == PHOTOMETRIC_PALETTE ? -static_cast<int32_t>(samples) : samples;
        frame.bits = (code & kTiffFloat) ? -static_cast<int32_t>(bits) : bits;
        frame.width = static_cast<int32_t>(width);
        frame.height = static_cast<int32_t>(height);
        frame.is16Bit = use16;
        // Both sides must fit the int32_t fields of the frame, and the 64-bit product keeps the
        // pixel count from wrapping.
        const bool sizeOk = width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX &&
                            static_cast<uint64_t>(width) * height <= ImageFrame::kMaxPixels;
        const char* damage = infoOnly || !sizeOk ? nullptr : CheckTiffData(tif, width, height, bits, samples);
        if (!infoOnly && !sizeOk) {
            frame.SetError(kTiffReadErrorText);
        } else if (damage) {
            char text[600];
            std::snprintf(text, sizeof text, kTiffReadErrorFormat, errors.empty() ? damage : errors.c_str());
            frame.SetError(text);
        } else if (!infoOnly) {
            DecodeResult result = DecodeResult::kNotHandled;
            if (code && !TIFFIsTiled(tif)) {
                StripLayout layout;
                layout.width = width;
                layout.height = height;
                layout.code = code;
                layout.bits = bits;
                layout.bytes = (code & kTiffPacked) ? 2 : (code & kTiffBytesMask) + 1;
                layout.samples = samples;
                layout.planar = planarConfig == PLANARCONFIG_SEPARATE;
                layout.rowsPerStrip = rowsPerStrip;
                layout.scale = static_cast<float>(frame.raw.whiteScale);
                result = DecodeStrips(tif, layout, frame, errors);
                // The first three of the CMYK samples were taken as red, green and blue, so the
                // user gets a note with the frame.
                if (result == DecodeResult::kDelivered && photometric == PHOTOMETRIC_SEPARATED)
                    frame.SetNoteIfNone(kTiffCmykText);
            }
            if (result == DecodeResult::kDelivered)
                delivered = true;
            else if (result == DecodeResult::kNotHandled)
                delivered = ReadRgba(tif, width, height, bits, samples, use16, frame);
        }
        // Done for infoOnly and after a failed read as well, while the file is still open.
        if (frame.infoText) {
            AppendTextTag(tif, TIFFTAG_DATETIME, "Timestamp: %s\r\n", *frame.infoText);
            AppendTextTag(tif, TIFFTAG_SOFTWARE, "Software: %s\r\n", *frame.infoText);
            AppendTextTag(tif, TIFFTAG_IMAGEDESCRIPTION, "Description: %s\r\n", *frame.infoText);
        }
        TIFFClose(tif);
    }
    // Covers failures without a text of their own, such as a file that did not open.
    if (!delivered && !infoOnly)
        frame.SetNoteIfNone(kTiffReadErrorText);
    if (!delivered)
        frame.DropTarget();
    return delivered && !infoOnly;
}
