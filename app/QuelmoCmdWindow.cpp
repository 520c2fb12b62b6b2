// The client's side of the command-line window: the commands that open it
// and run command files in it, the command files an image window hands
// over, and the editor windows' factory.
#include "app/Quelmo.h"

#include <cstdint>
#include <string>

#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "script/win/EditFrame.h"
#include "script/win/FileEdit.h"
#include "script/win/PDocFrame.h"
#include "shell/WindowFactory.h"
#include "ui/MessageBoxes.h"

void Quelmo::RegisterEditorWindows()
{
    TheWindowFactory().Register(WK_EDITOR, [](QWidget* client, const WindowOpenRequest& request) -> DMDIChild* {
        Quelmo* quelmo = TheClient();
        if (!quelmo || client != quelmo)
            return nullptr;
        auto* frame = request.id != 0 ? new EditFrame(client, request.id, true)
                                      : new EditFrame(client, quelmo->IdCounter(WK_EDITOR));
        if (request.newWindow) {
            frame->CreateInLayer(500, 300, quelmo->CurrentLayerIndex());
            quelmo->ActivateChild(frame);
        }
        return frame;
    });
}

void Quelmo::CmNewEditor(int, int, QObject*)
{
    WindowOpenRequest request;
    request.newWindow = true;
    TheWindowFactory().Create(WK_EDITOR, this, request);
}

void Quelmo::ShowProjectDescription()
{
    if (PDocFrame* frame = FindDescriptionWindow(this)) {
        const bool focused = frame->hasFocus() || frame->Edit()->hasFocus() || ActiveChild() == frame;
        if (frame->isMinimized()) {
            frame->showNormal();
        } else if (focused && currentLayer_ > 0 && frame->IsVisibleInLayer()) {
            RemoveFromCurrentLayer(*frame);
            return;
        } else {
            AddToCurrentLayer(*frame);
        }
        ActivateChild(frame);
        frame->Edit()->setFocus();
        return;
    }
    auto* frame = new PDocFrame(this, description_);
    frame->SetProjectFile(projectOpen_ ? projectFile_ : std::string());
    frame->CreateInLayer(600, 400, CurrentLayerIndex());
    ActivateChild(frame);
}

void Quelmo::UpdateDescriptionCaption()
{
    if (PDocFrame* frame = FindDescriptionWindow(this))
        frame->SetProjectFile(projectOpen_ ? projectFile_ : std::string());
}

bool Quelmo::ProjectDescriptionModified()
{
    if (description_.changed)
        return true;
    PDocFrame* frame = FindDescriptionWindow(this);
    return frame && frame->Edit()->document()->isModified();
}

DescriptionStore& Quelmo::SaveProjectDescription()
{
    if (PDocFrame* frame = FindDescriptionWindow(this)) {
        frame->StoreDescription();
        if (frame->Edit()->document()->isModified()) {
            description_.changed = true;
            frame->Edit()->document()->setModified(false);
        }
    }
    return description_;
}

void Quelmo::CmProjectDescription(int, int, QObject*)
{
    ShowProjectDescription();
}

void Quelmo::CeProjectDescription(CommandEnabler& ce)
{
    ce.SetCheck(FindDescriptionWindow(this) != nullptr);
}

void Quelmo::RunCommandFile(const std::string& name)
{
    // The window the user is sent to joins the layer shown now: it stays
    // when the user leaves the layer and comes back.
    if (CmdFrame* frame = CmdFrame::Find(this))
        AddToCurrentLayer(*frame);
    CmdFrame::OpenFor(this, ScriptSets(), true, name);
}

void Quelmo::ShowCmdWindow()
{
    CmdFrame* frame = CmdFrame::Find(this);
    // Strg+B where the command window has the focus sends it out of the layer
    // shown (in layer 0, where every window shows, it stays).
    if (frame && !frame->isMinimized() && frame->IsVisibleInLayer() &&
        (frame->hasFocus() || frame->Edit()->hasFocus())) {
        RemoveFromCurrentLayer(*frame);
        return;
    }
    if (frame)
        AddToCurrentLayer(*frame);
    CmdFrame::OpenFor(this, ScriptSets(), false, std::string());
}

intptr_t Quelmo::RunCmdFileMessage(const char* name)
{
    CmdFrame* frame = CmdFrame::OpenOrCreate(this, ScriptSets(), true);
    if (!frame)
        return 0;
    // The image window's macros run files of fixed names: one that is not
    // there is looked for in a dialog that names it.
    frame->Run(name ? name : "", true, true, CmdFileSearch::NamedMacro);
    return 1;
}

bool Quelmo::AttachToCmdWindow(const CmdAttachRequest& request)
{
    CmdFrame* frame = CmdFrame::Attach(this, ScriptSets(), request);
    if (frame && request.title)
        AddToCurrentLayer(*frame);
    return frame != nullptr;
}

void Quelmo::CmRunCommandFile(int, int, QObject*)
{
    RunCommandFile(std::string());
}

void Quelmo::CmShowCmdWindow(int, int, QObject*)
{
    ShowCmdWindow();
}

void Quelmo::CeCmdWindow(CommandEnabler& ce)
{
    ce.SetCheck(CmdFrame::Find(this) != nullptr);
}
