// The image window's format and preview settings: the dialog runs on a
// working copy of the window's own parameters, which the window renders with
// meanwhile; OK keeps the copy, any other end returns to the own parameters
// (reading the image again when the preview had read it), and a changed
// picture width adapts the list's alignments.
#include "imagewin/BitmapView.h"

#include "image/ImageViewParams.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/HistoDialog.h"
#include "imagewin/HistoMessages.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"

namespace {

// The working copy lives for the program run.
ImageViewParams& WorkingParams()
{
    static ImageViewParams params;
    return params;
}

uint32_t ImageWidth(const ImageDocument& doc)
{
    const Arry* image = doc.GetImageArray();
    return image && image->Rank() >= 2 ? image->GetDimSize(0) : 0;
}

} // namespace

void BitmapView::CmFormatSettings(int, int, QObject*)
{
    ImageViewParams& work = WorkingParams();
    work.Assign(doc_.View().ownParams);
    doc_.View().previewState = 0;
    const uint32_t width = ImageWidth(doc_);
    int result = 0;
    {
        HistoDialog dialog(*this, work);
        result = dialog.ExecuteMode(HistoDialog::kModeFlags);
    }
    if (result == IDOK) {
        // An image read again with the copy's settings already matches them.
        doc_.View().ownParams.Assign(work);
        doc_.View().previewState = 0;
        doc_.View().currentParams = &doc_.View().ownParams;
        MarkFrameModified();
        Redraw(false);
    } else {
        doc_.SetPreviewParams(nullptr);
    }
    const uint32_t now = ImageWidth(doc_);
    if (width && now && now != width && doc_.List().Count() > 0) {
        RememberedDialogs().resize.factor = static_cast<double>(now) / width;
        HandleCommand(CM_ALIGNRESIZE, 0, nullptr);
    }
    histoDialog_ = nullptr;
}
