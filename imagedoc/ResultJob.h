// A stepped job that computes an image and shows it at its last step, as
// the transformation and the Bayer decoding do: the document changes at
// that step only, so a run ended before it leaves the window as it was.
#pragma once

#include "base/Arry.h"
#include "base/SteppedJob.h"

class ImageDocument;

class ResultJob : public SteppedJob {
public:
    static constexpr const char* kProgressTemplate = "%%d von %d Schritten berechnet";

    // After a finished run: the document that shows the result, or null when
    // nothing could be made: then Error() is the text to show, or null for a
    // failure the document reported itself.
    ImageDocument* Target() const { return target_; }
    const char* Error() const { return error_; }

protected:
    // The number of steps, the last one showing the result.
    virtual int StepCount() const = 0;
    // Rewinds, lets go of a former result and sets the progress count.
    void OnPrepare() override;
    // Lets go of the result; the document keeps whatever it held.
    void OnFinish(int endCode) override;

    int next_ = 0;
    Arry result_;
    ImageDocument* target_ = nullptr;
    const char* error_ = nullptr;
};

// Runs the job to its end in one call: its target, *error its error text.
ImageDocument* RunToResult(ResultJob& job, const char** error);
