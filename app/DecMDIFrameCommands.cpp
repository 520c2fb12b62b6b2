// The frame's command table and its handlers (see DecMDIFrame.h): the
// application's commands come first, then the frame's own, then those the
// active document window handles (as its menu item would), then the client's;
// a command only the active window's table holds takes that window's enabler.
#include "app/DecMDIFrame.h"

#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "app/AboutDialog.h"
#include "app/FrameCommands.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "app/Toolbars.h"
#include "shell/AppPrinter.h"
#include "app/WindowMenu.h"
#include "shell/DMDIChild.h"

// Passes each command or enable request to the first taker among the application, the frame's own
// rows, the active document window and the client. HandleCommand and EnableCommand walk the same
// chain, and CommandChild picks between the last two, so an item is enabled by the object that
// would run it; a change to one chain has to be made in the other. Copy, cut and paste have rows
// here only to be handed to the active window.
const CommandRow<DecMDIFrame> DecMDIFrame::kCommands[] = {
    Command<DecMDIFrame>(CM_EXIT, &DecMDIFrame::CmExit),
    Command<DecMDIFrame>(CM_STATUSBARDECORATION, &DecMDIFrame::CmStatusBarDecoration),
    Command<DecMDIFrame>(CM_TOOLBARDECORATION, &DecMDIFrame::CmStatusBarDecoration),
    Command<DecMDIFrame>(CM_SUPPORTMAIL, &DecMDIFrame::CmSupportMail),
    Command<DecMDIFrame>(CM_PRINTERSETUP, &DecMDIFrame::CmPrinterSetup),
    Command<DecMDIFrame>(CM_EDITCOPY, &DecMDIFrame::CmEdit, &DecMDIFrame::CeEdit),
    Command<DecMDIFrame>(CM_EDITCUT, &DecMDIFrame::CmEdit, &DecMDIFrame::CeEdit),
    Command<DecMDIFrame>(CM_EDITPASTE, &DecMDIFrame::CmEdit, &DecMDIFrame::CeEdit),
    Commands<DecMDIFrame>(kWindowListFirstId, kWindowListLastId, &DecMDIFrame::CmWindowList),
    Commands<DecMDIFrame>(CM_TOOLBARGENERAL, CM_TOOLBARFIXED, &DecMDIFrame::CmToolbar, &DecMDIFrame::CeToolbar),
};

// Has to stay below kCommands: statics of one source file are initialised in the order of their
// definitions, and this one is built from the rows.
const CommandTable<DecMDIFrame> DecMDIFrame::kCommandTable{DecMDIFrame::kCommands};

std::vector<CommandRange> DecMDIFrame::CommandRanges()
{
    return kCommandTable.Ranges();
}

DMDIChild* DecMDIFrame::CommandChild(int id) const
{
    DMDIChild* child = client_->ActiveChild();
    if (!child)
        return nullptr;
    if (child->HandlesCommand(id))
        return child;
    // An id the client handles goes past the window even when the window's table holds it; only a
    // window that claimed the id through HandlesCommand() comes before the client.
    return !Quelmo::HandlesCommand(id) && child->KnowsCommand(id) ? child : nullptr;
}

void DecMDIFrame::HandleCommand(int id, int code, QObject* sender)
{
    // The application's commands first (help mode takes every command), then
    // the frame's, the active window's, the client's.
    if (QuelmoApp* app = TheApp(); app && app->HandleAppCommand(id))
        return;
    if (kCommandTable.Handle(*this, id, code, sender))
        return;
    if (DMDIChild* child = CommandChild(id))
        child->HandleCommand(id, code, sender);
    else
        client_->HandleCommand(id, code, sender);
}

void DecMDIFrame::EnableCommand(CommandEnabler& ce)
{
    if (QuelmoApp* app = TheApp(); app && app->EnableAppCommand(ce))
        return;
    if (kCommandTable.Enable(*this, ce))
        return;
    if (DMDIChild* child = CommandChild(ce.id))
        child->EnableCommand(ce);
    else
        client_->EnableCommand(ce);
}

void DecMDIFrame::CmExit(int, int, QObject*)
{
    // Runs through closeEvent(), just as the window's own close button does.
    close();
}

void DecMDIFrame::CmStatusBarDecoration(int id, int, QObject*)
{
    if (id != CM_TOOLBARDECORATION) {
        statusBar()->setVisible(!statusBar()->isVisible());
        return;
    }
    // The tool bars go and come back together.
    const QList<QToolBar*> bars = findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    // isHidden() asks for each bar's own flag, so the answer also holds while the frame itself is
    // not visible. One shown bar out of two counts as shown: the first command hides both, the
    // next brings both back.
    const bool shown = std::any_of(bars.begin(), bars.end(), [](QToolBar* b) { return !b->isHidden(); });
    for (QToolBar* b : bars)
        b->setVisible(!shown);
}

void DecMDIFrame::CmSupportMail(int, int, QObject*)
{
    OpenSupportMail();
}

void DecMDIFrame::CmEdit(int id, int code, QObject* sender)
{
    // Without an active window the command ends here; the table row has already taken it, so the
    // client does not get it.
    if (DMDIChild* child = client_->ActiveChild())
        child->HandleCommand(id, code, sender);
}

void DecMDIFrame::CeEdit(CommandEnabler& ce)
{
    if (DMDIChild* child = client_->ActiveChild())
        child->EnableCommand(ce);
    else
        ce.Enable(false);
}

void DecMDIFrame::CmWindowList(int id, int, QObject*)
{
    WindowListCommand(id);
}

void DecMDIFrame::CmToolbar(int id, int, QObject*)
{
    if (toolbars_)
        toolbars_->HandleCommand(id);
}

void DecMDIFrame::CeToolbar(CommandEnabler& ce)
{
    // The item is greyed while the bars are not built yet, and whenever they turn the request
    // down.
    if (!toolbars_ || !toolbars_->EnableCommand(ce))
        ce.Enable(false);
}

void DecMDIFrame::CmPrinterSetup(int, int, QObject*)
{
    if (printer_)
        printer_->Setup(this);
}
