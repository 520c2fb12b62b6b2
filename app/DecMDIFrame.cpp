// The main frame (see DecMDIFrame.h).
#include "app/DecMDIFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

#include "app/FrameMessages.h"
#include "app/AboutDialog.h"
#include "app/ClientCommands.h"
#include "app/ClientEvents.h"
#include "app/ClientRecentItems.h"
#include "app/FrameCommands.h"
#include "shell/DMDIChild.h"
#include "settings/Edition.h"
#include "app/FileListServer.h"
#include "app/FileListTransfer.h"
#include "app/Toolbars.h"
#include "shell/AppPrinter.h"
#include "settings/IniImport.h"
#include "app/MainMenu.h"
#include "shell/PrivateMessages.h"
#include "settings/ProfileSection.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "app/WindowMenu.h"
#include "ui/ListSelDialog.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"

namespace {

// The value ProfileSection gives for "X" when it is missing.
constexpr int32_t kNoValue = -123456;
// Show commands.
constexpr int kShowHide = 0;
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
constexpr int kShowMinNoActive = 7;
// Decoration commands of the main window.

} // namespace

// The bar grows by one sign with each count and starts over at 40: 39 gives 39 signs, 40 none and
// 41 one.
std::string BusyBarText(const char* text, unsigned count)
{
    static const char kBar[] = "########################################";
    const unsigned n = count % 40;
    return std::string(text ? text : "") + " " + std::string(kBar, n);
}

// Builds the frame without menu, toolbars and printer, which SetMainMenu adds later; until then
// toolbars_ and printer_ are null and their users test for that. The file names wait in files_
// until the client asks for them with UM_NEXTCMDLINEFILE.
DecMDIFrame::DecMDIFrame(const std::string& title, Quelmo* client, int argc,
                         const char* const* argv, int showCmd)
    : QMainWindow(nullptr), PWindow(this), client_(client), showCmd_(showCmd)
{
    setWindowTitle(ToQ(title));
    setObjectName(GetAppClassName());
    // From here on the client belongs to the frame as its Qt child.
    setCentralWidget(client_);
    files_.SetFromArgs(argc, argv);

    message_ = new QLabel(this);
    statusBar()->addWidget(message_, 1);
    second_ = new QLabel(this);
    second_->setAlignment(Qt::AlignCenter);
    second_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    second_->setMinimumWidth(second_->fontMetrics().averageCharWidth() * 12);
    statusBar()->addPermanentWidget(second_);

    ReadPlacement();
    // A start that asks for a hidden or minimised window is obeyed; for every other show command
    // the saved Z decides, so 1 becomes 3 when the window was last maximised.
    if (showCmd_ != kShowHide && showCmd_ != kShowMinNoActive)
        showCmd_ = placement_.z != 0 ? kShowMaximized : kShowNormal;
    // Set also for a maximised start, so that the window has a normal size to go back to.
    move(placement_.x, placement_.y);
    resize(placement_.w, placement_.h);
    setAcceptDrops(true);
}

DecMDIFrame::~DecMDIFrame() = default;

void DecMDIFrame::ReadPlacement()
{
    RegistryStore& store = RegistryStore::Shared(RegistryStore::Root::CurrentUser);
    {
        ProfileSection frame(store, GetProductKey(), "Frame");
        // A missing X is taken as the sign of a first run, and the old INI settings are then
        // imported before anything else is read.
        if (frame.ReadInt("X", kNoValue) == kNoValue)
            ImportIniOnFirstRun(store, RegistryStore::ConfigFolder());
    }
    // Opened anew after the possible import. Values that are still missing give a maximised window
    // with a normal size of 640 by 480 at the origin.
    ProfileSection frame(store, GetProductKey(), "Frame");
    placement_.z = frame.ReadInt("Z", 1);
    placement_.x = frame.ReadInt("X", 0);
    placement_.y = frame.ReadInt("Y", 0);
    placement_.h = frame.ReadInt("H", 480);
    placement_.w = frame.ReadInt("W", 640);
}

void DecMDIFrame::SetMainMenu()
{
    // The menus have to exist before their popups are collected and connected below.
    BuildMainMenu(menuBar(), this);
    mainMenu_.popups.clear();
    for (QAction* a : menuBar()->actions())
        if (QMenu* popup = a->menu())
            mainMenu_.popups.push_back(popup);
    mainMenu_.groups = {1, 0, 0, 4, 2, 1};
    toolbars_ = std::make_unique<Toolbars>(this, this);
    printer_ = std::make_unique<AppPrinter>();
    printer_->SetClient(client_);
    toolbars_->LoadLayout();
    // The search goes through all levels, so submenus are connected as well as the popups of the
    // bar itself.
    for (QMenu* popup : menuBar()->findChildren<QMenu*>()) {
        connect(popup, &QMenu::aboutToShow, this, [this, popup] {
            // The order matters: the client hears of the opening first, then the window and recent
            // lists are rebuilt, and the enablers run last so that they also reach the items just
            // added.
            client_->HandleCommand(CM_MENUOPENED, 0, nullptr);
            RefreshWindowMenu(popup);
            ClientRecentItems::RefreshRecentMenus(popup, this);
            RunMenuEnablers(popup, this);
        });
    }
    for (const Accelerator& acc : MainAccelerators()) {
        // The accelerators are actions of the frame itself, which is how keyPressEvent finds them
        // again through actions().
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(acc.key));
        a->setShortcutContext(Qt::WindowShortcut);
        const int id = acc.command;
        const QKeyCombination keys = QKeyCombination::fromCombined(acc.key);
        connect(a, &QAction::triggered, this, [this, id, keys] {
            // The document window shown active takes its own keys, also when
            // the focus was left outside it (after a dialog or a job's window).
            if (GiveKeyToActiveChild(keys))
                return;
            // A key sends its command only while the command is enabled.
            CommandEnabler ce(id);
            // Asked at the moment of the key press, since the menu enablers run when a menu opens
            // and their state may be out of date.
            EnableCommand(ce);
            if (ce.enabled)
                HandleCommand(id, 1, nullptr);
        });
        addAction(a);
    }
}

void DecMDIFrame::ShowFrame()
{
    switch (showCmd_) {
    case kShowHide:
        break;
    case kShowMaximized:
        showMaximized();
        break;
    case kShowMinNoActive:
        showMinimized();
        break;
    default:
        show();
        break;
    }
}

namespace {

// A window counts as maximised only while it fills its screen: without a
// window manager (a bare X server) the maximised state is only a wish that
// nobody carries out, and the size the user then gives the window must be
// kept like any other.
bool FillsItsScreen(const QWidget& w)
{
    if (!w.isMaximized())
        return false;
    const QScreen* screen = w.screen();
    // Without a screen to compare with, the maximised state is taken at its word.
    if (!screen)
        return true;
    constexpr int kSlack = 16;  // a frame the window manager draws outside the window
    const QRect avail = screen->availableGeometry();
    const QRect frame = w.frameGeometry();
    // On an available area 1920 wide, a frame of 1904 still counts as filling it (1904 + 16 =
    // 1920) and one of 1903 does not. The height must pass the same test.
    return frame.width() + kSlack >= avail.width() && frame.height() + kSlack >= avail.height();
}

}  // namespace

// Keeps the last normal position and size for SaveSettings. Moves and resizes of a minimised,
// full-screen or screen-filling window are left out, because they would overwrite the place to
// which the window should return.
void DecMDIFrame::NotePlacement()
{
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)) || FillsItsScreen(*this))
        return;
    // A window that is not shown has no place chosen by the user, so the values read from the
    // settings stay.
    if (!isVisible())
        return;
    placement_.x = x();
    placement_.y = y();
    placement_.w = width();
    placement_.h = height();
}

// Has the client save first, then the toolbars, then the frame's own placement.
void DecMDIFrame::SaveSettings()
{
    SendMessageTo(client_, UM_SAVESETTINGS, 0, 0);
    if (toolbars_)
        toolbars_->SaveLayout();
    ProfileSection frame(GetProductKey(), "Frame");
    // Z describes the window as it is now, while the other four values are the last normal
    // placement. A maximised window thus comes back maximised and still knows its normal size.
    frame.WriteInt("Z", FillsItsScreen(*this) ? 1 : 0);
    frame.WriteInt("X", placement_.x);
    frame.WriteInt("Y", placement_.y);
    frame.WriteInt("H", placement_.h);
    frame.WriteInt("W", placement_.w);
}

std::string DecMDIFrame::MessageText() const { return FromQ(message_->text()); }

std::string DecMDIFrame::HintText() const { return FromQ(statusBar()->currentMessage()); }

std::string DecMDIFrame::SecondText() const { return FromQ(second_->text()); }

// Code 1 sets the message on the left, 2 drives the busy bar and 4 sets the second field. Other
// codes change nothing, and the result is 0 for all of them.
intptr_t DecMDIFrame::StatusText(uintptr_t code, const char* text)
{
    switch (code) {
    case 1:
        message_->setText(ToQ(text ? text : ""));
        break;
    case 2:
        // Each call with a text lengthens the bar by one sign; a null text ends the display and
        // resets the count, so the next job starts with a short bar.
        if (text) {
            ++busyCount_;
            statusBar()->showMessage(ToQ(BusyBarText(text, busyCount_)));
        } else {
            busyCount_ = 0;
            statusBar()->clearMessage();
        }
        break;
    case 4:
        second_->setText(ToQ(text ? text : ""));
        break;
    default:
        return 0;
    }
    // Painted at once and not by the event loop, so that the bar also moves during a job that does
    // not return to the loop.
    statusBar()->repaint();
    return 0;
}

// Windows that are disabled or hidden stay out of the list, among them data views opened in the
// background.
std::vector<DMDIChild*> DecMDIFrame::ListableChildren() const
{
    std::vector<DMDIChild*> out;
    for (DMDIChild* child : client_->Children())
        if (child->isEnabled() && child->isVisible())
            out.push_back(child);
    return out;
}

int DecMDIFrame::ChildTitles(const std::vector<DMDIChild*>& children, std::vector<std::string>& titles) const
{
    int active = -1;
    for (DMDIChild* child : children) {
        // The size before the push is the index of this title. It matches the place in children as
        // long as titles comes in empty, as both callers see to; -1 means that the active window
        // is not among them.
        if (child == client_->ActiveChild())
            active = static_cast<int>(titles.size());
        titles.push_back(FromQ(child->windowTitle()));
    }
    return active;
}

void DecMDIFrame::RefreshWindowMenu(QMenu* popup)
{
    // A popup is the window menu when it holds window-list items.
    bool removed = false;
    // actions() returns a list of its own, so removing items from the popup does not disturb the
    // loop.
    for (QAction* a : popup->actions()) {
        int id = ActionCommandId(a);
        if (id >= kWindowListFirstId && id <= kWindowListLastId) {
            popup->removeAction(a);
            // Deleted later, because the action may still be in use while the menu opens.
            a->deleteLater();
            removed = true;
        }
    }
    // The list is the only mark of the window menu, and an empty list leaves
    // none: the menu keeps a mark of its own once known.
    static const char* const kWindowMenuMark = "windowListMenu";
    if (!removed && !popup->property(kWindowMenuMark).toBool())
        return;
    popup->setProperty(kWindowMenuMark, true);
    // The windows and the slots are rebuilt together, because a slot is a position in listed_; old
    // slots with a new list would activate the wrong window.
    listed_.clear();
    std::vector<DMDIChild*> children = ListableChildren();
    std::vector<std::string> titles;
    int active = ChildTitles(children, titles);
    listed_.assign(children.begin(), children.end());
    listSlots_.clear();
    for (const WindowMenuItem& item : BuildWindowMenuItems(titles, active)) {
        QAction* a = AddCommandItem(popup, item.id, item.text, this);
        if (item.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // Items with a position stand for a window. The others get no slot, so WindowListCommand
        // finds no window under their id.
        if (item.position >= 0)
            listSlots_[item.id] = item.position;
    }
}

// Goes from the command to its slot and from the slot to the window noted when the menu was last
// filled: an item with position 2 activates listed_[2]. An unknown id, a position past the end or
// an empty entry does nothing.
void DecMDIFrame::WindowListCommand(int id)
{
    if (id == kMoreWindowsId) {
        ChooseFromWindowList();
        return;
    }
    auto it = listSlots_.find(id);
    if (it == listSlots_.end() || it->second >= static_cast<int>(listed_.size()))
        return;
    if (DMDIChild* child = listed_[static_cast<size_t>(it->second)])
        client_->ActivateChild(child);
}

void DecMDIFrame::ChooseFromWindowList()
{
    std::vector<DMDIChild*> children = ListableChildren();
    std::vector<std::string> titles;
    int active = ChildTitles(children, titles);
    // Windows can close while the dialog is open. The QPointers then turn null but keep their
    // places, so each row still leads to its own window or to none.
    std::vector<QPointer<DMDIChild>> kept(children.begin(), children.end());
    // One row per window, keyed by its place in the list.
    IndexList chosen;
    StringListGenerator generator(WindowListLines(titles), active);
    ListSelDialog dialog(this, chosen, generator, "Fenster-Liste", "Fenster auswählen:", 0,
                         LSF_SINGLE | LSF_LARGE);
    if (dialog.Execute() != IDOK || chosen.Count() == 0)
        return;
    int row = chosen.At(0);
    if (row >= 0 && row < static_cast<int>(kept.size()) && kept[static_cast<size_t>(row)])
        client_->ActivateChild(kept[static_cast<size_t>(row)]);
}

void DecMDIFrame::ListenForOtherProcesses()
{
    // Created by the first call; later calls keep the same server.
    if (!server_)
        server_ = new FileListServer(this);
}

int32_t DecMDIFrame::TakeFileList(std::string_view data, uint32_t count, uint32_t length)
{
    std::vector<std::string> names;
    // A list that cannot be read returns its error here, before the names in files_ are touched.
    if (int32_t error = ParseFileList(data, count, length, names))
        return error;
    files_.Replace(std::move(names));
    // During this call the client fetches the names one by one with UM_NEXTCMDLINEFILE. Names it
    // has not taken are dropped by the Clear that follows.
    SendMessageTo(client_, UM_PROCESSFILES, static_cast<uintptr_t>(-1), 0);
    files_.Clear();
    return 0;
}

void DecMDIFrame::ShowAboutBox()
{
    ::ShowAboutBox(this);
}

std::unique_ptr<ProfileSection> DecMDIFrame::ProfileSectionFor(const std::string& section,
                                                               bool localMachine) const
{
    // The flag is turned round, because the section's last argument asks for the user's settings
    // and the parameter here for the machine's.
    return std::make_unique<ProfileSection>(GetProductKey(), section.c_str(), !localMachine);
}

QFont DecMDIFrame::StatusBarFont() const
{
    return statusBar()->font();
}

int32_t DecMDIFrame::ActiveWindowId() const
{
    DMDIChild* child = client_->ActiveChild();
    return child ? child->WindowId() : 0;
}

// Answers the frame's own messages and leaves the rest to PWindow. Messages that need the toolbars
// or the printer return 0 without effect while SetMainMenu has not yet run.
intptr_t DecMDIFrame::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case UM_STATUSTEXT:
        return StatusText(wParam, ::MessageText(lParam));
    case UM_GETWINDOWID:
        return ActiveWindowId();
    case UM_NEXTCMDLINEFILE: {
        // A message without a record is also answered as handled, but takes no name from the list.
        if (NextFileRecord* record = MessagePayload<NextFileRecord>(lParam)) {
            ProfileSection links(GetProductKey(), "Links");
            files_.TakeNext(links, *record);
        }
        return kMessageHandled;
    }
    case UM_GETAPPPRINTER:
        if (wParam == 1 && printer_)
            printer_->Setup(this);
        return 0;
    case UM_TOOLBARCONTEXT:
        if (toolbars_)
            toolbars_->Context(static_cast<int32_t>(wParam), lParam);
        return 0;
    case UM_USERBUTTONS:
        if (const ClientEvents* events = ClientEvents::Of(client_); events && toolbars_)
            toolbars_->SetUserButtons(events->ButtonList());
        return 0;
    case UM_SAVESETTINGS:
        SaveSettings();
        return 0;
    case UM_SETSTEP:
    case UM_SETREQUEST:
        return SendMessageTo(client_, msg, wParam, lParam);
    case UM_IDENTIFY:
        // The message number itself is the answer, by which a sender can tell this frame from a
        // window that returns 0.
        return UM_IDENTIFY;
    case UM_SHOWABOUT:
        ShowAboutBox();
        return 0;
    default:
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
}

namespace {

// Whether the window is a dialog of the child (its owner, or an owner above).
bool OwnedBy(const QWidget* window, const QWidget* child)
{
    // Starts at the parent, so a window does not count as its own dialog. The walk crosses window
    // borders and therefore also finds a dialog opened from another dialog of the child.
    for (const QWidget* w = window ? window->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w == child)
            return true;
    return false;
}

// Runs the child's own shortcut of that key; false when it has none enabled.
bool TriggerOwnKey(DMDIChild* child, const QKeySequence& sequence)
{
    // The context must match too, so that only shortcuts meant for the child and its controls are
    // run. The first enabled match wins; a disabled one leaves the key to the caller.
    for (QAction* a : child->findChildren<QAction*>())
        if (a->shortcut() == sequence && a->shortcutContext() == Qt::WidgetWithChildrenShortcut && a->isEnabled()) {
            a->trigger();
            return true;
        }
    return false;
}

}  // namespace

// True means that the document window has taken the key, and the accelerator then sends no
// command. A child's dialog can pass the key to the child's shortcuts; focus in a foreign dialog
// or already inside the child returns false.
bool DecMDIFrame::GiveKeyToActiveChild(QKeyCombination keys)
{
    DMDIChild* child = client_ ? client_->ActiveChild() : nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!child || !child->isVisible())
        return false;
    const QKeySequence sequence(keys);
    // A modeless dialog of the window (the fit dialog beside the fit window)
    // passes the window's own keys to it, as Strg+S for "Fit speichern".
    if (focus && focus->window() != this && OwnedBy(focus->window(), child))
        return TriggerOwnKey(child, sequence);
    // A key from another dialog is the main window's own.
    if (focus && (focus->window() != this || focus == child || child->isAncestorOf(focus)))
        return false;
    child->setFocus(Qt::OtherFocusReason);
    // Read again, because the child may have passed the focus on to one of its controls. If the
    // focus did not arrive inside the child, the key goes back to the main window.
    QWidget* target = QApplication::focusWidget();
    if (!target || !(target == child || child->isAncestorOf(target)))
        return false;
    if (TriggerOwnKey(child, sequence))
        return true;
    // As the shortcut system asks: the key is the child's when its control
    // claims it; then it arrives there as a key press.
    QKeyEvent claim(QEvent::ShortcutOverride, keys.key(), keys.keyboardModifiers());
    // Qt creates events as accepted, so without this line a key that no control claims would look
    // claimed.
    claim.ignore();
    QCoreApplication::sendEvent(target, &claim);
    if (!claim.isAccepted())
        return false;
    // The claim alone enters nothing, so the real key press follows. The result is true whatever
    // the control does with it, or the main window's command would run as well.
    QKeyEvent press(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
    QCoreApplication::sendEvent(target, &press);
    return true;
}

void DecMDIFrame::keyPressEvent(QKeyEvent* event)
{
    // A key typed into the frame is taken by the shortcut system before it
    // gets here; what arrives is a key a dialog passed on.
    const QKeySequence keys(event->keyCombination());
    // Triggering the action takes the same path as a real accelerator: the active document window
    // is asked first, then the command runs if it is enabled. A key without an enabled action goes
    // on to Qt.
    for (QAction* action : actions()) {
        if (action->shortcut() == keys && action->isEnabled()) {
            action->trigger();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

QMenu* DecMDIFrame::createPopupMenu()
{
    // With a null menu Qt shows no context menu.
    if (!toolbars_)
        return nullptr;
    QMenu* menu = toolbars_->ContextMenu(this, this);
    // Run here by hand, because this menu is made on request and is not connected to the enablers
    // as the popups of the menu bar are.
    RunMenuEnablers(menu, this);
    return menu;
}

void DecMDIFrame::closeEvent(QCloseEvent* event)
{
    QuelmoApp* app = TheApp();
    if (app && !app->CanClose()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void DecMDIFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    NotePlacement();
    // A minimised window has no useful position. The origin is forgotten, so that the first move
    // after restoring just records the new one and does not report a huge jump.
    if (width() <= 0 || isMinimized()) {
        originKnown_ = false;
        return;
    }
    // The event's position is already the new one; the window system's may
    // still lag behind.
    const QPoint origin = event->pos() + client_->mapTo(this, QPoint(0, 0));
    if (originKnown_ && origin != lastClientOrigin_) {
        const int dx = origin.x() - lastClientOrigin_.x();
        const int dy = origin.y() - lastClientOrigin_.y();
        // The high half carries dy and the low half dx, both as signed 16-bit numbers: dx = -3 and
        // dy = 5 give 0x0005FFFD. The mask keeps the sign bits of a negative dx out of dy's half.
        const uint32_t packed = (static_cast<uint32_t>(dy) << 16) | (static_cast<uint32_t>(dx) & 0xFFFFu);
        // Posted and not sent, so the client deals with it after this event has been handled.
        PostMessageTo(client_, UM_FRAMEMOVED, 0, static_cast<intptr_t>(static_cast<int32_t>(packed)));
    }
    lastClientOrigin_ = origin;
    originKnown_ = true;
}

void DecMDIFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    NotePlacement();
}

void DecMDIFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimising need not bring a move event, so the origin is forgotten here too.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        originKnown_ = false;
}

void DecMDIFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt would deliver no drop; drags that carry no URLs are turned away.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DecMDIFrame::dropEvent(QDropEvent* event)
{
    std::vector<std::string> names = DroppedFileNames(event->mimeData()->urls());
    if (names.empty())
        return;
    // Off while the client works through the files, because a second drop in that time would
    // replace the list it is still reading.
    setAcceptDrops(false);
    files_.Replace(std::move(names));
    const QPoint p = client_->mapFrom(this, event->position().toPoint());
    // An x of -1 tells the client that the drop fell outside its area, for example on a toolbar; y
    // is passed on in either case.
    DropPoint drop{client_->rect().contains(p) ? p.x() : -1, p.y()};
    SendPayloadTo(client_, UM_PROCESSFILES, static_cast<uintptr_t>(-1), drop);
    files_.Clear();
    setAcceptDrops(true);
    event->acceptProposedAction();
}
