// The editor window (see EditFrame.h).
#include "script/win/EditFrame.h"
#include "shell/ProjectWindowRecord.h"

#include <QCloseEvent>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>

#include "base/MemChain.h"
#include "base/NewMem.h"
#include "base/NewStr.h"
#include "data/FileNames.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "platform/HelpPort.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "script/EditNameRecord.h"
#include "script/TextBlock.h"
#include "script/win/EditMenus.h"
#include "script/win/EditPreviewFrame.h"
#include "script/win/EditPrintout.h"
#include "script/win/FileEdit.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/AppPrinter.h"
#include "shell/RecentMenu.h"
#include "shell/WindowKind.h"
#include "ui/MessageBoxes.h"

namespace {

// Window ids are turned into the numbers of the captions by subtracting this: id 5203 reads
// "Editor 1".
constexpr int32_t kFirstEditorId = 5202;
constexpr int kEditHelpTopic = 7687;
// The editor's recent list (text files).
constexpr int kEditRecentList = 2;

}  // namespace

// The FileEdit is created in the call of the base constructor and fetched back through View().
// That works because the base class is initialised before edit_.
EditFrame::EditFrame(QWidget* client, int32_t* counter)
    : DMDIChild(client, "", counter, new FileEdit(nullptr, false)), edit_(static_cast<FileEdit*>(View()))
{
    Init();
}

// The bool is not read; the id is passed to the base class as given instead of being drawn from a
// counter.
EditFrame::EditFrame(QWidget* client, int32_t id, bool)
    : DMDIChild(client, "", id, new FileEdit(nullptr, false)), edit_(static_cast<FileEdit*>(View()))
{
    Init();
}

EditFrame::~EditFrame() = default;

// Shared by both constructors. The two hooks capture this, so the edit must not call them once the
// frame is gone. A work directory stored in the profile becomes the starting name for the file
// dialogs, and the caption is set last, when the edit is fully set up.
void EditFrame::Init()
{
    edit_->SetCaptionHook([this] { UpdateCaption(); });
    edit_->SetDropHandler([this](const std::vector<std::string>& files) { DropFiles(files); });
    AddEditorKeys(this, edit_, this);
    TheRecentMenus().AttachList(kEditRecentList);
    std::string workDir;
    if (ProfileSection(GetProductKey(), "Edit").ReadWorkDir(workDir))
        edit_->SetDialogName(workDir);
    UpdateCaption();
}

// The longest result, "Editor " with an 11-character number, takes 19 bytes with its null and fits
// the buffer.
std::string EditFrame::OwnTitle() const
{
    char text[32];
    std::snprintf(text, sizeof text, "Editor %d", int(WindowId() - kFirstEditorId));
    return text;
}

void EditFrame::UpdateCaption()
{
    setWindowTitle(QString::fromStdString(edit_->Caption(OwnTitle())));
}

bool EditFrame::Print(AppPrinter* printer, bool prompt)
{
    if (!printer) {
        ErrorBox(this, kNoPrinterText);
        return false;
    }
    // The job is named after the text's file (none while unsaved), never
    // after what the printer printed last.
    printer->Printer().setDocName(QString::fromUtf8(FileNamePart(edit_->FileName().c_str())));
    // The printout lays out its own clone of the document, so printing does not reflow the text on
    // screen. It keeps a pointer to the page set-up, which belongs to the edit.
    EditPrintout printout(printer->Printer(), *edit_->document(), &edit_->PageSetup());
    return printer->Print(this, printout, prompt);
}

bool EditFrame::Preview(AppPrinter* printer)
{
    if (!printer) {
        ErrorBox(this, kNoPrinterText);
        return false;
    }
    EditPrintout printout(printer->Printer(), *edit_->document(), &edit_->PageSetup());
    EditPreviewFrame frame(edit_, printer, printout, windowTitle().toStdString());
    // The printout and the frame are locals, which works because Execute returns only when the
    // preview has closed. The true returned afterwards says that the preview was shown, not that
    // anything was printed.
    frame.Execute();
    return true;
}

bool EditFrame::PageSetup(AppPrinter* printer)
{
    if (!printer) {
        ErrorBox(this, kNoPrinterText);
        return false;
    }
    EditPageSetup& setup = edit_->PageSetup();
    // The dialog edits this copy of the margins; the edit's own set-up is replaced only after the
    // dialog is accepted, so cancelling changes nothing.
    MarginRecord m{setup.left, setup.top, setup.right, setup.bottom, setup.units};
    if (!printer->PageSetup(this, m))
        return false;
    setup = EditPageSetup{m.left, m.top, m.right, m.bottom, m.units};
    return true;
}

// Writes the text first and the name record second. LoadFromProject reads in the same order, so
// the two must change together. An error in the first write skips the second.
const char* EditFrame::SaveToProject(xdfile& file) const
{
    MemChain chain;
    WriteTextBlock(chain, edit_->ToBlock());
    if (const char* error = file.WriteChain(XdfRtf, chain, 0))
        return error;
    // The flag is 1 when the text is detached or has a file, and 0 for a text that has neither.
    // Loading turns it back into the detached state.
    const bool flagged = edit_->Detached() || !edit_->FileName().empty();
    return file.WriteFileName(NameRecord().c_str(), flagged ? 1 : 0);
}

void EditFrame::DescribeForProject(ProjectWindowRecord& record)
{
    record.contentFlag = 1;
    record.windowWord = 1;
}

// Reverses SaveToProject: read the text block, step to the next entry, then read the name record
// with its flag. A block that cannot be decoded, or that the edit does not accept, gives the same
// error text. The name is applied last, as this also refreshes the caption.
const char* EditFrame::LoadFromProject(xdfile& file)
{
    NewMem<char> buffer;
    uint32_t size = 0;
    if (const char* error = file.ReadBlockInto(-1, XdfRtf, buffer, nullptr, &size))
        return error;
    TextBlock block;
    if (!ReadTextBlock(reinterpret_cast<const uint8_t*>(buffer.Data()), size, block) || !edit_->FromBlock(block))
        return "Fehler beim Lesen der Datei!";
    file.NextEntry();
    NewStr name;
    uint8_t flagged = 0;
    if (const char* error = file.ReadFileName(-1, name, &flagged))
        return error;
    edit_->SetDetached(flagged != 0);
    ApplyNameRecord(name.Text() ? name.Text() : "");
    return nullptr;
}

// The file name is preferred; while it is empty the dialog name stands in, so a suggested name
// also survives in the project.
std::string EditFrame::NameRecord() const
{
    return EncodeEditName(edit_->CustomTitle(), edit_->FileName().empty() ? edit_->DialogName() : edit_->FileName());
}

// The decoded name becomes the dialog name, not the file name, so it serves as a suggestion for
// the file dialogs. CustomTitle hands out a reference, and the plain assignment to it is followed
// by an explicit caption update.
void EditFrame::ApplyNameRecord(const std::string& record)
{
    std::string title, name;
    DecodeEditName(record, title, name);
    edit_->CustomTitle() = title;
    edit_->SetDialogName(name);
    UpdateCaption();
}

void EditFrame::OpenRecent(int command)
{
    if (!IsRecentFileCmd(command)) {
        DMDIChild::OpenRecent(command);
        return;
    }
    std::string name;
    // The name must be set before OpenFile, which gets no name of its own. If the menu handler
    // fails or yields an empty name, nothing is opened.
    if (TheRecentMenus().HandleFileCommand(this, kEditRecentList, command, name) && !name.empty()) {
        edit_->SetDialogName(name);
        edit_->OpenFile(false, true);
    }
}

void EditFrame::OpenRecentDir(int command)
{
    std::string dir;
    if (!TheRecentMenus().HandleDirCommand(this, kEditRecentList, command, dir) || dir.empty())
        return;
    // The trailing slash marks the name as a directory with an empty file part: "C:/texts" becomes
    // "C:/texts/". OpenFile gets true here, where a known file passes false.
    edit_->SetDialogName(dir + "/");
    edit_->OpenFile(true, true);
}

void EditFrame::DropFiles(const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    edit_->SetDialogName(files.front());
    edit_->OpenFile(false, true);
}

// Cuts a window out of the text and passes the selection's end relative to it. With 500 characters
// and a selection from 100 to 105, from is 70 and to is 135, so 65 characters go out with position
// 35.
void EditFrame::KeywordHelp()
{
    // 30 characters either side of the selection, at most 1,023.
    const QTextCursor c = edit_->textCursor();
    const QString all = edit_->toPlainText();
    const int from = std::max(0, c.selectionStart() - 30);
    const int to = std::min<int>(int(all.size()), c.selectionEnd() + 30);
    const QString text = all.mid(from, std::min(to - from, 1023));
    // The position is limited to the text's length, because a long selection may end beyond the
    // 1,023 characters kept.
    ShowHelpForWord(this, kEditHelpTopic, text.toStdString(), std::min<int>(c.selectionEnd() - from, int(text.size())));
}

bool EditFrame::StateRequest(int code)
{
    if (code == STATE_MARK_FORCED && !edit_->FileName().empty()) {
        // After a project save the text is the project's.
        edit_->SetDialogName(edit_->FileName());
        edit_->SetDetached(true);
        edit_->document()->setModified(false);
        UpdateCaption();
    }
    return DMDIChild::StateRequest(code);
}

// A forced close or an unmodified text passes without a question. Otherwise Cancel refuses, No
// agrees and drops the changes, and Yes agrees only if saving succeeds, so a failed save keeps the
// window open.
bool EditFrame::CanClose()
{
    if ((State() & CHILD_FORCED_CLOSE) || !edit_->document()->isModified())
        return true;
    const int answer = AppPrompts().MessageBox(this, "Der Text wurde geändert.\nSollen die Änderungen gespeichert werden?",
                                               edit_->Caption(OwnTitle()), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    return answer == IDNO || edit_->SaveFileAs(true);
}

void EditFrame::closeEvent(QCloseEvent* event)
{
    // Ignoring the event is what makes Qt keep the window open; the base class sees only closes
    // that were agreed to.
    if (!CanClose()) {
        event->ignore();
        return;
    }
    DMDIChild::closeEvent(event);
}

// Builds the menu on the first call and returns the cached one afterwards. IsDescription is read
// only then, so it must be settled before the first call. The const_cast is needed because the
// popups become children of this frame and send their commands to it.
const MenuDescr* EditFrame::MenuDescriptor() const
{
    if (!menuBuilt_) {
        auto* self = const_cast<EditFrame*>(this);
        menu_ = BuildEditorMenu(self, self, edit_->IsDescription());
        menuBuilt_ = true;
    }
    return &menu_;
}

bool EditFrame::HandlesCommand(int id) const
{
    // Both variables only fill CommandState's parameters; here just its return value counts, so a
    // disabled command is still reported as handled.
    bool enabled = true;
    int checked = -1;
    return id == CM_EDITPAGESETUP || id == CM_EDITPREVIEW || id == CM_EDITPRINT || id == CM_EDITHELP ||
           id == CM_EDITPRINTMAIN || id == CM_EDITPRINTERSETUP || id == CM_EDITFILEINFO ||
           edit_->CommandState(id, enabled, checked) || id == CM_EDITOPEN || id == CM_EDITSAVEAS ||
           id == CM_EDITOPENFORMAT || id == CM_EDITSAVEFORMAT || id == CM_EDITSELECTALL || id == CM_EDITFONT ||
           id == CM_EDITFONTLARGER || id == CM_EDITFONTSMALLER || DMDIChild::HandlesCommand(id);
}

// Commands of the frame itself are served first, the rest go to the edit, and what the edit does
// not take goes to the base class. A new case here also needs its id in HandlesCommand.
void EditFrame::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case CM_EDITPRINT:
    case CM_EDITPRINTMAIN: Print(GetAppPrinter(), true); return;
    case CM_EDITPAGESETUP: PageSetup(GetAppPrinter()); return;
    case CM_EDITPREVIEW: Preview(GetAppPrinter()); return;
    case CM_EDITHELP: KeywordHelp(); return;
    case CM_EDITOPEN:
        // The project description's menu has no Open: its text is the
        // project's.
        if (!edit_->IsDescription())
            edit_->HandleEditCommand(id);
        return;
    case CM_EDITPRINTERSETUP:
        if (AppPrinter* printer = GetAppPrinter())
            printer->Setup(this);
        else
            ErrorBox(this, kNoPrinterText);
        return;
    case CM_EDITFILEINFO:
        // The program's command: the main window serves it.
        if (QWidget* main = AppMainWindow())
            PostCommand(main, id);
        return;
    default:
        if (!edit_->HandleEditCommand(id))
            DMDIChild::HandleCommand(id, code, sender);
    }
}

void EditFrame::EnableCommand(CommandEnabler& ce)
{
    bool enabled = true;
    // -1 means that the command has no check mark; only 0 or more from CommandState is passed on
    // to SetCheck.
    int checked = -1;
    if (edit_->CommandState(ce.id, enabled, checked)) {
        ce.Enable(enabled);
        if (checked >= 0)
            ce.SetCheck(checked != 0);
        return;
    }
    DMDIChild::EnableCommand(ce);
}
