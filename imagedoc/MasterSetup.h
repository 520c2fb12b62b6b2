// The build of a calibration master as a use case on an image document,
// without a screen: what the kind's option dialog answered as one parameter
// struct, the questions the build asks (the summing job's run, frame
// errors, the existing master's weight, the boxes), and the build itself in
// one call on top of MasterCreation, which knows the frames and the facts
// the dialog is set up from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calib/MasterBuild.h"
#include "image/RawDecodeParams.h"
#include "imagedoc/MasterCreation.h"
#include "imagedoc/MasterSumJob.h"

class DroppedFiles;
class ImageDocument;

// The answers of the kind's option dialog.
struct MasterParams {
    DarkBuildOptions dark;     // the dark dialog's values
    FlatBuildOptions flat;     // the flat dialog's values; patternIndex is the radio's display index
    HotPixelBuildOptions hot;  // the hot-pixel dialog's values
    // The option word masked by the enabled boxes: flat 0x08 subtract the
    // dark, 0x400 only the selected entries; dark 0x04 limits relative to the
    // existing dark, 0x02 only the selected entries; hot pixels 0x01 only the
    // selected entries.
    uint32_t options = 0;
    bool rawMaster = false;    // dark, hot pixels: a raw master
    double weight = 0.0;       // of the existing dark or flat
    RawDecodeParams decode;    // gain and offset of deep frames (source flag 0x01)
};

// What the build asks.
class MasterSetupQuestions : public MasterSumHost {
public:
    // Prepares the summing job and runs it to its end; false when it was
    // cancelled.
    virtual bool RunSumJob(MasterSumJob& job) = 0;
    // The existing master's weight cannot be used with this count of
    // frames: asked again; false cancels.
    virtual bool AskWeightAgain(double& weight) = 0;
    // The progress windows of the steps after the summing; null: none.
    virtual BuildProgress* Progress() = 0;
    // A box of the finished build.
    virtual void ShowMessage(const BuildMessage& message) = 0;
};

// The answers of a run without a user: the summing job run in a loop that
// goes on past frames it could not read, the weight never asked again,
// frame errors and the build's boxes collected.
class HeadlessMasterQuestions : public MasterSetupQuestions {
public:
    void FileError(const std::string& fileName, const std::string& text) override;
    int32_t AskVideoFrames(bool withoutFirst) override;
    bool RunSumJob(MasterSumJob& job) override;
    bool AskWeightAgain(double& weight) override;
    BuildProgress* Progress() override { return nullptr; }
    void ShowMessage(const BuildMessage& message) override;

    std::vector<std::string> fileErrors;
    std::vector<BuildMessage> messages;
};

class MasterSetup {
public:
    // files: the chosen files, or null for the document's image list (its
    // current image when the list is inactive or empty).
    MasterSetup(ImageDocument& doc, int kind, bool add, const DroppedFiles* files);

    // What the dialog is set up from.
    const MasterCreation& Facts() const { return creation_; }
    // The answers preset: the existing master's weight and the view's
    // decoding.
    MasterParams Preset() const;

    // Sums the frames, merges with the existing master by weight, describes
    // and installs the new master; false when nothing was built (cancelled,
    // no image, nothing summed). Exceptions reach the caller with nothing
    // installed.
    bool Build(const MasterParams& params, MasterSetupQuestions& questions);
    // Whether the built master is a raw master.
    bool RawMaster() const { return creation_.rawMaster; }

private:
    ImageDocument& doc_;
    MasterCreation creation_;
};
