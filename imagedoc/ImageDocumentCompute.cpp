// The document's computed image: the computation's inputs filled from the
// image in force, the current parameters, the masters and the display
// caches; the display bitmap replaced, freed and overlaid by the artefact
// preview.
#include "imagedoc/ImageDocument.h"

#include "calib/CorrIter.h"

// A null target sends the result into the display bitmap, otherwise the caller's array is filled
// and the display bitmap is not passed on. A failure is reported here only when the computation
// left an error text, so callers must check the return value.
bool ImageDocument::ComputeImage(Arry* target, uint32_t flags)
{
    ComputeInput in;
    in.image = GetImageArray();
    in.section = sections_.GetActiveSubField();
    in.params = view_.currentParams;
    in.ownFormat = view_.ownParams.format;
    in.preamp = GetPreamp();
    in.listCode = HasFileImage() ? GetShownFormatCode() : 0;
    in.setupCorrection = [this](CorrIter& it, bool inSection, int negative) {
        SetupDisplayCorrIter(it, inSection, negative);
    };
    in.gradation = &display_.gradation;
    in.fringeMap = &display_.fringeMap;
    in.noiseFilter = display_.noiseFilter;
    ImageComputation computation(in);
    const bool ok = target ? computation.ToArray(*target, flags) : computation.ToDib(display_.viewDib, flags);
    if (!ok && !computation.Error().empty())
        ReportError(computation.Error().c_str());
    return ok;
}

bool ImageDocument::UpdateImage()
{
    // Level 1 keeps the cached fringe map for the computation, which receives a pointer to it;
    // higher levels discard it first.
    if (view_.redrawLevel > 1)
        display_.fringeMap.Free();
    ++display_.computations;
    const bool ok = ComputeImage(nullptr, 0);
    // A failed computation leaves no bitmap, so an outdated picture cannot pass for the current
    // one.
    if (!ok)
        FreeViewDib();
    // Cleared after a failure too, so ShowArtefactPreview does not compute again but stops at the
    // missing bitmap.
    view_.redrawLevel = 0;
    display_.previewShown = false;
    display_.previewDib.reset();
    return ok;
}

void ImageDocument::SetViewDib(std::unique_ptr<Dib> dib)
{
    // Null is ignored and keeps the present bitmap; FreeViewDib is the way to drop it.
    if (dib)
        display_.viewDib = std::move(dib);
}

void ImageDocument::FreeViewDib()
{
    display_.viewDib.reset();
}

bool ImageDocument::ShowArtefactPreview(ArtefactFactorSource* factors)
{
    // Must come first: the preview is drawn from the display bitmap, and UpdateImage discards any
    // existing preview.
    if (view_.redrawLevel > 0)
        UpdateImage();
    if (!display_.viewDib)
        return false;
    if (!factors) {
        display_.previewDib.reset();
        display_.previewShown = false;
        return true;
    }
    try {
        uint32_t matrix[4][3];
        factors->GetFactorMatrix(matrix, sections_.GetActiveSubField());
        // A preview of the same size is drawn again into its own bitmap.
        if (!display_.previewDib || !FillArtefactPreview(*display_.viewDib, matrix, *display_.previewDib)) {
            // Built in a local first, so the member is replaced only once a new bitmap exists.
            std::unique_ptr<Dib> preview = ArtefactPreviewDib(*display_.viewDib, matrix);
            if (!preview)
                return false;
            display_.previewDib = std::move(preview);
        }
        display_.previewShown = true;
        return true;
    } catch (const std::bad_alloc&) {
        ReportError(nullptr);
        return false;
    }
}
