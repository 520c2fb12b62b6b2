// The PNG read state the image-file iterator keeps while it streams a PNG
// frame, with its operations in the order the iterator calls them, and the
// frame read that runs them (rows converted into an ImageFrame, cropped).
// libpng's fatal errors come back through its jump buffer as a false result.
#pragma once

#include <cstdint>
#include <cstdio>

#include <png.h>

#include "image/ImageFrame.h"

inline constexpr const char* kPngNoReadStructText = "Kann PNG Datenstruktur nicht initialisieren!";
inline constexpr const char* kPngNoInfoStructText = "Kann PNG Info-Struktur nicht initialisieren!";
inline constexpr const char* kPngReadErrorText = "Kann PNG-Datei nicht lesen!";

struct PngReader {
    png_structp pngHandle = nullptr;
    png_infop infoHandle = nullptr;
    png_bytep* rowPointers = nullptr; // interlaced images only
    uint8_t* rows = nullptr;          // the whole image (interlaced) or one row
    int32_t height = 0;
    int32_t width = 0;
    int32_t interlaceType = 0;
    size_t rowBytes = 0;
    bool failed = false; // a libpng error ended one of the operations
    // libpng's last error or warning text, kept here instead of going to
    // the standard error stream.
    char libraryMessage[128] = "";
    // The most bytes libpng may allocate at once (set by Attach from the
    // file's size): no chunk but the image data can be longer than the file.
    size_t mostAllocation = SIZE_MAX;

    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { Close(); }

    void Init();
    [[nodiscard]] bool CreateReadStruct();
    [[nodiscard]] bool CreateInfoStruct();
    // Attaches the open stream (no signature bytes consumed).
    [[nodiscard]] bool Attach(FILE* stream);
    [[nodiscard]] bool ReadInfo();
    // 3 for RGB and RGBA, 1 for grey and grey-alpha, -1 for palette images.
    int GetChannelCount() const;
    // Palette, low-depth grey and tRNS expanded, grey turned into R, G, B;
    // true when the rows carry an alpha sample.
    bool SetupColour();
    // Packing below 8 bits, little-endian 16-bit samples; the file's depth.
    int SetupBitDepth();
    [[nodiscard]] bool UpdateInfo();
    // Row buffers; an interlaced image is read whole here. False when the
    // image has no rows or columns, is too large, or libpng failed (failed).
    [[nodiscard]] bool PrepareRows();
    // Next row of a non-interlaced image into rows.
    [[nodiscard]] bool ReadRow();
    [[nodiscard]] bool ReadEnd();
    // Row k (file order) of a prepared interlaced image.
    const uint8_t* InterlacedRow(int32_t k) const { return rowPointers[k]; }
    void Close();
};

// libpng handlers for any read or write structure: the text is copied to
// the character buffer of 128 bytes that the structure's error pointer
// names (when set), the error handler then jumps back to the caller.
void PngErrorToBuffer(png_structp png, png_const_charp text);
void PngWarningToBuffer(png_structp png, png_const_charp text);

// Reads the header of the open stream (no signature bytes consumed). False
// with the frame's error set when a step fails; png and stream are left for
// the caller to close.
[[nodiscard]] bool ReadPngHeader(PngReader& png, FILE* stream, ImageFrame& frame);
// The colour and depth set-up after the header (grey to RGB, palettes and
// low depths expanded, 16-bit samples little-endian) and its facts in frame.
void TakePngColourSetup(PngReader& png, ImageFrame& frame);
// Columns x0 .. x0 + n - 1 of a prepared row (3 or 4 samples of 1 or 2
// bytes) as packed pixels: 8-bit samples widened, alpha (when present) in
// the fourth word, else the colour tag.
void PackPngRow(const uint8_t* row, int32_t x0, int32_t n, bool alpha, bool wide, uint64_t* out);

// Reads the PNG file name into frame (a dRGB16Pixel array when asArray, else
// a 24-bit bitmap), cropped by the frame's bad-pixel map margins. False with
// the German message in the frame on failure.
[[nodiscard]] bool ReadPngFrame(const char* name, ImageFrame& frame, bool asArray);

// The frame's facts from the image header only: size, channels, alpha, bits.
[[nodiscard]] bool ReadPngInfo(const char* name, ImageFrame& frame);
