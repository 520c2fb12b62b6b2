// New image windows opened from an image window: an empty one set up from
// this one (file names, zoom, display flags, sections and regions, view
// parameters on request), a result window visible or hidden, and a copy of
// this window's whole state.
#include "imagewin/BitmapView.h"

#include <QMetaObject>

#include "image/ImageDataFormat.h"
#include "imagewin/BitmapFrame.h"
#include "shell/DMDIChild.h"
#include "ui/MessageBoxes.h"

namespace {

// A new window that could not take its image goes again, without a question.
void CloseUnasked(BitmapView* view)
{
    BitmapFrame* frame = view->Frame();
    if (!frame)
        return;
    frame->StateRequest(STATE_MARK_FORCED);
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

} // namespace

BitmapView* BitmapView::OpenImageWindow(const char* description, const ImageViewParams* params, bool hidden)
{
    BitmapFrame* frame = NewImageWindow(-1, nullptr, hidden);
    BitmapView* view = frame ? frame->ImageView() : nullptr;
    if (!view) {
        ErrorBox(this, "Kann keine neue Bildbearbeitung erzeugen!");
        return nullptr;
    }
    ImageDocument& doc = view->doc_;
    if (params) {
        doc.View().ownParams.Assign(*params);
        // A kept mosaic is shown as it is in the new window.
        if ((doc.View().ownParams.format & kFormatBayer) && (doc.View().ownParams.correctionFlags & 0x20))
            doc.View().ownParams.format = static_cast<uint16_t>(doc.View().ownParams.format & ~kFormatBayer);
    }
    doc.SetDescription(description ? description : "");
    doc.Source().processingFile = doc_.Source().processingFile;
    doc.Source().processingFileNamed = false;
    view->settings_.recentDir = settings_.recentDir;
    view->zoom_ = zoom_;
    view->viewFlags_ = viewFlags_;
    doc.View().zoom = doc_.View().zoom;
    doc.View().viewFlags = doc_.View().viewFlags;
    for (int n = 0; n < 3; ++n)
        if (const SubFieldRange* s = doc_.Sections().Get(n))
            doc.Sections().Set(n, s);
    Arry regions;
    if (doc_.Sections().Regions().CopyTo(regions))
        doc.Sections().Regions() = std::move(regions);
    return view;
}

int BitmapView::SetLocalFromStack(Arry&& image)
{
    if (image.IsEmpty())
        return 0;
    doc_.SetLocalImage(std::move(image), true);
    doc_.ListChanged(ImageDocument::SourceLocal);
    Redraw(true);
    return 0x2001;
}

BitmapView* BitmapView::OpenArrayWindow(Arry&& image, const char* description, const ImageViewParams* params)
{
    BitmapView* view = OpenImageWindow(description, params, false);
    if (view && !view->SetLocalFromStack(std::move(image))) {
        CloseUnasked(view);
        return nullptr;
    }
    return view;
}

BitmapView* BitmapView::OpenHiddenResultWindow(Arry&& image, const char* description, const ImageViewParams& params)
{
    BitmapView* view = OpenImageWindow(description, nullptr, true);
    if (!view)
        return nullptr;
    view->doc_.View().ownParams.Assign(params);
    if (!view->SetLocalFromStack(std::move(image))) {
        CloseUnasked(view);
        return nullptr;
    }
    return view;
}

BitmapView* BitmapView::OpenCopyWindow(const char* description)
{
    std::string text;
    if (description)
        text = description;
    else
        doc_.GetDescriptionText(text);
    BitmapView* view = OpenImageWindow(text.c_str(), nullptr, false);
    if (!view)
        return nullptr;
    if (!view->doc_.CopyStateFrom(doc_)) {
        CloseUnasked(view);
        return nullptr;
    }
    view->Redraw(true);
    return view;
}
