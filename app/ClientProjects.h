// The client's projects: opening, saving, templates and the crash rescue,
// with their files and questions, on the workspace the client offers. Owned
// by the client as its child object and found through it.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ProjectFile.h"
#include "data/XFileDataTimed.h"

class DMDIChild;
class Quelmo;

class ClientProjects : public QObject, public ProjectWorkspace {
public:
    static constexpr int kSave = 0, kTemplate = 1, kCrashRescue = 2;

    explicit ClientProjects(Quelmo& client);

    // The client's projects, made on first use.
    static ClientProjects& Of(Quelmo& client);

    // path null: the open dialog asks; empty: a new, empty project; else
    // that file. asTemplate: a new unnamed project starts from the file.
    bool OpenProject(const char* path, bool asTemplate);
    // type kSave (path null: the current name, else asked; empty: always
    // asked), kTemplate, kCrashRescue (null: the crash name beside the
    // project).
    bool SaveProject(const char* path, int type);
    // Whether the workspace may be replaced (by the file of path).
    bool QueryCloseProject(const char* path);
    // The client's close check when the program ends: unsaved data go
    // through the project question; without any, each window may refuse.
    bool MayCloseProgram();
    bool HasUnsavedData();
    void OpenDefaultTemplate();
    void SaveAsDefaultTemplate();
    void ToggleStartupProject();
    static bool StartupProjectOn();
    bool Loading() const { return loading_; }
    // The file a crash rescue writes to: the project's name with "~.qpr" in
    // place of its extension, else "CrashSave.qpr" in the project's folder.
    static std::string CrashFileName(const std::string& projectFile, bool named);
    XFileDataTimed& File() { return file_; }

    // The data-set manager's position (x << 16 | y, 0x80008000 closed) and
    // its opening at a position; unset: the client's manager.
    std::function<uint32_t()> managerPosition;
    std::function<void(uint32_t)> openManagerAt;
    // The open manager's position relative to the client area.
    uint32_t ManagerPosition();

    // ProjectWorkspace
    ProjectState State() override;
    DataSetStore& Sets() override;
    const TextBlock* Description() override;
    std::vector<ProjectWindowOut> WindowsOfKind(int kind) override;
    const char* WriteVariables(xdfile& f, std::string* warning) override;
    RecentProfile* RecentFiles(int i) override;
    RecentProfile* RecentDirs(int i) override;
    UserButtonSet& Buttons() override;
    void BusyText(const char* text) override;
    bool ConfirmNewerVersion() override;
    void Clear() override;
    void SetLoading(bool on) override { loading_ = on; }
    void SetCounter(int index, int32_t value) override;
    int32_t Counter(int index) override;
    void SetDescription(const TextBlock& block) override;
    DataImporter& Importer() override;
    void EmptySet(int32_t n) override;
    void DeleteSetsAfter(int32_t n) override;
    void ApplyState(const ProjectState& state, bool withPalette) override;
    const char* LoadWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id) override;
    // The kind and number, with an image window's picture file or a plot
    // window's title when the window read them.
    std::string WindowName(const ProjectWindowRecord& record, int32_t id) override;
    void RestoreStacking() override;
    const char* ReadVariables(xdfile& f, std::string* report) override;
    void ShowVariablesReport(const std::string& report) override;
    void OpenManagerAt(uint32_t position) override;
    void ButtonsChanged() override;
    void SetLayerNames(const uint8_t* names) override;

private:
    // The end of a load that read the header (or failed on it).
    void EndLoad();
    bool FailLoad(const char* error, bool notProject);
    void NewProject(const char* name);
    bool SaveInto(xdfile& f, int type, bool withRecent);
    void ShowFileError(const char* text, const char* caption);
    void Bind(bool named, const std::string& name);

    Quelmo& client_;
    XFileDataTimed file_;
    bool loading_ = false;
};

// The crash rule of the program's entry: a rescue copy of the project,
// never throwing; a failing rescue shows only its box.
void RescueProject(Quelmo* client) noexcept;
