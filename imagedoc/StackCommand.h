// The stack command without a screen: the options dialog's values read from
// and stored into the image list (fixed-point and percent fields), the
// check boxes' preset and enable mask, the validation of option
// combinations with its messages, and the geometry and accumulator set-up of
// a new stack job.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArryDim.h"

class ImageList;
class ImageViewParams;
class StackJob;
struct StackGeometry;

inline constexpr const char* kStackOptionsCaption = "Ungültige Option oder Kombination von Optionen:";
inline constexpr const char* kStackAbortedText = "Bildaddition abgebrochen: ";
inline constexpr const char* kStackNoMemoryText = "Nicht genug Speicher verfügbar!";
inline constexpr const char* kBayerDrizzleCaption = "Bayer-Drizzling:";
inline constexpr const char* kBayerDrizzleReduced =
    "Mindestens ein Bayer-Bild wird auf weniger als 95% verkleinert und muss deshalb interpoliert werden!\n"
    "(Als Folge müssen außerdem alle Drizzle-Bilder mit Einzelfarbgewichten berechnet werden.)";

// The dialog's record, kept while the program runs: check box n (id
// 19112 + n) is bit n of both words; bits 16 to 18 exist only here.
struct StackOptionsRecord {
    uint32_t checked = 0;
    uint32_t enable = 0x7FFFF;
    int16_t scale = 0;
    int result = 0;
};

// The numeric edits as the dialog shows them.
struct StackDialogValues {
    double selectLimit = 0.0;     // 19101
    double darkDifference = 0.0;  // 19102, field / 256
    double darkIntensity = 0.0;   // 19103, field / 256
    double zeroOffset = 0.0;      // 19104, field / 256
    double normalGain = 1.0;      // 19105
    int32_t rangeFirst = 1;       // 19106
    int32_t rangeLast = 1;        // 19107
    double clipLow = 0.0;         // 19108, -field / 100
    double clipHigh = 0.0;        // 19109, field / 100
    double kappa = 0.0;           // 19110, field / 100
};

// What the image window tells about itself.
struct StackWindowState {
    bool sectionActive = false;   // an active section restricts the current image
    bool rawDataImage = false;    // the image is undecoded raw sensor data
    bool hasWeights = false;      // the image carries a weight channel
    uint16_t dataFormat = 0;      // the view's effective data format word
};

// The field's value: truncated value x scale, held within 0 .. 65535.
uint16_t StoreFixedPoint(double value, int scale);
// Percent fields: int(value x 100 + 0.499); the lower limit, shown
// negative, as the positive int(0.499 - value x 100).
int32_t StorePercent(double value);
int32_t StoreLowerPercent(double value);

// The block range within the list: a last entry of 0 or past the end makes
// the whole list the block, a first past the last starts it at 1.
void CorrectStackRange(ImageList& list);

// Reads the dialog's values, preset and enable mask from the list (whose
// block range is corrected first) and the view.
void PrepareStackDialog(ImageList& list, const ImageViewParams& view, const StackWindowState& window,
                        StackOptionsRecord& record, StackDialogValues& values);
// Stores every value back (also for the deviation-histogram answer).
void StoreStackDialog(const StackOptionsRecord& record, const StackDialogValues& values, ImageList& list,
                      ImageViewParams& view);
// The collected messages of invalid combinations, empty when none; without
// an enabled section box the list's section bit is dropped instead.
std::string ValidateStackOptions(ImageList& list, const StackOptionsRecord& record, bool hasWeights);

// The output geometry before the total-size job: the image's size, the
// reference frame at the origin; with full area and the master only as a
// template the reference frame is not part of the area.
void StartStackGeometry(StackGeometry& g, int32_t w, int32_t h, bool templateOnly);
// After the total-size job: the overhangs become the position of the
// reference frame's centre in the area.
void FinishStackGeometry(StackGeometry& g, int32_t w, int32_t h);

// The accumulator's interpolation and size for the stack's options and
// scale s; section is the section to stack (x then y) or null. Returns the
// offset (dx, dy) of the result window's sections.
void SizeStackAccumulator(StackJob& job, const StackGeometry& g, int32_t w, int32_t h,
                          const SubFieldRange* section, double s, int32_t& dx, int32_t& dy);

// The Bayer-drizzle check of a stack of Bayer frames: whether every frame
// goes to the colour buffer with per-colour weights; reduced is set when a
// frame is reduced below 95 % (the information box).
bool BayerDrizzleNeedsColour(StackJob& job, double s, bool& reduced);

// A section (x then y) moved to the origin of a stack's result by (dx, dy)
// and scaled by s. An axis without restriction stays so; a start that would
// fall before the origin is cut there (the count shrinks), never wrapped.
void ShiftScaleSection(SubFieldRange section[2], int32_t dx, int32_t dy, double s);
