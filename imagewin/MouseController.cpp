// The image window's mouse (see MouseController.h).
#include "imagewin/MouseController.h"

#include <QCursor>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "base/Arr2DIter.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/PixelCalibration.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/ImageWindowRules.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "ui/AutoDialog.h"
#include "ui/ClientServices.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowServices.h"
#include "data/XtdClipbdFile.h"

namespace {

using M = MouseController;

// The tooltip's width limit in pixels.
constexpr int kTooltipWidth = 333;

// Ids without a case, kCursorArrow among them, give the arrow.
Qt::CursorShape ShapeOf(int id)
{
    switch (id) {
    case kCursorCross: return Qt::CrossCursor;
    case kCursorSizeNWSE: return Qt::SizeFDiagCursor;
    case kCursorSizeNESW: return Qt::SizeBDiagCursor;
    case kCursorSizeWE: return Qt::SizeHorCursor;
    case kCursorSizeNS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
    }
}

// The range test needs the four resize ids numbered without a gap, NWSE lowest and NS highest. An
// id put between them would count as a resize cursor and make EvLButtonUp report a grabbed edge.
bool IsResizeCursor(int id)
{
    return id >= kCursorSizeNWSE && id <= kCursorSizeNS;
}

// Returns the caller's own buffer, or null without an image of rank 2, so the result can be passed
// on directly as an optional size. On null the buffer stays unwritten.
const uint32_t* ImageSize(const ImageDocument& doc, uint32_t size[2])
{
    const Arry* image = doc.GetImageArray();
    if (!image || image->Rank() != 2)
        return nullptr;
    size[0] = image->GetDimSize(0);
    size[1] = image->GetDimSize(1);
    return size;
}

} // namespace

// Both ids of the range row reach one handler, which derives the section from the id.
const CommandRow<MouseController> MouseController::kRows[] = {
    // Sections 1 and 2 belong to the image list; section 3, the section
    // dialog and the pixel-info tool are always there.
    Commands<M>(CM_SECTION1, CM_SECTION2, &M::CmSectionTool, &M::CeListHasEntries),
    Command<M>(CM_SECTION3, &M::CmSectionTool),
    Command<M>(CM_SECTIONMANUAL, &M::CmManualSection),
    Command<M>(CM_PIXELINFOCOPY, &M::CmPixelInfoCopy),
    Command<M>(CM_REGIONSEXTEND, &M::CmExtendRegionList),
};

const CommandTable<MouseController> MouseController::kTable{MouseController::kRows};

MouseController::MouseController(BitmapView& view)
    : view_(view), sender_([](const MouseEventRecord& record) {
          // Without client services the record is dropped; otherwise its values go out as a list
          // of doubles.
          if (ClientServices* client = TheClientServices())
              client->WindowEvent(std::vector<double>(record.v.begin(), record.v.end()));
      })
{
}

void MouseController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void MouseController::SetRecordSink(MouseEventSender::Sink sink)
{
    // The sender is replaced as a whole, so what the old one held for a resend goes with it.
    sender_ = MouseEventSender(std::move(sink));
}

void MouseController::SetToolAction(int first, int last, ToolAction action)
{
    // The key is the first tool code, so registering the same first code again replaces the
    // earlier action. Ranges must not overlap: the release looks at the nearest first code at or
    // below the tool and at no other. With 10..20 and 12..14 registered, tool 16 would find 12..14
    // and run nothing.
    actions_[first] = {last, std::move(action)};
}

void MouseController::PostStatus(int field, const std::string& text)
{
    // Field 1 has the first slot and other fields share the second, as StatusText reads them. The
    // message still carries the field number itself.
    status_[field == 1 ? 0 : 1] = text;
    PostTextMessageTo(AppMainWindow(), UM_STATUSTEXT, static_cast<uintptr_t>(field), text.c_str());
}

void MouseController::SetCursorId(int id)
{
    // Mouse moves come through here constantly; an unchanged id leaves the widget alone.
    if (id == ms_.cursorId)
        return;
    ms_.cursorId = id;
    view_.viewport()->setCursor(QCursor(ShapeOf(id)));
}

// --- Tools. ---

void MouseController::SetMouseTool(int tool)
{
    // -1 is a request for the dialog, not a tool: the state of a tool in force stays as it is.
    if (tool == -1) {
        ManualSection();
        return;
    }
    PostStatus(1, MouseToolPrompt(tool));
    ms_.statusFlag = true;
    // When one tool replaces another the cross is already up, and just the prompt and the code
    // change.
    if (!ms_.toolCursor) {
        ms_.toolCursor = true;
        SetCursorId(kCursorCross);
    }
    ms_.tool = tool;
}

// The text depends on statusFlag, which a press clears and a move with the button held sets again.
// A release after a drag therefore brings back the hint, while a release without a move empties
// the field.
void MouseController::EndMouseTool()
{
    if (ms_.statusFlag) {
        PostStatus(1, kMouseHint);
        ms_.statusFlag = false;
    } else {
        PostStatus(1, std::string());
        ms_.statusFlag = true;
    }
    // Without a tool the cursor is left alone here; EvLButtonUp takes back the cross that a plain
    // press put up.
    if (ms_.tool != kNoMouseTool) {
        ms_.toolCursor = false;
        SetCursorId(kCursorArrow);
        ms_.tool = kNoMouseTool;
    }
}

bool MouseController::EndTracking()
{
    const bool was = ms_.EndTracking();
    // PaintBand draws nothing once tracking is off, so this repaint wipes the band from the
    // screen.
    if (was)
        view_.viewport()->update();
    return was;
}

bool MouseController::Escape()
{
    // A drag is given up together with its tool. The button release that follows then finds
    // nothing tracked and makes no rectangle.
    if (ms_.tracking) {
        EndTracking();
        EndMouseTool();
        return true;
    }
    if (ms_.tool == kNoMouseTool)
        return false;
    // The same reset of cursor and tool as in EndMouseTool, but the status text stays.
    ms_.toolCursor = false;
    SetCursorId(kCursorArrow);
    ms_.tool = kNoMouseTool;
    return true;
}

// --- Messages. ---

void MouseController::EvLButtonDown(int32_t x, int32_t y, Keys keys)
{
    // Start and end coincide, so no band is drawn yet. Whether the drag moves an edge or opens a
    // free band is left undecided (target 0) until the first move.
    ms_.statusFlag = false;
    ms_.tracking = true;
    ms_.start[0] = ms_.end[0] = x;
    ms_.start[1] = ms_.end[1] = y;
    ms_.trackMask = 3;
    ms_.dragTarget = 0;
    // A resize cursor from hovering is kept, since EvLButtonUp takes it as the sign of a grabbed
    // edge.
    if (ms_.cursorId == kCursorArrow)
        SetCursorId(kCursorCross);
    // Sent after the tracking flag is set, because the record carries that flag.
    SendMouseEvent(4, x, y, keys);
}

void MouseController::StartEdgeDrag()
{
    const uint32_t flags = view_.ViewFlags();
    // The test uses the point of the press, not the present mouse position, so a fast first move
    // still finds the edge. Hidden sections or regions cannot be grabbed.
    const MarkHit hit = HitMark(view_.Document(), view_.Geometry(), ms_.start[0], ms_.start[1],
                                !(flags & VIEW_SECTIONS_HIDDEN), !(flags & VIEW_REGIONS_HIDDEN));
    // EvMouseMove has set the target to -1 beforehand, so a miss leaves a free band.
    if (!hit.target)
        return;
    // Bit 1 lets x follow the mouse, bit 0 lets y follow it; a corner hit has both.
    ms_.trackMask = ((hit.bits & kHitVertical) ? 2 : 0) | ((hit.bits & kHitHorizontal) ? 1 : 0);
    // The anchor moves to the side opposite the grabbed one. For a mark from x 10 to 50 held at
    // its right edge, start becomes 10 and the end follows the mouse.
    ms_.start[0] = (hit.bits & kHitRight) ? hit.rect.left : hit.rect.right;
    ms_.start[1] = (hit.bits & kHitBottom) ? hit.rect.top : hit.rect.bottom;
    // The first move has already written the mouse position into both ends. On an axis that does
    // not follow the mouse, the end must go back to the edge opposite the start, or the mark would
    // lose its full extent there.
    if (!(ms_.trackMask & 2))
        ms_.end[0] = ms_.start[0] == hit.rect.left ? hit.rect.right : hit.rect.left;
    if (!(ms_.trackMask & 1))
        ms_.end[1] = ms_.start[1] == hit.rect.top ? hit.rect.bottom : hit.rect.top;
    ms_.dragTarget = hit.target;
}

void MouseController::UpdateHoverCursor(int32_t x, int32_t y)
{
    const uint32_t flags = view_.ViewFlags();
    // The same hit test as in StartEdgeDrag, so the cursor shows beforehand what a press would
    // grab.
    const MarkHit hit = HitMark(view_.Document(), view_.Geometry(), x, y, !(flags & VIEW_SECTIONS_HIDDEN),
                                !(flags & VIEW_REGIONS_HIDDEN));
    SetCursorId(CursorForHit(hit.bits));
}

void MouseController::EvMouseMove(int32_t x, int32_t y, Keys keys)
{
    if (ms_.tracking) {
        if (ms_.trackMask & 1)
            ms_.end[1] = y;
        if (ms_.trackMask & 2)
            ms_.end[0] = x;
        // Decided once for a drag: -1 is set first and StartEdgeDrag overwrites it on a hit. With
        // a tool's cross up, edges are not grabbed, so a tool can draw across existing marks.
        if (ms_.dragTarget == 0) {
            ms_.dragTarget = -1;
            if (!ms_.toolCursor)
                StartEdgeDrag();
        }
        view_.viewport()->update();
    } else {
        // Without a drag both corners sit at the mouse, so width and height below come out as 0.
        // During a drag sx and sy are the band's start, not the mouse.
        ms_.start[0] = ms_.end[0] = x;
        ms_.start[1] = ms_.end[1] = y;
        if (!ms_.toolCursor)
            UpdateHoverCursor(x, y);
    }
    const PaintGeometry g = view_.Geometry();
    const int32_t sx = g.ClientToPixel(0, ms_.start[0]), sy = g.ClientToPixel(1, ms_.start[1]);
    const int32_t width = std::abs(g.ClientToPixel(0, ms_.end[0]) - sx);
    const int32_t height = std::abs(g.ClientToPixel(1, ms_.end[1]) - sy);

    ImageDocument& doc = view_.Document();
    const SubFieldRange* active = doc.Sections().GetActiveSubField();
    int32_t tx = sx, ty = sy;
    // Ctrl shifts the position shown by the active section's origin: x 5 in a section with origin
    // 100 reads 105.
    if (keys.ctrl && active) {
        tx += doc.Sections().SectionOrigin(active, 0);
        ty += doc.Sections().SectionOrigin(active, 1);
    }
    std::string text = MousePositionText(tx, ty, keys.button, width, height);
    if (keys.button) {
        PostStatus(1, kDragPrompt);
        ms_.statusFlag = true;
    }
    const QImage& shown = view_.Shown();
    // Without a shown image there is a position but no pixel; neither a record nor a tooltip
    // follows.
    if (shown.isNull()) {
        PostStatus(4, text);
        return;
    }
    // Turns the y direction round: at a height of 100, y 0 gives row 99 and y 99 gives row 0.
    // Greater values of y are held at row 0.
    const int32_t row = std::max(0, shown.height() - 1 - sy);
    const int32_t col = std::clamp(sx, 0, shown.width() - 1);
    bool iterOk = false;
    const PixelValues values = ReadPixel(col, row, iterOk);
    // While the button is held the text gives the extent of the band instead of pixel values.
    if (!keys.button)
        text += PixelValueText(values, keys.ctrl);
    PostStatus(4, text);
    SendMouseEvent(0, x, y, keys);
    if (iterOk)
        ShowPixelInfo(sx, sy, width, height, values, keys, col, row);
}

// Reads in two stages: the bytes of the displayed image, then the matrix element where one can be
// had. iterOk tells the caller whether the second stage succeeded. The column and row must lie
// within the shown image.
PixelValues MouseController::ReadPixel(int32_t col, int32_t row, bool& iterOk) const
{
    PixelValues v;
    const QImage& shown = view_.Shown();
    const QRgb c = shown.pixel(col, row);
    v.display = true;
    v.bytes[0] = static_cast<uint8_t>(qRed(c));
    v.bytes[1] = static_cast<uint8_t>(qGreen(c));
    v.bytes[2] = static_cast<uint8_t>(qBlue(c));
    iterOk = false;
    // With a recompute level other than 0 the display bytes have to do.
    if (view_.RecomputeLevel() != 0)
        return v;
    Arr2DIter it;
    if (!view_.Document().InitImageIter(it, true))
        return v;
    const double* e = PixelElementAt(it, col, row);
    if (!e)
        return v;
    iterOk = true;
    v.raw = true;
    v.weights = view_.Saver().HasWeights();
    const dRGB16Pixel p = dRGB16Pixel::FromElement(e);
    // A grey element with weights takes this way too, because the fourth value is filled in here
    // alone. Without weights its one value is repeated in all three channels.
    if (IsColourElement(e) || v.weights) {
        v.r = p.Red();
        v.g = p.Green();
        v.b = p.Blue();
        v.w = p.Fourth();
    } else {
        v.r = v.g = v.b = Grey88ToU16(*e);
    }
    return v;
}

void MouseController::ShowPixelInfo(int32_t px, int32_t py, int32_t width, int32_t height, const PixelValues& values,
                                    Keys keys, int32_t col, int32_t row)
{
    BitmapFrame* frame = view_.Frame();
    // When the tooltip is not wanted, the frame is told to hide it if a text was up. The text is
    // cleared as well, since the copy tool would otherwise put an old one on the clipboard.
    if (!PixelTooltipWanted(ms_.tool, keys.shift, keys.ctrl, static_cast<uint32_t>(view_.Settings().pixelInfo))) {
        if (frame && !tooltip_.empty())
            frame->ShowToolTip(std::string(), 0);
        tooltip_.clear();
        return;
    }
    ImageDocument& doc = view_.Document();
    PixelTooltipInput in;
    in.x = px;
    in.y = py;
    if (const SubFieldRange* active = doc.Sections().GetActiveSubField()) {
        in.inSection = true;
        in.originX = doc.Sections().SectionOrigin(active, 0);
        in.originY = doc.Sections().SectionOrigin(active, 1);
    }
    // A drag with the copy tool still describes a single pixel, not an area.
    in.area = keys.button && ms_.tool != kToolCopyPixelInfo;
    in.width = width;
    in.height = height;
    in.values = values;
    in.upToDate = view_.RecomputeLevel() == 0;
    ReadPixelCalibration(doc, col, row, in.calib);
    tooltip_ = PixelTooltipText(in);
    // A text the frame could not show is dropped, so it is not copied later. Without a frame the
    // text is kept.
    if (frame && !frame->ShowToolTip(tooltip_, kTooltipWidth))
        tooltip_.clear();
}

void MouseController::SendMouseEvent(int event, int32_t x, int32_t y, Keys keys)
{
    const QImage& shown = view_.Shown();
    if (shown.isNull())
        return;
    const PaintGeometry g = view_.Geometry();
    // Positions beyond the image are reported at its nearest edge pixel.
    const int32_t px = std::clamp(g.ClientToPixel(0, x), 0, shown.width() - 1);
    const int32_t top = std::clamp(g.ClientToPixel(1, y), 0, shown.height() - 1);
    const int32_t bottom = std::max(0, shown.height() - 1 - top);
    // The button flag stands for a move with the button held or for a finished rectangle.
    // EvLButtonUp ends tracking before it sends, so its records lack the tracking flag.
    uint32_t flags = kMouseAlways;
    if ((event == 0 && keys.button) || event == 7)
        flags |= kMouseButton;
    if (keys.ctrl)
        flags |= kMouseCtrl;
    if (keys.shift)
        flags |= kMouseShift;
    if (ms_.tracking)
        flags |= kMouseTracking;
    // Click (6) and rectangle (7) share code 67; the button flag tells them apart.
    const int code = event == 0 ? 65 : event == 4 ? 66 : 67;
    int32_t origin[3] = {0, 0, 0};
    ImageDocument& doc = view_.Document();
    // The y origin goes out twice, as the start kept in the range and as SectionOrigin computes
    // it. Without an active section all three values are 0.
    if (const SubFieldRange* active = doc.Sections().GetActiveSubField()) {
        origin[0] = static_cast<int32_t>(active[0].start);
        origin[1] = static_cast<int32_t>(active[1].start);
        origin[2] = doc.Sections().SectionOrigin(active, 1);
    }
    const int32_t id = view_.Frame() ? view_.Frame()->WindowId() : 0;
    sender_.Send(MouseEventRecord::Make(id, code, flags, px, bottom, top, origin));
}

void MouseController::EvLButtonUp(int32_t x, int32_t y, Keys keys)
{
    // Tool and cursor must be read first, as EndMouseTool resets both. The drag target outlives
    // the release and is reset by the next press, so ReleaseRectangle can still use it.
    const int tool = ms_.tool;
    const bool edgeGrabbed = IsResizeCursor(ms_.cursorId) || ms_.dragTarget > 0;
    EndMouseTool();
    const bool tracked = EndTracking();
    if (ms_.cursorId == kCursorCross && !ms_.toolCursor)
        SetCursorId(kCursorArrow);
    // A rectangle needs an extent on both axes. Ctrl-click forgives one pixel of jitter: a shift
    // of (1, 0) still counts as a click, but (1, 1) is already a rectangle.
    const bool rect = tracked && ms_.end[0] != ms_.start[0] && ms_.end[1] != ms_.start[1];
    const bool ctrlClick = !rect && keys.ctrl && std::abs(ms_.end[0] - ms_.start[0]) <= 1 && std::abs(ms_.end[1] - ms_.start[1]) <= 1;
    SendMouseEvent(rect ? 7 : 6, x, y, keys);
    ImageDocument& doc = view_.Document();
    uint32_t sizeBuffer[2];
    const ImageSection band =
        view_.Geometry().RubberBandToSection(ms_.start, ms_.end, doc.Sections().GetActiveSubField(), ImageSize(doc, sizeBuffer));
    ReleaseRectangle(tool, edgeGrabbed, band, rect, ctrlClick, x, y, keys);
}

void MouseController::ReleaseRectangle(int tool, bool edgeGrabbed, const ImageSection& band, bool rect,
                                       bool ctrlClick, int32_t x, int32_t y, Keys keys)
{
    ImageDocument& doc = view_.Document();
    // The tool has ended by now, but the text of the last move is still in tooltip_. Without one
    // the clipboard stays as it was.
    if (tool == kToolCopyPixelInfo) {
        if (!tooltip_.empty()) {
            QtClipboardPort port(&view_);
            CopyTextToClipboard(port, tooltip_.c_str(), 1);
        }
        return;
    }
    if (tool == kToolMarkRegion) {
        if (rect) {
            // The band is just remembered here; sections and the region list stay unchanged.
            ms_.marked = band;
            view_.viewport()->update();
        }
        return;
    }
    if (tool == kToolExtendRegions) {
        if (rect) {
            doc.Sections().Regions().AddRegion(band);
            view_.viewport()->update();
        } else if (ctrlClick) {
            if (DeleteMarkAt(doc, view_.Geometry(), x, y))
                view_.viewport()->update();
        }
        // EvLButtonUp has already ended the tool, so it is started again to take the next region.
        // A plain click without Ctrl leaves it ended.
        if (rect || ctrlClick)
            SetMouseTool(kToolExtendRegions);
        return;
    }
    if (tool > 2) {
        // Finds the last range that starts at or below the tool: with ranges starting at 10 and
        // 20, tool 12 steps back from 20 to 10, whose last code must then reach 12. The action
        // also runs after a mere click, with the band of that click.
        const auto found = actions_.upper_bound(tool);
        if (found != actions_.begin()) {
            const auto& [first, entry] = *std::prev(found);
            if (tool >= first && tool <= entry.first && entry.second)
                entry.second(band, tool);
        }
        return;
    }
    // Without a tool the mark under the mouse is deleted. With a section tool, 0 to 2, that tool's
    // section goes, wherever the click was.
    if (ctrlClick) {
        if (tool == kNoMouseTool) {
            if (DeleteMarkAt(doc, view_.Geometry(), x, y))
                view_.viewport()->update();
        } else {
            doc.Sections().DeleteSection(tool);
            view_.viewport()->update();
        }
    }
    if (!rect)
        return;
    // Targets from 101 on are regions: 103 replaces region 2 and skips the choice of a section.
    if (ms_.dragTarget > 100) {
        doc.Sections().Regions().SetRegion(ms_.dragTarget - 101, band);
        view_.viewport()->update();
        return;
    }
    SectionChoiceInput in;
    in.dragTarget = ms_.dragTarget;
    in.tool = tool;
    in.shift = keys.shift;
    in.ctrl = keys.ctrl;
    in.active = doc.Sections().HasActiveSubField() ? doc.Sections().Active() : -1;
    in.listActive = doc.IsImageListActive();
    in.width = band.range[0].count;
    in.height = band.range[1].count;
    in.section1Restricts = doc.Sections().SectionRestricts(0);
    int n = ChooseSectionForRect(in);
    bool reset = false;
    // A negative choice means the rules did not settle the section, so the user is asked.
    if (n < 0) {
        ButtonDescr descr;
        descr.caption = SectionQuestion::kCaption;
        descr.text = SectionQuestion::kText;
        for (int k = 0; k < 3; ++k)
            descr.labels[k] = SectionQuestion::kButtons[k];
        descr.option = SectionQuestion::kDeleteCheck;
        ButtonDialog dialog(&view_, descr);
        dialog.Execute();
        // Buttons 1 to 3 stand for sections 0 to 2; another result leaves everything unchanged.
        if (descr.result < 1 || descr.result > 3)
            return;
        n = descr.result - 1;
        reset = descr.optionState != 0;
    }
    SetSection(n, band, edgeGrabbed, reset);
}

void MouseController::SetSection(int n, const ImageSection& band, bool edgeGrabbed, bool reset)
{
    ImageDocument& doc = view_.Document();
    // With the delete box ticked the band is not used; the chosen section is removed.
    if (reset) {
        doc.Sections().DeleteSection(n);
        view_.viewport()->update();
        return;
    }
    doc.Sections().Set(n, band.Ranges());
    ms_.marked = band;
    // The section in force is activated again with its new ranges and the image redrawn. Section 3
    // (n is 2) also comes into force when newly drawn, but not when one of its edges was merely
    // dragged. Otherwise a repaint of the marks is enough.
    if (n == doc.Sections().Active() || (n == 2 && !edgeGrabbed)) {
        doc.Sections().SetActive(n);
        view_.Redraw(true);
    } else {
        view_.viewport()->update();
    }
}

void MouseController::EvLButtonDblClk()
{
    if (view_.Capture().Live())
        return;
    view_.Redraw(false);
}

void MouseController::PaintBand(QPainter& p) const
{
    if (!ms_.DrawBand())
        return;
    // A drag may run up or to the left, so the corners are put in order first.
    const QRect band = QRect(QPoint(ms_.start[0], ms_.start[1]), QPoint(ms_.end[0], ms_.end[1])).normalized();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // White dashes over a solid black line keep the band visible on dark and bright images alike.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(band);
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawRect(band);
    p.restore();
}

// --- Commands. ---

void MouseController::CmSectionTool(int id, int, QObject*)
{
    // Maps CM_SECTION1 to tool 0 and the next id to tool 1, so the section command ids must stay
    // consecutive.
    SetMouseTool(id - CM_SECTION1);
}

void MouseController::CmManualSection(int, int, QObject*)
{
    SetMouseTool(-1);
}

void MouseController::CmPixelInfoCopy(int, int, QObject*)
{
    SetMouseTool(kToolCopyPixelInfo);
}

void MouseController::CmExtendRegionList(int, int, QObject*)
{
    if (!view_.Document().GetImageArray()) {
        ErrorBox(&view_, "Kein Bild vorhanden");
        return;
    }
    // The call flips the flag, so it is made just when regions are hidden. Left hidden, the new
    // regions would not be seen.
    if (view_.ViewFlags() & VIEW_REGIONS_HIDDEN)
        view_.ToggleViewFlag(VIEW_REGIONS_HIDDEN);
    SetMouseTool(kToolExtendRegions);
}

void MouseController::CeListHasEntries(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::List, ce);
}

void MouseController::ManualSection()
{
    ImageDocument& doc = view_.Document();
    uint32_t size[2];
    if (!ImageSize(doc, size))
        return;
    // Without an image list the question is skipped and section 3 is edited, since sections 1 and
    // 2 belong to the list.
    int32_t number = 3;
    if (doc.HasImageList()) {
        number = RememberedDialogs().frame.section.number;
        IntInputDialog ask("Bildausschnitt definieren", "Welcher Bildausschnitt soll bearbeitet werden?", &number, 1,
                           3, 0, &view_);
        if (ask.Execute() != IDOK)
            return;
    }
    RememberedDialogs().frame.section.number = number;
    const int n = number - 1;
    const int32_t w = static_cast<int32_t>(size[0]), h = static_cast<int32_t>(size[1]);
    // Kept outside the loop, so the dialog opens again with the numbers entered when a warning
    // sends the user back.
    SectionNumbers numbers = SectionDialogPreset(doc.Sections().Get(n), w, h);
    for (;;) {
        InputItem items[6];
        items[0].SetInt(InputItem::Int, 0, &numbers.x, 0, w - 1);
        items[1].SetInt(InputItem::Int, 0, &numbers.width, 1, w);
        items[2].SetInt(InputItem::Int, 0, &numbers.top, 0, h - 1);
        items[3].SetInt(InputItem::Int, 0, &numbers.height, 1, h);
        // Bound directly to the remembered value, so the tick is there again the next time.
        items[4].SetInt(InputItem::Int, 0, &RememberedDialogs().frame.section.limit, 0, 1);
        const AutoText texts[] = {
            {"Abstand des Ausschnitts vom &linken Bildrand:", 0},
            {"B&reite:", 0},
            {"&Abstand des Ausschnitts vom oberen Bildrand:", 0},
            {"&Höhe:", 0},
            {"Höhe und Breite automatisch begren&zen", 1},
            {"Bildausschnitt definieren", 0},
            {nullptr, 0},
        };
        {
            // The inner block closes the dialog before its result is read and a warning may
            // appear.
            AutoNEditDialog dialog(&view_, DialogDescr{7674, 0}, items, texts);
            dialog.Execute();
        }
        if (!AutoNEditOk())
            return;
        // Null accepts the numbers; a text is shown as a warning and the dialog comes again.
        const char* warning = LimitSectionNumbers(numbers, w, h, RememberedDialogs().frame.section.limit != 0);
        if (!warning)
            break;
        AppPrompts().MessageBox(&view_, warning, "Bildausschnitt definieren:", MB_OK | MB_ICONWARNING);
    }
    const ImageSection s = SectionFromNumbers(numbers, h);
    doc.Sections().Set(n, s.Ranges());
    // Unlike after a drag, section 3 comes into force here even if it was not active before. The
    // marked region is left alone.
    if (n == 2 || n == doc.Sections().Active()) {
        doc.Sections().SetActive(n);
        view_.Redraw(true);
    } else {
        view_.viewport()->update();
    }
}
