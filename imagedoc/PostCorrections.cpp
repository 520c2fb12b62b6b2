// Anti-blooming, reflex light and surface masters on an image document (see
// PostCorrections.h).
#include "imagedoc/PostCorrections.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "calib/ImageCompute.h"
#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/MasterFiles.h"

#include <algorithm>
#include <string>

// Runs three corrections on an image document: bright runs are repaired in the pixels, a computed
// light spread is added to the dark master, and a fitted surface becomes a new flat or dark. Each
// first takes the image from the document into an array of its own and computes there, so a failed
// or closed computation leaves the displayed image alone. The anti-blooming dialogue wraps the
// pixel repair, finds a fitting flat for it and tells its caller whether to go on with local
// regions. The other two end by registering the master with its description and redrawing.
int64_t AntiBloomImage(ImageDocument& doc, const AntiBloomingParams& params, const SubFieldRange* region,
                       const Arry* flat, const char** error)
{
    *error = nullptr;
    Arry shared;
    if (!doc.CopyCurrentImage(shared, true, false))
        return 0;
    // The copy may share the image's storage: the correction works on its own.
    Arry work;
    work.InitCopy(shared, ArryElemType::Double, 0);
    SubFieldRange area[2];
    // A given region takes precedence over the active section; with neither, the whole image is
    // corrected.
    const SubFieldRange* use = region ? region : doc.Sections().GetActiveSubField();
    if (use)
        std::copy(use, use + 2, area);
    const uint16_t format = doc.EffectiveFormat();
    const bool mosaic = (format & kFormatBayer) != 0;
    const int pattern = mosaic ? (format & kFormatPatternMask) >> 5 : kBrightRunsNoMosaic;
    int64_t count = 0;
    // A mosaic has four planes, other images three. The passes run one after another on the same
    // array, and the flat is passed on only when no region was given.
    for (int plane = mosaic ? 3 : 2; plane >= 0; --plane)
        count += CorrectBrightRuns(work, params, plane, pattern, use ? area : nullptr, true, region ? nullptr : flat);
    // Nothing was corrected, so the working copy is dropped and the document keeps its image.
    if (count <= 0) {
        *error = kNoBrightPixels;
        return count;
    }
    doc.SetLocalImage(std::move(work), false);
    doc.Redraw(true);
    return count;
}

namespace {

// A flat master of the image's extents.
bool FlatFits(const ImageDocument& doc)
{
    const Arry* image = doc.GetImageArray();
    const Arry& flat = doc.Masters().flat.image;
    // The null and empty tests come first because the extents are read after them. The image may
    // have more than two dimensions, but only the first two are compared.
    return image && !flat.IsEmpty() && flat.Rank() == 2 && image->Rank() >= 2 &&
           flat.GetDimSize(0) == image->GetDimSize(0) && flat.GetDimSize(1) == image->GetDimSize(1);
}

} // namespace

// True tells the caller to continue with local corrections, false that the command is finished.
bool RunAntiBlooming(ImageDocument& doc, const AntiBloomingParams& params, const SubFieldRange* region, int mode,
                     AntiBloomingQuestions& questions)
{
    if (!doc.GetImageArray())
        return false;
    bool loadedHere = false;
    const Arry* flat = nullptr;
    if (!region && params.useFlat) {
        if (!FlatFits(doc)) {
            // Whether a flat is applied, taken before reading: a flat that
            // does not fit is switched off while it is read.
            const bool applied = doc.View().ownParams.correctionFlags & MasterSet::kFlatOn;
            const std::string name = questions.ChooseFlatFile();
            // Cancelling the choice or failing to read the file ends the command before any pixel
            // is changed.
            if (name.empty() || !MasterFiles(doc).Load(MasterKind::Flat, name.c_str(), false))
                return false;
            if (FlatFits(doc)) {
                loadedHere = true;
                // The flat loaded here is switched off, so it serves the bright run correction
                // without also being applied to the image.
                doc.Masters().SetMasterEnabled(MasterKind::Flat, 0);
            } else {
                doc.Masters().RemoveMaster(MasterKind::Flat);
                if (applied)
                    return false;
            }
        }
        // Tested again because a flat that did not fit has been removed above; the correction then
        // runs without one.
        if (FlatFits(doc))
            flat = &doc.Masters().flat.image;
    }
    const char* error = nullptr;
    AntiBloomImage(doc, params, region, flat, &error);
    if (error)
        questions.Error(error);
    if (region)
        return mode == 101 ||
               questions.AskYes("Weitere AntiBlooming-Korrekturen mit den gewählten Parametern durchführen?\n\n"
                                "(Danach beenden mit <Esc>)");
    if (questions.AskYes("Noch lokale AntiBlooming-Korrekturen mit den gewählten Parametern durchführen?\n\n"
                         "(Danach beenden mit <Esc>)"))
        return true;
    // Offered only for a flat loaded by this call; one that was already there stays.
    if (loadedHere && questions.AskYes("Geladenes Master-Flat wieder löschen?"))
        doc.Masters().RemoveMaster(MasterKind::Flat);
    return false;
}

// Null means success, an empty text that the progress was closed or no dark could be prepared, and
// other text is a message.
const char* ReflexIntoDark(ImageDocument& doc, const ReflexParams& params, bool scatter, ProgressInfo* progress)
{
    ImageViewParams& view = *doc.View().currentParams;
    const bool channels[3] = {(view.correctionFlags & kCorrRedActive) != 0,
                              (view.correctionFlags & kCorrGreenActive) != 0,
                              (view.correctionFlags & kCorrBlueActive) != 0};
    Arry image;
    if (!(channels[0] || channels[1] || channels[2]) || !doc.CopyCurrentImage(image, true, false))
        return kNoPeakVisible;
    const uint16_t format = doc.EffectiveFormat();
    const int pattern = (format & kFormatBayer) ? (format & kFormatPatternMask) >> 5 : -1;
    const SubFieldRange* section = doc.Sections().GetActiveSubField();
    ReflexSpread spread(image,
                        EveryPixelSetup(params, scatter, image.GetDimSize(0), image.GetDimSize(1), section, channels,
                                        pattern),
                        EveryPixelKernel(params, scatter));
    // Runs before the dark is touched, so closing the progress leaves the masters as they were.
    if (!RunReflexSpread(spread, progress))
        return "";
    // Read before the dark is prepared, since it decides below whether the weight is reset. A dark
    // already in use keeps its weight.
    const bool darkOn = (view.correctionFlags & kCorrDark) != 0;
    MasterFrame* dark = doc.Masters().PrepareDarkForAdding(&image);
    if (!dark)
        return "";
    if (!darkOn)
        view.darkWeight = 1.0;
    view.rawFlags &= static_cast<uint16_t>(~MasterSet::kRawDark);
    AddSpreadToDark(dark->image, spread);
    const std::string text = ReflexDescription(dark->description, params, scatter);
    doc.Masters().FinishMasterImport(MasterKind::Dark, text.c_str(), 3, -1);
    doc.Redraw(true);
    return nullptr;
}

ImageDocument* PolyCorrectImage(ImageDocument& doc, const PolyCorrOptions& options, bool flat, ProgressInfo* progress,
                                const char** error)
{
    *error = nullptr;
    // The plane switches 0x04, 0x08 and 0x10, remembered before the result is shown so that they
    // can be carried over to its window.
    const uint16_t ownChannels = doc.View().ownParams.correctionFlags & 0x1C;
    PolyMasterSetup setup;
    setup.flat = flat;
    setup.options = options;
    setup.sel = PolyChannelSelection(doc.View().currentParams->correctionFlags, options.checkBits);
    if (setup.sel.AnalysisCount() == 0)
        return nullptr;
    const SubFieldRange* active = doc.Sections().GetActiveSubField();
    const bool keep = active && options.Has(PolyCorrFlags::kKeepWhole);
    // The setup points to this local copy, which therefore has to outlive the building of the
    // master.
    SubFieldRange section[2];
    if (active)
        std::copy(active, active + 2, section);
    Arry z;
    // With a kept section the whole image is computed and the section only limits the fit;
    // otherwise the array already holds just the part to analyse.
    if (!doc.ComputeImage(&z, kComputeAllChannels | (keep ? uint32_t(kComputeWholeImage) : 0u)))
        return nullptr;
    setup.keptSection = keep ? section : nullptr;
    Arry master;
    PolyMaster out;
    out.master = &master;
    // The text may be empty when the progress was closed, so the caller must tell null from empty.
    if (const char* text = BuildPolyMaster(z, setup, out, progress)) {
        *error = text;
        return nullptr;
    }
    std::string description;
    doc.AppendImageDescription(description, "\r\n", 255);
    description += flat ? "\r\nFlat zur Bildebnung berechnet:\r\n " : "\r\nDark zur Untergrundkorrektur berechnet:\r\n ";
    description += out.params;
    ImageDocument* target =
        doc.ShowResult(std::move(z), description, options.Has(PolyCorrFlags::kNewWindow), true, active && !keep);
    if (!target)
        return nullptr;
    // Only clears switches, never sets them. If just 0x04 was on before, 0x18 is cleared in the
    // target and the other two planes stay off.
    target->View().ownParams.correctionFlags &= static_cast<uint16_t>(~(0x1C & ~ownChannels));
    const int kind = flat ? MasterKind::Flat : MasterKind::Dark;
    // The computed image is already on display at this point, so the target is returned even when
    // the master cannot be set.
    if (!target->Masters().SetMasterFromArray(kind, master, ArryCopyMode::Share, 1))
        return target;
    const std::string text = MasterKindText(kind, "%s aus Polynom-Fit: ") + out.params;
    target->Masters().FinishMasterImport(kind, text.c_str(), 8, -1);
    target->Redraw(true);
    return target;
}
