// JPEG reading through libjpeg-turbo's API 62: fatal errors return by a long
// jump to the operation that called the library; rows arrive top-down and
// are stored from the last target row downward.
#include "image/JpegReader.h"

#include <cstring>
#include <memory>

#include "image/FrameRowBand.h"
#include "image/ImageFrame.h"
#include "image/dRGB16Pixel.h"

namespace {

// Warnings that mean the scan data are damaged: the library would go on and
// deliver grey blocks, so a broken frame could silently enter a stack. Other
// warnings (extra bytes between markers, a bad ICC profile, which readable
// camera files carry) stay warnings.
bool IsDamageWarning(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

// A negative level marks a warning; trace messages, at level 0 and above, are dropped. A damage
// warning leaves through JpegErrorExit, which does not return, so num_warnings counts only the
// tolerated ones.
void JpegEmitMessage(j_common_ptr object, int level)
{
    if (level < 0) {
        if (IsDamageWarning(object->err->msg_code))
            JpegErrorExit(object);
        object->err->num_warnings++;
    }
}

// The library's default handler prints to stderr; this one keeps it silent.
void JpegOutputMessage(j_common_ptr) {}

}  // namespace

void InitJpegErrors(JpegErrorContext& context)
{
    // Must come first: it fills in every handler and would overwrite the three set below.
    jpeg_std_error(&context.manager);
    context.manager.error_exit = JpegErrorExit;
    context.manager.emit_message = JpegEmitMessage;
    context.manager.output_message = JpegOutputMessage;
}

void JpegErrorExit(j_common_ptr object)
{
    // The cast holds only while manager is the first member of JpegErrorContext, so that both
    // share one address.
    JpegErrorContext* context = reinterpret_cast<JpegErrorContext*>(object->err);
    // Lands in the setjmp armed last on this context. A jump buffer is dead once its function has
    // returned, so each operation arms its own before calling the library.
    std::longjmp(context->jump, 1);
}

JpegReader::JpegReader()
{
    std::memset(&decompress, 0, sizeof decompress);
    InitJpegErrors(error);
}

JpegReader::~JpegReader()
{
    if (created)
        jpeg_destroy_decompress(&decompress);
    if (stream)
        std::fclose(stream);
}

bool JpegReader::Create(FILE* file)
{
    // Ownership passes before anything can fail, so the destructor closes the file even when
    // creation does not succeed.
    stream = file;
    // Needed before jpeg_create_decompress, which already reports its errors through err.
    decompress.err = &error.manager;
    if (setjmp(error.jump))
        return false;
    jpeg_create_decompress(&decompress);
    created = true;
    jpeg_stdio_src(&decompress, stream);
    return true;
}

bool JpegReader::ReadHeader()
{
    if (setjmp(error.jump))
        return false;
    jpeg_read_header(&decompress, TRUE);
    return true;
}

bool JpegReader::Start()
{
    if (setjmp(error.jump))
        return false;
    jpeg_start_decompress(&decompress);
    // The output sizes are settled by jpeg_start_decompress, so the buffer cannot be sized
    // earlier.
    const JDIMENSION rowBytes = decompress.output_width * static_cast<JDIMENSION>(decompress.output_components);
    // Image-pool memory belongs to the library and is released by jpeg_finish_decompress or the
    // destroy call; rowBuffer must not be used after Finish.
    rowBuffer = (*decompress.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompress), JPOOL_IMAGE,
                                                rowBytes, 1);
    return true;
}

int JpegReader::ReadRow()
{
    if (setjmp(error.jump))
        return -1;
    return static_cast<int>(jpeg_read_scanlines(&decompress, rowBuffer, 1));
}

bool JpegReader::Finish()
{
    if (setjmp(error.jump))
        return false;
    jpeg_finish_decompress(&decompress);
    return true;
}

bool JpegReader::ReadMetadata(std::string& text)
{
    metadata.Clear();
    // Moves the stream the decompressor reads from, so this may run only once decoding is over.
    if (!stream || std::fseek(stream, 0, SEEK_SET) != 0 || metadata.ReadSections(stream) != 1)
        return false;
    text.clear();
    metadata.WriteReport(text);
    return true;
}

void PackJpegRow(const uint8_t* row, int components, int32_t x0, int32_t n, uint64_t* out)
{
    const uint8_t* p = row + static_cast<size_t>(x0) * components;
    // With fewer than three components, all three colours read sample 0.
    const int g = components >= 3 ? 1 : 0;
    const int b = components >= 3 ? 2 : 0;
    for (int32_t x = 0; x < n; ++x, p += components)
        out[x] = dRGB16Pixel(WidenByte(p[0]), WidenByte(p[g]), WidenByte(p[b])).Bits();
}

namespace {

void ConvertRow(ImageFrame& frame, FrameRowBand* band, const uint8_t* row, int components, int32_t x0, int32_t y)
{
    const uint8_t* p = row + static_cast<size_t>(x0) * components;
    const int g = components >= 3 ? 1 : 0;
    const int b = components >= 3 ? 2 : 0;
    const int32_t n = frame.TargetWidth();
    if (band) {
        PackJpegRow(row, components, x0, n, band->Next(y));
    } else {
        uint8_t* out = frame.BitmapPixel(0, y);
        for (int32_t x = 0; x < n; ++x, p += components, out += 3) {
            // The bitmap stores its bytes as blue, green, red, the reverse of the scanline.
            out[0] = p[b];
            out[1] = p[g];
            out[2] = p[0];
        }
    }
}

bool ReadRows(JpegReader& jpeg, ImageFrame& frame, bool asArray)
{
    const int32_t height = static_cast<int32_t>(jpeg.decompress.output_height);
    const int components = jpeg.decompress.output_components;
    frame.crop.PrepareCropOnly(frame.width, frame.height, true);
    const CropWindow& w = frame.crop.window;
    if (!frame.PrepareTarget(w.Width(), w.Height(), asArray, false))
        return false;
    std::unique_ptr<FrameRowBand> band;
    if (asArray)
        band = std::make_unique<FrameRowBand>(frame, w.Width());
    // Rows outside the crop window are decoded too: scanlines come strictly in order, and
    // jpeg_finish_decompress raises an error if any are left unread.
    for (int32_t k = 0; k < height; ++k) {
        if (jpeg.ReadRow() != 1) {
            frame.SetError(kJpegReadErrorText);
            return false;
        }
        // Flips the rows within the window: with y0 = 2 and y1 = 10, scanline 2 goes to target row
        // 7 and scanline 9 to row 0.
        if (k >= w.y0 && k < w.y1)
            ConvertRow(frame, band.get(), jpeg.rowBuffer[0], components, w.x0, w.y1 - 1 - k);
    }
    if (band)
        band->Flush();
    if (!jpeg.Finish()) {
        frame.SetError(kJpegReadErrorText);
        return false;
    }
    return true;
}

}  // namespace

bool ReadJpegFrame(const char* name, ImageFrame& frame, bool asArray)
{
    FILE* file = std::fopen(name, "rb");
    if (!file) {
        frame.SetError(kImageOpenErrorText);
        return false;
    }
    frame.SetError(nullptr);
    JpegReader jpeg;
    bool ok = false;
    if (!jpeg.Create(file) || !jpeg.ReadHeader()) {
        // Checked on the header sizes before Start, so an oversized picture is refused before
        // decompression begins. The product is formed in 64 bits so that it cannot wrap.
        frame.SetError(kJpegReadErrorText);
    } else if (static_cast<uint64_t>(jpeg.decompress.image_width) * jpeg.decompress.image_height >
               ImageFrame::kMaxPixels) {
        frame.SetError(kNoImageText);
    } else if (!jpeg.Start()) {
        frame.SetError(kJpegReadErrorText);
    } else {
        frame.channels = jpeg.decompress.output_components;
        frame.bits = 8;
        // ReadRows derives the crop window from width and height, so they must be set before it
        // runs.
        frame.width = static_cast<int32_t>(jpeg.decompress.output_width);
        frame.height = static_cast<int32_t>(jpeg.decompress.output_height);
        ok = ReadRows(jpeg, frame, asArray);
        // Metadata is optional: if it cannot be read, the frame still counts as read and its info
        // text stays.
        if (ok && frame.infoText && jpeg.ReadMetadata(*frame.infoText))
            frame.replacesInfoText = true;
    }
    // A failure may come after some rows were stored, so the partly filled target is discarded.
    if (!ok)
        frame.DropTarget();
    return ok;
}

bool ReadJpegInfo(const char* name, ImageFrame& frame)
{
    FILE* file = std::fopen(name, "rb");
    if (!file) {
        frame.SetError(kImageOpenErrorText);
        return false;
    }
    frame.SetError(nullptr);
    JpegReader jpeg;
    if (!jpeg.Create(file) || !jpeg.ReadHeader()) {
        frame.SetError(kJpegReadErrorText);
        return false;
    }
    // Start is not called here, so the sizes come from the header's image fields, not the output
    // fields. No pixels are decoded, and the reader's destructor closes the file on return.
    frame.width = static_cast<int32_t>(jpeg.decompress.image_width);
    frame.height = static_cast<int32_t>(jpeg.decompress.image_height);
    frame.channels = 3;
    frame.bits = 8;
    return true;
}
