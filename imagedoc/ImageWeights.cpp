// The weights scan of an image document (see ImageWeights.h).
#include "imagedoc/ImageWeights.h"

#include "base/Arr2DIter.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"

#include <utility>

// Walks the pixels only until the first weight turns up, so an image without weights costs a full
// scan, while HasWeightFlag reads just the first pixel.
bool ImageCarriesWeights(const ImageDocument& doc)
{
    const Arry* image = doc.GetImageArray();
    const uint16_t format = doc.EffectiveFormat();
    if (!image || image->IsEmpty() || image->ElemType() != ArryElemType::Double ||
        (format & kFormatKindMask) != kKindRGB16)
        return false;
    // Done is asked before the loop because the do-while reads a pixel before it steps.
    Arr2DIter it;
    it.Init(image);
    if (it.Done())
        return false;
    do {
        const uint16_t fourth = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.Ptr())).Fourth();
        // The negative marks are masked out first; otherwise a plain colour pixel with a negative
        // channel would count as a weight.
        if ((fourth & ~dRGB16Pixel::kNegativeMarks) != dRGB16Pixel::kTag)
            return true;
    } while (it.Step());
    return false;
}

bool HasWeightFlag(const ImageDocument& doc)
{
    const Arry* image = doc.GetImageArray();
    if (!image || image->IsEmpty() || image->ElemType() != ArryElemType::Double ||
        (doc.EffectiveFormat() & kFormatKindMask) != kKindRGB16)
        return false;
    Arr2DIter it;
    it.Init(image);
    if (it.Done())
        return false;
    const uint16_t fourth = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.Ptr())).Fourth();
    return (fourth & ~dRGB16Pixel::kNegativeMarks) != dRGB16Pixel::kTag;
}

bool BeginColourEdit(ImageDocument& doc, ImageDocument::LocalEditState& state)
{
    if (!doc.BeginLocalEdit(state, false))
        return false;
    // Without an own image, or with one already in 16-bit colour, no conversion is needed and the
    // state stays as BeginLocalEdit filled it.
    if (!state.hadLocal || (state.format & kFormatKindMask) == kKindRGB16)
        return true;
    Arry copy;
    if (!doc.CopyCurrentImage(copy, true, false))
        return false;
    // Reached only after the copy succeeded, so a failed conversion never moves a half-made array
    // into the document.
    doc.LocalImageForEdit() = std::move(copy);
    state.hadLocal = false; // the 16-bit copy takes the data kind RGB 16 at the end
    return true;
}
