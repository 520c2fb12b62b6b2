// The image transformation as a use case on an image document, without a
// screen: whole-block reduction (or the reducing decoding of a mosaic) and
// quarter turns, or resampling for free angles, other scales and colour
// shifts; then mirrors and the channel filters, the result shown with its
// description. A stepped job, so that a progress dialog can pause and
// cancel it between its steps; the document is changed by the last step only.
#pragma once

#include <string>

#include "base/Arry.h"
#include "base/SteppedJob.h"
#include "imagedoc/ImageTransform.h"

class ImageDocument;

class TransformJob : public SteppedJob {
public:
    static constexpr const char* kProgressTemplate = "%%d von %d Schritten berechnet";

    // doc is not owned and must outlive the job.
    TransformJob(ImageDocument& doc, const TransformSettings& s);

    // Source, geometry, one step per filtered channel, and showing the result.
    StepResult Step() override;

    // After a finished run: the document that shows the result, or null when
    // nothing could be made: then Error() is the text to show, or null for a
    // failure the document reported itself.
    ImageDocument* Target() const { return target_; }
    const char* Error() const { return error_; }

protected:
    // Counts the steps, sets the progress text and lets go of a former result.
    void OnPrepare() override;
    // Lets go of the result; the document keeps whatever it held.
    void OnFinish(int endCode) override;

private:
    bool MakeSource();
    bool ShowResult();
    int FilterSteps() const;

    ImageDocument& doc_;
    TransformSettings settings_;
    TransformPlan plan_;
    uint16_t format_ = 0;
    bool mosaic_ = false;
    bool undecoded_ = false;
    bool useSection_ = false;
    int sourcePattern_ = 0;
    int next_ = 0;
    Arry result_;
    std::string debayerText_;
    ImageDocument* target_ = nullptr;
    const char* error_ = nullptr;
};

// Transforms the current image (inside the active section unless the whole
// image is kept) in one call: runs the job to its end. The document that
// shows the result, or null when nothing could be made: then *error is the
// text to show, or null for a failure the document reported itself. A
// mosaic with decoding "none" stays a mosaic with its phase turned; a
// decoded one loses the Bayer bit. With the view's settings applied before
// the transformation the computed image is transformed, its masters applied
// once; applying them after the transformation is the window's step on the
// result.
ImageDocument* TransformImage(ImageDocument& doc, const TransformSettings& s, const char** error);
