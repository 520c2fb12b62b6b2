// The workspace in a project file and back, without windows or questions of
// its own: the header, the description, one store record per data set, the
// window records with each window's own records, the command language's
// variables, the recent lists, the user buttons and the layer names, in
// this order. The client offers its workspace through ProjectWorkspace; the
// flows with their files and questions sit on top (QuelmoProjects.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/ProjectHeader.h"
#include "shell/ProjectWindowRecord.h"

class DataImporter;
class DataSetStore;
class RecentProfile;
class UserButtonSet;
class xdfile;
struct TextBlock;

// The client's values a project keeps in its header and layer-names record.
struct ProjectState {
    std::array<int32_t, kProjectCounters> counters = kProjectCounterBases;
    int32_t activeSet = 0;
    int32_t importCursor = -1;
    int32_t plotTarget = 0;  // window id, sign kept
    int32_t currentLayer = 0;
    uint32_t managerPosition = ProjectHeader::kManagerClosed;
    std::array<uint32_t, 16> palette{};
    // Nine names of 32 bytes; written only when customised.
    std::array<uint8_t, ProjectHeader::kLayerNamesBytes> layerNames{};
    bool layerNamesCustomised = false;
};

// One window as a project writes it: its record (the window's part filled
// in) and, when its content flag is set, the writer of its own records.
struct ProjectWindowOut {
    ProjectWindowRecord record;
    std::function<const char*(xdfile&)> writeData;
};

// What a project reads from and writes into.
class ProjectWorkspace {
public:
    virtual ~ProjectWorkspace() = default;

    // ---- saving
    virtual ProjectState State() = 0;
    virtual DataSetStore& Sets() = 0;
    // The description to save; null without one.
    virtual const TextBlock* Description() = 0;
    // The windows of one kind, in the order they are written.
    virtual std::vector<ProjectWindowOut> WindowsOfKind(int kind) = 0;
    // The variables' record; a warning about variables left out goes to
    // warning, saving goes on.
    virtual const char* WriteVariables(xdfile& f, std::string* warning) = 0;
    // Recent list i's files and directories; null when it has none.
    virtual RecentProfile* RecentFiles(int i) = 0;
    virtual RecentProfile* RecentDirs(int i) = 0;
    virtual UserButtonSet& Buttons() = 0;
    // The busy text of the status bar (null resets it).
    virtual void BusyText(const char* text) = 0;

    // ---- loading
    // A file of a newer version: whether to open it anyway.
    virtual bool ConfirmNewerVersion() = 0;
    // Closes the manager and the windows of the project's kinds, frees the
    // description, clears the user buttons (telling the main window when
    // that removed any) and the layer names.
    virtual void Clear() = 0;
    virtual void SetLoading(bool on) = 0;
    virtual void SetCounter(int index, int32_t value) = 0;
    virtual int32_t Counter(int index) = 0;
    virtual void SetDescription(const TextBlock& block) = 0;
    virtual DataImporter& Importer() = 0;
    // Set n emptied; sets after n deleted.
    virtual void EmptySet(int32_t n) = 0;
    virtual void DeleteSetsAfter(int32_t n) = 0;
    // Active set, import cursor, plot target and layer; the palette when
    // given.
    virtual void ApplyState(const ProjectState& state, bool withPalette) = 0;
    // Builds the window of the record's kind (id: the kind's first id plus
    // the stored offset); null or the error text.
    virtual const char* LoadWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id) = 0;
    // How the error box names the window of the record that did not load:
    // its kind as the program's windows call it and its number
    // (ProjectWindowName); a workspace adds what the window read of its
    // own records (a picture's file).
    virtual std::string WindowName(const ProjectWindowRecord& record, int32_t id);
    // The windows shown in their saved stacking order, the topmost active.
    virtual void RestoreStacking() = 0;
    // The reader's report about variables; the command window shows it.
    virtual const char* ReadVariables(xdfile& f, std::string* report) = 0;
    virtual void ShowVariablesReport(const std::string& report) = 0;
    virtual void OpenManagerAt(uint32_t position) = 0;
    // The main window shows the user buttons again.
    virtual void ButtonsChanged() = 0;
    virtual void SetLayerNames(const uint8_t* names) = 0;
};

// Writes the workspace into the open file (kind set to the project's);
// withRecent leaves the recent lists out when false. The numbers of the
// sets written go to sets. Null, or the error text that ended the save.
const char* WriteProject(xdfile& f, ProjectWorkspace& ws, bool withRecent, std::vector<int32_t>* sets);

struct ProjectReadResult {
    const char* error = nullptr;  // the error that ended the load
    // The texts of the windows that did not come back, each led by the
    // window's name ("Plotfenster 2: ..."); the load went on with the other
    // windows and the rest of the project.
    std::vector<std::string> windowErrors;
    bool notProject = false;  // the file holds no project header
    bool declined = false;    // a newer version not opened: nothing changed

    bool Failed() const { return error || !windowErrors.empty(); }
    // Every text, one a line: the windows' first, the ending error last.
    std::string Text() const;
};

// Reads the project of the open file into the workspace, clearing it first
// once the header is read. A window that does not load is noted and the
// others are read; everything read up to an error that ends the load stays.
ProjectReadResult ReadProject(xdfile& f, ProjectWorkspace& ws);

// The window of the record by its kind and number: "Plotfenster 2",
// "Kurvenfit 1", "Befehlszeile" (the windows of which there is one carry no
// number).
std::string ProjectWindowName(const ProjectWindowRecord& record);

// The texts of reading and writing.
extern const char kNoProjectText[];
extern const char kWindowCountText[];
extern const char kLoadingText[];
extern const char kSavingText[];
