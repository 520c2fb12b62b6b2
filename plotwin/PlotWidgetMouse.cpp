// The plot widget's mouse and keys: the tracker's gestures through the
// cached page, the release handling of the plot window (select, rescale,
// move and resize with undo), the arrow keys and Delete on the marked
// object.
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdio>

#include "diagram/Diagram.h"
#include "plot/PlotMouse.h"
#include "platform/PWindow.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagWindowWidget.h"
#include "plotwin/PlotWidget.h"
#include "shell/PrivateMessages.h"
#include "ui/InputDialogs.h"

// Turns Qt's mouse and key events into actions on the plot page. The tracker view follows press,
// move and release, and a finished gesture goes to PlotMouseUp; a double click or Enter opens an
// object's dialog, and other keys delete the marked object or go to OnKeyDown. Handlers that may
// have changed the page or its mark call view_.Sync() afterwards.
void PlotWidget::PostStatusText(int field, const std::string& text)
{
    if (QWidget* main = AppMainWindow())
        PostTextMessageTo(main, UM_STATUSTEXT, static_cast<uintptr_t>(field), text.c_str());
}

bool PlotWidget::AskYesNo(const std::string& text, const std::string& caption)
{
    return Ask(text, caption, false) == PlotAnswer::Yes;
}

// Offers the groups 1 to count, starting with 1, so that 0 is free to mean a cancelled dialog.
// With several diagrams the prompt names the current one, counted from 1: index 2 is shown as
// "Diagramm 3".
int PlotWidget::AskZoomGroup(int count)
{
    int32_t g = 1;
    char prompt[120];
    if (diagrams.Count() > 1)
        std::snprintf(prompt, sizeof prompt, "Achsengruppe, die in Diagramm %d neu skaliert werden soll:",
                      diagrams.GetCurrentIndex() + 1);
    else
        std::snprintf(prompt, sizeof prompt, "Achsengruppe, die neu skaliert werden soll:");
    IntScrollDialog dlg(Page().Settings().Name().c_str(), prompt, &g, 1, count, 4490, this);
    return dlg.Execute() == IDOK ? g : 0;
}

void PlotWidget::mousePressEvent(QMouseEvent* event)
{
    // The right button opens the menu and does not reach the tracker, so it starts no gesture.
    if (event->button() == Qt::RightButton) {
        ShowContextMenu(event->position().toPoint());
        return;
    }
    view_.Press(event);
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    view_.Move(event, diagrams.GetCurrentIndex());
    ShowDragHint(TrackerView::Keys(event->modifiers(), event->buttons()), kPlotBandHint);
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!view_.Release(event))
        return;
    // The question for the axis group goes along as a callback, so PlotMouseUp decides whether it
    // is asked at all.
    PlotMouseUp(*this, TrackerView::Keys(event->modifiers(), event->buttons()),
                [this](int count) { return AskZoomGroup(count); });
    view_.Sync();
}

void PlotWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    DiagObjRef ref;
    HitObject(TrackerView::Point(event), &ref, 1);
    view_.Sync();
    // A kind of 0 means that no object was hit, so there is no dialog to open.
    if (ref.kind != 0)
        OpenObjectDialog(*this, ref);
}

void PlotWidget::keyPressEvent(QKeyEvent* event)
{
    // The result is a Windows key code, 13 for Enter and 46 for Delete; 0 leads to the base class
    // below.
    const int key = DiagWindowKey(event->key());
    const uint32_t keys = TrackerView::Keys(event->modifiers(), Qt::NoButton);
    if (key == 13) {
        // Enter opens the marked object's dialog; otherwise the key goes on.
        const DiagObjRef* r = GetMarkedObject();
        if (r && OpenObjectDialog(*this, *r)) {
            view_.Sync();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    if (key == 46) {
        PlotDeleteMarked(*this, true);
    } else if (key == 0 || !OnKeyDown(key, keys)) {
        // QWidget's handler ignores the event, which lets Qt offer an unused key to the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    view_.Sync();
}
