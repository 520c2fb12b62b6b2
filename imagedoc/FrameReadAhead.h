// Two frame readers that take turns, so that a job reads its next frame while
// the kernels of the current one run: the current frame's work runs on the
// calling thread, and one member of the team of its first chunked loop
// (ForChunks) opens the next frame in the other reader while the others take
// the loop's chunks. Both sides end within the call, so no thread outlives
// the job's step, and the team is the program's one top-level team. Where the
// read on its one thread takes longer than the kernels, the next frame is
// read first on all cores and the kernels run after it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image/ImageFileIter.h"

class CorrIterCopy;

class FrameReadAhead {
public:
    // first is the job's own reader; its decoding settings are the ones
    // every frame is read with.
    explicit FrameReadAhead(ImageFileIter& first);
    FrameReadAhead(const FrameReadAhead&) = delete;
    FrameReadAhead& operator=(const FrameReadAhead&) = delete;

    // The reader of the frame being processed.
    ImageFileIter& Current() { return *readers_[current_]; }
    const ImageFileIter& Current() const { return *readers_[current_]; }

    // Opens the frame in the current reader, with the calibration's raw
    // dark and bad-pixel map, unless the other reader already opened that
    // frame ahead: then the readers change places and the ahead read's
    // answer (its error text included) is the answer.
    bool Open(const std::string& name, int32_t frameIndex, CorrIterCopy& calibration);

    // Runs work on this thread. With more than one thread and a next frame
    // in another file, the other reader opens that frame beside it, or
    // before it on all cores (ReadOrder; frames of one container are read in
    // their order, by one reader). An exception of work is rethrown after
    // both sides are done; a failed or throwing read ahead is forgotten, so
    // the frame's own step meets it.
    // beside (when given) runs on a member of work's first chunked loop as
    // well, before the read there; it must touch nothing work touches.
    void RunBeside(const std::function<void()>& work, const std::string& nextName, int32_t nextFrame,
                   CorrIterCopy& calibration, const std::function<void()>& beside = nullptr);

    // How RunBeside reads ahead: chosen step by step from the shortest times
    // of the job's steps so far (a read beside that outlasts the work makes
    // the next step read first, and reading first stays while its time and
    // the work's are below the longer of the read beside and the work), or
    // always beside, or always first.
    enum class ReadOrder { kChosen, kBeside, kFirst };
    void SetReadOrder(ReadOrder order) { order_ = order; }

    // Both readers may keep grey frames one sample a pixel, in the form
    // given (a GreyFrameForm; true: the array's layout).
    void SetGreyFrames(uint8_t form)
    {
        readers_[0]->greyFrames = form;
        readers_[1]->greyFrames = form;
    }

    // Forgets the frame read ahead and lets go of both readers' frames.
    void Drop();
    // True while a frame read ahead waits for its step.
    bool HasAhead() const { return hasAhead_; }
    // True while the frame of name and frameIndex, read ahead, waits for its
    // step and was opened.
    bool HoldsAhead(const std::string& name, int32_t frameIndex) const
    {
        return hasAhead_ && aheadOk_ && aheadFrame_ == frameIndex && aheadName_ == name;
    }

private:
    ImageFileIter& Other() { return *readers_[1 - current_]; }
    // The other reader set up as the current one, with the calibration's
    // raw dark and bad-pixel map (before its read starts).
    void PrepareOther(CorrIterCopy& calibration);
    void ForgetAhead();
    // True when the next read goes first (see ReadOrder).
    bool ReadFirst() const;
    // The other reader opens the frame ahead: 1 opened, 0 failed (its error
    // text set), -1 the open threw.
    int ReadOther(const std::string& name, int32_t frame);
    // The answer of ReadOther kept for the frame's Open, unless it threw.
    void KeepAhead(int answer, const std::string& name, int32_t frame);

    ImageFileIter second_;
    ImageFileIter* readers_[2];
    int current_ = 0;
    std::string currentName_; // the file of the current reader's frame
    bool hasAhead_ = false;
    bool aheadOk_ = false;
    std::string aheadName_;
    int32_t aheadFrame_ = -1;
    ReadOrder order_ = ReadOrder::kChosen;
    // The shortest seconds of a read beside, a read first and the work
    // (below 0: none yet).
    double besideSeconds_ = -1.0, firstSeconds_ = -1.0, workSeconds_ = -1.0;
};
