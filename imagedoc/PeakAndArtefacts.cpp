// The peak analysis and the Bayer-artefact correction on a document (see
// PeakAndArtefacts.h).
#include "imagedoc/PeakAndArtefacts.h"

#include "base/ArryDim.h"
#include "calib/ImageCompute.h"
#include "calib/PeakFit.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"

#include <algorithm>

// Reports the peak in a marked region plane by plane, and measures and corrects Bayer artefacts.
// The analysis works on a copy of the current image and returns false if no colour is active or no
// copy can be had. For the artefacts, parameters estimated from the displayed bitmap are turned
// into a factor table, which is applied to a freshly computed image that the document then shows
// as a result.
bool AnalysePeak(const ImageDocument& doc, const SubFieldRange region[2], std::string& report)
{
    const uint16_t flags = doc.View().currentParams->correctionFlags;
    const bool channel[3] = {(flags & kCorrRedActive) != 0, (flags & kCorrGreenActive) != 0,
                             (flags & kCorrBlueActive) != 0};
    Arry image;
    if (!(channel[0] || channel[1] || channel[2]) || !doc.CopyCurrentImage(image, true, false))
        return false;
    const uint16_t format = doc.EffectiveFormat();
    const bool bayer = (format & kFormatBayer) != 0;
    const uint32_t width = image.GetDimSize(0), height = image.GetDimSize(1);
    SubFieldRange r[2] = {region[0], region[1]};
    ExpandPeakRegion(r, width, height, bayer);
    report = kPeakReportHeader;
    for (int plane = 0; plane < (bayer ? 4 : 3); ++plane) {
        // A Bayer image has four planes, and plane 3 shares the green switch with plane 1.
        if (!channel[plane == 3 ? 1 : plane])
            continue;
        PlaneColorPeak peak;
        // A plane that cannot be extracted is left out; the report may then hold just its header,
        // still with success.
        if (!peak.Extract(image, format, plane, r))
            continue;
        AppendPeakReportLine(report, plane, peak, FitPlanePeak(peak), height);
    }
    return true;
}

bool MeasureBayerArtefacts(const ImageDocument& doc, ArtefaktParams& params)
{
    if (!doc.Display().viewDib)
        return false;
    EstimateBayerArtefacts(params, *doc.Display().viewDib, doc.Sections().GetActiveSubField());
    return true;
}

ImageDocument* CorrectBayerArtefacts(ImageDocument& doc, const ArtefaktParams& params)
{
    const SubFieldRange* active = doc.Sections().GetActiveSubField();
    // An active section is set aside unless the correction is limited to it. The image, the
    // factors and the final display call must all follow this same choice, or the factors would
    // refer to a different area than the pixels.
    const bool setAside = active && !(params.flags & kArtefaktSectionOnly);
    SubFieldRange section[2];
    if (active)
        std::copy(active, active + 2, section);
    Arry image;
    if (!doc.ComputeImage(&image, setAside ? uint32_t(kComputeWholeImage) : 0u))
        return nullptr;
    uint32_t table[4][3];
    params.MakeFactors(table, false, active && !setAside ? section : nullptr);
    ApplyBayerArtefactFactors(image, table);
    return doc.ShowResultWithText(std::move(image), (params.flags & kArtefaktNewWindow) != 0, kBayerArtefactText,
                                  false, active && !setAside);
}
