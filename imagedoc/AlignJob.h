// The alignment job: walks the image list, opens each selected frame and
// hands it to the image window, which aligns it to the master and writes the
// rating into the job's log line. One frame per step; the log, the progress
// text and the final result go to the window when the job ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "align/MatchSettings.h"
#include "base/Arry.h"
#include "align/StarList.h"
#include "image/ImageViewParams.h"
#include "imagedoc/FrameReadAhead.h"
#include "imagedoc/ListFrameJob.h"
#include "stack/ImageList.h"

class AlignJob;
class JobQuestions;

// The window that aligns the frames of an alignment job.
class AlignReceiver {
public:
    // Answers of AlignFrame.
    enum : int { AlignNothing = 0, AlignStop = 16, AlignGoOn = 17 };

    virtual ~AlignReceiver() = default;
    // Aligns the frame the job has just opened and extends its log line.
    virtual int AlignFrame(AlignJob& job) = 0;
    // At the end: the job's master entry with the master's star values.
    virtual void TakeMasterStars(const ImageListEntry& master, const std::string& name) = 0;
    // At the end: the whole log of the run.
    virtual void ShowAlignResult(const std::string& text) = 0;
};

// The frames walk the job's own copy of the list (list points at frames).
class AlignJob : public ListFrameJob {
public:
    static constexpr const char* kNoFrameText = "Kein Bild erfüllt die Auswahlkriterien!";
    static constexpr const char* kMarkedSkippedText =
        "\r\nDie Bilder sind markiert und \"Schon markierte Bilder ignorieren\" ist gewählt.";
    static constexpr const char* kProgressTemplate = "%%d von %d Bildern ausgerichtet";
    static constexpr const char* kReadErrorCaption = "Fehler beim Lesen von:";

    // The frame cursor (index, cursor, end) holds the position of the frame
    // in hand, the next order number to look at and the end of the range.
    std::string log;            // the line of the frame in hand
    MatchSettings settings;
    StarList masterStars;
    AlignReceiver* window = nullptr;
    JobQuestions* questions = nullptr;
    ImageViewParams params;
    // The distortion-correction template every frame is aligned with; empty
    // without one.
    Arry distortionTemplate;

    AlignJob(const ImageViewParams& view, const ImageList& imageList);

    StepResult Step() override;

    // The reader of the frame in hand: the job's reader and a second one
    // take turns, the other reading the next frame meanwhile. Grey 16-bit
    // frames stay samples (greyFrames), in the file's row order
    // (kGreyRows); GetArray widens them when asked.
    ImageFileIter& Frame() { return readAhead_.Current(); }

    // The stars of the frame in hand, found with settings.detection in image
    // (of format formatWord): found beside the match of the frame before,
    // else now, while the next frame is read beside. found: the count the
    // search gave. The list stays the job's until the next frame's search.
    StarList& FindStars(const PlaneSource& image, int32_t formatWord, int32_t& found);
    // Runs match, the frame in hand's match to the master, beside the search
    // for the next frame's stars when that frame has been read, else here.
    // match must touch neither the job's list nor its frames; the next
    // frame becomes the reader's frame in hand (Frame()), that of the job's
    // next step.
    void MatchBeside(const std::function<void()>& match);
    // The frames whose stars were found beside the match of the frame
    // before, in this run.
    int32_t FoundAhead() const { return foundAhead_; }

    // The log line's head for entry e at number n.
    void LogHead(const ImageListEntry& e, const std::string& name, int32_t n);

    int32_t Aligned() const { return aligned_; }
    int32_t ToAlign() const { return toAlign_; }
    // The whole log so far (the attached log when there is one).
    const std::string& LogText() const { return Log().text; }

protected:
    // Counts the frames to align, sets the progress text and starts the log
    // with the master's line.
    void OnPrepare() override;
    // Lets go of the frame; the master's star values and the log to the window.
    void OnFinish(int endCode) override;

private:
    ProgressLog& Log() { return log_ ? *log_ : ownLog_; }
    const ProgressLog& Log() const { return log_ ? *log_ : ownLog_; }
    // The next frame of the range that the selection accepts; -1 at the end.
    int32_t NextToAlign();
    // The positions and order numbers of up to n frames the selection
    // accepts from order number from on; how many there are.
    int32_t Upcoming(int32_t from, int32_t n, int32_t* positions, int32_t* orders) const;

    // A frame opened by the step before, and its stars when they were found.
    struct Opened {
        int32_t position = -1;
        int32_t order = -1;
        std::unique_ptr<StarList> stars;
        int32_t found = 0;
    };

    int32_t first_ = 0;
    int32_t aligned_ = 0;
    int32_t toAlign_ = 0;
    int32_t foundAhead_ = 0;
    ProgressLog ownLog_;
    FrameReadAhead readAhead_{reader};
    Opened inHand_; // the frame in hand, when the step before opened it
    Opened next_;   // the next frame, opened by MatchBeside
    std::unique_ptr<StarList> stars_; // the stars of the frame in hand
};
