// The display bitmap set aside during an export computed with other flags,
// and given back (the export's bitmap deleted) when the source ends.
#include "imagedoc/ViewImageSource.h"

#include "imagedoc/ImageDocument.h"

Dib* ViewImageSource::GetDib(uint32_t flags)
{
    if (flags == 0 || computed_)
        return view_.Display().viewDib.get();
    saved_ = std::move(view_.Display().viewDib);
    if (view_.ComputeImage(nullptr, flags)) {
        computed_ = true;
        return view_.Display().viewDib.get();
    }
    if (saved_)
        view_.Display().viewDib = std::move(saved_);
    return view_.Display().viewDib.get();
}

ViewImageSource::~ViewImageSource()
{
    if (computed_ && saved_)
        view_.SetViewDib(std::move(saved_));
}
