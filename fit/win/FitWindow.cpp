/*
 * Shows the fit document's curves in one diagram and turns mouse, drop and delete actions into
 * calls on the document or the enclosing frame. Bind supplies the document and the curves; until
 * then document_ is null, which the painting and callback code tests for. The document steers the
 * view through the FitView overrides, while the view calls back to recompute, to switch curves off
 * and to recover from a failed paint. The frame is looked up through parentWidget when needed, and
 * the code copes with its absence.
 */
#include "fit/win/FitWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMetaObject>
#include <QWidget>
#include <cstdio>

#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "plot/DiagTracker.h"
#include "plotwin/DiagPrnWidget.h"
#include "fit/FitDocument.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitSubDialog.h"
#include "fit/win/FitFrameCommands.h"
#include "shell/FileDrop.h"

namespace {

// Where the parameter text of the model curve starts (relative).
constexpr double kTextX = 0.03, kTextY = 0.5;

}  // namespace

FitWindow::FitWindow(QWidget* parent) : DiagFitWidget(parent, "Kurvenfit")
{
    SetupFitDiagram();
    setAcceptDrops(true);
}

void FitWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers a drop only after the enter event was accepted, so this test for URLs also
    // decides whether dropEvent can run.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FitWindow::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFileNames(event->mimeData()->urls());
    auto* frame = dynamic_cast<FitFrame*>(parentWidget());
    if (files.empty() || !frame)
        return;
    event->acceptProposedAction();
    frame->Commands().DropFiles(files);
}

void FitWindow::SetWindowNumber(int32_t windowId)
{
    char title[40];
    // The number is the distance from the first window id: 10302 gives "Kurvenfit 0" and 10305
    // gives "Kurvenfit 3".
    std::snprintf(title, sizeof title, "Kurvenfit %d", static_cast<int>(windowId - kFirstWindowId));
    title_ = title;
}

FitWindow::~FitWindow()
{
    // The override cursor belongs to the whole application, so a window destroyed while busy must
    // give it back.
    SetBusy(false);
}

void FitWindow::Bind(FitDocument& document)
{
    document_ = &document;
    // The curves are set up from the addresses of the document's own arrays, so the document has
    // to outlive its use by this view. The data and difference curves share the X array; the model
    // curve has its own.
    SetModelCurve(kDataCurve, &document.Data().dataX, &document.Data().dataY, 1);
    SetModelCurve(kDiffCurve, &document.Data().dataX, &document.Curves().diffY, 3);
    if (Curve* model = SetModelCurve(kModelCurve, &document.Curves().modelX, &document.Curves().modelY, 2)) {
        model->SetTextPos(0, kTextX, kTextY);
        model->ShowText(0, true);
    }
}

bool FitWindow::SetCurveText(int i, const std::string& text)
{
    Curve* c = GetModelCurve(i);
    if (!c)
        return false;
    c->SetTexts(text);
    DiagChange change{DC_CurveTexts};
    DiagramChanged(&change);
    return true;
}

void FitWindow::SetWindowTitle(const std::string& title)
{
    QWidget* frame = parentWidget() ? parentWidget() : this;
    frame->setWindowTitle(QString::fromStdString(title));
}

void FitWindow::PostRecompute()
{
    // The queued call runs from the event loop, after the current work has returned. Qt drops it
    // if this window is destroyed first, and document_ is tested when it runs, not when it is
    // posted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (document_)
                document_->RecomputeCurves();
        },
        Qt::QueuedConnection);
}

void FitWindow::SetBusy(bool on)
{
    // Qt keeps override cursors on a stack. Ignoring a repeated state keeps one push per pop: two
    // calls with true followed by one with false restore the cursor.
    if (on == busy_)
        return;
    busy_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void FitWindow::ShowDataOnly()
{
    // The model and difference curves leave before the axes are fitted, so that the fit follows
    // the data curve. With fixed limits the axes stay untouched.
    ShowModelCurve(kModelCurve, false);
    ShowModelCurve(kDiffCurve, false);
    ShowModelCurve(kDataCurve, true);
    if (!(options & DPO_FixedLimits)) {
        diagram.FitAllAxes(!(options & DPO_ExactLimits));
        InvalidateImageCache();
    }
    drawingStopped = false;
    RefreshDialogs();
}

void FitWindow::FitAxes()
{
    if (options & DPO_FixedLimits)
        return;
    DiagPrnWin::FitAxes(false);
    // The picture holds the axes, their labels and the data curve at the
    // limits before: drawn again, so that the model curves drawn over it
    // and the labels share one scale.
    InvalidateImageCache();
}

bool FitWindow::LogX() const
{
    const Axis* x = diagram.GetAxisAt(0, 0);
    return x && (x->type == AT_Log || x->type == AT_LogPlain);
}

bool FitWindow::VisibleInLayer() const
{
    const QWidget* frame = parentWidget() ? parentWidget() : this;
    return frame->isVisible();
}

void FitWindow::Hide()
{
    QWidget* frame = parentWidget() ? parentWidget() : this;
    frame->hide();
}

void FitWindow::AdoptDiagram(std::unique_ptr<Diagram> d)
{
    // A null diagram changes nothing. Otherwise only its settings are copied, and the object
    // itself is freed when this method returns.
    if (!d)
        return;
    // The slots' curves leave the diagram while its settings and axes are
    // replaced, and come back in their places.
    bool shown[kSlots] = {};
    // Remembers which slots were shown, so that curves hidden before stay hidden. They are taken
    // out from the highest slot down and put back from the lowest up.
    for (int i = kSlots - 1; i >= 0; --i)
        if ((shown[i] = State(i) == Shown))
            ShowModelCurve(i, false);
    diagram.CopySettings(*d);
    for (int i = 0; i < kSlots; ++i)
        if (shown[i])
            ShowModelCurve(i, true);
    InvalidateImageCache();
}

void FitWindow::TextPos(double& x, double& y) const
{
    // The constants are the answer as long as there is no model curve; otherwise its first text
    // entry gives the position.
    x = kTextX, y = kTextY;
    if (Curve* c = GetModelCurve(kModelCurve)) {
        x = c->GetText(0).x;
        y = c->GetText(0).y;
    }
}

void FitWindow::SetTextPos(double x, double y)
{
    if (Curve* c = GetModelCurve(kModelCurve))
        c->SetTextPos(0, x, y);
}

void FitWindow::PaintDiagram(DrawSurface& dc, const DevRect& r, const DevRect& u)
{
    // Painting counts as dynamic only if a model or difference curve is switched on and the
    // document also reports its curves as attached.
    const bool dynamic = document_ &&
                         (document_->Display().displayFlags & (FitDisplay::kShowModel | FitDisplay::kShowDiff)) &&
                         document_->Curves().curvesAttached;
    if (!PaintCached(&dc, r, u, dynamic) && document_)
        document_->ShowDataOnly();
}

bool FitWindow::MayRemoveModelCurve(int kind, int slot)
{
    if (kind != 1)
        return true;
    // The toggles are called only while the curve's flag is set, since they would otherwise switch
    // it on. The answer is false even then, because the slot itself must survive for the next time
    // the curve is shown.
    switch (slot) {
    case kDataCurve: return false;
    case kModelCurve:
        if (document_ && (document_->Display().displayFlags & FitDisplay::kShowModel))
            document_->ToggleFitCurve(true);
        return false;
    case kDiffCurve:
        if (document_ && (document_->Display().displayFlags & FitDisplay::kShowDiff))
            document_->ToggleDifference();
        return false;
    default: return true;
    }
}

void FitWindow::contextMenuEvent(QContextMenuEvent* event)
{
    auto* frame = dynamic_cast<FitFrame*>(parentWidget());
    if (!frame)
        return;
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : event->globalPos();
    frame->ShowContextMenu(at);
}

uint32_t FitWindow::RangeDialogPos() const
{
    auto* frame = dynamic_cast<FitFrame*>(parentWidget());
    // The starting value is returned unchanged when there is no frame or no open range dialog.
    int32_t pos = kNoDialogPos;
    if (frame && frame->RangeDialog())
        GetDialogPos(pos, frame->RangeDialog(), this);
    return static_cast<uint32_t>(pos);
}

void FitWindow::OpenRangeDialogAt(uint32_t pos)
{
    auto* frame = dynamic_cast<FitFrame*>(parentWidget());
    if (!frame)
        return;
    // The dialog has to be opened before it can be placed; null means that no range is handed over
    // with it.
    frame->OpenRangeDialog(nullptr);
    SetDialogPos(frame->RangeDialog(), static_cast<int32_t>(pos), this);
}

void FitWindow::EndMouseAction(uint32_t keys, int state)
{
    DiagFitWidget::EndMouseAction(keys, state);
    // The base class handles the event first in any case; only state 2 goes on to use the
    // rectangle.
    if (state != 2)
        return;
    // The highest axis direction: a 2D diagram has 0 and 1, other types also have 2. The zoom loop
    // below includes it, while the Ctrl branch uses direction 0 alone.
    const int last = diagram.Type() == DT_2D ? 1 : 2;
    if (keys & TK_Control) {
        // The dragged X range goes to the range dialog of the frame.
        auto* frame = dynamic_cast<FitFrame*>(parentWidget());
        for (int dir = 0; dir < last; ++dir) {
            double range[2];
            if (!SelectionToAxisRange(dir, range) || dir != 0)
                continue;
            // Without a frame there is no dialog to show the range, so it goes straight to the
            // document.
            if (frame)
                frame->OpenRangeDialog(range);
            else if (document_)
                document_->SetRangeLimits(range);
        }
    } else {
        for (int dir = 0; dir <= last; ++dir) {
            double range[2];
            Axis* a = SelectionToAxisRange(dir, range);
            // A direction without an axis is skipped, and the others still take their part of the
            // rectangle.
            if (!a)
                continue;
            if (keys & TK_Shift)
                a->SetLimits(range[0], range[1], 10);
            else
                a->FitRange(range[0], range[1], true);
            DiagChange c{DC_AxisSettings | DC_RefreshDialog};
            DiagramChanged(&c);
        }
    }
    Refresh(true);
}
