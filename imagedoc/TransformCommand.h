// The image transformation as a use case on an image document, without a
// screen: whole-block reduction (or the reducing decoding of a mosaic) and
// quarter turns, or resampling for free angles, other scales and colour
// shifts; then mirrors and the channel filters, the result shown with its
// description. A stepped job, so that a progress dialog can pause and
// cancel it between its steps; the document is changed by the last step only.
#pragma once

#include <string>

#include "imagedoc/ImageTransform.h"
#include "imagedoc/ResultJob.h"

class ImageDocument;

class TransformJob : public ResultJob {
public:
    // doc is not owned and must outlive the job.
    TransformJob(ImageDocument& doc, const TransformSettings& s);

    // Source, geometry, one step per filtered channel, and showing the result.
    StepResult Step() override;

protected:
    int StepCount() const override { return 3 + FilterSteps(); }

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
    std::string debayerText_;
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
