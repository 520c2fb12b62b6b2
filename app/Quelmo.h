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

#include "shell/WindowKind.h"
#include "data/ColorPalette.h"
#include "data/DDataHead.h"
#include "data/MoveRecord.h"
#include "platform/PWindow.h"

class DMDIChild;
class IndexList;
class QMenu;

// Flag bits the client gives a data set.
enum ClientSetFlags : uint32_t {
    CSF_Modified = 0x1,      // changes not yet saved to a file
    CSF_Changed = 0x2,       // the windows are to redraw the set
    CSF_Imported = 0x4,      // loaded by the running import
    CSF_NameChanged = 0x20,
};

// A change notice of the data sets as the windows receive it: a notice with
// flags, the renumbering after sets were inserted, moved or deleted, or the
// announcement that a set is about to go.
struct DataNotice {
    enum Kind { Changed, Renumbered, SetRemoval } kind = Changed;
    uint32_t flags = 0;
    MoveRecord record;
    int32_t set = 0;
};

// The main window's title: the current title cut to 100 bytes and then at its
// first " [" (or, without one, its first " /"), followed by " [<project
// file name>]" when a project is open and " /<layer>/" for a layer other than
// 0. Returns whether the title is to be written back (something was cut or
// appended); out receives the new title.
bool ComposeMainTitle(const std::string& current, bool projectOpen, const std::string& projectFile,
                      int layer, std::string& out);

class Quelmo : public QMdiArea, public PWindow, public DDataHead {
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

    // Data sets (QuelmoSets.cpp). Positions count from 0.
    int32_t ActiveSet() const { return activeSet_; }
    int32_t InsertPosition() const { return insertPosition_; }
    void SetInsertPosition(int32_t p) { insertPosition_ = p; }
    const ColorPalette& Palette() const { return palette_; }
    // Set n exists afterwards (empty sets appended as needed).
    bool EnsureSet(int n);
    // Makes room at n when set n holds data: an empty set is put before it.
    bool FreeSlot(int n);
    // n empty sets before at, each with the default layout of its position.
    bool InsertSets(unsigned at, int n);
    bool MoveSets(int from, int to, unsigned n);
    // Deletes up to n sets from at, always keeping one; the active set
    // follows.
    bool DeleteSets(unsigned at, unsigned n);
    // At most 79 bytes of name (null: empty); false when it was the name.
    bool SetSetName(int n, const char* name);
    // ", " and text appended; false for an empty text or a name of 77 bytes
    // or more.
    bool AppendToSetName(int n, const char* text);
    bool SelectActiveSet(unsigned n);
    // The modified mark of sets; true when any changed.
    bool MarkSets(const IndexList& sets, bool on);
    bool MarkSet(int n, bool on);
    bool MarkSetQuiet(int n, bool on);
    // Publishes a change of set n (and of the sets sharing its arrays).
    void ShowSet(int n, bool withSharers);
    void MarkChangedAndNotify(int n, bool withSharers);
    void MarkChanged(int n, bool withSharers);
    void NotifyDataChanged(bool flag);
    // UM_SETSTEP: code (7197 << 16) | signed step from the set-number edit.
    intptr_t StepActiveSet(QWidget* edit, int32_t code);

    // The change notices to the windows.
    void NotifyWindows(uint32_t flags);
    void SendRenumbering(int32_t first, int32_t second, int32_t count);
    void AnnounceSetRemoval(QuelmoData* set, int32_t n);
    // Follows every notice (the windows that take them come with their own
    // parts of the program).
    void SetNoticeObserver(std::function<void(const DataNotice&)> observer) { observer_ = std::move(observer); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ChildGone(int32_t id);
    void BuildContextMenu();
    // Clears the bits on all sets and sets them on set n.
    void FlagOnly(int n, uint32_t bits, bool withSharers);
    void ApplyDefaultLayout(QuelmoData& set, uint32_t index) const;
    void Publish(const DataNotice& notice);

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
    int32_t activeSet_ = 0;
    int32_t insertPosition_ = 0;
    QPointer<QWidget> setNumberEdit_;
    ColorPalette palette_;
    std::function<void(const DataNotice&)> observer_;
};

// Start-up: sets 0 to 2 exist and set 0 is active; otherwise the error box
// and false.
bool EnsureInitialDataSets(Quelmo& client);

// The program's one client (null before it exists).
Quelmo* TheClient();
