// The MDI client: the area that holds the document windows, hands out their
// ids per kind, owns the data-set store with the active set, keeps its
// settings section "Client" (window bars, working directory, project file,
// palette, xdf compression), builds the main window's title and answers the
// messages of the windows and the frame.
#pragma once

#include <QMdiArea>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/DataSetStore.h"
#include "platform/PWindow.h"
#include "shell/CommandTable.h"
#include "shell/WindowKind.h"
#include "shell/WindowQueries.h"

class DMDIChild;
class QMenu;

// The main window's title: the current title cut to 100 bytes and then at its
// first " [" (or, without one, its first " /"), followed by " [<project
// file name>]" when a project is open and " /<layer>/" for a layer other than
// 0. Returns whether the title is to be written back (something was cut or
// appended); out receives the new title.
bool ComposeMainTitle(const std::string& current, bool projectOpen, const std::string& projectFile,
                      int layer, std::string& out);

class Quelmo : public QMdiArea, public PWindow, public ClientQueries, private DataSetObserver {
public:
    explicit Quelmo(QWidget* parent = nullptr);
    ~Quelmo() override;

    // Reads the settings, builds the context menu; run once the frame exists.
    void SetupWindow();
    void LoadSettings();
    // UM_SAVESETTINGS: the client's values, then every document window's.
    void SaveSettings();

    // The id counter of a kind; null for kinds without one.
    int32_t* IdCounter(WindowKind kind);
    int32_t Counter(WindowKind kind) const;

    DMDIChild* FindChildById(int32_t id) const;
    // Document windows in the client's order.
    std::vector<DMDIChild*> Children() const;
    DMDIChild* ActiveChild() const;
    // Makes the window the active one (null: nothing).
    void ActivateChild(DMDIChild* child);

    // The state of the start-up sequence.
    int32_t StartupStage() const { return startupStage_; }
    void SetStartupStage(int32_t stage) { startupStage_ = stage; }

    int CurrentLayer() const { return currentLayer_; }
    int32_t CurrentLayerIndex() const override { return currentLayer_ - 1; }
    void SetCurrentLayer(int layer) { currentLayer_ = layer; }
    void SetProject(const std::string& file, bool open);
    void UpdateTitle();
    void SetBusy(bool busy);
    bool Busy() const { return busy_; }

    void ToggleStatusBar();
    bool StatusBarShown() const { return statusBar_ != 0; }
    bool ToolBarShown() const { return toolBar_ != 0; }
    int32_t PreviewLimit() const { return previewLimit_; }
    int32_t CurrentPlotId() const { return currentPlotId_; }
    bool Modified() const { return sets_.Modified(); }
    const std::string& DataDir() const { return dataDir_; }
    const std::string& ProjectFile() const { return projectFile_; }

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    // The rows of the client's command table, and the ids of its context menu.
    static std::vector<CommandRange> CommandRanges();
    static std::vector<int> ContextMenuIds();

    static const char* OutOfMemoryText() { return "Nicht ausreichend Speicher verfügbar!"; }

    // The data-set store the client shows.
    DataSetStore& Sets() { return sets_; }
    const DataSetStore& Sets() const { return sets_; }
    // UM_SETSTEP: code (7197 << 16) | signed step from the set-number edit,
    // which then shows the active set.
    intptr_t StepActiveSet(QWidget* edit, int32_t code);
    // Follows every notice of the store (the windows that take them come
    // with their own parts of the program).
    void SetNoticeObserver(std::function<void(const DataNotice&)> observer) { observer_ = std::move(observer); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ChildGone(int32_t id);
    void BuildContextMenu();
    void DataNoticeSent(const DataNotice& notice) override;
    // Handlers and enablers of the command table.
    void CmStatusBar(int id, int code, QObject* sender);
    void CeStatusBar(CommandEnabler& ce);
    void CmOpticsWindow(int id, int code, QObject* sender);
    void CmTargetPlot(int id, int code, QObject* sender);
    void CmMenuOpened(int id, int code, QObject* sender);
    void CeDisabled(CommandEnabler& ce);
    static const CommandRow<Quelmo> kCommands[];
    static const CommandTable<Quelmo> kCommandTable;
    void ActiveSetChanged(int32_t n) override;

    int32_t startupStage_ = 0;
    // Last id handed out per kind: data view, plot, data input, editor,
    // optics, curve fit, image.
    int32_t counters_[7] = {100, 15302, 5102, 5202, 5302, 10302, 20302};
    int32_t currentPlotId_ = 0;
    int32_t toolBar_ = 1;
    int32_t statusBar_ = 1;
    int32_t currentLayer_ = 0;
    bool busy_ = false;
    int32_t previewLimit_ = 10000;
    std::string dataDir_;
    std::string projectFile_;
    bool projectOpen_ = false;
    QMenu* contextMenu_ = nullptr;
    bool closing_ = false;
    DataSetStore sets_;
    QPointer<QWidget> setNumberEdit_;
    std::function<void(const DataNotice&)> observer_;
};

// Start-up: sets 0 to 2 exist and set 0 is active; otherwise the error box
// and false.
bool EnsureInitialDataSets(Quelmo& client);

// The program's one client (null before it exists).
Quelmo* TheClient();
