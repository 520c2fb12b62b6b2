// The command-line window's answers to the requests of the programs it
// runs (see CmdFrame.h): questions, message boxes and input dialogs, the
// command and text files they ask for, the recent files and the errors it
// shows.
#include "script/win/CmdFrame.h"

#include <QPointer>
#include <filesystem>
#include <string>

#include "data/WindowSetPort.h"
#include "platform/HelpPort.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdInputDialogs.h"
#include "script/win/CmdMenus.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/RecentMenu.h"
#include "shell/WindowKind.h"
#include "shell/WindowQueries.h"
#include "ui/SelectionClient.h"
#include "ui/MessageBoxes.h"

namespace {

const char kCmdFilter[] = "Befehlsdateien (*.qcm, *.txt)|*.qcm;*.txt|Alle Dateien (*.*)|*.*|";
const char kRunTitle[] = "Befehldatei ausführen (*.qcm)";

// The cut keeps the trailing separator: "D:/runs/a.qcm" gives "D:/runs/", and a path that already
// ends in a separator comes back unchanged. A bare file name gives an empty string.
std::string DirectoryOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

bool CmdFrame::AskYesNo(const std::string& caption, const std::string& text)
{
    return AppPrompts().MessageBox(this, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The dialog starts in the folder of lastFile_ but leaves lastFile_ as it is; a chosen path gets
// there through AddRecentCommandFile. Cancelling gives an empty string, which callers must test
// before they run anything.
std::string CmdFrame::AskCommandFile(const char* title, const std::string& proposed)
{
    FileQuestion q;
    q.caption = title;
    q.filter = kCmdFilter;
    q.folder = DirectoryOf(lastFile_);
    q.fileName = proposed;
    q.defaultExt = "qcm";
    q.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    const FileAnswer answer = AppPrompts().OpenFiles(this, q);
    return answer.files.empty() ? std::string() : answer.files.front();
}

std::string CmdFrame::ChooseCommandFile(const std::string& missing)
{
    if (missing.empty())
        return AskCommandFile(kRunTitle);
    // A macro file of the image window's menu that is not there: the dialog
    // names the file it looks for and proposes its name.
    const std::string name = std::filesystem::path(missing).filename().string();
    const std::string title = "Befehldatei \"" + name + "\" nicht gefunden - bitte suchen (*.qcm)";
    return AskCommandFile(title.c_str(), name);
}

void CmdFrame::OpenRecent(int command)
{
    // Commands outside the recent-file range belong to the base class, so they must be passed on
    // before the menu code sees them.
    if (!IsRecentFileCmd(command)) {
        DMDIChild::OpenRecent(command);
        return;
    }
    std::string name;
    if (TheRecentMenus().HandleFileCommand(this, RecentListOf(kCmdWindowId), command, name) && !name.empty())
        RunRecentFile(name);
}

void CmdFrame::OpenRecentDir(int command)
{
    std::string dir;
    if (!TheRecentMenus().HandleDirCommand(this, RecentListOf(kCmdWindowId), command, dir) || dir.empty())
        return;
    // AskCommandFile takes its start folder from lastFile_, so the member is borrowed for the
    // length of the dialog.
    const std::string before = lastFile_;
    // The slash makes DirectoryOf keep the whole directory: "D:/runs/" stays as it is, while
    // "D:/runs" would be cut to "D:/".
    lastFile_ = dir + "/";
    const std::string chosen = AskCommandFile("Befehlsdatei ausführen (*.qcm)");
    if (chosen.empty()) {
        // A cancelled dialog must not move the folder that later dialogs and SaveRecentDir derive
        // from lastFile_.
        lastFile_ = before;
        return;
    }
    RunRecentFile(chosen);
}

// Unlike AskCommandFile this sets no folder and no flags, so lastFile_ has no influence here. A
// null title becomes an empty caption, because a std::string must not be built from a null
// pointer.
std::string CmdFrame::AskTextFile(const char* title, const std::string& proposed)
{
    FileQuestion q;
    q.caption = title ? title : "";
    q.filter = "Text-Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*|";
    q.fileName = proposed;
    q.defaultExt = "txt";
    const FileAnswer answer = AppPrompts().OpenFiles(this, q);
    return answer.files.empty() ? std::string() : answer.files.front();
}

void CmdFrame::FileError(const std::string& name, const std::string& text)
{
    FileErrorBox(this, name.c_str(), text.c_str(), nullptr, 0);
}

XFileData* CmdFrame::ClientFileData()
{
    // clientWindow_ is a QPointer and turns null once the client is destroyed, so the result can
    // be null at any call.
    ClientQueries* queries = clientWindow_ ? ClientQueriesOf(clientWindow_) : nullptr;
    return queries ? queries->DataFileData() : nullptr;
}

void CmdFrame::AddRecentCommandFile(const std::string& path)
{
    lastFile_ = path;
    TheRecentMenus().AddFile(RecentListOf(kCmdWindowId), path);
}

// Changed arguments alone post nothing. The lambda captures nothing, so it does not depend on this
// window still existing when it runs.
void CmdFrame::PostViewUpdates(bool setsChanged, const std::vector<int32_t>&)
{
    // The client redraws the views of the sets; the windows that attach take
    // no notices about their arguments.
    if (setsChanged)
        PostToWindowSets(clientWindow_, [](WindowSetPort& sets) { sets.ShowSetsChanged(-2); });
}

int32_t CmdFrame::MessageBox(const std::string& text, const std::string& caption, int32_t style, bool owned)
{
    if (owned)
        return AppPrompts().MessageBox(this, text, caption, static_cast<unsigned>(style));
    // A box without owner: the window waits for it and refuses to close.
    const int32_t before = edit_->WaitState();
    // The previous state is read first and put back later, so a box opened while the state is
    // already 2 leaves it at 2.
    edit_->SetWaitState(2);
    // Events handled while the box is open can destroy this window. The QPointer on the stack then
    // turns null, and edit_, a member of the destroyed object, is not touched; the answer is a
    // local and can still be returned.
    QPointer<CmdFrame> self(this);
    const int answer = AppPrompts().MessageBox(nullptr, text, caption, static_cast<unsigned>(style));
    if (self)
        edit_->SetWaitState(before);
    return answer;
}

bool CmdFrame::InputNumbers(const CmdNumberInput& input)
{
    return AskNumbers(this, input);
}

bool CmdFrame::InputText(const CmdInputTexts& texts, std::string& value)
{
    return AskText(this, texts, value);
}

bool CmdFrame::InputArray(const CmdInputTexts& texts, Arry& array)
{
    return AskArray(this, texts, array);
}

bool CmdFrame::InputSet(const CmdInputTexts& texts, int32_t set)
{
    auto* client = dynamic_cast<SelectionClient*>(clientWindow_.data());
    std::string title;
    // With 3 data sets the indexes 0 to 2 pass; -1 or 3 gives null, and the method returns false
    // without a dialog. The same happens when the client is gone or is no SelectionClient. The
    // title is only filled because DataSetAt asks for it.
    d2DSet* data = client && set >= 0 && set < client->DataSetCount() ? client->DataSetAt(set, title) : nullptr;
    return data && AskSet(this, texts, *data);
}

// The base id of a kind gives 0; an id three above its base gives 3.
int32_t CmdFrame::WindowKindOffset(int32_t id)
{
    return id - KindBaseId(id);
}

// The leading :: is needed: inside the class the plain name finds this one-argument member and
// hides the free function.
void CmdFrame::ErrorBox(const std::string& text)
{
    ::ErrorBox(this, text.c_str());
}

// The stored directory ends in its separator, and it is empty while lastFile_ holds no path with a
// folder.
void CmdFrame::SaveRecentDir()
{
    ProfileSection(GetProductKey(), "Cmd").WriteRecentDir(DirectoryOf(lastFile_).c_str());
}
