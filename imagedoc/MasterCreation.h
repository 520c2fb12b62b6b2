// One build of a calibration master by the image document: where the frames
// come from (a chosen file list, the image list or the current image), the
// accumulator set up for the kind, the summing of the current image or the
// master-sum job for a list, and at the end the post-processing, the merge
// with the existing master by weight, the description and the installation.
// The window asks for the options in between and runs the job.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "calib/FrameAccumulator.h"
#include "calib/MasterBuild.h"

class DroppedFiles;
class ImageDocument;
class MasterSumHost;
class MasterSumJob;

class MasterCreation {
public:
    static constexpr const char* kNoImagesText =
        "Es sind keine Bilder zur Verarbeitung in der Bilderliste eingetragen!";

    // files: the chosen files, or null for the image list of the document
    // (its current image when the list is inactive or empty).
    MasterCreation(ImageDocument& doc, int kind, bool add, const DroppedFiles* files);
    ~MasterCreation();
    MasterCreation(const MasterCreation&) = delete;
    MasterCreation& operator=(const MasterCreation&) = delete;

    int Kind() const { return kind_; }
    // r = kind & 7: the master record built into.
    int Record() const { return kind_ & 7; }
    // The frames are the document's current image.
    bool FromCurrentImage() const { return files_ == nullptr; }
    const DroppedFiles* Frames() const { return files_; }
    // The weight of the existing master (0 unless added to one with an image).
    double ExistingWeight() const { return existingWeight_; }
    // Bayer pattern of the view's format, -1 without a mosaic.
    int Pattern() const { return pattern_; }
    // The selection count of the list: n selected entries, else -1.
    int32_t ProperSelection() const { return selection_; }
    // Source flags of the option dialogs.
    uint32_t SourceFlags() const { return sourceFlags_; }

    // The dialog's choices, filled in by the caller before Prepare.
    DarkBuildOptions dark;
    FlatBuildOptions flat;
    HotPixelBuildOptions hot;
    bool rawMaster = false;     // dark, hot pixels: a raw master
    bool useSelection = false;  // "&Nur die ausgewählten Bilder der Liste verwenden"

    // Sets up the accumulator for the kind and the options; call it first
    // after the options are known.
    void Prepare();
    // Adds the current image; false when it has none or does not fit.
    bool SumCurrentImage();
    // The job that sums a list; run it to its end before Finish.
    std::unique_ptr<MasterSumJob> MakeSumJob(MasterSumHost* host);
    // Whether anything was summed.
    uint32_t FrameCount() const { return acc_.frameCount; }
    // Whether w may be used as the existing master's weight.
    bool WeightUsable(double w) const { return build_->WeightUsable(w); }

    // Post-processing, merge by weight w, description and installation;
    // the boxes to show are in Messages(). Exceptions reach the caller
    // with nothing installed.
    void Finish(double w, BuildProgress* progress);
    const std::vector<BuildMessage>& Messages() const { return build_->messages; }
    const std::string& Params() const { return build_->params; }
    FrameAccumulator& Accumulator() { return acc_; }

private:
    ImageDocument& doc_;
    int kind_;
    bool add_;
    const DroppedFiles* files_;
    double existingWeight_ = 0.0;
    int pattern_ = -1;
    int32_t selection_ = -1;
    uint32_t sourceFlags_ = 0;
    FrameAccumulator acc_;
    std::optional<MasterBuild> build_;  // made by Prepare
};
