/*
 * Opens, saves, closes and rescues the client's projects. OpenProject and SaveProject drive the
 * flows and hand this object to ReadProject and WriteProject, which work on the workspace through
 * its methods for sets, windows, counters, variables and layers. The file name and its loaded mark
 * in file_ are kept in step with the client's project name through Bind, which decides whether a
 * later save may go straight to the file. Functions that return a const char* report an error
 * text, with null for success. Unsaved work is asked about before a load changes anything, and the
 * modified marks are reset only after a load or save has gone through.
 */
#include "app/ClientProjects.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

#include "app/ClientCommands.h"
#include "app/ClientEvents.h"
#include "app/ClientSetDialogs.h"
#include "app/ClientSetList.h"
#include "app/ProductBoxes.h"
#include "app/Quelmo.h"
#include "base/IndexList.h"
#include "data/DataFileError.h"
#include "data/DataSetStore.h"
#include "data/FileIo.h"
#include "data/QuelmoData.h"
#include "data/SetManagerRules.h"
#include "data/UserButtonSet.h"
#include "data/xdfile.h"
#include "fit/FitDocument.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitSetTransfer.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "ui/HDialog.h"
#include "ui/WindowServices.h"
#include "script/CmdStoredVars.h"
#include "script/CmdSymbolTable.h"
#include "script/TextBlock.h"
#include "script/win/CmdFrame.h"
#include "script/win/EditFrame.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/PrivateMessages.h"
#include "shell/RecentMenu.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/grid/GridViewState.h"

namespace {

constexpr int64_t kProjectKindMask = ProjectHeader::kAllKinds;
// Plot, editor, optics and fit windows ask about saving themselves.
constexpr int64_t kSelfSavingKinds = 0x3A;
constexpr const char kProjectDefaultTemplate[] = "vorlage.qpr";
constexpr const char kProjectFilter[] = "Projektdateien (*.qpr)|*.qpr|Alle Dateien (*.*)|*.*|";
constexpr const char kSaveErrorCaption[] = "Fehler beim Schreiben der Projekt-Datei";
constexpr const char kCrashCaption[] = "Unbehandelte Exception!";
constexpr const char kOpenCaption[] = "Projekt öffnen";
constexpr const char kNewerText[] =
    "Achtung: Das Projekt in der angegebenen Datei wurde mit einer neueren Programmversion\n"
    "gespeichert - möglicherweise können nicht alle Einstellungen oder Daten korrekt gelesen werden!\n\n"
    "Soll das Projekt trotz möglicher Datenverluste oder Inkompatibilitäten geöffnet werden?";
constexpr const char kReopenText[] = "Soll das aktuelle Projekt unter Verlust aller Änderungen erneut geöffnet werden?";
constexpr const char kNoTemplate[] = "Es ist keine Projektvorlage definiert!";
constexpr const char kSeparator[] = "\n---------------------------------\n";

int Ask(QWidget* owner, const char* text, const char* caption, unsigned style)
{
    return AskProduct(owner, text, caption, style);
}

// A plain box without owner, for the rescue at the program's end.
void CrashBox(const std::string& text, const char* caption)
{
    (void)AppPrompts().MessageBox(nullptr, text, caption, MB_OK | MB_ICONWARNING);
}

// The names lie in slots of 32 bytes, so k = 2 starts at byte 64. strnlen stops at the slot's end,
// which keeps a name that fills its slot without a terminator from running into the next one.
std::string LayerNameOf(const uint8_t* names, int k)
{
    const auto* p = reinterpret_cast<const char*>(names + 32 * k);
    return std::string(p, strnlen(p, 32));
}

}  // namespace

// The client becomes the QObject parent and so deletes this object with itself. The object name
// set here is the one Of searches for; changing only one of the two would make Of create a second
// instance with its own file state.
ClientProjects::ClientProjects(Quelmo& client) : QObject(&client), client_(client)
{
    setObjectName("ClientProjects");
    file_.SetOwner(client.Loader().ProjectFile().Owner());
    file_.SetDefaultExtension("qpr");
    file_.SetFilter(kProjectFilter);
    if (!client.ProjectFile().empty())
        file_.SetName(client.ProjectFile().c_str(), XFileData::kSetEmpty);
}

// Creates the instance on first use and finds it again afterwards, so that the file name and the
// loading mark are shared by all callers for one client.
ClientProjects& ClientProjects::Of(Quelmo& client)
{
    if (auto* p = client.findChild<ClientProjects*>("ClientProjects", Qt::FindDirectChildrenOnly))
        return *p;
    return *new ClientProjects(client);
}

// Places the rescue file beside the project. An open project "/data/probe.qpr" becomes
// "/data/probe~.qpr", so the user's own file is not overwritten; without an open project only the
// directory is kept, giving "/data/CrashSave.qpr". A dot before nameStart belongs to a directory:
// "/a.b/probe" has no extension to cut and becomes "/a.b/probe~.qpr".
std::string ClientProjects::CrashFileName(const std::string& projectFile, bool named)
{
    const size_t sep = projectFile.find_last_of("/\\");
    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    if (!named)
        return projectFile.substr(0, nameStart) + "CrashSave.qpr";
    const size_t dot = projectFile.find_last_of('.');
    const size_t cut = dot == std::string::npos || dot < nameStart ? projectFile.size() : dot;
    return projectFile.substr(0, cut) + "~.qpr";
}

bool ClientProjects::StartupProjectOn()
{
    return ProfileSection(GetProductKey(), "Client").ReadInt("StartupProject", 1) != 0;
}

// ---- the workspace

ProjectState ClientProjects::State()
{
    ProjectState s;
    for (int i = 0; i < kProjectCounters; ++i)
        s.counters[static_cast<size_t>(i)] = Counter(i);
    const DataSetStore& sets = client_.Sets();
    s.activeSet = sets.ActiveSet();
    s.importCursor = sets.InsertPosition();
    s.plotTarget = client_.CurrentPlotId();
    s.currentLayer = client_.CurrentLayer();
    s.managerPosition = managerPosition ? managerPosition() : ManagerPosition();
    for (int i = 0; i < 16; ++i)
        s.palette[static_cast<size_t>(i)] = sets.Palette().GetColor(i);
    // Layers count from 1 but their slots from 0, so layer 2 is written at byte 32. At most 31
    // bytes are copied, which leaves the last byte of each slot untouched by a long name.
    for (int k = 1; k <= 9; ++k) {
        const std::string& name = client_.LayerName(k);
        std::memcpy(s.layerNames.data() + 32 * (k - 1), name.data(), std::min<size_t>(name.size(), 31));
    }
    s.layerNamesCustomised = client_.LayerNamesSize() != 0;
    return s;
}

DataSetStore& ClientProjects::Sets()
{
    return client_.Sets();
}

const TextBlock* ClientProjects::Description()
{
    const DescriptionStore& d = client_.SaveProjectDescription();
    return d.empty ? nullptr : &d.block;
}

std::vector<ProjectWindowOut> ClientProjects::WindowsOfKind(int kind)
{
    std::vector<ProjectWindowOut> out;
    for (DMDIChild* child : client_.Children()) {
        if (static_cast<int>(child->Kind()) != kind)
            continue;
        // The writer runs later than this loop, and a window may be destroyed in between. The
        // QPointer turns null in that case, and the writer then returns null instead of calling a
        // dead window.
        QPointer<DMDIChild> guard(child);
        out.push_back({DescribeChild(*child), [guard](xdfile& f) -> const char* {
                           return guard ? guard->WriteProjectData(f) : nullptr;
                       }});
    }
    return out;
}

// A warning does not stop the save: it is shown only when there was no error, and just the error
// is returned to the writer.
const char* ClientProjects::WriteVariables(xdfile& f, std::string* warning)
{
    const char* error = CmdSaveVariables(f, 0, warning);
    if (!error && warning && !warning->empty())
        Ask(&client_, warning->c_str(), "Projekt speichern - Achtung:", MB_OK | MB_ICONWARNING);
    return error;
}

RecentProfile* ClientProjects::RecentFiles(int i)
{
    return &TheRecentMenus().FileMenu(i).profile;
}

RecentProfile* ClientProjects::RecentDirs(int i)
{
    return &TheRecentMenus().DirMenu(i).profile;
}

// Without a ClientEvents object the callers still get a valid reference, to one empty set shared
// by all such calls.
UserButtonSet& ClientProjects::Buttons()
{
    if (ClientEvents* events = ClientEvents::Of(&client_))
        return events->Buttons();
    static UserButtonSet none;
    return none;
}

void ClientProjects::BusyText(const char* text)
{
    SendBusyText(&client_, text);
}

bool ClientProjects::ConfirmNewerVersion()
{
    return Ask(&client_, kNewerText, kOpenCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Empties the workspace around the data sets: dialogs, windows, description, user buttons and
// layer names. The sets, counters and script variables are not touched here, which is why
// OpenProject follows it with NewProject when it starts an empty project.
void ClientProjects::Clear()
{
    // The manager and the section dialog close; a manager object left over
    // forgets its pending start.
    ClientSetDialogs(client_).ModelessDialogRequest(0, 3, 0);
    ClientSetDialogs(client_).ModelessDialogRequest(1, 3, 0);
    ClientSetDialogs(client_).ModelessDialogRequest(0, 6, 0);
    client_.WindowsRequest(5, kProjectKindMask);
    DescriptionStore& d = client_.Description();
    d = DescriptionStore{};
    if (Buttons().Clear(3))
        ButtonsChanged();
    for (int k = 1; k <= 9; ++k)
        client_.SetLayerName(k, "");
}

// The index selects the window kind through kProjectCounterKinds and is not range-checked, so it
// must lie below kProjectCounters. A kind for which the client has no counter is skipped.
void ClientProjects::SetCounter(int index, int32_t value)
{
    if (int32_t* c = client_.IdCounter(static_cast<WindowKind>(kProjectCounterKinds[static_cast<size_t>(index)])))
        *c = value;
}

int32_t ClientProjects::Counter(int index)
{
    return client_.Counter(static_cast<WindowKind>(kProjectCounterKinds[static_cast<size_t>(index)]));
}

// A description that has just been read equals the one in the file, so it starts as unchanged and
// does not by itself cause a question on closing.
void ClientProjects::SetDescription(const TextBlock& block)
{
    DescriptionStore& d = client_.Description();
    d.block = block;
    d.empty = false;
    d.changed = false;
}

DataImporter& ClientProjects::Importer()
{
    return client_.Loader();
}

void ClientProjects::EmptySet(int32_t n)
{
    // The sign is tested before the cast, as a negative number would otherwise turn into a huge
    // unsigned one.
    if (n >= 0 && static_cast<uint32_t>(n) < client_.Sets().SetCount())
        ClientSetList(client_).ClearSet(n);
}

// Keeps sets 0 to n. With n = 4 and ten sets, first is 5 and the five sets 5 to 9 go; with n = -1
// first is 0 and all of them go. If n is the last set or beyond, nothing happens.
void ClientProjects::DeleteSetsAfter(int32_t n)
{
    DataSetStore& sets = client_.Sets();
    const auto first = static_cast<uint32_t>(n + 1);
    if (first < sets.SetCount())
        sets.DeleteSets(first, sets.SetCount() - first);
}

// Values from the file are checked before use: an active set that does not exist leaves the
// present choice alone, and the layer is clamped to 0 to 9. The sets must have been loaded by now,
// otherwise a valid active set would be taken for a missing one.
void ClientProjects::ApplyState(const ProjectState& state, bool withPalette)
{
    DataSetStore& sets = client_.Sets();
    if (state.activeSet >= 0 && static_cast<uint32_t>(state.activeSet) < sets.SetCount())
        sets.SelectActiveSet(static_cast<unsigned>(state.activeSet));
    sets.SetInsertPosition(state.importCursor);
    client_.HandleCommand(CM_TARGETPLOT, state.plotTarget, nullptr);
    client_.SetCurrentLayer(std::clamp(state.currentLayer, 0, 9));
    if (withPalette) {
        for (int i = 0; i < 16; ++i)
            sets.Palette().SetColor(i, state.palette[static_cast<size_t>(i)]);
    }
}

// Rebuilds one window from its record and then lets it read its own data from f, so the file
// position must be at that window's data. A kind without a case is answered with the optics text,
// which counts as an error.
const char* ClientProjects::LoadWindow(const ProjectWindowRecord& r, xdfile& f, int32_t id)
{
    const ChildPlacement* placement = &r.placement;
    switch (static_cast<WindowKind>(r.kind)) {
    case WK_DATAVIEW:
        return client_.LoadDataView(r.descriptor, 11, f, id, placement, r.layerWord);
    case WK_PLOT:
        return client_.LoadPlotWindow(r, f, id);
    case WK_DATAINPUT: {
        uint8_t bytes[GridViewState::kBytes];
        // The descriptor holds the view state as 32-bit words, while GridViewState reads bytes;
        // copying four bytes at a time converts it without aliasing the array.
        for (int i = 0; i < GridViewState::kBytes / 4; ++i)
            std::memcpy(bytes + 4 * i, &r.descriptor[i], 4);
        return client_.LoadInputWindow(GridViewState::Read(bytes), f, id, placement, r.layerWord);
    }
    case WK_EDITOR: {
        auto* frame = new EditFrame(&client_, id, true);
        frame->CreateWithPlacement(placement, r.layerWord);
        return r.contentFlag ? frame->LoadFromProject(f) : nullptr;
    }
    case WK_CMDLINE:
        return CmdFrame::RestoreFromProject(&client_, client_.ScriptSets(), placement, r.layerWord, f);
    case WK_PROJECTDESCR:
        client_.ShowProjectDescription();
        // This window has a fixed id instead of the record's. It is looked up after being shown,
        // and the stored placement is applied only if it was found.
        if (DMDIChild* frame = client_.FindChildById(5101))
            frame->CreateWithPlacement(placement, r.layerWord);
        return nullptr;
    case WK_FIT:
        return client_.LoadFitWindow(r, f, id);
    case WK_IMAGE:
        return client_.RestoreImageWindow(r, f, id, file_.GetName());
    default:
        return GetOpticsUnavailableText();
    }
}

// Adds the title to the record's name, as in "name (title)", for image and plot windows that exist
// already. An id of 0 skips the lookup, and the plain name remains.
std::string ClientProjects::WindowName(const ProjectWindowRecord& record, int32_t id)
{
    std::string name = ProjectWindowName(record);
    DMDIChild* window = id != 0 ? client_.FindChildById(id) : nullptr;
    std::string title;
    if (auto* image = dynamic_cast<BitmapFrame*>(window); image && record.kind == WK_IMAGE)
        title = image->ProjectPicture();
    else if (window && record.kind == WK_PLOT)
        title = FromQ(window->windowTitle());
    if (!title.empty())
        name += " (" + title + ")";
    return name;
}

void ClientProjects::RestoreStacking()
{
    client_.ApplyLayer();
}

const char* ClientProjects::ReadVariables(xdfile& f, std::string* report)
{
    return CmdLoadVariables(-1, f, report, nullptr);
}

void ClientProjects::ShowVariablesReport(const std::string& report)
{
    // The report goes to an open command window only; without one the cast yields null and the
    // text is dropped.
    if (auto* frame = dynamic_cast<CmdFrame*>(client_.FindCmdWindow()))
        frame->WriteText(kSeparator + report + kSeparator);
}

void ClientProjects::OpenManagerAt(uint32_t position)
{
    if (openManagerAt)
        openManagerAt(position);
    else
        ClientSetDialogs(client_).ModelessDialogRequest(0, 2, 2, position);  // as the menu opens it
}

uint32_t ClientProjects::ManagerPosition()
{
    HDialog* manager = ClientSetDialogs(client_).ModelessDialogRequest(0, 0, 0);
    if (!manager)
        return ProjectHeader::kManagerClosed;
    // The position is stored relative to the client window rather than the screen, so it still
    // fits after the client has been moved.
    const QPoint at = client_.mapFromGlobal(manager->frameGeometry().topLeft());
    return PackPosition(at.x(), at.y());
}

void ClientProjects::ButtonsChanged()
{
    if (ClientEvents* events = ClientEvents::Of(&client_))
        events->PostUserButtons();
}

// The reverse of the loop in State: slot 0 belongs to layer 1. The menu bar is rebuilt afterwards
// because the layer items show these names.
void ClientProjects::SetLayerNames(const uint8_t* names)
{
    for (int k = 1; k <= 9; ++k)
        client_.SetLayerName(k, LayerNameOf(names, k - 1));
    client_.BuildMenuBar(client_.ActiveChild(), false);
}

// ---- the flows

bool ClientProjects::HasUnsavedData()
{
    if (client_.Sets().Modified() || client_.ProjectDescriptionModified() ||
        client_.WindowsRequest(1, kProjectKindMask))
        return true;
    const DataSetStore& sets = client_.Sets();
    for (uint32_t n = 0; n < sets.SetCount(); ++n)
        if (const QuelmoData* set = sets.GetSet(n); set && (set->flags & CSF_Modified))
            return true;
    return false;
}

// Returns true when the present project may be given up. Path is the project about to be opened,
// or null when there is none to compare with.
bool ClientProjects::QueryCloseProject(const char* path)
{
    if (!HasUnsavedData())
        return true;
    const bool named = client_.ProjectOpen();
    char caption[600];
    if (named)
        std::snprintf(caption, sizeof caption, "Quelmo Projekt (%s)", client_.ProjectFile().c_str());
    else
        std::snprintf(caption, sizeof caption, "Quelmo Projektverwaltung");
    // Opening the file that is already open means going back to its saved state, so the only
    // question is whether to lose the changes. The comparison ignores case.
    if (path && *path && named && strcasecmp(path, client_.ProjectFile().c_str()) == 0)
        return Ask(&client_, kReopenText, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    ParentNameResult captionText;
    // The shown caption may point into captionText or into caption, so both buffers have to stay
    // alive until the dialog has run.
    const char* shownCaption = ReplaceParentName(caption, captionText) ? captionText.text : caption;
    ButtonDescr descr;
    descr.caption = shownCaption;
    descr.text = named ? "Das aktuelle Projekt enthält ungesicherte Daten!\n\nProjekt vor dem Schließen speichern?"
                       : "\nSollen die ungesicherten Daten vor dem Schließen\nin einem Projekt gespeichert werden?";
    descr.labels[0] = "&Ja";
    descr.labels[1] = "&Nein";
    descr.labels[2] = "Abbrechen";
    // The option is offered only while a window that can save itself has unsaved work. Its pointer
    // stays unset otherwise, and the "no" case below tests it before looking at the state.
    if (client_.WindowsRequest(1, kSelfSavingKinds))
        descr.option = "Wenn nein: Stattdessen Auswertungen und Plots nach Rückfrage &einzeln speichern";
    ButtonDialog(&client_, descr).Execute();
    switch (descr.result) {
    case 1:
        // A save that fails or is cancelled also stops the closing, so the data are still there
        // for another attempt.
        if (!SaveProject(nullptr, kSave))
            return false;
        break;
    case 2:
        if (descr.option && descr.optionState)
            return client_.WindowsRequest(0, -1);
        break;
    default:
        return false;
    }
    client_.SendToChildren(UM_SAVESETTINGS, 0, 0);
    return true;
}

// With nothing unsaved in the project the windows are still asked one by one, since any of them
// may have its own reason to refuse.
bool ClientProjects::MayCloseProgram()
{
    if (HasUnsavedData())
        return QueryCloseProject(nullptr);
    return client_.WindowsRequest(0, -1);
}

void ClientProjects::ShowFileError(const char* text, const char* caption)
{
    std::string message = std::string(file_.GetName() ? file_.GetName() : "") + ":\n\n" + (text ? text : "");
    ShowProductErrorCaption(&client_, message.c_str(), caption);
}

void ClientProjects::Bind(bool named, const std::string& name)
{
    client_.SetProject(name, named);
    client_.UpdateDescriptionCaption();
}

// Resets the workspace to an empty project. With a name the project is bound to that file, as for
// an empty file that was opened; with null it stays unbound but keeps the former name, whose
// directory CrashFileName still uses.
void ClientProjects::NewProject(const char* name)
{
    for (int i = 0; i < kProjectCounters; ++i)
        SetCounter(i, kProjectCounterBases[static_cast<size_t>(i)]);
    CmdClearAll();
    DataSetStore& sets = client_.Sets();
    // Set 0 is cleared instead of deleted, so the store is not left without a set at any point.
    if (sets.SetCount() > 1)
        sets.DeleteSets(1, sets.SetCount() - 1);
    ClientSetList(client_).ClearSet(0);
    EnsureInitialDataSets(client_);
    client_.SetCurrentLayer(0);
    client_.BuildMenuBar(nullptr, true);
    // Must follow the deleting and clearing above, so that changes made by the reset itself do not
    // count as unsaved data.
    sets.SetModified(false);
    if (name) {
        file_.SetName(name, XFileData::kSetEmpty);
        file_.RememberTime();
        file_.SetLoaded(true);
        TheRecentMenus().AddFile(RL_PROJECTS, name);
        Bind(true, name);
    } else {
        file_.SetLoaded(false);
        Bind(false, client_.ProjectFile());
    }
}

void ClientProjects::EndLoad()
{
    client_.Sets().SetModified(false);
    client_.SetBusy(false);
    BusyText(nullptr);
    loading_ = false;
}

// Keeps the name but binds it as not open. A later plain save then brings up the dialog instead of
// writing a partly loaded workspace over the file. The file enters the recent list only if it was
// recognised as a project.
bool ClientProjects::FailLoad(const char* error, bool notProject)
{
    client_.WindowsRequest(4, kProjectKindMask);
    const std::string name = file_.GetName() ? file_.GetName() : "";
    if (!notProject)
        TheRecentMenus().AddFile(RL_PROJECTS, name);
    file_.SetLoaded(false);
    Bind(false, name);
    ShowFileError(error, "Fehler:");
    return false;
}

// Path has three meanings: null asks the user, an empty string starts a new project without a
// file, and anything else is opened. The question about unsaved data comes before all three.
bool ClientProjects::OpenProject(const char* path, bool asTemplate)
{
    if (!QueryCloseProject(path))
        return false;
    if (path && !*path) {
        Clear();
        NewProject(nullptr);
        return true;
    }
    if (!path) {
        file_.SetDisplayName(nullptr);
        if (!file_.Prompt(XFileData::kOpenDialog,
                          asTemplate ? "Projektvorlage öffnen (*.qpr)" : "Projekt öffnen (*.qpr)"))
            return false;
    } else {
        file_.SetName(path, XFileData::kSetEmpty);
    }
    const std::string name = file_.GetName() ? file_.GetName() : "";
    xdfile f;
    if (const char* error = f.Open(name.c_str(), 0)) {
        DataFile plain;
        // A file of length 0 cannot be opened as a project but can be read plainly; it is taken as
        // a new project of that name. OpenRead returns null on success, hence the negation.
        // Templates are left out, as an empty one has nothing to offer.
        const bool empty = !asTemplate && !plain.OpenRead(name.c_str(), 0) && plain.Length() == 0;
        (void)plain.Close(false);
        if (empty) {
            Clear();
            NewProject(name.c_str());
            return true;
        }
        ShowFileError(error, asTemplate ? "Fehler beim Öffnen der Projektvorlage!" : "Fehler beim Öffnen der Datei!");
        return false;
    }
    client_.SetBusy(true);
    const ProjectReadResult result = ReadProject(f, *this);
    (void)f.Close(false);
    // A declined load leaves the binding and the recent list as they were; only the busy state is
    // taken back.
    if (result.declined) {
        client_.SetBusy(false);
        return false;
    }
    EndLoad();
    // EndLoad has already run here, so the error box appears without the busy state.
    if (result.Failed())
        return FailLoad(result.Text().c_str(), result.notProject);
    client_.WindowsRequest(3, kProjectKindMask);
    if (asTemplate) {
        // A template only supplies the contents. Unbinding it makes the next save ask for a name,
        // so the template file is not overwritten.
        file_.SetLoaded(false);
        Bind(false, std::string());
    } else {
        file_.RememberTime();
        file_.SetLoaded(true);
        TheRecentMenus().AddFile(RL_PROJECTS, name);
        Bind(true, name);
    }
    return true;
}

bool ClientProjects::SaveInto(xdfile& f, int type, bool withRecent)
{
    (void)type;
    client_.SaveLayerOrder();
    client_.SetBusy(true);
    std::vector<int32_t> written;
    const char* error = WriteProject(f, *this, withRecent, &written);
    if (error) {
        if (f.IsOpen())
            (void)f.Close(false);
    } else {
        // The error of closing counts as an error of the save, because a write can still fail at
        // that point.
        error = f.Close(true);
    }
    client_.SetBusy(false);
    BusyText(nullptr);
    if (error) {
        ShowFileError(error, kSaveErrorCaption);
        return false;
    }
    // Only the sets actually written lose their modified mark. After a rescue the marks stay,
    // since the user's own project file has not been updated.
    if (type != kCrashRescue) {
        IndexList sets;
        for (int32_t n : written)
            sets.Add(n);
        client_.Sets().MarkSets(sets, false);
    }
    return true;
}

bool ClientProjects::SaveProject(const char* path, int type)
{
    // A rescue during loading would store a half-built workspace, and one without unsaved data
    // would store nothing new; both end with a message and no file.
    if (type == kCrashRescue && (loading_ || !HasUnsavedData())) {
        CrashBox(loading_ ? "Unbehandelte Exception!\nMöglicherweise steht nicht ausreichend Speicher zur "
                            "Verfügung.\n\nDie Programmausführung wird beendet!"
                          : "Unbehandelte Exception!\n\nEs sind keine ungesicherten Daten vorhanden.\n"
                            "Die Programmausführung wird beendet!",
                 kCrashCaption);
        return false;
    }
    if (type == kSave) {
        bool background = false;
        for (DMDIChild* child : client_.Children())
            background = background || (child->State() & CHILD_BACKGROUND);
        if (background &&
            Ask(&client_,
                "Achtung: Unsichtbare Fenster, die im Hintergrund Berechnungen durchführen, werden nicht "
                "vollständig gespeichert!\n\nSoll das Projekt trotzdem gesichert werden?",
                kOpenCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    std::unique_ptr<DataFile> holder;
    std::string name;
    // The rescue creates its file directly and skips SaveChecked, whose dialog and checks have no
    // place at the program's end.
    if (type == kCrashRescue) {
        name = path ? path : CrashFileName(client_.ProjectFile(), client_.ProjectOpen());
        auto f = std::make_unique<xdfile>();
        if (const char* error = f->Create(name.c_str(), kProjectFileKind, "", 1)) {
            CrashBox(name + ":\n\n" + error, kSaveErrorCaption);
            return false;
        }
        holder = std::move(f);
        file_.SetName(name.c_str(), XFileData::kSetEmpty);
    } else {
        // Null: the bound file (checked for changes made elsewhere), else
        // the dialog; empty: always the dialog.
        const bool wasLoaded = file_.Loaded();
        // Clearing the loaded mark makes SaveChecked ask for a name. The former mark is put back
        // if the user cancels, so the project stays bound as before.
        if ((!path && !client_.ProjectOpen()) || (path && !*path))
            file_.SetLoaded(false);
        if (!file_.SaveChecked(holder, path, "Projekt speichern (*.qpr)")) {
            file_.SetLoaded(wasLoaded);
            return false;
        }
        name = file_.GetName() ? file_.GetName() : "";
    }
    bool withRecent = true;
    if (type == kTemplate) {
        const int answer = Ask(&client_, "Soll die Projektvorlage auch die Namen der zuletzt verwendeten Dateien enthalten?",
                               "Projektvorlage speichern", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            (void)holder->Close(false);
            return false;
        }
        withRecent = answer == IDYES;
    }
    // The project writer needs the xdfile interface, while SaveChecked hands over the base type;
    // any other file type ends the save here.
    auto* f = dynamic_cast<xdfile*>(holder.get());
    if (!f || !SaveInto(*f, type, withRecent))
        return false;
    if (type == kCrashRescue) {
        CrashBox(name, "Unbehandelte Exception! Das Projekt wurde gesichert in:");
    } else {
        // These steps run only after the file was written and closed without error. From then on
        // the project counts as unmodified and bound to the new name, which also holds for
        // templates; SaveAsDefaultTemplate takes that binding back itself.
        file_.RememberTime();
        file_.SetLoaded(true);
        client_.WindowsRequest(2, kProjectKindMask);
        client_.Sets().SetModified(false);
        client_.Description().changed = false;
        Bind(true, name);
    }
    TheRecentMenus().AddFile(RL_PROJECTS, name);
    return true;
}

void ClientProjects::OpenDefaultTemplate()
{
    ProfileSection section(GetProductKey(), "Client");
    char name[ProfileSection::kFileNameSize];
    if (!section.ReadString("DefProject", name, sizeof name, kProjectDefaultTemplate))
        std::snprintf(name, sizeof name, "%s", kProjectDefaultTemplate);
    OpenProject(name, true);
}

// The empty path forces the dialog, with the current default template as the proposed name. The
// profile entry changes only after a successful save. Afterwards the former file name returns but
// unbound, so the next plain save asks for a name and does not write into the template.
void ClientProjects::SaveAsDefaultTemplate()
{
    ProfileSection section(GetProductKey(), "Client");
    char name[ProfileSection::kFileNameSize];
    if (!section.ReadString("DefProject", name, sizeof name, kProjectDefaultTemplate))
        std::snprintf(name, sizeof name, "%s", kProjectDefaultTemplate);
    const std::string kept = file_.GetName() ? file_.GetName() : "";
    file_.SetName(name, XFileData::kSetEmpty);
    if (SaveProject("", kTemplate))
        section.WriteString("DefProject", file_.GetName());
    file_.SetName(kept.c_str(), XFileData::kSetEmpty);
    file_.SetLoaded(false);
    Bind(false, std::string());
}

void ClientProjects::ToggleStartupProject()
{
    ProfileSection section(GetProductKey(), "Client");
    // A missing entry reads as 1, the same default as in StartupProjectOn, so the first toggle
    // writes 0.
    section.WriteInt("StartupProject", section.ReadInt("StartupProject", 1) == 0 ? 1 : 0);
}

// Being noexcept, it would end the program at once if an exception got out, so everything is
// caught. The message needs a catch of its own because building its string or showing the box can
// throw as well, for instance when memory has run out.
void RescueProject(Quelmo* client) noexcept
{
    try {
        if (client)
            ClientProjects::Of(*client).SaveProject(nullptr, ClientProjects::kCrashRescue);
    } catch (...) {
        try {
            CrashBox("Unbehandelte Exception!\n\nDie Programmausführung wird beendet!", kCrashCaption);
        } catch (...) {
        }
    }
}
