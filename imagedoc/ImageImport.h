// The pixel values an image file's frame becomes when it is imported into a
// data set, by the target format the user chooses: packed 8-bit colour, the
// 16-bit colour pixels as read, or grey from a weighted or a plain mean; and
// the import itself: the frame of a multi-frame file or a video, the frame
// read, the target format asked, the set stored and named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum ImageImportFormat : int {
    kImport24Bit = 0,         // packed 0xBBGGRR from the high bytes
    kImport48Bit = 1,         // the 16-bit colour pixels as read
    kImportWeightedGrey = 2,  // R x 0.00116796875 + G x 0.002292879184406859 + B x 0.0004453125
    kImportMeanGrey = 3,      // (R + G + B) x 0.001302083333
    kImportWindow = 4,        // no data set: the file opens in an image window
};

class Arry;
class DataImporter;
struct ImportRequest;

// Whether the format is offered for a frame of that many channels: the
// weighted grey only for colour frames.
bool ImportFormatOffered(int format, int channels);
// The dialog's first choice: the last one, but the 16-bit pixels when the
// last was the weighted grey and the frame has one channel.
int ImportFormatStart(int last, int channels);
// The frame (16-bit colour pixels) in format 0 to 3 as a new array of doubles.
void ConvertImportedImage(const Arry& frame, int format, Arry& out);

// Slot i of a frame list (an Int array: slot 0 the count, then the frame
// numbers), 0 beyond it.
int32_t FrameListSlot(const Arry& list, uint32_t i);

// Flags of RunImageImport.
constexpr uint32_t kImportFormatBits = 3;     // the target format when it is not asked
constexpr uint32_t kImportAskFormat = 8;      // the target-format dialog
constexpr uint32_t kImportNoFileNote = 0x100; // the file's information text not shown

// What the import asks of the window layer (frame questions go through
// the importer's host).
class ImageImportUi {
public:
    virtual ~ImageImportUi() = default;
    // The target-format dialog starting at start, with or without the
    // weighted grey; the choice, or -1 when cancelled.
    virtual int ChooseImportFormat(int start, bool offerWeighted) = 0;
    // The target format the dialog starts at next (1 at start), kept by
    // the window layer for the program run.
    virtual int& KeptImportFormat() = 0;
    // The file's information text in the warning box with its name.
    virtual void ShowFileNote(const char* fileName, const char* text) = 0;
    // The file in a new image window; false when none could be made.
    virtual bool OpenImageWindow(const char* fileName) = 0;
};

// One frame of the request's file into the request's target set (or, by
// format 4, into a new image window): nothing when done, an empty text when
// cancelled, else the error text. kind is the file-kind hint (1 detects).
std::optional<std::string> RunImageImport(DataImporter& importer, ImportRequest& request, ImageImportUi& ui,
                                          uint32_t flags, uint16_t kind);
