// The document-window base (see DMDIChild.h). The Qt sub-window carries the
// window's state; messages to the client and the frame go through PWindow so
// that a window closing during shut-down finds no half-destroyed receiver.
#include "shell/DMDIChild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPointer>
#include <QStyle>
#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "shell/ChildCommands.h"
#include "shell/PrivateMessages.h"
#include "shell/WindowQueries.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"

namespace {

// Status-bar text shown while an image window is active.
const char* const kImageStatusText = "X : Y (R,G,B, W)   Rohdaten mit Cntl   Shift: Pixelinfo";

// Whether the window is the active one of the client (a QMdiArea).
bool IsActiveIn(QWidget* client, const QMdiSubWindow* window)
{
    auto* area = qobject_cast<QMdiArea*>(client);
    return area && area->activeSubWindow() == window;
}

// Layer index (k - 1) the client shows now; -1 when it shows all windows.
int32_t CurrentLayerIndex(QWidget* client)
{
    const ClientQueries* queries = ClientQueriesOf(client);
    return queries ? queries->CurrentLayerIndex() : -1;
}

// The window of no listed kind draws from a counter of this file's own.
int32_t g_otherCounter = kOtherWindowBase;

} // namespace

DMDIChild::DMDIChild(QWidget* client, const std::string& title, int32_t id, QWidget* view)
    : QMdiSubWindow(nullptr), PWindow(this), client_(client), view_(view), id_(id)
{
    Init(title);
}

DMDIChild::DMDIChild(QWidget* client, const std::string& title, int32_t* counter, QWidget* view)
    : QMdiSubWindow(nullptr), PWindow(this), client_(client), view_(view)
{
    id_ = NextWindowId(counter ? *counter : g_otherCounter);
    Init(title);
}

void DMDIChild::Init(const std::string& title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQ(title));
    if (view_)
        setWidget(view_);
    if (auto* area = qobject_cast<QMdiArea*>(client_.data()))
        area->addSubWindow(this);
    // Adding and sizing mark the placement as changed; a new window starts
    // with just that bit, as it is constructed.
    state_ = CHILD_PLACEMENT_CHANGED;
}

DMDIChild::~DMDIChild()
{
    ReportDestroyed(IsActiveIn(client_.data(), this));
#ifdef __GLIBC__
    // Once the window and its view are gone, the heap they freed goes back
    // to the system: a program that opens and closes windows by the
    // hundred keeps the resident size of the windows it holds.
    QMetaObject::invokeMethod(qApp, [] { malloc_trim(0); }, Qt::QueuedConnection);
#endif
}

void DMDIChild::CreateInLayer(int w, int h, int layer, const int* pos, ShowAs as)
{
    if (w > 0 && h > 0)
        resize(w, h);
    if (pos && pos[0] >= 0 && pos[1] >= 0)
        move(pos[0], pos[1]);
    else
        move(CascadePosition());
    KeepInsideClient();
    // Only the 16 bits of the mask can hold a layer.
    if (layer >= 0 && layer < 16)
        layer_ |= 1u << layer;
    if (as == ShowAs::MinimisedQuietly) {
        MinimiseQuietly();
        return;
    }
    auto* area = qobject_cast<QMdiArea*>(client_.data());
    show();
    // A window that shows is the one the user works in next.
    if (area && isVisible())
        area->setActiveSubWindow(this);
}

void DMDIChild::MinimiseQuietly()
{
    // A subwindow that is minimised becomes the active one: the window the
    // user works in (if any) takes the activation back.
    auto* area = qobject_cast<QMdiArea*>(client_.data());
    const QPointer<QMdiSubWindow> before = area ? area->activeSubWindow() : nullptr;
    showMinimized();
    if (area && area->activeSubWindow() == this && before != this)
        area->setActiveSubWindow(before);
}

void DMDIChild::CreateWithPlacement(const ChildPlacement* placement, uint32_t layerWord)
{
    if (placement) {
        setGeometry(placement->x, placement->y, placement->w, placement->h);
        if (placement->style & kStyleMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        if (placement->style & kStyleMinimized)
            setWindowState(windowState() | Qt::WindowMinimized);
    }
    layer_ = layerWord;
    show();
}

void DMDIChild::DescribeForProject(ProjectWindowRecord&) {}

const char* DMDIChild::WriteProjectData(xdfile&)
{
    return nullptr;
}

QPoint DMDIChild::CascadePosition() const
{
    auto* area = qobject_cast<QMdiArea*>(client_.data());
    if (!area)
        return {0, 0};
    const QSize room = area->viewport()->size();
    const int step = std::max(16, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    // A new window cascades from the active one, whose result or copy it
    // mostly is; else from the one made last.
    const auto cascadesFrom = [this](const QMdiSubWindow* w) {
        return w && w != this && w->isVisible() && !w->isMinimized() && !w->isMaximized() &&
               dynamic_cast<const DMDIChild*>(w);
    };
    const QMdiSubWindow* last = cascadesFrom(area->activeSubWindow()) ? area->activeSubWindow() : nullptr;
    if (!last)
        for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
            if (cascadesFrom(w))
                last = w;
    if (!last)
        return {0, 0};
    QPoint p = last->pos() + QPoint(step, step);
    if (p.x() < 0 || p.y() < 0 || p.x() + std::min(width(), room.width() / 2) > room.width() ||
        p.y() + std::min(height(), room.height() / 2) > room.height())
        p = {0, 0};
    return p;
}

void DMDIChild::KeepInsideClient()
{
    auto* area = qobject_cast<QMdiArea*>(client_.data());
    if (!area || isMaximized() || isMinimized())
        return;
    const QSize room = area->viewport()->size();
    if (room.isEmpty())
        return;
    const QSize size = this->size().boundedTo(room);
    QPoint p = pos();
    p.setX(std::clamp(p.x(), 0, room.width() - size.width()));
    p.setY(std::clamp(p.y(), 0, room.height() - size.height()));
    if (size != this->size())
        resize(size);
    if (p != pos())
        move(p);
}

bool DMDIChild::IsVisibleInLayer()
{
    if (state_ & CHILD_BACKGROUND)
        return false;
    int32_t layer = CurrentLayerIndex(client_);
    return layer < 0 || layer >= 16 || (layer_ & (1u << layer)) != 0;
}

bool DMDIChild::ShowToolTip(const std::string& text, int maxWidth)
{
    state_ &= ~CHILD_TOOLTIP;
    if (!view_)
        return false;
    if (text.empty()) {
        view_->setToolTip(QString());
        return false;
    }
    QString tip = ToQ(text).toHtmlEscaped().replace('\n', "<br>");
    if (maxWidth > 0)
        tip = QString("<table width=\"%1\"><tr><td>%2</td></tr></table>").arg(maxWidth).arg(tip);
    view_->setToolTipDuration(10000);
    view_->setToolTip(tip);
    state_ |= CHILD_TOOLTIP;
    return true;
}

void DMDIChild::OpenRecent(int command)
{
    if (command >= CM_RECENTCLIENT_FIRST && command <= CM_RECENTCLIENT_LAST) {
        PostCommand(client_, command);
        return;
    }
    uintptr_t w = static_cast<uintptr_t>((command - CM_RECENTFILE_FIRST) + 256 * GetRecentList());
    if (SendMessageTo(view_, UM_OPENRECENT, w, 0) == 0)
        SendMessageTo(client_, UM_OPENRECENT, w, 0);
}

void DMDIChild::OpenRecentDir(int command)
{
    OpenRecent(command);
}

bool DMDIChild::ShowHook(int show)
{
    if (!view_)
        return false;
    SendMessageTo(view_, UM_SHOWOWNEDDIALOGS, static_cast<uintptr_t>(show), 0);
    return true;
}

bool DMDIChild::StateRequest(int code)
{
    const bool modified = (state_ & CHILD_MODIFIED) != 0;
    switch (code) {
    case STATE_FORCED_QUERY:
        return (state_ & CHILD_FORCED_CLOSE) != 0;
    case STATE_MARK_FORCED:
        state_ = (state_ & ~CHILD_PLACEMENT_CHANGED) | CHILD_FORCED_CLOSE | CHILD_REPORT_LAYOUT;
        return true;
    case STATE_PLACEMENT_QUERY:
        return (state_ & CHILD_PLACEMENT_CHANGED) != 0;
    case STATE_CAN_CLOSE:
        return CanClose();
    case 0:
        state_ &= ~CHILD_MODIFIED;
        return modified;
    default:
        if (code > 0)
            state_ = (state_ | CHILD_MODIFIED | CHILD_PLACEMENT_CHANGED) & ~CHILD_FORCED_CLOSE;
        return modified;
    }
}

bool DMDIChild::CanClose()
{
    if (state_ & CHILD_FORCED_CLOSE)
        return true;
    // The view answers a close query like a dialog's CanClose: 0 refuses.
    QCloseEvent query;
    if (view_) {
        QCoreApplication::sendEvent(view_, &query);
        return query.isAccepted();
    }
    return true;
}

bool DMDIChild::IsLayerMember(intptr_t layerIndex) const
{
    if (state_ & CHILD_BACKGROUND)
        return false;
    if (layerIndex < 0 || (static_cast<uintptr_t>(layerIndex) & 0x80000000u))
        return true;
    return layerIndex < 16 && (layer_ & (1u << layerIndex)) != 0;
}

void DMDIChild::ShowQuietly(bool show)
{
    if (show == isVisible())
        return;
    // Showing for a layer must not make the window the active one.
    const bool had = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    QMdiSubWindow::setVisible(show);
    setAttribute(Qt::WA_ShowWithoutActivating, had);
}

intptr_t DMDIChild::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case UM_GETWINDOWID:
        return id_;
    case UM_BACKGROUND:
        if (wParam != 0) {
            state_ |= CHILD_BACKGROUND;
            ShowQuietly(false);
            return 0;
        } else {
            if (lParam == -2) {
                int32_t layer = CurrentLayerIndex(client_);
                if (layer >= 0 && layer < 16)
                    layer_ |= 1u << layer;
            }
            state_ &= ~CHILD_BACKGROUND;
            bool show = lParam < 0 || IsLayerMember(lParam);
            ShowQuietly(show);
            return show ? 1 : 0;
        }
    case UM_WINDOWTAG:
        if (int32_t* tag = MessagePayload<int32_t>(lParam))
            *tag = static_cast<int32_t>(layer_ >> 16);
        else
            layer_ = (layer_ & 0xFFFFu) | (static_cast<uint32_t>(wParam) << 16);
        return 0;
    case UM_LAYERREQUEST: {
        const bool member = IsLayerMember(lParam);
        switch (wParam) {
        case 6:
            return member ? 2 : 1;
        case 7: {
            bool show = member || (lParam < 0 && !(state_ & CHILD_BACKGROUND));
            ShowQuietly(show);
            return show ? 2 : 1;
        }
        case 8:
            if (member)
                ShowQuietly(true);
            return member ? 2 : 1;
        case 9:
            ShowQuietly(member);
            ShowHook(member ? 1 : 0);
            return member ? 2 : 1;
        default:
            return 0;
        }
    }
    case UM_FRAMESTATE: {
        static const uint32_t kBits[] = {CHILD_MODIFIED, CHILD_PLACEMENT_CHANGED, CHILD_FORCED_CLOSE};
        if (wParam > 2)
            return 0;
        if (lParam < 0)
            return (state_ & kBits[wParam]) != 0;
        const bool on = lParam != 0;
        if (wParam == 0)
            StateRequest(on ? 1 : 0);
        else if (wParam == 1)
            state_ = on ? (state_ | CHILD_PLACEMENT_CHANGED) : (state_ & ~CHILD_PLACEMENT_CHANGED);
        else if (on)
            state_ = (state_ & ~CHILD_PLACEMENT_CHANGED) | CHILD_FORCED_CLOSE | CHILD_REPORT_LAYOUT;
        else
            state_ &= ~CHILD_FORCED_CLOSE;
        return 0;
    }
    case UM_DROPSETS: {
        intptr_t r = SendMessageTo(view_, msg, wParam, lParam);
        return r != 0 ? r : 8;
    }
    default:
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
}

// The recent lists fill their menus later; the exit item stays usable while a
// document window is active (HandleCommand passes it to the main window).
const CommandRow<DMDIChild> DMDIChild::kCommands[] = {
    Command<DMDIChild>(CM_MAKETARGETPLOT, &DMDIChild::CmMakeTargetPlot),
    Commands<DMDIChild>(CM_RECENTFILE_FIRST, CM_RECENTFILE_LAST, &DMDIChild::CmRecentFile),
    Commands<DMDIChild>(CM_RECENTDIR_FIRST, CM_RECENTDIR_LAST, &DMDIChild::CmRecentDir),
    Command<DMDIChild>(CM_CHILDEXIT, nullptr, &DMDIChild::CeEnabled),
};

const CommandTable<DMDIChild> DMDIChild::kCommandTable{DMDIChild::kCommands};

std::vector<CommandRange> DMDIChild::CommandRanges()
{
    return kCommandTable.Ranges();
}

void DMDIChild::HandleCommand(int id, int code, QObject* sender)
{
    // "Beenden" of a window's own menu ends the program through the main
    // window; posted, since the program closes this window too.
    if (id == CM_CHILDEXIT) {
        if (QWidget* main = AppMainWindow())
            PostCommand(main, id);
        return;
    }
    kCommandTable.Handle(*this, id, code, sender);
}

void DMDIChild::EnableCommand(CommandEnabler& ce)
{
    kCommandTable.Enable(*this, ce);
}

bool DMDIChild::HandlesCommand(int id) const
{
    return kCommandTable.Handles(id);
}

bool DMDIChild::KnowsCommand(int id) const
{
    return kCommandTable.Find(id) != nullptr;
}

void DMDIChild::CmMakeTargetPlot(int, int, QObject*)
{
    SendPayloadTo(client_, WM_COMMAND, MakeCommandParam(CM_CLIENTTARGETPLOT, id_), AsSender(*this));
}

void DMDIChild::CmRecentFile(int id, int, QObject*)
{
    OpenRecent(id);
}

void DMDIChild::CmRecentDir(int id, int, QObject*)
{
    OpenRecentDir(id);
}

void DMDIChild::CeEnabled(CommandEnabler& ce)
{
    ce.Enable(true);
}

void DMDIChild::Activated()
{
    PostMessageTo(AppMainWindow(), UM_TOOLBARCONTEXT, static_cast<uintptr_t>(id_), 0);
    SendMessageTo(client_, UM_CHILDACTIVATED, static_cast<uintptr_t>(id_), 1);
    FocusView();
    // The posted message carries its own copy of the text.
    PostTextMessageTo(AppMainWindow(), UM_STATUSTEXT, 1, Kind() == WK_IMAGE ? kImageStatusText : nullptr);
}

void DMDIChild::FocusView()
{
    QWidget* view = widget();
    if (!view) {
        setFocus();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == view || view->isAncestorOf(focus)))
        return;
    QWidget* target = view;
    if (!view->focusProxy() && !(view->focusPolicy() & Qt::TabFocus))
        for (QWidget* c : view->findChildren<QWidget*>())
            if (c->isVisibleTo(view) && (c->focusPolicy() & Qt::TabFocus)) {
                target = c;
                break;
            }
    target->setFocus(Qt::ActiveWindowFocusReason);
}

void DMDIChild::setVisible(bool visible)
{
    // A window kept in the background ignores every show but hiding.
    if (visible && (state_ & CHILD_BACKGROUND))
        return;
    if (visible != isVisible() && testAttribute(Qt::WA_WState_Created))
        ShowHook(visible ? 1 : 0);
    QMdiSubWindow::setVisible(visible);
}

void DMDIChild::closeEvent(QCloseEvent* event)
{
    // The sub-window asks its view itself; a window marked for forced close
    // lets its view go unasked.
    if ((state_ & CHILD_FORCED_CLOSE) && widget()) {
        QWidget* view = widget();
        setWidget(nullptr);
        view->deleteLater();
    }
    const bool wasActive = IsActiveIn(client_.data(), this);
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        ReportDestroyed(wasActive);
}

void DMDIChild::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    state_ |= CHILD_PLACEMENT_CHANGED;
}

void DMDIChild::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    state_ |= CHILD_PLACEMENT_CHANGED;
}

void DMDIChild::ReportDestroyed(bool wasActive)
{
    if (reported_)
        return;
    reported_ = true;
    layer_ &= 0xFFFF0000u;
    // The status bar's texts of the active image window go with it; a window
    // activated next puts up its own.
    if (Kind() == WK_IMAGE && wasActive) {
        PostTextMessageTo(AppMainWindow(), UM_STATUSTEXT, 1, nullptr);
        PostTextMessageTo(AppMainWindow(), UM_STATUSTEXT, 4, nullptr);
    }
    // The client sets the menus and tool buttons of the window active next.
    SendMessageTo(client_, UM_CHILDACTIVATED, static_cast<uintptr_t>(id_), 0);
    if (state_ & CHILD_REPORT_LAYOUT)
        SendMessageTo(client_, UM_FRAMESTATE, 1, 1);
}

DMDIChild* AsDMDIChild(QWidget* w)
{
    return dynamic_cast<DMDIChild*>(w);
}
