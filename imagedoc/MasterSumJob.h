// The master-sum job: adds the frames of a file list or of the image list
// into the accumulator of a master build, one frame per step. Files with
// several frames are added frame by frame; an image list with a frame
// number takes only the marked entries and the master inside the block.
#pragma once

#include <cstdint>
#include <string>

#include "base/Arry.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ListFrameJob.h"

class DroppedFiles;
class FrameAccumulator;
class ImageList;

// The window's side of a running master sum: the file error box of a frame
// that could not be read or added, and the frames of a video.
class MasterSumHost : public FrameErrorHost {
public:
    // Which frames of a video to take: 0 all, 1 the listed ones, 2 the
    // listed ones without the first; negative cancels the job.
    virtual int32_t AskVideoFrames(bool withoutFirst) = 0;
};

// An image list's entries are walked in the job's own copy of the list
// (list), a file list by its names; the reader is the walk's.
class MasterSumJob : public ListFrameJob {
public:
    static constexpr const char* kCaption = "Korrekturbild wird berechnet:";
    static constexpr const char* kProgressTemplate = "%%d von %d Bildern addiert";

    // files is a plain file list or an ImageList (then its entry records
    // count); frames is the selection count (-1 every frame). Neither the
    // list nor the accumulator is owned.
    MasterSumJob(const DroppedFiles& files, FrameAccumulator& acc, int32_t frames, const ImageViewParams& view,
                 MasterSumHost* host);

    StepResult Step() override;

    int32_t Added() const { return added_; }

protected:
    // Sets the progress text and range and rewinds.
    void OnPrepare() override;

private:
    StepResult StepFile();
    StepResult StepEntry();
    // Opens frame index of name and adds it: null or the error text.
    std::string AddOne(const std::string& name, int32_t frameIndex);
    // Counts the frames of a new file; false when the frame choice was cancelled.
    bool NewFile(const std::string& name);

    const DroppedFiles& files_;
    const bool entries_;       // files_ is an image list
    FrameAccumulator& acc_;
    int32_t frames_;
    MasterSumHost* host_;
    int32_t position_ = 0;
    int32_t added_ = 0;
    int32_t framesLeft_ = 0;
    int32_t frameIndex_ = 0;
    int32_t choice_ = -1;      // video frame choice, -1 not asked
    Arry frameList_;           // slot 0 the count, then the frame indices
    int32_t listCursor_ = -1;  // next slot of frameList_ in use, -1 none
};
