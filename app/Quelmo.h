// The MDI client: the area that holds the document windows, hands out their
// ids per kind, keeps its settings section "Client" (window bars, working
// directory, project file, xdf compression), builds the main window's title
// and answers the messages of the windows and the frame.
#pragma once

#include <QMdiArea>
#include <cstdint>
#include <string>
#include <vector>

#include "app/WindowKind.h"
#include "platform/PWindow.h"

class DMDIChild;
class QMenu;

// The main window's title: the current title cut to 100 bytes and then at its
// first " [" (or, without one, its first " /"), followed by " [<project
// file name>]" when a project is open and " /<layer>/" for a layer other than
// 0. Returns whether the title is to be written back (something was cut or
// appended); out receives the new title.
bool ComposeMainTitle(const std::string& current, bool projectOpen, const std::string& projectFile,
                      int layer, std::string& out);

class Quelmo : public QMdiArea, public PWindow {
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
    bool Modified() const { return modified_ != 0; }
    const std::string& DataDir() const { return dataDir_; }
    const std::string& ProjectFile() const { return projectFile_; }

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;

    static const char* OutOfMemoryText() { return "Nicht ausreichend Speicher verfügbar!"; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ChildGone(int32_t id);
    void BuildContextMenu();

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
    int16_t modified_ = 0;
    std::string dataDir_;
    std::string projectFile_;
    bool projectOpen_ = false;
    QMenu* contextMenu_ = nullptr;
    bool closing_ = false;
};

// The program's one client (null before it exists).
Quelmo* TheClient();
