// The image window's sections and region list on screen: the dotted marks
// painted over the image, the description editor, the image information,
// the result image, the crop to a section and the new window a result opens
// in. The section and region commands are the SectionsController's.
#include "imagewin/BitmapView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>

#include "base/NewStr.h"
#include "data/XtdClipbdFile.h"
#include "imagedoc/ImageReports.h"
#include "imagedoc/ImageSection.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "ui/CmntDialog.h"

void BitmapView::DisplayScale(double scale[2]) const
{
    scale[0] = scale[1] = zoom_ / 256.0;
    if ((viewFlags_ & VIEW_ZOOM_TO_WINDOW) && !shown_.isNull()) {
        scale[0] = static_cast<double>(viewport()->width()) / shown_.width();
        scale[1] = static_cast<double>(viewport()->height()) / shown_.height();
    }
}

void BitmapView::PaintMark(QPainter& p, const SubFieldRange* s, int number)
{
    const Arry* image = doc_.GetImageArray();
    if (!SectionRestricts(s, image) || !image || image->Rank() != 2 || shown_.isNull())
        return;
    double scale[2];
    DisplayScale(scale);
    const RegionRect clipped = ClipSectionToImage(s, image->GetDimSize(0), image->GetDimSize(1));
    const SubFieldRange* active = doc_.Sections().GetActiveSubField();
    // Positions relative to the shown part (the active section, when one is
    // shown), y turned to count from the top of the painted image.
    double px = s[0].start, py = s[1].start;
    if (active) {
        px -= active[0].start;
        py -= active[1].start;
    }
    const int heightShown = static_cast<int>(std::floor(shown_.height() * scale[1]));
    const int w = static_cast<int>(std::floor(clipped.width * scale[0]));
    const int h = static_cast<int>(std::floor(clipped.height * scale[1]));
    int left = static_cast<int>(std::floor(px * scale[0]));
    // The section's top row on screen: its bottom row is heightShown - 1 - py.
    int top = heightShown - static_cast<int>(std::floor(py * scale[1])) - h;
    if (!(viewFlags_ & VIEW_ZOOM_TO_WINDOW)) {
        left -= ScrollOrigin().x();
        top -= ScrollOrigin().y();
    }
    if (w <= 0 || h <= 0)
        return;
    p.drawRect(left, top, w - 1, h - 1);
    // Section 2 carries a small square in its top-right corner.
    const int e = std::min(std::min(w, h) / 3 + 1, 6);
    if (number == 1 && e > 1)
        p.drawRect(left + w - e, top, e - 1, e - 1);
}

void BitmapView::PaintMarks(QPainter& p)
{
    const bool sections = !(viewFlags_ & VIEW_SECTIONS_HIDDEN);
    const bool regions = !(viewFlags_ & VIEW_REGIONS_HIDDEN) && doc_.Sections().Regions().Count() > 0;
    if (!sections && !regions)
        return;
    // Dotted rectangles drawn by inverting the pixels, as focus marks are.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The mark whose edge is dragged gives way to the band.
    const int dragged = controllers_.mouse.Tracking() ? controllers_.mouse.DragTarget() : 0;
    if (sections)
        for (int n = 0; n < 3; ++n)
            if (dragged != n + 1)
                PaintMark(p, doc_.Sections().Get(n), n);
    if (regions) {
        const int32_t count = doc_.Sections().Regions().Count();
        for (int32_t i = 0; i < count; ++i) {
            if (dragged == 101 + i)
                continue;
            ImageSection r;
            doc_.Sections().Regions().GetRegion(i, r);
            PaintMark(p, r.Ranges(), 100 + i);
        }
    }
}

void BitmapView::MarksChanged()
{
    viewport()->update();
}

ImageDocument* BitmapView::CreateResultDocument()
{
    BitmapFrame* frame = NewImageWindow(-1, nullptr, false);
    BitmapView* view = frame ? frame->ImageView() : nullptr;
    if (!view)
        return nullptr;
    view->viewFlags_ = viewFlags_;
    view->ApplyZoom(zoom_);
    return &view->Document();
}

// --- Commands. ---

void BitmapView::ToggleViewFlag(uint32_t flag)
{
    viewFlags_ ^= flag;
    viewport()->update();
}
void BitmapView::CmImageInfo(int id, int, QObject*)
{
    double scale[2];
    DisplayScale(scale);
    const int number = frame_ ? frame_->WindowId() - kImageWindowIdBase : 0;
    const bool copy = id == CM_IMAGEINFOCOPY;
    const std::string report = doc_.BuildImageInfo(copy, scale, viewFlags_, controllers_.capture.Shown());
    if (copy) {
        QtClipboardPort port(this);
        CopyTextToClipboard(port, report.c_str(), 1);
        return;
    }
    AppPrompts().MessageBox(this, report, InfoCaption(doc_, number), MB_OK);
}

void BitmapView::CmResultImage(int, int, QObject*)
{
    doc_.ResultImage();
}

void BitmapView::CeResultImage(CommandEnabler& ce)
{
    ce.Enable(!shown_.isNull());
}

void BitmapView::CmCropToSection(int, int, QObject*)
{
    doc_.CropToSection();
}

void BitmapView::CeCropToSection(CommandEnabler& ce)
{
    ce.Enable(doc_.Sections().SectionRestricts(0) || doc_.Sections().SectionRestricts(1) || doc_.Sections().SectionRestricts(2));
}

void BitmapView::CmEditDescription(int, int, QObject*)
{
    // An empty description is edited as the default one; left as it was,
    // the description stays empty.
    const bool fromDefault = doc_.CurrentDescription().empty();
    if (fromDefault)
        doc_.SetDescription(doc_.BuildDefaultDescription());
    const std::string before = doc_.CurrentDescription();
    NewStr text = NewStr::InitCopy(before.c_str());
    const std::string caption =
        "Beschreibung von " + (frame_ ? FromQ(frame_->windowTitle()) : std::string("Bild"));
    const int result = CmntDialog::ForLongText(this, text, 7668, caption.c_str())->Execute();
    doc_.SetDescription(text.Text() ? text.Text() : "");
    if (fromDefault && doc_.CurrentDescription() == before) {
        doc_.SetDescription("");
        return;
    }
    if (result == IDOK) {
        MarkFrameModified();
        UpdateTitle();
    }
}
