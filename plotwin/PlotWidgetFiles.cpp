// The plot widget's file commands: loading and saving the page through the
// program's file dialogs, diagram files, the recent plot files and the
// comment dialog of the page and its diagrams; the capture settings it
// shares with the other diagram windows.
#include "plotwin/PlotWidget.h"

#include <cstring>

#include "base/IndexList.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagWindowWidget.h"
#include "shell/ChildCommands.h"
#include "shell/RecentMenu.h"
#include "ui/CmntDialog.h"
#include "ui/InputDialogs.h"
#include "ui/ListSelDialog.h"

namespace {

// Carries out the plot window's file commands as chains of steps: the question about unsaved data,
// a file dialog, the page's own load or save, then the entry in the recent list. A refusal or
// failure at one step ends the command before the next. The file dialogs for plots take their
// starting folder from one shared question builder, and both ways of loading, by menu and by
// recent entry, end in LoadPlotFile. The modified flag ties these together: a caller that has
// already asked clears it before it goes on to the shared step.
constexpr const char* kLoadQuestion = "Plot-Datei laden: sollen die Plotdaten zuvor gesichert werden?";
constexpr const char* kLoadCaption = "Plot-Datei laden (*.dgm)";
constexpr const char* kOpenFilter = "Diagrammdateien (*.dgm)|*.dgm|Datensätze (*.xdf)|*.xdf|Textdateien (*.txt, *.asc, "
                                    "*.csv)|*.txt;*.asc;*.csv|Excel Arbeitsmappe (*.xls)|*.xls|Alle Dateien (*.*)|*.*|";
constexpr const char* kSaveFilter = "Diagrammdateien (*.dgm)|*.dgm|Datensätze (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|";
constexpr int kSaveDiagramsHelpTopic = 6819;

// The folder part of a path, with its separator.
std::string FolderOf(const std::string& path)
{
    // Either kind of slash counts, and the last one stays in the result: "C:\a\b.dgm" gives
    // "C:\a\", while a bare "b.dgm" gives an empty folder.
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

}  // namespace

FileQuestion PlotWidget::PlotFileQuestion(const char* caption, const char* filter, uint32_t flags) const
{
    FileQuestion q;
    q.caption = caption;
    q.filter = filter;
    const std::string name = PlotFile().GetName();
    // A named plot file decides the folder itself; the initial directory counts only while the
    // name is empty.
    q.folder = name.empty() ? PlotFile().InitialDirectory() : FolderOf(name);
    q.defaultExt = "dgm";
    q.flags = flags | OFN_HIDEREADONLY;
    return q;
}

bool PlotWidget::ChooseSaveName(std::string& path)
{
    FileQuestion q = PlotFileQuestion("Plot speichern (*.dgm)", kSaveFilter, OFN_OVERWRITEPROMPT);
    q.fileName = PlotFile().GetFileNamePart();
    const FileAnswer a = AppPrompts().SaveFile(this, q);
    // An empty answer leaves path as it was, so a caller can go on using its old value.
    if (a.files.empty())
        return false;
    path = a.files.front();
    return true;
}

int32_t PlotWidget::AskPageIndex(int32_t count, int32_t proposal, const std::string& caption)
{
    return AskIndex(this, proposal, count, "Welcher Plot soll geladen werden?", caption.c_str(), nullptr);
}

bool PlotWidget::ChooseOpenName(const char* caption, std::string& path)
{
    const FileAnswer a = AppPrompts().OpenFiles(this, PlotFileQuestion(caption, kOpenFilter, OFN_FILEMUSTEXIST));
    if (a.files.empty())
        return false;
    path = a.files.front();
    return true;
}

bool PlotWidget::LoadPlotFile(const std::string& path)
{
    if (!QuerySave(kLoadQuestion))
        return false;
    // LoadPlot reports failure with a nonzero result. The zoom state and the recent list are
    // touched only after a load that worked.
    if (LoadPlot(path.c_str(), -1))
        return false;
    zoom = false;
    TheRecentMenus().AddFile(RL_PLOTS, path);
    return true;
}

bool PlotWidget::LoadPlotAsked()
{
    // Asked before the file dialog opens, so that a user who wants to keep the data decides this
    // before choosing another file.
    if (!QuerySave(kLoadQuestion))
        return false;
    std::string path;
    if (!ChooseOpenName(kLoadCaption, path))
        return false;
    // Asked already: the load does not ask again.
    SetModified(false);
    return LoadPlotFile(path);
}

bool PlotWidget::SavePlotAs()
{
    // Taken before the save, so that the comparison at the end is with the name the page had until
    // now.
    const std::string old = PlotFile().GetName();
    std::string path;
    if (!ChooseSaveName(path) || path.empty())
        return false;
    std::string name = Page().Settings().Name();
    // Only a negative answer stops the save. The name goes into the page settings before
    // SavePlotTo runs, so that the page is saved with its new description.
    if (EditComment(name, path, false) < 0)
        return false;
    Page().Settings().SetName(name);
    if (!SavePlotTo(path))
        return false;
    TheRecentMenus().AddFile(RL_PLOTS, path);
    // The printed file name changed.
    if (path != old && Page().Settings().fnamePrnPos != 0)
        Invalidate(true);
    return true;
}

void PlotWidget::ChooseAndSaveDiagrams()
{
    // The check box keeps its state for the whole run.
    static ListSelDescr descr = [] {
        ListSelDescr d;
        d.caption = "Diagrammauswahl";
        d.prompt = "Diagramme, die in einer Datei gespeichert werden sollen, aus&wählen:";
        d.checkText = "Als &Vorlage speichern (ohne Daten, nur mit Kurvenvorlage)";
        d.helpTopic = kSaveDiagramsHelpTopic;
        d.flags = LSF_AUTOSINGLE;
        return d;
    }();
    const int n = diagrams.Count();
    if (n == 0)
        return;
    IndexList chosen;
    // One row for each diagram in their order, so that a chosen row number serves directly as a
    // diagram index below.
    EnumListGenerator rows("Diagramm %d", n, diagrams.GetCurrentIndex());
    ListSelDialog dialog(this, chosen, rows, descr);
    if (dialog.Execute() != IDOK || chosen.Count() == 0)
        return;
    const FileAnswer a =
        AppPrompts().SaveFile(this, PlotFileQuestion("Diagramm speichern (*.dgm)", kSaveFilter, OFN_OVERWRITEPROMPT));
    if (a.files.empty())
        return;
    const std::vector<int> selection(chosen.Items().begin(), chosen.Items().end());
    // The recent list gets the file only when the diagrams were really saved.
    if (SaveDiagrams(selection, descr.check != 0, a.files.front()))
        TheRecentMenus().AddFile(RL_PLOTS, a.files.front());
}

void PlotWidget::OpenRecent(uintptr_t code)
{
    // The low byte is the offset of the entry and the bits above it are the list: code 0x203 gives
    // list 2 and the id CM_RECENTFILE_FIRST + 3.
    const int list = static_cast<int>(code >> 8);
    const int id = static_cast<int>(code & 0xFF) + CM_RECENTFILE_FIRST;
    std::string name;
    if (!TheRecentMenus().HandleCommand(this, list, id, name) || name.empty())
        return;
    // A file needs no dialog, and the question about unsaved data comes from LoadPlotFile.
    if (!IsRecentDirCmd(id)) {
        LoadPlotFile(name);
        return;
    }
    // A recent folder: the open dialog starts there; cancelling keeps the
    // plot file's old name.
    const std::string old = PlotFile().GetName();
    const std::string oldFolder = PlotFile().InitialDirectory();
    // The name has to be emptied along with setting the folder: with a name left, PlotFileQuestion
    // would start in that file's folder and not in the recent one.
    PlotFile().SetName("", XFileData::kSetEmpty);
    PlotFile().SetInitialDirectory(name.c_str());
    std::string path;
    // Refusing the save question and cancelling the dialog come to the same: name and folder are
    // both put back.
    if (!QuerySave(kLoadQuestion) || !ChooseOpenName(kLoadCaption, path)) {
        // An empty old name needs kSetEmpty, as in the call above; another name is set without a
        // flag.
        PlotFile().SetName(old.c_str(), old.empty() ? XFileData::kSetEmpty : 0);
        PlotFile().SetInitialDirectory(oldFolder.c_str());
        return;
    }
    SetModified(false);
    LoadPlotFile(path);
}

bool PlotWidget::ReadCaptureSettings(int32_t& range, int32_t& tolerance)
{
    return ReadDiagCaptureSettings(range, tolerance);
}

void PlotWidget::WriteCaptureSettings(int32_t range, int32_t tolerance)
{
    WriteDiagCaptureSettings(range, tolerance);
}

int PlotWidget::EditComment(std::string& text, const std::string& caption, bool several)
{
    char buffer[80] = {};
    // The buffer starts zeroed and its last byte is left out of the copy, so the text is
    // terminated even when it is too long: of 100 bytes the first 79 reach the dialog.
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    auto dialog = CmntDialog::ForTitle(this, buffer, nullptr, caption.c_str());
    if (several)
        dialog->SetSkipButton(true, "&Alle ok", true);
    const int answer = dialog->Execute();
    if (answer != CommentDialogPort::kOk && answer != CommentDialogPort::kSkip)
        return -1;
    // The edited text is taken over for OK (1) and for the skip button (0); with -1 the caller's
    // text stays as it was.
    text = buffer;
    return answer == CommentDialogPort::kOk ? 1 : 0;
}
