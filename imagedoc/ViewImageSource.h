// Lends a document's display bitmap to an export: with flags the display
// image is computed once more (for example as the raw mosaic) and the
// document's own bitmap is given back when the export ends.
#pragma once

#include "image/Dib.h"

#include <cstdint>
#include <memory>

class ImageDocument;

class ViewImageSource {
public:
    explicit ViewImageSource(ImageDocument& view) : view_(view) {}
    ~ViewImageSource();
    ViewImageSource(const ViewImageSource&) = delete;
    ViewImageSource& operator=(const ViewImageSource&) = delete;

    // Flags 0 (or once computed): the document's display DIB. Otherwise the
    // display DIB is set aside and computed with flags; on failure the
    // set-aside DIB is put back and returned.
    Dib* GetDib(uint32_t flags);

private:
    ImageDocument& view_;
    std::unique_ptr<Dib> saved_;
    bool computed_ = false;
};
