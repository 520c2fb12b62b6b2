// The stack command as a use case on an image document, without a screen:
// the options dialog's answers as one parameter struct, the questions the
// set-up asks, the job it makes (alignment stars for frames aligned on the
// fly, the output geometry through the total-size job, the frame list, the
// accumulator, the section shift, the Bayer-drizzle mode, the description)
// and the start of that job in its result document in one call.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "imagedoc/StackCommand.h"

class Arry;
class ImageDocument;
class StackJob;
class StackPassEnds;
class TotSizeJob;
struct ImageListEntry;
struct StackGeometry;

// What the options dialog answered: its check boxes (record) and numeric
// edits (values); preset from the list and view by PrepareStackParams.
struct StackParams {
    StackOptionsRecord record;
    StackDialogValues values;

    // The options in force: the record's checked boxes that are enabled.
    uint32_t Bits() const { return record.enable & record.checked; }
};

// What the set-up asks while it builds the job.
class StackSetupQuestions {
public:
    virtual ~StackSetupQuestions() = default;
    // Frames not yet aligned are aligned as they are stacked: the
    // document's master stars and match settings are set up; false cancels
    // the stack.
    virtual bool SetUpAlignment(ImageDocument& doc) = 0;
    // Grows geometry by the frames of job through a total-size job run to
    // its end; false when cancelled.
    virtual bool RunTotalSize(StackGeometry& geometry, StackJob& job) = 0;
    // An information box.
    virtual void Inform(const std::string& text, const std::string& caption) = 0;
};

// The answers of a run without a user: the master's stars detected unless
// known, the total-size job run in a loop, information kept in informed.
class HeadlessStackQuestions : public StackSetupQuestions {
public:
    bool SetUpAlignment(ImageDocument& doc) override;
    bool RunTotalSize(StackGeometry& geometry, StackJob& job) override;
    void Inform(const std::string& text, const std::string& caption) override;

    std::string informed;
};

// Whether the document has an image and its list frames besides the master
// to align or stack.
bool ListCanBeStacked(const ImageDocument& doc);

// The dialog's preset as the list and view of doc hold them; the record's
// bits above the stored word stay as the last answer left them.
void PrepareStackParams(ImageDocument& doc, StackParams& params);

// The reference of a stack or conversion: the list's master entry, or the
// default entry with a local image or without a master.
ImageListEntry StackReferenceEntry(const ImageDocument& doc);

// Stores the answers into the list and view of doc (also when they are
// invalid, as the dialog shows them again); the messages of invalid
// combinations, empty when the stack may go on.
std::string ApplyStackParams(ImageDocument& doc, const StackParams& params, bool hasWeights);

class StackSetup {
public:
    StackSetup(ImageDocument& doc, StackSetupQuestions& questions) : doc_(doc), questions_(questions) {}

    // The job over the document's list for image (the copy of the current
    // image the result window starts from); null when cancelled.
    std::unique_ptr<StackJob> MakeJob(const Arry& image, const StackParams& params);

private:
    ImageDocument& doc_;
    StackSetupQuestions& questions_;
};

// How a job starts in its result document.
struct StackStart {
    const Arry* master = nullptr;       // the start image (empty or null: none)
    StackPassEnds* passEnds = nullptr;  // who decides at each pass end
    // A deviation-clipped stack that starts from another window's mean has
    // it set into job.combine here; false gives the stack up. Without it
    // such a stack starts from its own first pass.
    std::function<bool(StackJob& job)> takeExternalMean;
    // False when a progress dialog drives the job: it prepares the job once
    // it shows the job's progress.
    bool prepare = true;
};

// The start in one call: the combiner for sigma or mean-deviation clipping,
// the external start mean, the master image and the job's preparation, so
// that RunJobLoop can run it.
// False when the stack is given up (no external mean was taken).
bool StartStack(StackJob& job, const StackStart& start);
// The same for a stack without an external start mean, prepared.
bool StartStack(StackJob& job, const Arry& master, StackPassEnds& ends);

// The total-size job over the frames of a stack job: the bad pixels of its
// calibration applied to the headers read.
void SetUpTotalSize(TotSizeJob& total, const StackJob& job);
