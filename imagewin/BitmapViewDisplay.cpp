// The image window's display: recomputing the display image, painting it at
// the zoom (only the part of the image under the update rectangle), the zoom
// ladder, fitting, scroll ranges and keys, and the colour channels.
#include "imagewin/BitmapView.h"
#include "imagewin/DataSetController.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/Dib.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/ZoomLadder.h"
#include "imagewin/HistoMessages.h"
#include "shell/PrivateMessages.h"

namespace {

// Palette entries hold red in the lowest byte, while qRgb takes red first. The entry 0x336699 thus
// becomes red 0x99, green 0x66 and blue 0x33.
QList<QRgb> DibColours(const Dib& dib)
{
    QList<QRgb> colours;
    for (uint32_t c : dib.Palette())
        colours.push_back(qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    return colours;
}

} // namespace

// Makes an independent copy with the rows turned to run from the top down, so the result may
// outlive the DIB. A depth other than 8 or 24 bits gives a null image.
QImage DibToImage(const Dib& dib)
{
    const int w = dib.Width();
    const int h = dib.Height();
    QImage out;
    if (dib.BitCount() == 24) {
        out = QImage(w, h, QImage::Format_BGR888);
    } else if (dib.BitCount() == 8) {
        out = QImage(w, h, QImage::Format_Indexed8);
        out.setColorTable(DibColours(dib));
    } else {
        return QImage();
    }
    if (out.isNull())
        return out;
    // DIB rows run bottom-up; the picture's top row is the DIB's last.
    const size_t rowBytes = static_cast<size_t>(w) * (dib.BitCount() / 8);
    // Only the pixel bytes of a row are copied, not its padding: 5 pixels of 24 bits are 15 bytes,
    // whatever the row length in memory.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), dib.Row(h - 1 - y), rowBytes);
    return out;
}

// The image keeps the DIB's bottom-up row order, so it must be drawn through DrawShown to appear
// upright. It borrows the DIB's rows, and must not be used once the DIB is gone.
QImage DibRowsImage(const Dib& dib)
{
    const QImage::Format format = dib.BitCount() == 24  ? QImage::Format_BGR888
                                  : dib.BitCount() == 8 ? QImage::Format_Indexed8
                                                        : QImage::Format_Invalid;
    if (format == QImage::Format_Invalid || dib.Width() <= 0 || dib.Height() <= 0)
        return QImage();
    // The read-only constructor keeps the DIB's memory: no copy is made.
    QImage out(dib.Bits(), dib.Width(), dib.Height(), static_cast<qsizetype>(dib.RowBytes()), format);
    if (format == QImage::Format_Indexed8)
        out.setColorTable(DibColours(dib));
    return out;
}

// With 100 image rows, picture rows 0 to 9 are memory rows 90 to 99. The transform turns y into 2
// * top + height - y: for a target at 10 with height 20, 10 and 30 change places, so the target
// covers the same area and only its content is flipped.
void BitmapView::DrawShown(QPainter& p, const QRect& target, const QRect& source) const
{
    // Picture row y is image row h - 1 - y: the rows are taken from the
    // bottom-up image and drawn mirrored about the target's middle.
    const QRect rows(source.left(), shown_.height() - 1 - source.bottom(), source.width(), source.height());
    p.save();
    p.translate(0, 2 * target.top() + target.height());
    p.scale(1, -1);
    p.drawImage(target, shown_, rows);
    p.restore();
}

// Brings the document's display image up to date for the pending level and points shown_ at the
// new rows. If the update fails, shown_ becomes null and paintEvent fills the view with grey.
void BitmapView::RecomputeDisplay()
{
    // The level must be read before it is cleared below. Level 3 asks for fitting on top of
    // recomputing, and is passed to the document as 2. Only a window that follows its image and
    // stands at 256, which is 1:1, is fitted, so a zoom already changed is kept.
    const bool fit = recomputeLevel_ == 3 && (viewFlags_ & VIEW_FOLLOW_IMAGE) && zoom_ == 256;
    doc_.View().redrawLevel = std::min(recomputeLevel_, 2);
    recomputeLevel_ = 0;
    controllers_.saver.UpdateWeightsFlag();
    if (doc_.UpdateImage() && doc_.Display().viewDib) {
        shown_ = DibRowsImage(*doc_.Display().viewDib);
        if (fit && client_) {
            zoom_ = zoom::Fit(zoom_, shown_.width(), shown_.height(), client_->width(), client_->height());
            UpdateTitle();
        }
        // Comes after the fitting because the frame size and scroll ranges are worked out from
        // zoom_.
        UpdateScroller();
    } else {
        shown_ = QImage();
    }
    TellSettingsDialog();
}

void BitmapView::TellSettingsDialog()
{
    if (histoDialog_)
        PostMessageTo(histoDialog_, UM_HISTOREFRESH, 0, 0);
}

// Without an image the size is zero.
QSize BitmapView::ZoomedSize() const
{
    if (shown_.isNull())
        return QSize(0, 0);
    return QSize(zoom::ZoomedSize(shown_.width(), zoom_), zoom::ZoomedSize(shown_.height(), zoom_));
}

QPoint BitmapView::ScrollOrigin() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// First makes sure that shown_ matches what the document holds, then draws the image, the grey
// around it and the overlays. The mouse event is resent before the painter is opened, after any
// recomputing, so that it meets the current picture.
void BitmapView::paintEvent(QPaintEvent* event)
{
    // The image over the DIB's rows must follow a DIB the document replaced.
    const Dib* dib = doc_.Display().viewDib.get();
    const Dib* preview = doc_.Display().previewShown ? doc_.Display().previewDib.get() : nullptr;
    // The artefact preview is shown in place of the display image while it
    // lasts; it is drawn over the display, which stays as it is.
    if (recomputeLevel_ == 0 && preview) {
        // The size is compared as well as the address, since a new DIB may lie at the address of a
        // freed one. When the preview ends, the same comparison with the display DIB fails and
        // sets level 1, which brings the normal display back.
        if (shown_.constBits() != preview->Bits() || shown_.size() != QSize(preview->Width(), preview->Height()))
            shown_ = DibRowsImage(*preview);
    } else if (recomputeLevel_ == 0 &&
               (dib ? shown_.constBits() != dib->Bits() || shown_.size() != QSize(dib->Width(), dib->Height())
                    : !shown_.isNull()))
        recomputeLevel_ = 1;
    // Kept in a variable because RecomputeDisplay sets the level back to 0, and the mouse
    // controller still has to be told.
    const bool recomputed = recomputeLevel_ != 0;
    if (recomputed)
        RecomputeDisplay();
    controllers_.mouse.ResendMouseEvent(recomputed ? kMouseRepainted | kMouseRecomputed : kMouseRepainted);
    // From the first paint on, resizeEvent can take a change of size for one made by the user.
    viewFlags_ &= ~VIEW_SIZE_PENDING;
    QPainter p(viewport());
    const QBrush fill(Qt::darkGray);
    const QRect client = viewport()->rect();
    if (controllers_.capture.Live() && !controllers_.capture.Capture().paintUnderPreview) {
        p.fillRect(client, fill);
        controllers_.capture.PaintLive(p, client);
        controllers_.mouse.PaintBand(p);
        return;
    }
    if (shown_.isNull()) {
        p.fillRect(client, fill);
        controllers_.capture.PaintLive(p, client);
        return;
    }
    // Smoothing is for shrinking only; at 1:1 and above, image pixels keep their hard edges.
    p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 256);
    // A minimised frame and the zoom to the window show the whole image.
    if ((viewFlags_ & VIEW_ZOOM_TO_WINDOW) || (frame_ && frame_->isMinimized())) {
        DrawShown(p, client, shown_.rect());
        PaintMarks(p);
        controllers_.capture.PaintLive(p, client);
        controllers_.mouse.PaintBand(p);
        return;
    }
    const QPoint origin = ScrollOrigin();
    const QSize zoomed = ZoomedSize();
    // The update rectangle in zoomed image coordinates, widened by one zoomed
    // pixel and limited to what is visible.
    const int grow = (zoom_ + 255) / 256;
    QRect r = event->rect().translated(origin).adjusted(-grow, -grow, grow, grow);
    r = r.intersected(QRect(origin, client.size()));
    const QRect image(QPoint(0, 0), zoomed);
    const QRect part = r.intersected(image);
    if (!part.isEmpty()) {
        const double z = zoom_;
        // The source is rounded outwards to whole image pixels and the target is worked out from
        // it, so that partial repaints use the same pixel grid as full ones. At zoom 512, zoomed
        // columns 3 to 8 need image columns 1 to 4 (sl = 1, sr = 5), which are drawn to columns 2
        // to 9. The + 1 is there because QRect's right and bottom are inclusive.
        const int sl = static_cast<int>(std::floor(part.left() * 256.0 / z));
        const int st = static_cast<int>(std::floor(part.top() * 256.0 / z));
        const int sr = std::min(shown_.width(), static_cast<int>(std::ceil((part.right() + 1) * 256.0 / z)));
        const int sb = std::min(shown_.height(), static_cast<int>(std::ceil((part.bottom() + 1) * 256.0 / z)));
        const int dl = static_cast<int>(std::floor(sl * z / 256));
        const int dt = static_cast<int>(std::floor(st * z / 256));
        const int dr = static_cast<int>(std::ceil(sr * z / 256));
        const int db = static_cast<int>(std::ceil(sb * z / 256));
        // Taking off the scroll origin turns zoomed image coordinates into viewport coordinates.
        DrawShown(p, QRect(dl - origin.x(), dt - origin.y(), dr - dl, db - dt), QRect(sl, st, sr - sl, sb - st));
    }
    // Right of and below the image.
    const QRect upd = event->rect();
    // The image's edges in viewport coordinates: a zoomed width of 300 scrolled by 0 leaves
    // columns from 300 on to be filled. Without this fill, old content could stay beside a small
    // image.
    const int right = zoomed.width() - origin.x();
    const int bottom = zoomed.height() - origin.y();
    if (upd.right() >= right)
        p.fillRect(QRect(right, upd.top(), upd.right() + 1 - right, upd.height()), fill);
    if (upd.bottom() >= bottom)
        p.fillRect(QRect(upd.left(), bottom, upd.width(), upd.bottom() + 1 - bottom), fill);
    // The order sets what lies on top: marks over the image, then the live picture, and the mouse
    // band last.
    PaintMarks(p);
    controllers_.capture.PaintLive(p, client);
    controllers_.mouse.PaintBand(p);
}

// Has two steps: the frame is sized to the image if the view follows it, then the scroll ranges
// are set for the viewport that results. A maximised or minimised frame is never resized here.
void BitmapView::UpdateScroller()
{
    const QSize zoomed = ZoomedSize();
    if ((viewFlags_ & VIEW_FOLLOW_IMAGE) && !(viewFlags_ & VIEW_ZOOM_TO_WINDOW) && frame_ && !shown_.isNull() &&
        !(frame_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && !sizing_) {
        // The frame takes the zoomed image's size, but no more than the MDI
        // client holds; scroll bars show the rest.
        QSize target = zoomed + (frame_->size() - size());
        if (client_)
            target = target.boundedTo(client_->size());
        // The resize can lead back into resizeEvent. While sizing_ is set, that neither ends the
        // following of the image nor calls this method again.
        sizing_ = true;
        frame_->resize(target);
        frame_->KeepInsideClient();
        sizing_ = false;
    }
    // Read after the frame was resized; an earlier value would give ranges for the old size.
    const QSize client = viewport()->size();
    const bool scroll = !(viewFlags_ & VIEW_ZOOM_TO_WINDOW) && !shown_.isNull();
    // One line is about one image pixel when enlarged, and never less than one screen pixel: zoom
    // 1024 gives 4, zoom 128 gives 1.
    const int line = std::max(1, zoom_ / 256);
    // The range is the part that does not fit: 1000 zoomed columns in a viewport of 400 give 0 to
    // 600. An image that fits, zoom to the window or no image gives 0, which also sets the scroll
    // origin back to 0.
    horizontalScrollBar()->setRange(0, scroll ? std::max(0, zoomed.width() - client.width()) : 0);
    verticalScrollBar()->setRange(0, scroll ? std::max(0, zoomed.height() - client.height()) : 0);
    horizontalScrollBar()->setSingleStep(line);
    verticalScrollBar()->setSingleStep(line);
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    viewport()->update();
}

void BitmapView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A size the user gives ends the following of the image; sizes before
    // the first paint and the view's own do not.
    if (!sizing_ && !(viewFlags_ & VIEW_SIZE_PENDING) && !(viewFlags_ & VIEW_ZOOM_TO_WINDOW))
        viewFlags_ &= ~VIEW_FOLLOW_IMAGE;
    // During the view's own sizing, UpdateScroller is already running and sets the ranges itself
    // afterwards.
    if (!sizing_)
        UpdateScroller();
    if (controllers_.capture.Live()) {
        controllers_.capture.UpdatePreviewScale();
        UpdateTitle();
    }
}

void BitmapView::scrollContentsBy(int, int)
{
    // Nothing is shifted on the screen; paintEvent reads the new origin from the scroll bars and
    // draws again.
    viewport()->update();
}

// Changes zoom_ alone and tells whether it changed. The caller must follow with ApplyZoom to bring
// the flags, scroll bars and title into line.
bool BitmapView::StepZoom(int step)
{
    const int z = zoom::Step(zoom_, step);
    if (z == zoom_)
        return false;
    zoom_ = z;
    return true;
}

void BitmapView::ApplyZoom(int z)
{
    zoom_ = z;
    // The flags go first because UpdateScroller reads them: with zoom to the window still set, it
    // would leave the frame alone and set empty scroll ranges.
    viewFlags_ &= ~(VIEW_ZOOM_TO_WINDOW | VIEW_TEMP_ZOOM);
    UpdateScroller();
    UpdateTitle();
    viewport()->update();
}

// The view's own rows, then those of its controllers.
std::vector<CommandRange> BitmapView::CommandRanges()
{
    std::vector<CommandRange> ranges = kCommandTable.Ranges();
    // The callback returns false so that the walk goes on through the controllers' tables; true
    // would end it, as a hit does in HasCommand.
    WindowControllers::AnyTable([&](const auto& table) {
        const std::vector<CommandRange> more = table.Ranges();
        ranges.insert(ranges.end(), more.begin(), more.end());
        return false;
    });
    const std::vector<CommandRange> sets = DataSetController::kTable.Ranges();
    ranges.insert(ranges.end(), sets.begin(), sets.end());
    return ranges;
}

// A row is enough here, so commands that the table lists without a handler, such as
// CM_PASTEWEIGHTS, count too. HandlesOwnCommand asks the same tables for Handles instead.
bool BitmapView::HasCommand(int id)
{
    return kCommandTable.Find(id) ||
           WindowControllers::AnyTable([&](const auto& table) { return table.Find(id) != nullptr; }) ||
           DataSetController::kTable.Find(id);
}

bool BitmapView::HandlesOwnCommand(int id)
{
    return kCommandTable.Handles(id) ||
           WindowControllers::AnyTable([&](const auto& table) { return table.Handles(id); }) ||
           DataSetController::kTable.Handles(id);
}

// The view's own rows, its controllers', then the data-set commands.
void BitmapView::HandleCommand(int id, int code, QObject* sender)
{
    // The first table that takes the command ends the search. The data-set table is asked for a
    // row first, so DataSetCommandsOf is called only for ids that it lists.
    if (!kCommandTable.Handle(*this, id, code, sender) &&
        !controllers_.Any([&](const auto& table, auto& c) { return table.Handle(c, id, code, sender); }) &&
        DataSetController::kTable.Find(id))
        DataSetController::kTable.Handle(DataSetCommandsOf(*this), id, code, sender);
}

void BitmapView::EnableCommand(CommandEnabler& ce)
{
    // Goes through the tables in the same order as HandleCommand, so a command is enabled by the
    // table that would run it.
    if (!kCommandTable.Enable(*this, ce) &&
        !controllers_.Any([&](const auto& table, auto& c) { return table.Enable(c, ce); }) &&
        DataSetController::kTable.Find(ce.id))
        DataSetController::kTable.Enable(DataSetCommandsOf(*this), ce);
}

void BitmapView::CmZoomStep(int id, int, QObject*)
{
    // At the end of the ladder nothing happens at all, so zoom to the window also stays on.
    if (StepZoom(id == CM_ZOOMIN ? 1 : -1))
        ApplyZoom(zoom_);
}

void BitmapView::CmNormalSize(int, int, QObject*)
{
    if (StepZoom(0))
        ApplyZoom(zoom_);
}

// Fits to client_, the area that holds the frames, and not to the present size of this view.
// Before a picture has been computed, the document's image array gives the size; with neither, the
// zoom stays.
void BitmapView::CmFitToFrame(int, int, QObject*)
{
    if (!client_)
        return;
    int w = shown_.width();
    int h = shown_.height();
    if (shown_.isNull()) {
        const Arry* image = doc_.GetImageArray();
        if (!image)
            return;
        w = static_cast<int>(image->GetDimSize(0));
        h = static_cast<int>(image->GetDimSize(1));
    }
    const int z = zoom::Fit(zoom_, w, h, client_->width(), client_->height());
    if (z != zoom_)
        ApplyZoom(z);
}

void BitmapView::CmViewFlag(int id, int, QObject*)
{
    const uint32_t bit = id == CM_ZOOMTOWINDOW ? VIEW_ZOOM_TO_WINDOW : VIEW_FOLLOW_IMAGE;
    viewFlags_ ^= bit;
    // The two modes exclude each other, but both may be off. Choosing zoom to the window while
    // following the image sets the one and clears the other; choosing it again leaves both off.
    if (viewFlags_ & bit)
        viewFlags_ &= ~((VIEW_ZOOM_TO_WINDOW | VIEW_FOLLOW_IMAGE) & ~bit);
    viewFlags_ &= ~VIEW_TEMP_ZOOM;
    UpdateScroller();
    controllers_.capture.UpdatePreviewScale();
    MarkFrameModified();
    UpdateTitle();
}

void BitmapView::CeViewFlag(CommandEnabler& ce)
{
    ApplyItemRule(ce.id == CM_ZOOMTOWINDOW ? ItemRule::ZoomWindow : ItemRule::FollowSize, ce);
}

void BitmapView::CmScroll(int id, int, QObject*)
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The cases depend on the order of the command ids: 0 to 3 are single steps, 4 to 7 ten steps,
    // 8 to 11 pages and 12 to 15 the ends. Steps go vertical first, pages and ends horizontal
    // first. The step follows the zoom: at 512 it is 2, so case 5 moves down by 20. Values past an
    // end are limited by the scroll bar.
    const int n = id - CM_SCROLL_FIRST;
    switch (n) {
    case 0: v->setValue(v->value() - v->singleStep()); break;
    case 1: v->setValue(v->value() + v->singleStep()); break;
    case 2: h->setValue(h->value() - h->singleStep()); break;
    case 3: h->setValue(h->value() + h->singleStep()); break;
    case 4: v->setValue(v->value() - 10 * v->singleStep()); break;
    case 5: v->setValue(v->value() + 10 * v->singleStep()); break;
    case 6: h->setValue(h->value() - 10 * h->singleStep()); break;
    case 7: h->setValue(h->value() + 10 * h->singleStep()); break;
    case 8: h->setValue(h->value() - h->pageStep()); break;
    case 9: h->setValue(h->value() + h->pageStep()); break;
    case 10: v->setValue(v->value() - v->pageStep()); break;
    case 11: v->setValue(v->value() + v->pageStep()); break;
    case 12: h->setValue(h->minimum()); break;
    case 13: h->setValue(h->maximum()); break;
    case 14: v->setValue(v->minimum()); break;
    default: v->setValue(v->maximum()); break;
    }
}

namespace {

constexpr uint16_t kChannelMask = 0x1C;
// Indexed by the command's distance from CM_CHANNEL_ALL, so the entries must stay in the order of
// the ids. The first entry is the three channel bits together.
constexpr uint16_t kChannelOf[] = {0x1C, 0x04, 0x08, 0x10};

} // namespace

// The colour choice is the channels the computation renders: bits 2-4 of the
// own parameters' correction flags (the display flags' bits of the same
// place only say which channels the gradation applies to).
void BitmapView::CmColourChannel(int id, int, QObject*)
{
    uint16_t& flags = doc_.View().ownParams.correctionFlags;
    const uint16_t mask = kChannelOf[id - CM_CHANNEL_ALL];
    const uint16_t shown = flags & kChannelMask;
    // Choosing the only channel shown brings all of them back: 0x04 chosen while 0x04 is shown
    // gives 0x1C, but chosen while 0x08 is shown it gives 0x04.
    const uint16_t next = (shown == mask && mask != kChannelMask) ? kChannelMask : mask;
    // The flags outside the mask serve other settings and must be kept.
    flags = static_cast<uint16_t>((flags & ~kChannelMask) | next);
    Redraw(false);
    MarkFrameModified();
}

void BitmapView::CeColourChannel(CommandEnabler& ce)
{
    const uint16_t shown = doc_.View().ownParams.correctionFlags & kChannelMask;
    const uint16_t mask = kChannelOf[ce.id - CM_CHANNEL_ALL];
    // A single channel is ticked only when not all are shown, so the full set ticks just the entry
    // for all. If the flags hold two channels, as in 0x0C, both of their entries are ticked.
    ce.SetCheck(mask == kChannelMask ? shown == kChannelMask : (shown & mask) && shown != kChannelMask);
}
