// The master-sum job (see MasterSumJob.h): file lists frame by frame with
// the video frame choice, image lists entry by entry within the block.
#include "imagedoc/MasterSumJob.h"

#include "base/ProgressInfo.h"
#include "calib/FrameAccumulator.h"
#include "data/DroppedFiles.h"
#include "data/UnknownFile.h"
#include "imagedoc/ImageImport.h"
#include "stack/ImageList.h"


namespace {

// A plain file list gets the shared empty list, which is static because the result is a reference.
const ImageList& EntriesOf(const DroppedFiles& files)
{
    static const ImageList kNone;
    const auto* list = dynamic_cast<const ImageList*>(&files);
    return list ? *list : kNone;
}

} // namespace

MasterSumJob::MasterSumJob(const DroppedFiles& files, FrameAccumulator& acc, int32_t frames,
                           const ImageViewParams& view, MasterSumHost* host)
    : ListFrameJob(EntriesOf(files), view, OwnCopy{}), files_(files),
      entries_(dynamic_cast<const ImageList*>(&files) != nullptr), acc_(acc), frames_(frames), host_(host)
{
}

// Clearing choice_ makes a job that is prepared again ask its video question again.
void MasterSumJob::OnPrepare()
{
    const int32_t n = frames_ >= 0 ? frames_ : files_.Count();
    if (progress_)
        progress_->SetCountText(kProgressTemplate, n);
    position_ = 0;
    added_ = 0;
    framesLeft_ = 0;
    choice_ = -1;
    listCursor_ = -1;
}

StepResult MasterSumJob::Step()
{
    if (position_ >= files_.Count())
        return StepFinished;
    return entries_ ? StepEntry() : StepFile();
}

// An empty string means the frame was added, so a failed open without a text of its own gets the
// default message; otherwise it would count as a success.
std::string MasterSumJob::AddOne(const std::string& name, int32_t frameIndex)
{
    if (!reader.Open(name.c_str(), frameIndex, true, FileKindUnknown)) {
        const char* text = reader.ErrorText();
        return text[0] ? text : "Die Datei konnte nicht gelesen werden!";
    }
    const char* error = acc_.AddFrame(reader);
    return error ? error : "";
}

bool MasterSumJob::NewFile(const std::string& name)
{
    frameIndex_ = 0;
    listCursor_ = -1;
    frameList_ = Arry();
    const int n = GetImageFileFrameCount(name.c_str(), FileKindUnknown, &frameList_);
    // A count of 0 still gives one try, so that opening the file can report the error; a negative
    // count is used by its size.
    framesLeft_ = n == 0 ? 1 : (n < 0 ? -n : n);
    if (n <= 0 || frameList_.IsEmpty())
        return true;
    const int32_t listed = FrameListSlot(frameList_, 0);
    int32_t choice = 1;
    // The question comes up only if the list leaves out frames, and once per job: choice_ keeps
    // the answer for later files. Without a host the answer is 0.
    if (listed != n) {
        if (choice_ < 0)
            choice_ = host_ ? host_->AskVideoFrames(listed > 1) : 0;
        choice = choice_;
    }
    if (choice < 0)
        return false;
    if (choice == 0) {
        // Starts at the first listed frame and runs on to the last of the file: with 100 frames
        // and a first listed index of 10, 90 are left.
        frameIndex_ = FrameListSlot(frameList_, 1);
        framesLeft_ = n - frameIndex_;
    } else {
        // Slot 0 holds the count, so the indices start at slot 1. With 5 listed frames choice 1
        // reads slots 1 to 5, choice 2 slots 2 to 5, which leaves 4.
        listCursor_ = choice == 2 ? 2 : 1;
        framesLeft_ = listed - (listCursor_ - 1);
    }
    if (framesLeft_ > 1 && progress_)
        progress_->SetCountText(kProgressTemplate, framesLeft_);
    return true;
}

// One call adds at most one frame; position_ moves on only when the file's frames are used up or
// one of them failed.
StepResult MasterSumJob::StepFile()
{
    const std::string name = files_.Name(position_);
    if (framesLeft_ <= 0) {
        if (!NewFile(name))
            return StepFailed;
        if (framesLeft_ <= 0) {
            ++position_;
            return added_;
        }
    }
    // A listed frame replaces the running index, which otherwise just counts up.
    if (listCursor_ >= 0)
        frameIndex_ = FrameListSlot(frameList_, static_cast<uint32_t>(listCursor_++));
    const std::string error = AddOne(name, frameIndex_);
    ++frameIndex_;
    --framesLeft_;
    if (!error.empty()) {
        if (host_)
            host_->FileError(name, error);
        ++position_;
        // Drops the rest of the file, so the next step opens a new one; frames of it already added
        // stay in the sum.
        framesLeft_ = 0;
        return StepPaused;
    }
    if (framesLeft_ <= 0)
        ++position_;
    ++added_;
    return added_;
}

// Entries come from the job's own list but names and count from files_, so both must keep the same
// order while the job runs.
StepResult MasterSumJob::StepEntry()
{
    if (frames_ >= 0) {
        int32_t first = 0, stop = 0;
        list->GetRange(first, stop);
        if (position_ < first)
            position_ = first;
        else if (position_ >= stop)
            return StepFinished;
        if (position_ >= files_.Count())
            return StepFinished;
        const ImageListEntry e = list->GetEntry(position_);
        // The master is taken even when it is not marked. A skipped entry uses up a step without
        // opening its file.
        if (!e.IsMarked() && position_ != list->Master_Index) {
            ++position_;
            return added_;
        }
    }
    const ImageListEntry e = list->GetEntry(position_);
    const std::string name = files_.Name(position_);
    const std::string error = AddOne(name, static_cast<int32_t>(e.Frameindex));
    ++position_;
    if (!error.empty()) {
        // Gives the reader the text as well, since the error may have come from the accumulator.
        reader.SetError(error.c_str());
        if (host_)
            host_->FileError(name, error);
        return StepPaused;
    }
    ++added_;
    return added_;
}
