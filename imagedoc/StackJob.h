// The state of one running stack: the frame cursor over the list, the job's
// own frame list, the accumulator of the pass, the calibration and the
// master copy. One frame per step: read, calibrate, add; frames the Bayer
// drizzle cannot take yet are deferred to a second round; at each pass end
// the result window decides on another pass through StackPassEnds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "align/MatchSettings.h"
#include "align/StarList.h"
#include "base/Arry.h"
#include "image/GreyBlock.h"
#include "imagedoc/FrameReadAhead.h"
#include "imagedoc/ListFrameJob.h"
#include "stack/ImageList.h"
#include "stack/StackAccumulator.h"
#include "stack/StackCombineSettings.h"

class ImageViewParams;
class StackJob;

// The result window's side of a running stack.
class StackPassEnds : public FrameErrorHost {
public:
    // Answers of PassDone.
    enum : int { PassFinish = 0, PassDiscard = 16, PassAgain = 17 };

    virtual ~StackPassEnds() = default;
    // The end of a pass: PassAgain for another clipping pass, PassDiscard to
    // give the stack up, anything else finishes it.
    virtual int PassDone(StackJob& job) = 0;
    // Weighted stacking of a frame without weights: a constant weight
    // (1..65535, preset with the last answer); false when cancelled.
    virtual bool AskConstantWeight(const std::string& fileName, int32_t& weight) = 0;
    // A frame aligned while it was stacked, for the source window's list.
    virtual void FrameAligned(const ImageListEntry& entry, const std::string& fileName) = 0;
};

// Until the clipping decisions exist: a plain stack ends after its pass,
// a sigma-clipped one runs its second pass once.
class PlainPassEnds : public StackPassEnds {
public:
    int PassDone(StackJob& job) override;
    void FileError(const std::string& fileName, const std::string& text) override;
    // Takes the preset (the last answer) without asking.
    bool AskConstantWeight(const std::string& fileName, int32_t& weight) override;
    void FrameAligned(const ImageListEntry& entry, const std::string& fileName) override;

    std::string lastFileError;
    std::vector<std::string> alignedFiles;
};

// The bits of StackJob::flags.
enum StackJobFlag : int {
    StackJobIterate = 1,       // spread clipping: another pass follows
    StackJobShowEachPass = 2,  // spread clipping: each pass's mean is shown
    StackJobSpreadAnswers = StackJobIterate | StackJobShowEachPass,
    StackJobShowFirstMean = 4, // the first pass's mean is shown
    StackJobExternalStart = 8, // spread clipping starts from another window's mean
};

class StackJob : public ListFrameJob {
public:
    static constexpr const char* kProgressTemplate = "%%d von %d Bildern verarbeitet";
    static constexpr const char* kDiscardTemplate = "%%d von %d Bildern aufaddiert, %d Bilder verworfen";

    int phase = 0;            // 1 frames deferred, 2 the second round runs
    int weightMode = -1;      // -1 follow the stack options
    int32_t backgroundCount = 0;
    int flags = StackJobSpreadAnswers; // StackJobFlag bits
    bool masterPending = false;
    bool alignNow = false;    // the frame under the cursor is aligned as it is stacked
    StackAccumulator accumulator;
    // The master kept for later passes as packed pixels; a grey master of a
    // stack that samples grey frames is kept as its samples instead (see
    // KeepMaster), and masterCopy stays empty.
    Arry masterCopy;
    std::string description;
    StackCombineSettings combine;
    MatchSettings alignSettings;
    StarList masterStars;     // stars only while frames are aligned on the fly
    std::string alignLog;
    StackPassEnds* passEnds = nullptr;
    int viewFormat = 0;
    // The form the readers keep grey frames in where the sums sample them
    // as they are (a GreyFrameForm). The resampler reads columns and rows
    // alike, to the bit; columns cost a turn of the file's rows on the way
    // in, but their wide blocks sample a frame faster than the runs of rows,
    // which more than pays for it.
    uint8_t greyForm = kGreyColumns;

    StackJob(ImageList& source, const ImageViewParams& view);

    // The reader of the frame being added: the job's reader and a second one
    // take turns, the other reading the next frame meanwhile.
    ImageFileIter& Frame() { return readAhead_.Current(); }
    const ImageFileIter& Frame() const { return readAhead_.Current(); }

    // With master stars, frames without any alignment are taken too, to be
    // aligned as they are stacked.
    bool NextFrame(bool excludeMaster) override;

    // The master image at the start of the stack. With an external start
    // mean the first pass clips already: the master is only added (and
    // kept), unless it is only a template.
    void PrepareMaster(const Arry& master, bool externalStart = false);
    bool AddImage(const Arry& image);
    // Hands a copy of image to the reader; the entry it is added through:
    // the reference's placement without its shift (a rotated reference
    // keeps only the unit linear part).
    ImageListEntry AdoptImage(const Arry& image);
    bool AddPendingMaster(bool value);
    // True when a master is kept (as pixels or as grey samples).
    bool HasKeptMaster() const;
    // Adds the frame the reader holds through entry e; false when the
    // frame was deferred to the second round.
    bool AddEntryFrame(const ImageListEntry& e, uint16_t limit);
    // Reads and adds the frame under the cursor; false when it could not
    // be read.
    bool ProcessFrame();
    void RestartPass();
    std::string PassCaption() const;

    StepResult Step() override;

    int32_t Discarded() const { return discarded_; }
    // True while the frame of the next step waits read ahead.
    bool NextFrameReadAhead() const { return readAhead_.HasAhead(); }
    int32_t Total() const { return total_; }

    // The answer of the last constant-weight question (1 at the start).
    static int32_t lastConstantWeight;

protected:
    // Counts the frames, sets the progress text and rewinds to the first.
    void OnPrepare() override;
    // Lets go of the frames of both readers.
    void OnFinish(int endCode) override;

private:
    void MarkStacked(int32_t p);
    // Keeps the master for later passes: as its grey samples (a quarter of
    // its packed pixels) when samples may be kept, the stack samples grey
    // frames and every pixel is grey; else as a copy of its pixels.
    // heldByReader: the current reader holds the master's grey samples.
    void KeepMaster(const Arry& master, bool samples, bool heldByReader = false);
    // Adds the kept master as AddImage adds an image.
    bool AddKeptMaster();
    // The kept master handed to the reader, and the entry it is added
    // through; false when the reader cannot take it.
    bool AdoptKeptMaster(ImageListEntry& e);
    // Adds the image the reader was handed (AdoptImage, AdoptKeptMaster).
    bool AddAdopted(const ImageListEntry& e);
    // The position of a pass's first frame, -1 none.
    int32_t FirstFrameOfPass();
    // The entry an image handed to the reader is added through.
    ImageListEntry ImageEntry() const;
    // The position of the frame after this one, -1 none.
    int32_t PeekNextFrame();
    // Asks the system to read the file of the frame after this one.
    void PrefetchNextFrame();
    // Runs work (the master's add at a pass's start) while the other reader
    // reads the pass's first frame, which its step then takes as read;
    // only work where the last step of the pass before read that frame.
    void RunBesideFirstRead(const std::function<void()>& work);
    // Adds the frame the reader holds (the part of ProcessFrame after
    // opening it), while the next frame is read beside it.
    void AddOpenedFrame(ImageListEntry& e, const std::string& name);
    // Aligns the frame the reader holds to the master stars, logging it;
    // true when it has an alignment now.
    bool AlignOnTheFly(ImageListEntry& e, const std::string& name);
    bool Weighted() const;
    // The sums sample grey frames as they are (no weights, no mosaic, no
    // calibration, no alignment on the way): the readers may keep them one
    // sample a pixel.
    bool SamplesGreyFrames() const;
    // The readers' grey form: greyForm where SamplesGreyFrames holds, else
    // packed pixels.
    uint8_t ReaderGreyForm() const { return SamplesGreyFrames() ? greyForm : uint8_t(kGreyNone); }
    // The master may become the sums' start image directly: no section, no
    // full area, unit scale, the reference plain, nothing weighted, no
    // clipping pass.
    bool DirectStart() const;
    // The start image set from image, calibrated; false when it does not fit.
    bool StartFromImage(const Arry& image);
    void RewindCalibration();

    bool deferred_ = false; // the frame of this step waits for the second round
    int32_t firstAhead_ = -1; // the next pass's first frame, read at the pass's last step
    int32_t discarded_ = 0;
    int32_t total_ = 0;
    ImageFileIter masterGrey_; // the kept master's grey samples
    FrameReadAhead readAhead_{reader};
};
