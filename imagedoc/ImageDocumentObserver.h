// What an image document tells whoever shows it: a redraw at a level, a
// new title, and that the frame was modified. The image window implements
// it; the document never reaches the screen itself.
#pragma once

#include <string>

class ImageDocument;

class ImageDocumentObserver {
public:
    virtual ~ImageDocumentObserver() = default;

    // Level 1 recomputes the display image, 2 also shows new data.
    virtual void RedrawRequested(int level) = 0;
    virtual void TitleChanged() = 0;
    virtual void FrameModified() = 0;
    // Section or region marks changed: the image is painted again.
    virtual void MarksChanged() {}
    // The document of a new image window for a result; null when no
    // window could be made.
    virtual ImageDocument* CreateResultDocument() { return nullptr; }
    // The log of a finished alignment run, for the result window.
    virtual void AlignResultReady(const std::string& text) { (void)text; }
};
