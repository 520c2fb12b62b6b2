// Row-by-row reading of PNG and JPEG frames (see StreamedRows.h).
#include "image/StreamedRows.h"

#include <algorithm>
#include <cstdio>

#include "data/UnknownFile.h"
#include "image/ImageFrame.h"
#include "image/JpegReader.h"
#include "image/PngReader.h"
#include "image/dRGB16Pixel.h"

// Decodes a PNG or JPEG file forward, one row at a time, into a single buffer of packed pixels.
// Open tests whether a PNG is interlaced, then Start opens the file afresh and leaves its decoder
// open between calls. Load steps that decoder with ReadNext until the wanted row is in the buffer,
// and starts over when the row lies behind it. After a successful read loaded_ is next_ - 1. A
// failed read drops the decoder and holds until the next Open.
struct StreamedRows::Decoder {
    FILE* pngStream = nullptr; // the JPEG reader owns its own stream
    PngReader png;
    std::unique_ptr<JpegReader> jpeg;

    ~Decoder()
    {
        // The reader goes first, since libpng refers to the stream until its structures are gone.
        png.Close();
        if (pngStream)
            std::fclose(pngStream);
    }
};

StreamedRows::StreamedRows() = default;
StreamedRows::~StreamedRows() = default;

StreamedRows::Opened StreamedRows::Open(const char* name, uint16_t kind, std::string& error)
{
    decoder_.reset();
    name_ = name ? name : "";
    kind_ = kind;
    loaded_ = -1;
    failed_ = false;
    if (kind != FileKindPng && kind != FileKindJpeg)
        return Opened::kWholeOnly;
    if (kind == FileKindPng) {
        // An interlaced image gives its rows only all at once.
        FILE* stream = std::fopen(name_.c_str(), "rb");
        if (!stream) {
            error = kImageOpenErrorText;
            return Opened::kFailed;
        }
        // The probe reads the header from a stream of its own; Start begins again at the first
        // byte, so nothing has to be rewound.
        PngReader probe;
        ImageFrame facts;
        const bool read = ReadPngHeader(probe, stream, facts);
        const bool interlaced =
            read && png_get_interlace_type(probe.pngHandle, probe.infoHandle) != PNG_INTERLACE_NONE;
        probe.Close();
        std::fclose(stream);
        if (!read) {
            error = facts.errorText;
            return Opened::kFailed;
        }
        if (interlaced)
            return Opened::kWholeOnly;
    }
    if (!Start(error))
        return Opened::kFailed;
    // The buffer is sized here and not in Start, which is why Load compares the sizes after a
    // restart.
    row_.assign(static_cast<size_t>(width_), dRGB16Pixel(0, 0, 0).Bits());
    return Opened::kRows;
}

bool StreamedRows::Start(std::string& error)
{
    decoder_ = std::make_unique<Decoder>();
    next_ = 0;
    Decoder& d = *decoder_;
    if (kind_ == FileKindPng) {
        d.pngStream = std::fopen(name_.c_str(), "rb");
        if (!d.pngStream) {
            error = kImageOpenErrorText;
            return false;
        }
        ImageFrame facts;
        if (!ReadPngHeader(d.png, d.pngStream, facts)) {
            error = facts.errorText;
            return false;
        }
        TakePngColourSetup(d.png, facts);
        if (!d.png.UpdateInfo() || !d.png.PrepareRows()) {
            error = d.png.failed ? kPngReadErrorText : kNoImageText;
            return false;
        }
        width_ = d.png.width;
        height_ = d.png.height;
        channels_ = facts.channels;
        bits_ = facts.bits;
        alpha_ = facts.hasAlpha;
        return true;
    }
    FILE* file = std::fopen(name_.c_str(), "rb");
    if (!file) {
        error = kImageOpenErrorText;
        return false;
    }
    d.jpeg = std::make_unique<JpegReader>();
    JpegReader& jpeg = *d.jpeg;
    if (!jpeg.Create(file) || !jpeg.ReadHeader()) {
        error = kJpegReadErrorText;
        return false;
    }
    // Checked on the header, before Start, so a picture that is too large is refused without
    // decoding.
    if (static_cast<uint64_t>(jpeg.decompress.image_width) * jpeg.decompress.image_height > ImageFrame::kMaxPixels) {
        error = kNoImageText;
        return false;
    }
    if (!jpeg.Start()) {
        error = kJpegReadErrorText;
        return false;
    }
    width_ = static_cast<int32_t>(jpeg.decompress.output_width);
    height_ = static_cast<int32_t>(jpeg.decompress.output_height);
    channels_ = jpeg.decompress.output_components;
    bits_ = 8;
    alpha_ = false;
    return true;
}

bool StreamedRows::ReadNext(std::string& error)
{
    Decoder& d = *decoder_;
    if (kind_ == FileKindPng) {
        if (!d.png.ReadRow()) {
            error = kPngReadErrorText;
            return false;
        }
        PackPngRow(d.png.rows, 0, width_, alpha_, bits_ > 8, row_.data());
    } else {
        if (d.jpeg->ReadRow() != 1) {
            error = kJpegReadErrorText;
            return false;
        }
        PackJpegRow(d.jpeg->rowBuffer[0], channels_, 0, width_, row_.data());
    }
    // loaded_ moves on before the end check. If that check fails, Load sets it back to -1 and
    // blackens the row although its pixels were decoded.
    loaded_ = next_++;
    // After the last row the decode is finished as the whole-frame readers
    // finish it: damage behind the image data refuses the frame alike.
    if (next_ == height_ && !(kind_ == FileKindPng ? d.png.ReadEnd() : d.jpeg->Finish())) {
        error = kind_ == FileKindPng ? kPngReadErrorText : kJpegReadErrorText;
        return false;
    }
    return true;
}

bool StreamedRows::Load(int32_t k, std::string& error)
{
    if (k == loaded_)
        return true;
    if (k < 0 || k >= height_)
        return false;
    bool ok = !failed_;
    // After row 5 next_ is 6: Load(7) decodes rows 6 and 7, while Load(2) reopens the file and
    // decodes rows 0 to 2.
    if (ok && (!decoder_ || k < next_)) {
        const int32_t w = width_, h = height_;
        // The file may have changed since Open; a wider row would not fit row_, so a changed size
        // counts as a failure.
        ok = Start(error) && width_ == w && height_ == h;
    }
    while (ok && next_ <= k)
        ok = ReadNext(error);
    if (!ok) {
        // A damaged file gives black rows from here on, never stale ones.
        std::fill(row_.begin(), row_.end(), dRGB16Pixel(0, 0, 0).Bits());
        loaded_ = -1;
        decoder_.reset();
        failed_ = true;
        // An earlier failure or a changed size brings no text of its own, so a general one is
        // given; text already in error stays.
        if (error.empty())
            error = kNoImageText;
    }
    return ok;
}
