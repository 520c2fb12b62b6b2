// The convert job: calibrates every frame the stack selection takes, cuts
// it to a section when one is set, rescales it and writes it as a file of
// the chosen type into the chosen directory, one frame per step. An
// existing file is never overwritten; write failures ask Abort, Retry or
// Ignore.
#pragma once

#include <cstdint>
#include <string>

#include "base/NewStr.h"
#include "imagedoc/ListFrameJob.h"
#include "stack/StackAccumulator.h"

class JobQuestions;

// The frame's file name part in the target's directory with the target's
// extension; a frame index other than 0 adds "_%04u" before the extension.
std::string ConvertOutputName(const std::string& target, const std::string& frameName, uint32_t frameIndex);

// Saving as a Bayer image keeps the mosaic only at scale 1: the text of the
// refusal, or null when the combination is allowed.
const char* CheckConvertScale(bool bayerMosaic, bool saveAsBayer, double scale);

class ConvertJob : public ListFrameJob {
public:
    static constexpr const char* kCaption = "Bild-Konvertierung wird ausgeführt:";
    static constexpr const char* kProgressTemplate = "%%d von %d Bildern konvertiert";
    static constexpr const char* kExistsText = "Eine Datei dieses Namens existiert bereits - bitte zuerst löschen!";
    static constexpr const char* kUnreadText = "Die Datei konnte nicht gelesen werden!";
    static constexpr const char* kWriteErrorCaption = "Fehler beim Schreiben:";
    static constexpr const char* kScaleRefusedText = "Bayer-Bilder können nur mit Skalierungsfaktor eins erzeugt werden!";
    static constexpr const char* kScaleRefusedCaption = "Nicht erlaubte Kombination von Optionen:";

    ConvertJob(ImageList& source, const ImageViewParams& view);

    StackAccumulator accumulator; // one frame, cut, calibrated and rescaled
    FrameErrorHost* fileErrors = nullptr;
    uint16_t jpegQuality = 85;
    std::string target;          // directory and (ignored) name of the target
    int targetKind = 0;          // the image file type code to write
    bool sectionSet = false;     // the accumulator was sized for a section
    bool saveAsBayer = false;    // mosaic frames are written undecoded
    double scale = 1.0;
    // Abort, Retry or Ignore after a write failure; null aborts.
    JobQuestions* questions = nullptr;

    // The output scale s (a strong reduction halves a mosaic while it is
    // decoded) with the list's interpolation; asBayer passes mosaic frames
    // through undecoded, to be written as Bayer images.
    void SetScale(double s, bool asBayer);
    // Every frame is cut to the section (x then y, clipped to w x h) before
    // it is scaled.
    void SetSection(uint32_t w, uint32_t h, const SubFieldRange section[2]);
    StepResult Step() override;
    int32_t Converted() const { return converted_; }

protected:
    // Counts the frames, sets the progress text and rewinds.
    void OnPrepare() override;

private:
    // Reads, calibrates and rescales the frame under the cursor into the
    // accumulator; false with the reader's error text.
    bool ReadFrame(const ImageListEntry& entry, const std::string& name);
    // Writes the accumulated frame of the entry: empty or the error text.
    std::string WriteFrame(const std::string& outName, const ImageListEntry& entry);

    int32_t converted_ = 0;
    NewStr metadata_;  // what the reader reports of the frame, written with it
};
