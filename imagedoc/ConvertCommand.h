// The convert command without a screen: the values, preset and enable mask
// of its options dialog read from the image list and the view, storing them
// back, the calibration's negative-value rule, and the section whose Bayer
// pattern the converted frames keep.
#pragma once

#include <cstdint>

#include "base/ArryDim.h"

class ImageList;
struct ImageViewParams;

inline constexpr const char* kConvertCaption = "Bilder konvertieren:";
inline constexpr const char* kConvertNoImageText = "Kein Bild verfügbar!";
inline constexpr const char* kConvertTargetCaption = "Zielformat und -verzeichnis für Konvertierung wählen:";
inline constexpr const char* kConvertTargetName = "Dateiname wird ignoriert - Dateityp bestimmt Format";
inline constexpr const char* kConvertPatternQuestion =
    "Achtung: Der verwendete Ausschnitt ist so gewählt, dass das konvertierte Bild eine andere Bayermatrix "
    "besitzt!\nSoll der Ausschnitt so vergrößert werden, dass die Bayermatrix erhalten bleibt?";

// Check boxes of the dialog (bit n is box 19212 + n); the others are hidden
// and their bits pass through unchanged.
enum ConvertOptionBits : uint32_t {
    ConvertOptSection = 0x1,
    ConvertOptSelectLimit = 0x2,
    ConvertOptUnmarked = 0x4,
    ConvertOptLimitInterpolation = 0x80,
    ConvertOptSaveAsBayer = 0x100,
    ConvertOptAlphaWeights = 0x400,
    ConvertOptBlock = 0x800,
    ConvertOptUnaligned = 0x1000,
    ConvertOptVisible = 0x1 | 0x2 | 0x4 | 0x80 | 0x100 | 0x800 | 0x1000,
};

// The dialog's record, kept while the program runs.
struct ConvertOptionsRecord {
    uint32_t checked = 0;
    uint32_t enable = ConvertOptVisible;
    int16_t scale = 0;
    int result = 0;
};

// The numeric edits as the dialog shows them.
struct ConvertDialogValues {
    int32_t jpegQuality = 85;     // 19205
    double selectLimit = 0.0;     // 19201
    double darkDifference = 0.0;  // 19202, field / 256
    double darkIntensity = 0.0;   // 19203, field / 256
    double zeroOffset = 0.0;      // 19204, field / 256
    int32_t rangeFirst = 1;       // 19206
    int32_t rangeLast = 1;        // 19207
    bool zeroOffsetEnabled = false;
    bool blockEnabled = false;
};

// What the image window tells about itself.
struct ConvertWindowState {
    bool sectionActive = false;  // an active section restricts the current image
    bool rawDataImage = false;   // the image is undecoded raw sensor data
    bool bayerMosaic = false;    // the view's data format is a Bayer mosaic
};

// Reads the values from the list (its block range corrected first) and the
// window's JPEG quality; the check boxes from the list's conversion options
// with the enable mask of the window's state.
void PrepareConvertDialog(ImageList& list, const ImageViewParams& view, const ConvertWindowState& window,
                          int jpegQuality, ConvertOptionsRecord& record, ConvertDialogValues& values);
// Stores the values back. The dialog's Bayer box means saving as a Bayer
// image: the list's Bayer-drizzle bit (the same bit) keeps its old value.
void StoreConvertDialog(const ConvertOptionsRecord& record, const ConvertDialogValues& values, ImageList& list,
                        int& jpegQuality);

// The frames may be calibrated into negative values (then lifted by the
// list's offset): the dark is subtracted from raw data without the bias
// mode, the image is no undecoded raw data and an offset is stored.
bool ConvertAllowsNegative(const ImageViewParams& view, bool rawDataImage, uint16_t zeroOffset);

// The section (x then y, y counted from the bottom) clipped to an image of
// w x h.
void ClipConvertSection(SubFieldRange section[2], uint32_t w, uint32_t h);
// Whether the clipped section starts on another Bayer cell than the image:
// an odd x start or an odd number of rows above it.
bool SectionChangesBayerPattern(const SubFieldRange section[2], uint32_t h);
// Enlarges the clipped section by a column to the left and a row at the top
// where needed, so that it starts on the image's Bayer cell.
void KeepBayerPattern(SubFieldRange section[2], uint32_t h);
