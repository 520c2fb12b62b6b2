// The alignment's set-up on an image document (see AlignSetup.h).
#include "imagedoc/AlignSetup.h"

#include "align/StarList.h"
#include "image/ColourPlaneIter.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"

#include <optional>
#include <string>

namespace {

// The master's stars found in source (none without one) with the format
// word, the correction distortionMode names applied (see DetectMasterStars).
int32_t DetectInto(ImageDocument& doc, const StarDetectSettings* settings, const std::optional<PlaneSource>& source,
                   int32_t format, int distortionMode)
{
    StarList& stars = doc.Alignment().masterStars;
    // The settings are stored before the source is looked at, so they stay changed even when there
    // is nothing to search.
    if (settings)
        stars.settings = *settings;
    // Without a source the old stars are freed, so the list agrees with the returned 0.
    if (!source) {
        stars.FreeStars();
        return 0;
    }
    stars.DetectInImage(*source, format, nullptr, false);
    // Mode 0 without a list master, like mode 1 without a two-dimensional template, leaves the
    // stars at their detected positions.
    if (distortionMode == 0 && doc.List().HasMaster()) {
        stars.ApplyDistortion(doc.List().GetEntry(doc.List().Master_Index).Trans);
    } else if (distortionMode == 1 && doc.Distortion().Array().Rank() == 2) {
        TRANS correction;
        correction.FromDistortionTemplate(doc.Distortion().Array());
        stars.ApplyDistortion(correction);
    }
    return stars.Count();
}

} // namespace

int32_t DetectMasterStars(ImageDocument& doc, const StarDetectSettings* settings, const Arry* image, bool force,
                          int distortionMode)
{
    StarList& stars = doc.Alignment().masterStars;
    // When stars are known and force is false, the call returns at once: settings, image and
    // distortionMode then have no effect.
    if (!force && stars.HasStars())
        return stars.Count();
    const Arry* source = image ? image : doc.GetImageArray();
    return DetectInto(doc, settings, source ? std::optional<PlaneSource>(*source) : std::nullopt,
                      doc.EffectiveFormat(), distortionMode);
}

bool OpenListMaster(ImageDocument& doc, ImageFileIter& frame)
{
    const ImageList& list = doc.List();
    if (!list.HasMaster())
        return false;
    const std::string name = list.Name(list.Master_Index);
    // Has to be set before the open call, which reads the frame through this reader.
    frame.greyFrames = true;
    return doc.OpenImageFile(frame, name.c_str(), static_cast<int32_t>(list.GetEntry(list.Master_Index).Frameindex),
                             true);
}

// Has no shortcut for known stars, unlike DetectMasterStars without force: each call replaces or
// frees the list. The count is that of the stars just found.
int32_t DetectMasterStarsInFrame(ImageDocument& doc, const StarDetectSettings* settings, ImageFileIter& frame,
                                 int distortionMode)
{
    // The format word the document gives a file it has read.
    return DetectInto(doc, settings, PlaneSource::OfFrame(frame), GetImageDataFormat(*doc.View().currentParams, 0),
                      distortionMode);
}
