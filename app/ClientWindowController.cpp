// The client's window operations for the command language's window requests.
#include "app/ClientWindowController.h"

#include <QPointer>

#include "app/Quelmo.h"
#include "platform/WinDefs.h"
#include "plot/DiagPrnWin.h"
#include "plot/DiagWindow.h"
#include "shell/DMDIChild.h"
#include "shell/DataViewPort.h"
#include "shell/WindowFactory.h"
#include "shell/WindowKind.h"
#include "ui/HDialog.h"
#include "plot/DataWindow.h"
#include "ui/SelectionDialogs.h"

namespace {

// The request kinds of code 18 in index order.
constexpr WindowKind kRequestKinds[kClientWindowKindCount] = {
    WK_DATAVIEW, WK_PLOT, WK_FIT, WK_OPTICS, WK_IMAGE, WK_DATAINPUT, WK_EDITOR, WK_CMDLINE, WK_PROJECTDESCR, WK_OTHER};
// Data views, plots, optics, curve fits and images.
constexpr int32_t kDiagramKindMask = int32_t(0x80000133u);

// Bit k of a mask stands for kind k, which lets one search cover several kinds. The diagrams flag
// wins over the index; otherwise one bit is set, so index 1 gives 1 << WK_PLOT.
int32_t KindMask(ClientWindowKinds kinds)
{
    if (kinds.diagrams)
        return kDiagramKindMask;
    // Tested before the table is read; an index outside it counts as WK_OTHER.
    const bool known = kinds.index >= 0 && kinds.index < kClientWindowKindCount;
    return int32_t(1) << (known ? kRequestKinds[kinds.index] : WK_OTHER);
}

// Turns a search result into the answer for the command language, where 0 means that there is no
// such window.
int32_t IdOf(const DMDIChild* child)
{
    return child ? child->WindowId() : 0;
}

DataViewPort* DataViewOf(QWidget* view)
{
    // The cast gives null for a null view as well as for one of another type, so callers can pass
    // ViewOf's result on unchecked.
    return dynamic_cast<DataViewPort*>(view);
}

}  // namespace

QWidget* ClientWindowController::ViewOf(int32_t id) const
{
    DMDIChild* frame = client_.FindChildById(id);
    if (!frame)
        return nullptr;
    return frame->View() ? frame->View() : frame->widget();
}

QWidget* ClientWindowController::FocusTarget(int32_t id) const
{
    QWidget* view = ViewOf(id);
    return view ? view : client_.FindChildById(id);
}

// Works on the marks that ShowSetsInDataView has set beforehand. With reuse the first fitting
// child in the client's order is taken; without one, or without reuse, a new window is made. The
// result is null when the factory makes none.
DMDIChild* ClientWindowController::ShowMarkedInDataView(bool reuse, bool background)
{
    if (reuse) {
        for (DMDIChild* child : client_.Children()) {
            auto* port = DataViewOf(child->View());
            const int32_t id = child->WindowId();
            // A fitting window has an id from 100 to 5098 and a data view that shows its sets by
            // this mark. A data view set to other sets is passed over, so it keeps what it shows.
            if (id < 100 || id > 5098 || !port || !port->ShowsFlaggedSets(kDataViewMarkFlag))
                continue;
            if (background) {
                // A reused window is hidden even if it was visible before, so background means the
                // same for old and new windows.
                child->hide();
            } else {
                child->showNormal();
                child->raise();
            }
            return child;
        }
    }
    WindowOpenRequest request;
    request.title = "Datenansicht ";
    request.newWindow = true;
    // The view is given the mark and not a list of numbers, which is also what lets a later call
    // find it again for reuse.
    request.setMask = kDataViewMarkFlag;
    request.hidden = background;
    DMDIChild* child = TheWindowFactory().Create(WK_DATAVIEW, &client_, request);
    if (child && background)
        child->hide();
    return child;
}

int32_t ClientWindowController::ShowSetsInDataView(const std::vector<int32_t>& sets, bool reuse, bool background)
{
    // Marks of an earlier request are removed first, or its sets would show up too. For the list
    // {2, 5} just those two carry the mark afterwards; numbers without a set are skipped.
    client_.Sets().SetFlagsOfAllSets(0, kDataViewMarkFlag);
    for (int32_t n : sets)
        if (QuelmoData* set = client_.Sets().GetSet(static_cast<uint32_t>(n)))
            set->SetFlags(1, kDataViewMarkFlag);
    return IdOf(ShowMarkedInDataView(reuse, background));
}

// The way back through kRequestKinds: the position of the window's kind in the table is the index.
// A kind that is missing there gives kClientWindowOtherKind.
int32_t ClientWindowController::KindIndexOf(int32_t id)
{
    const WindowKind kind = WindowKindOf(id);
    for (int32_t i = 0; i < kClientWindowKindCount; ++i)
        if (kRequestKinds[i] == kind)
            return i;
    return kClientWindowOtherKind;
}

int32_t ClientWindowController::FindWindow(ClientWindowKinds kinds, int32_t n)
{
    return IdOf(client_.FindChild(KindMask(kinds), n));
}

int32_t ClientWindowController::FindWindowByTitle(ClientWindowKinds kinds, const std::string& title, int32_t mode)
{
    return IdOf(client_.FindChildByTitle(KindMask(kinds), title, mode));
}

int32_t ClientWindowController::ChooseWindow(ClientWindowKinds kinds, const char* prompt)
{
    // Starts at 0 so that OK without a selection counts as no choice. The chosen id is looked up
    // once more, and a window that is gone by then also gives 0.
    int32_t chosen = 0;
    DialogDescr descr;
    descr.resourceId = 17009;
    ChildSelDialog dialog(&client_, descr, &chosen, KindMask(kinds), 0, prompt);
    if (dialog.Execute() == IDOK && chosen > 0)
        return IdOf(client_.FindChildById(chosen));
    return 0;
}

bool ClientWindowController::HasWindow(int32_t id)
{
    return client_.FindChildById(id) != nullptr;
}

bool ClientWindowController::HasView(int32_t id)
{
    // A frame without a view of its own still counts when it has a client widget, because ViewOf
    // falls back to that.
    return ViewOf(id) != nullptr;
}

// The id must belong to a window, as for the other methods here that use the frame without a test;
// HasWindow tells beforehand.
bool ClientWindowController::Close(int32_t id)
{
    DMDIChild* frame = client_.FindChildById(id);
    // Closing may delete the frame, and the QPointer then turns null. A frame that is gone or no
    // longer visible counts as closed even if close() returned false.
    QPointer<DMDIChild> guard(frame);
    FocusTarget(id)->setFocus();
    const bool closed = frame->close();
    return closed || !guard || !guard->isVisible();
}

std::string ClientWindowController::Caption(int32_t id)
{
    return client_.FindChildById(id)->windowTitle().toStdString();
}

void ClientWindowController::SetCaption(int32_t id, const std::string& text)
{
    client_.FindChildById(id)->setWindowTitle(QString::fromStdString(text));
}

void ClientWindowController::ShowToolTip(int32_t id, const std::string& text, int32_t maxWidth)
{
    client_.FindChildById(id)->ShowToolTip(text, maxWidth);
}

bool ClientWindowController::IsVisibleInLayer(int32_t id)
{
    return client_.FindChildById(id)->IsVisibleInLayer();
}

// States 0 to 3 change how the window is shown, 8 gives it the focus and 9 brings it to the front;
// any other number leaves it alone.
void ClientWindowController::SetShowState(int32_t id, int32_t state)
{
    DMDIChild* frame = client_.FindChildById(id);
    switch (state) {
    case 0: frame->hide(); break;
    case 1: frame->showNormal(); break;
    case 2: frame->MinimiseQuietly(); break;
    case 3: frame->showMaximized(); break;
    case 8: FocusTarget(id)->setFocus(); break;
    case 9: frame->raise(); break;
    default: break;
    }
}

void ClientWindowController::Move(int32_t id, int32_t x, int32_t y)
{
    client_.FindChildById(id)->move(x, y);
}

void ClientWindowController::Resize(int32_t id, int32_t width, int32_t height)
{
    client_.FindChildById(id)->resize(width, height);
}

void ClientWindowController::SetBackground(int32_t id, uint32_t c, bool diagramView)
{
    DMDIChild* frame = client_.FindChildById(id);
    QWidget* view = ViewOf(id);
    // Diagrams take the colour as their paper when diagramView asks for it. Without that flag a
    // diagram's frame is coloured like any other window.
    if (auto* diagram = dynamic_cast<DiagWindow*>(view); diagram && diagramView) {
        diagram->Page().Settings().paperColor = c;
        view->update();
        return;
    }
    QPalette pal = frame->palette();
    // Red is in the lowest byte, then green, then blue: 0x00FF8000 gives red 0, green 128 and blue
    // 255.
    pal.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    frame->setPalette(pal);
    // Qt fills a child widget with its palette's window colour just when this is on; otherwise the
    // new colour could stay unseen.
    frame->setAutoFillBackground(true);
    frame->update();
}

bool ClientWindowController::SetShownSets(int32_t id, const int32_t* list, int32_t count, int32_t code)
{
    // An unknown id and a window without a data view both end in false, here and in the two title
    // methods below; DataViewTitle then leaves title untouched.
    DataViewPort* port = DataViewOf(ViewOf(id));
    if (!port)
        return false;
    port->SetShownSets(list, count, code);
    return true;
}

bool ClientWindowController::DataViewTitle(int32_t id, std::string& title)
{
    DataViewPort* port = DataViewOf(ViewOf(id));
    if (!port)
        return false;
    title = port->Title();
    return true;
}

bool ClientWindowController::SetDataViewTitle(int32_t id, const std::string& title)
{
    DataViewPort* port = DataViewOf(ViewOf(id));
    if (!port)
        return false;
    port->SetTitle(title);
    return true;
}

bool ClientWindowController::SetAxisRange(int32_t id, const AxisRequest& request, AxisValues& values)
{
    auto* axes = dynamic_cast<DiagPrnWin*>(ViewOf(id));
    // False has two causes: the window is no DiagPrnWin, or it has refused the request.
    return axes && axes->SetAxisFromRequest(request, values);
}

bool ClientWindowController::SetAxisText(int32_t id, const AxisRequest& request, const std::string& text)
{
    auto* axes = dynamic_cast<DiagPrnWin*>(ViewOf(id));
    return axes && axes->SetAxisText(request, text);
}
