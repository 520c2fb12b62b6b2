// The application object (see QuelmoApp.h).
#include "app/QuelmoApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <cstdarg>
#include <cctype>
#include <cstdio>
#include <utility>

#include "app/FrameMessages.h"
#include "app/AppCommands.h"
#include "app/ClientCommands.h"
#include "app/ClientEvents.h"
#include "app/ClientProjects.h"
#include "app/ClipFormats.h"
#include "app/CmdLineFiles.h"
#include "shell/DMDIChild.h"
#include "app/DecMDIFrame.h"
#include "settings/Edition.h"
#include "shell/PrivateMessages.h"
#include "app/Quelmo.h"
#include "app/Toolbars.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "data/ClipboardTransfer.h"
#include "data/DataFile.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "script/win/CmdFrame.h"
#include "ui/LostFileFailures.h"

namespace {

QuelmoApp* g_app = nullptr;
std::exception_ptr g_escaped;

// Help topic of the help on the help system.
constexpr int kHelpOnHelpTopic = 7692;
// Help command of the contents page.

// Start-up stage unless a project was named on the command line.
constexpr int32_t kStartupStageNoProject = 8;

bool NamesProject(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return false;
    std::string ext = FileExtension(args[1]);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "qpr";
}

} // namespace

int AppPrint(const char* format, ...)
{
    char text[208];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return -1;
    size_t len = n < static_cast<int>(sizeof text) ? static_cast<size_t>(n) : sizeof text - 1;
    if (static_cast<size_t>(n) > len) {
        // Cut on a character boundary: drop a sequence the limit split.
        size_t start = len;
        while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(text[start - 1]);
            const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (need > 1 && len - (start - 1) < need)
                len = start - 1;
        }
        text[len] = '\0';
    }
    // The program-wide text output goes into the command-line window.
    if (Quelmo* client = TheClient())
        return CmdFrame::SendText(client, client->ScriptSets(), std::string(text, len)) < 0 ? -1 : static_cast<int>(len);
    if (std::fwrite(text, 1, len, stdout) != len || std::fflush(stdout) != 0)
        return -1;
    return static_cast<int>(len);
}

QuelmoApp* TheApp()
{
    return g_app;
}

QuelmoApp::QuelmoApp(std::vector<std::string> args) : args_(std::move(args))
{
    g_app = this;
    for (const std::string& a : args_)
        argv_.push_back(a.c_str());
    qApp->setApplicationName(GetProductName());
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(255, 255, 235));
    QToolTip::setPalette(tips);
    RegisterClipFormats();
    qApp->installEventFilter(this);
}

QuelmoApp::~QuelmoApp()
{
    qApp->removeEventFilter(this);
    if (helpCursor_)
        QApplication::restoreOverrideCursor();
    Arry::SetPrintFn(nullptr);
    DataFile::SetCloseFailureReporter(nullptr);
    SetAppMainWindow(nullptr);
    frame_.reset();
    g_app = nullptr;
}

void QuelmoApp::InitMainWindow()
{
    client_ = new Quelmo;
    frame_ = std::make_unique<DecMDIFrame>(GetProductName(), client_, static_cast<int>(argv_.size()),
                                           argv_.data());
    frame_->SetMainMenu();
    SetAppMainWindow(frame_.get());
    client_->SetupWindow();
    Arry::SetPrintFn(&AppPrint);
    InstallLostFileFailureReport();
    if (!NamesProject(args_))
        client_->SetStartupStage(kStartupStageNoProject);
}

int QuelmoApp::Run()
{
    try {
        InitMainWindow();
        frame_->ShowFrame();
        frame_->ListenForOtherProcesses();
        int result = qApp->exec();
        if (g_escaped)
            std::rethrow_exception(std::exchange(g_escaped, nullptr));
        return result;
    } catch (...) {
        HandleCrash(std::current_exception());
        return 0;
    }
}

void QuelmoApp::ProcessStartFiles()
{
    // The client's first start-up step at once; the step it posted itself
    // then finds the stage moved on.
    if (client_)
        client_->HandleCommand(CM_STARTUPSTEP, 0, nullptr);
}

void QuelmoApp::NoteEscapedException(std::exception_ptr e)
{
    if (!g_escaped)
        g_escaped = e;
    qApp->exit(0);
}

void QuelmoApp::HandleCrash(std::exception_ptr e)
{
    // An error of the program's own is shown; any other exception leaves a
    // rescue copy of the working state, whose failure shows only its box.
    try {
        std::rethrow_exception(e);
    } catch (const AnyError& err) {
        try {
            AppPrompts().MessageBox(nullptr, err.What(), "Unbehandelte Exception:", MB_OK | MB_ICONERROR);
        } catch (...) {
        }
    } catch (...) {
        RescueProject(Client());
    }
}

bool QuelmoApp::CanClose()
{
    if (client_ && !ClientProjects::Of(*client_).MayCloseProgram())
        return false;
    if (frame_)
        SendMessageTo(frame_.get(), UM_SAVESETTINGS, 0, 0);
    return true;
}

void QuelmoApp::EnterHelpMode()
{
    helpMode_ = true;
    if (!helpCursor_) {
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
        helpCursor_ = true;
    }
}

void QuelmoApp::LeaveHelpMode()
{
    helpMode_ = false;
    if (helpCursor_) {
        QApplication::restoreOverrideCursor();
        helpCursor_ = false;
    }
}

void QuelmoApp::ShowHelpContents()
{
    ShowHelp(frame_.get(), HELP_CONTENTS, 0);
}

const CommandRow<QuelmoApp> QuelmoApp::kCommands[] = {
    Command<QuelmoApp>(CM_CONTEXTHELP, &QuelmoApp::CmContextHelp),
    Command<QuelmoApp>(CM_HELPCONTENTS, &QuelmoApp::CmHelpContents),
    Command<QuelmoApp>(CM_HELPONHELP, &QuelmoApp::CmHelpOnHelp),
    Command<QuelmoApp>(CM_ABOUT, &QuelmoApp::CmAbout),
    Command<QuelmoApp>(CM_OLDHELP, &QuelmoApp::CmOldHelp, &QuelmoApp::CeOldHelp),
    Commands<QuelmoApp>(kUserButtonFirst, kUserButtonLast, &QuelmoApp::CmUserButton, &QuelmoApp::CeUserButton),
};

const CommandTable<QuelmoApp> QuelmoApp::kCommandTable{QuelmoApp::kCommands};

std::vector<CommandRange> QuelmoApp::CommandRanges()
{
    return kCommandTable.Ranges();
}

bool QuelmoApp::HandleAppCommand(int id)
{
    if (helpMode_) {
        LeaveHelpMode();
        ShowHelp(frame_.get(), HELP_CONTEXT, id);
        return true;
    }
    const CommandRow<QuelmoApp>* row = kCommandTable.Find(id);
    if (!row || !row->handler)
        return false;
    (this->*row->handler)(id, 0, nullptr);
    return true;
}

bool QuelmoApp::EnableAppCommand(CommandEnabler& ce)
{
    return kCommandTable.Enable(*this, ce);
}

void QuelmoApp::CmContextHelp(int, int, QObject*)
{
    EnterHelpMode();
}

void QuelmoApp::CmHelpContents(int, int, QObject*)
{
    ShowHelpContents();
}

void QuelmoApp::CmHelpOnHelp(int, int, QObject*)
{
    ShowHelpTopic(frame_.get(), kHelpOnHelpTopic);
}

void QuelmoApp::CmOldHelp(int, int, QObject*)
{
    // Switches between the two help systems; the older one has no viewer
    // here, so trying it falls back to the HTML help.
    ShowHelp(frame_.get(), HELP_CHOOSESYSTEM, 1);
}

void QuelmoApp::CeOldHelp(CommandEnabler& ce)
{
    ce.SetCheck(OldHelpSelected());
}

void QuelmoApp::CmUserButton(int id, int, QObject*)
{
    if (ClientEvents* events = ClientEvents::Of(client_))
        events->PressButton(id);
}

void QuelmoApp::CeUserButton(CommandEnabler& ce)
{
    const ClientEvents* events = ClientEvents::Of(client_);
    ce.Enable(events && events->ButtonDefined(ce.id));
}

void QuelmoApp::CmAbout(int, int, QObject*)
{
    PostMessageTo(frame_.get(), UM_SHOWABOUT, 0, 0);
}

namespace {

// Strg+F4 alone (no Shift, Alt or Meta): the desktop's key that closes the
// active document window. The platform's key table may give it to no action
// (on X11 the document windows' own "Close" is Strg+W), so the program
// takes it itself.
bool IsCloseDocumentKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    return key.key() == Qt::Key_F4 && mods == Qt::ControlModifier;
}

// A window the running modal dialog blocks, activated by the window manager
// (a click on it): the modal dialog comes back in front and takes the keys,
// so that they answer it and never reach the window behind.
void KeepModalInFront(QWidget* activated)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !activated->isWindow() || activated == modal || !modal->isVisible())
        return;
    // Windows of the modal dialog's own (a question it asks) stay usable.
    for (QWidget* p = activated->parentWidget(); p; p = p->parentWidget())
        if (p == modal)
            return;
    QPointer<QWidget> keep(modal);
    QTimer::singleShot(0, modal, [keep] {
        if (keep && keep->isVisible() && QApplication::activeModalWidget() == keep) {
            keep->raise();
            keep->activateWindow();
        }
    });
}

}  // namespace

bool QuelmoApp::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && obj->isWidgetType() && frame_ &&
        static_cast<QWidget*>(obj)->window() == frame_.get() && !QApplication::activeModalWidget() &&
        IsCloseDocumentKey(*static_cast<QKeyEvent*>(event))) {
        // Strg+F4 comes as a key press (below), not as a shortcut of one of
        // the document windows' menus.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::WindowActivate && obj->isWidgetType())
        KeepModalInFront(static_cast<QWidget*>(obj));
    if (event->type() != QEvent::KeyPress || !obj->isWidgetType())
        return false;
    // While a modal dialog runs, keys take their ordinary way.
    if (!frame_ || !frame_->isEnabled() || QApplication::activeModalWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    switch (key->key()) {
    case Qt::Key_F1:
        if (auto* menu = qobject_cast<QMenu*>(obj); menu && !(mods & Qt::ShiftModifier)) {
            // F1 in an open menu: the help of the highlighted item.
            int id = ActionCommandId(menu->activeAction());
            if (id == 0)
                return true;
            for (QWidget* popup = QApplication::activePopupWidget(); popup;
                 popup = QApplication::activePopupWidget())
                popup->close();
            ShowHelp(frame_.get(), HELP_CONTEXT, id);
        } else if (mods & Qt::ShiftModifier) {
            EnterHelpMode();
        } else if (!(mods & Qt::ControlModifier) && !QWidget::mouseGrabber()) {
            ShowHelpContents();
        } else {
            DMDIChild* child = client_ ? client_->ActiveChild() : nullptr;
            QWidget* target = child ? static_cast<QWidget*>(child) : QApplication::activeWindow();
            PostCommand(target, CM_WINDOWHELP);
        }
        return true;
    case Qt::Key_Escape:
        if (!helpMode_)
            return false;
        LeaveHelpMode();
        return true;
    case Qt::Key_F4:
        if (IsCloseDocumentKey(*key)) {
            // Typed in the main window (its document windows, menus and
            // bars): the active document window closes, as its own menu's
            // "Schließen" closes it, asking what it asks before.
            if (static_cast<QWidget*>(obj)->window() != frame_.get())
                return false;
            if (DMDIChild* child = client_ ? client_->ActiveChild() : nullptr)
                child->close();
            return true;
        }
        return (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier);
    default:
        return false;
    }
}
