// The document's computed image: the computation's inputs filled from the
// image in force, the current parameters, the masters and the display
// caches; the display bitmap replaced, freed and overlaid by the artefact
// preview.
#include "imagedoc/ImageDocument.h"

#include "calib/CorrIter.h"

bool ImageDocument::ComputeImage(Arry* target, uint32_t flags)
{
    ComputeInput in;
    in.image = GetImageArray();
    in.section = sections_.GetActiveSubField();
    in.params = currentParams;
    in.ownFormat = ownParams.format;
    in.preamp = GetPreamp();
    in.listCode = HasFileImage() ? GetShownFormatCode() : 0;
    in.setupCorrection = [this](CorrIter& it, bool inSection, int negative) {
        SetupDisplayCorrIter(it, inSection, negative);
    };
    in.gradation = &display.gradation;
    in.fringeMap = &display.fringeMap;
    in.noiseFilter = display.noiseFilter;
    ImageComputation computation(in);
    const bool ok = target ? computation.ToArray(*target, flags) : computation.ToDib(display.viewDib, flags);
    if (!ok && !computation.Error().empty())
        ReportError(computation.Error().c_str());
    return ok;
}

bool ImageDocument::UpdateImage()
{
    if (redrawLevel > 1)
        display.fringeMap.Free();
    ++display.computations;
    const bool ok = ComputeImage(nullptr, 0);
    if (!ok)
        FreeViewDib();
    redrawLevel = 0;
    display.previewShown = false;
    display.previewDib.reset();
    return ok;
}

void ImageDocument::SetViewDib(std::unique_ptr<Dib> dib)
{
    if (dib)
        display.viewDib = std::move(dib);
}

void ImageDocument::FreeViewDib()
{
    display.viewDib.reset();
}

bool ImageDocument::ShowArtefactPreview(ArtefactFactorSource* factors)
{
    if (redrawLevel > 0)
        UpdateImage();
    if (!display.viewDib)
        return false;
    if (!factors) {
        display.previewDib.reset();
        display.previewShown = false;
        return true;
    }
    try {
        uint32_t matrix[4][3];
        factors->GetFactorMatrix(matrix, sections_.GetActiveSubField());
        // A preview of the same size is drawn again into its own bitmap.
        if (!display.previewDib || !FillArtefactPreview(*display.viewDib, matrix, *display.previewDib)) {
            std::unique_ptr<Dib> preview = ArtefactPreviewDib(*display.viewDib, matrix);
            if (!preview)
                return false;
            display.previewDib = std::move(preview);
        }
        display.previewShown = true;
        return true;
    } catch (const std::bad_alloc&) {
        ReportError(nullptr);
        return false;
    }
}
