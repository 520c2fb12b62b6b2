// The alignment's set-up on an image document (see AlignSetup.h).
#include "imagedoc/AlignSetup.h"

#include "align/StarList.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"

int32_t DetectMasterStars(ImageDocument& doc, const StarDetectSettings* settings, const Arry* image, bool force,
                          int distortionMode)
{
    StarList& stars = doc.Alignment().masterStars;
    if (!force && stars.HasStars())
        return stars.Count();
    if (settings)
        stars.settings = *settings;
    const Arry* source = image ? image : doc.GetImageArray();
    if (!source) {
        stars.FreeStars();
        return 0;
    }
    const int32_t format = doc.EffectiveFormat();
    stars.DetectInImage(*source, format, nullptr, false);
    if (distortionMode == 0 && doc.List().HasMaster()) {
        stars.ApplyDistortion(doc.List().GetEntry(doc.List().Master_Index).Trans);
    } else if (distortionMode == 1 && doc.Distortion().Array().Rank() == 2) {
        TRANS correction;
        correction.FromDistortionTemplate(doc.Distortion().Array());
        stars.ApplyDistortion(correction);
    }
    return stars.Count();
}
