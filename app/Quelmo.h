// The MDI client: the area that holds the document windows, hands out their
// ids per kind, owns the data-set store with the active set, keeps its
// settings section "Client" (window bars, working directory, project file,
// palette, xdf compression), builds the main window's title and answers the
// messages of the windows and the frame.
#pragma once

#include <QMdiArea>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ClientFeaturePorts.h"
#include "app/LayerTexts.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/SetExports.h"
#include "image/SetBitmap.h"
#include "script/CmdStoreDataSets.h"
#include "script/DescriptionStore.h"
#include "script/WindowRegistry.h"
#include "platform/PWindow.h"
#include "shell/CommandTable.h"
#include "shell/WindowKind.h"
#include "shell/WindowQueries.h"
#include "ui/SelectionClient.h"
#include "ui/WindowExportHost.h"
#include "ui/WindowFileQuestions.h"
#include "ui/WindowImportHost.h"

class BitmapFrame;
class ColorPalette;
class DataFrame;
class FitFrame;
class HDialog;
class DataViewClient;
class InputWindowClient;
class Diagram;
class xdfile;
struct ChildPlacement;
struct ProjectWindowRecord;
struct GridViewState;
class PlotFrame;
class PlotSelection;
class QuelmoData;
struct SectionDialogRecord;
struct CmdAttachRequest;
struct CmdMapImageBlock;
struct CmdMatchStarsBlock;
struct FitOpenForm;
struct ImageWindowOpenForm;
struct PlotOpenForm;
struct SheetRequest;
class SetPort;
class DMDIChild;
class IdxSel;
struct LoadFileRequest;
struct MenuDescr;
class QMenu;
struct ProjectWindowRecord;
class xdfile;

// The main window's title: the current title cut to 100 bytes and then at its
// first " [" (or, without one, its first " /"), followed by " [<project
// file name>]" when a project is open and " /<layer>/" for a layer other than
// 0. Returns whether the title is to be written back (something was cut or
// appended); out receives the new title.
bool ComposeMainTitle(const std::string& current, bool projectOpen, const std::string& projectFile,
                      int layer, std::string& out);

// Stages of the start-up sequence that others set: a default template was
// loaded; the project named on the command line was loaded.
constexpr int32_t kStartupStageTemplateLoaded = 3;
constexpr int32_t kStartupStageProjectLoaded = 5;

// The flag of a data notice that sets moved, came or went.
inline constexpr uint32_t kSetsRenumbered = 0x80000000u;

class Quelmo : public QMdiArea,
               public PWindow,
               public ClientQueries,
               public SelectionClient,
               public ClientSetNotices,
               public ClientBars,
               private DataSetObserver {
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
    // Makes the window the active one; null leaves no document window
    // active, so the frame shows the client's own menu and tool buttons.
    void ActivateChild(DMDIChild* child);

    // Window management: each walks all document windows with one request.
    void VisitChildren(VisitRequest& request);
    // Id 0: the current plot window, or the one plot window when the
    // current one has gone (the current id is then reset).
    DMDIChild* FindTargetWindow(int32_t id);
    // The n-th window (from 0) of the kinds in creation order; -1000 the one
    // holding the focus; -999 the topmost.
    DMDIChild* FindChild(int32_t kindBits, int32_t n);
    // Title comparison by mode, see TitleMatches.
    DMDIChild* FindChildByTitle(int32_t kindBits, const std::string& name, int mode);
    DMDIChild* FindCmdWindow();
    // The editor windows' factory (command 7497 opens a new one).
    void RegisterEditorWindows();
    // Command 7119: opens the project description, or brings it up, or
    // takes a focused one out of the current layer.
    void ShowProjectDescription();
    void UpdateDescriptionCaption();
    // The project asks whether it changed: the client's flag, else the
    // description window's.
    bool ProjectDescriptionModified();
    // The description for the project save (taken from an open window).
    DescriptionStore& SaveProjectDescription();
    DescriptionStore& Description() { return description_; }
    // Runs a command file (empty: the dialog asks) in the command window.
    void RunCommandFile(const std::string& name);
    // Command 7494: opens or brings up the command window.
    void ShowCmdWindow();
    // UM_RUNCMDFILE: the file runs silently in the command window, made
    // minimised and not activated when there is none; 0 when none can be made.
    intptr_t RunCmdFileMessage(const char* name);
    // UM_CLIENTREQUEST 9: a window attaches to (or detaches from) the command
    // window; false when no window could be made.
    bool AttachToCmdWindow(const CmdAttachRequest& request);
    XFileData* DataFileData() override { return &loader_.SetFile(); }
    DMDIChild* PlotWindowById(int32_t id) override;
    // The sets as windows reach them (QuelmoWindowSets.cpp).
    WindowSetPort* WindowSets() override;
    // The windows' ports by window id; none while the client closes.
    WindowRegistry* Windows() override { return closing_ ? nullptr : &windows_; }
    // The sets as the command language sees them.
    CmdDataSetList* ScriptSets() { return &scriptSets_; }
    // Rows "title" (with kindMask -1: "<n>: title") keyed by window id; the
    // number of rows added.
    int ListWindows(IdxSel& target, int64_t kindMask, int32_t skipId);
    // The choosers' requests: windows by kind mask (the chooser's top bit
    // taken off) without the window of filter2; the number of data sets.
    int ListWindowsFor(IdxSel& list, int64_t filter1, int32_t filter2) override;
    // The diagrams of the plot window of that id, the current one selected;
    // none (key 0 selected) for another id.
    int ListDiagrams(IdxSel& list, int32_t plotKey) override;
    int32_t DataSetCount() const override { return static_cast<int32_t>(sets_.SetCount()); }
    d2DSet* DataSetAt(int32_t n, std::string& title) override;
    void CollectWindows(std::vector<LayerTag>& tags);
    // The document windows' handles in Z order, top first.
    std::vector<QWidget*> ZOrder() const;
    // The change notice after data sets changed, by its bits in their order.
    void NotifyWindows(uint32_t flags);
    void AnnounceSetData(bool flag, int32_t n) override;
    void NotifyLayoutChanged(int32_t n);
    void PrinterChanged(uintptr_t wParam, intptr_t lParam);
    // Sends the message to every document window (its frame).
    void SendToChildren(unsigned msg, uintptr_t wParam, intptr_t lParam);
    // 0 may all close, 1 any placement changed, 2 mark for forced close,
    // 3 drop changes, 4 clear placement bits, 5 close them all.
    bool WindowsRequest(int type, int64_t kindMask);
    // Closes the windows of the current layer (all at layer 0) once every
    // one of them agrees.
    bool CloseChildren();

    // A new image window (dataSet -1: none, fileName null: none) of the next
    // image-window id in the current layer, 640 x 480; hidden keeps it in
    // the background. Null on failure.
    BitmapFrame* CreateImageWindow(int32_t dataSet, const char* fileName, bool hidden, QWidget* parent);
    // The image window of a project's window record with the stored id,
    // placed and layered as stored, its content read from the project
    // (name: the project's file); null or the error text.
    const char* RestoreImageWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id, const char* name);
    // One frame of the request's image file into its target set, or into a
    // new image window (flags and kind: see RunImageImport): nothing when
    // done, an empty text when cancelled, else the error text.
    std::optional<std::string> ImportImageFile(ImportRequest& request, uint32_t flags, uint16_t kind);
    // The request's workbook into sets by a range the user marks (the
    // result in the request), and a program's sheet read (OPENXLS).
    void ImportSpreadsheet(ImportRequest& request);
    bool ImportSpreadsheetIntoSet(const char* name, int32_t n, const SheetRequest& options);
    // Set n's image array as a new 24-bit DIB; null without one, and null
    // after the memory message when the DIB cannot be made.
    std::unique_ptr<Dib> DataSetToDib(int32_t n);
    // Installs the image window with the window-factory registry and as the
    // creator the image windows use for new ones.
    void RegisterImageWindows();
    // A new plot window (title null: "Plot n"), with the first diagram owned
    // by its page when given, framed by the paper's proportions in the
    // current layer; its id goes to outId. Null on failure (the diagram is
    // then deleted).
    PlotFrame* NewPlotWindow(Diagram* first, const char* title, int32_t* outId);
    // A new plot window showing the page of the plot file; null when the
    // window could not be made (a file that does not load leaves the window
    // with its error shown).
    PlotFrame* OpenPlotFile(const std::string& name);
    // A plot window of a project: the frame with the stored id, placement
    // and layers, the page read at the stream's current entry (curves on
    // the client's sets), the stored view modes; null or the error text.
    const char* LoadPlotWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id);
    // Installs the plot window with the window-factory registry.
    void RegisterPlotWindows();
    // A plot of the sets selected in sets (see MakePlot of the diagrams)
    // with the store's palette; its questions and dialogs over the client.
    PlotFrame* MakePlot(PlotSelection& sets, int32_t target[2], bool fromFile);
    // Command 7496: the plot selection, whose sets become curves of the
    // plot and diagram chosen there; its close code.
    int RunPlotSelection();
    // ---- data views (QuelmoDataViews.cpp)
    // A data view 500 x 400 in the current layer showing the sets whose
    // flags share a bit with mask (0: none; the view then asks for them).
    DataFrame* NewDataView(int32_t mask);
    // A new fit window of 600 x 450 in the current layer that opens the fit
    // file (null: takes the active set).
    FitFrame* NewFitWindow(const char* fileName);
    // A fit window of a project: the frame with the stored id, placement and
    // layers, then its fit, data, diagram and fit file read at the stream's
    // current entry. Null or the error text (the window stays, showing what
    // was read).
    const char* LoadFitWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id);
    // The sets just loaded (flag 4): an existing view showing them comes up
    // (restored with bit 1); else with bit 2 a new view opens, after a
    // question from 50000 values on; else with bit 1.
    void ShowInDataView(uint32_t flags);
    DataFrame* ShowSetInDataView(int32_t n, bool reuse);
    // UM_DROPSETS on the client area: code 0 asks (4 with the plot option,
    // else 1), code 1 drops the sets at the point; other codes answer 8.
    intptr_t DropSets(int code, const std::vector<int32_t>& sets, bool plotOption, QPoint at);
    // A data view of a project: its state words and data from the file.
    // Null on success, else the error (no window is left then).
    const char* LoadDataView(const int32_t* words, int count, xdfile& file, int32_t id,
                             const ChildPlacement* placement, uint32_t layerWord);
    // The data views' shared palette: stored as "RGB%d" in "Client" and
    // handed to every view (notice 7).
    void SetViewPalette(const ColorPalette& palette);
    void ResetViewPalette();
    DataViewClient& ViewClient();
    void RegisterDataViews();
    // ---- data input windows (QuelmoInputWindows.cpp)
    // The input window of set n (n < 0: the user chooses); an existing one
    // comes up. Null when none was opened.
    DMDIChild* OpenInputWindow(int32_t n);
    InputWindowClient& InputClient();
    // An input window of a project: the grid's stored view with the set
    // index as its owner and its flag word (bit 0x2 modified, 0x10000000 not
    // transferred: the grid's data follow as the file's next data-set
    // record), made with the stored placement and layers (null: the size by
    // the set's shape in the current layer). Null on success, else the error.
    const char* LoadInputWindow(const GridViewState& state, xdfile& file, int32_t id,
                                const ChildPlacement* placement, uint32_t layerWord);
    // ---- the windows' requests about sets (QuelmoSetMessages.cpp)
    // UM_SETREQUEST 21 (OfferSetsTo); other types answer 0.
    intptr_t SetRequest(int type, intptr_t n);
    // UM_LOADDROPPEDFILES: the dropped files loaded as data files, the
    // loader asking for the target sets; the number of sets read.
    int32_t LoadDroppedFiles(const std::vector<std::string>& files);
    // UM_GRIDNOTIFY with the code to the input window of the set; its answer,
    // 0 when the set has none.
    intptr_t GridNotice(int code, const QuelmoData& set);
    // Notice 0 (changed elsewhere) to the input windows of the changed sets.
    void NotifyChangedInputWindows();
    // UM_PROCESSFILES: takes the frame's files one by one, opens those meant
    // for windows and loads the data files into sets (mode -1 asks for the
    // set, -2 is the start-up's run, which first looks for a project named
    // or the default template); the number of sets loaded, else 0 when files
    // were processed and -1 when none was delivered.
    int64_t ProcessStartupFiles(int32_t mode);

    // UM_LOADFILE: wParam 0 loads by the record's kind (one object of an xdf
    // file, else the automatic import), 1 the data sets of the whole file.
    void EvLoadFile(int what, const LoadFileRequest& request);
    // The imports of data files into the sets.
    DataLoader& Loader() { return loader_; }
    // The exports of the sets into files.
    SetExports& Exports() { return exports_; }
    // The input windows of the sets are told that their sets are about to be
    // saved (they may transfer their edits first); false when one of them
    // stops the save.
    bool OfferGridObjects(const IndexList& sets);
    WindowImportHost& ImportQuestions() { return importHost_; }

    // Layers 1 to 9; 0 shows every window.
    void SelectLayer(int k);
    void MoveToLayer(int command);
    void ClearLayer(int command);
    void DuplicateToLayer();
    // Duplicates the current layer into layer target, or with target the
    // current layer reduces it (onlySingle required); false when nothing
    // was asked.
    bool DuplicateOrReduce(int target, bool onlySingle);
    // The dialog of command 7463, then DuplicateOrReduce.
    void DuplicateOrReduceLayer();
    void RenameLayer();
    // Adds windows the current layer hides, or removes ones it shows, as the
    // user picks them; false at layer 0 or without such windows.
    bool PickLayerWindows(bool add);
    bool AddToCurrentLayer(DMDIChild& child);
    bool RemoveFromCurrentLayer(DMDIChild& child);
    // Saves the Z order of the current layer into the windows' tags.
    std::vector<LayerTag> SaveLayerOrder();
    void ApplyLayer(std::vector<LayerTag> tags);
    void ApplyLayer();
    const std::string& LayerName(int k) const { return layerNames_[static_cast<size_t>(k - 1)]; }
    void SetLayerName(int k, const std::string& name);
    int32_t LayerNamesSize() const { return LayerNamesCustomised(layerNames_); }
    // The layer items of the menu bar as (command, text).
    std::vector<std::pair<int, std::string>> LayerItems();
    // Puts the layer items into the main window's menu bar.
    void BuildMenuBar(DMDIChild* child, bool notifyToolbar);
    // The menus and tool buttons of the window active now (gone: the id of a
    // window going away, which counts as inactive).
    void FollowActiveChild(int32_t gone = 0);
    // UM_MERGEMENU: puts the project menu 7102 into the first popup of a
    // window's menu, as the popup "Pro&jekt\tAlt-P" at the top (asItems
    // false) or as its items and a separator there.
    void InsertProjectMenu(MenuDescr* menu, bool asItems);

    // The file or directory a recent command gave (after the questions of
    // a missing one); empty when there is none to use.
    std::string RecentCommand(int id);

    // The state of the start-up sequence (see StartupStep).
    int32_t StartupStage() const { return startupStage_; }
    void SetStartupStage(int32_t stage) { startupStage_ = stage; }

    int CurrentLayer() const { return currentLayer_; }
    int32_t CurrentLayerIndex() const override { return currentLayer_ - 1; }
    void SetCurrentLayer(int layer) { currentLayer_ = layer; }
    void SetProject(const std::string& file, bool open);
    void UpdateTitle();
    void SetBusy(bool busy) override;
    bool Busy() const { return busy_; }

    void ToggleStatusBar() override;
    // Command 7490: the frame's tool bars shown or hidden.
    void ToggleToolBar() override;
    bool StatusBarShown() const override { return statusBar_ != 0; }
    bool ToolBarShown() const override { return toolBar_ != 0; }
    int32_t PreviewLimit() const { return previewLimit_; }
    int32_t CurrentPlotId() const { return currentPlotId_; }
    bool Modified() const { return sets_.Modified(); }
    const std::string& DataDir() const { return dataDir_; }
    const std::string& ProjectFile() const { return projectFile_; }
    bool ProjectOpen() const { return projectOpen_; }

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    // The rows of the client's command table, and the ids of its context menu.
    static std::vector<CommandRange> CommandRanges();
    // Whether the client's table runs a handler for the command.
    static bool HandlesCommand(int id);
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
    void VisitChild(DMDIChild& child, VisitRequest& request);
    void VisitData(DMDIChild& child, VisitRequest& request);
    void Broadcast(int32_t code, uintptr_t wParam, intptr_t lParam);
    void DispatchDataNotice(const DataNotice& notice);
    int64_t CurrentLayerMask() const;
    void ApplyMembership(DMDIChild& child, int layer);
    void ShowPlaceholderIfHidden();
    intptr_t CurrentLayerRequest(uintptr_t wParam, intptr_t lParam);
    void SelectFromShortcut(int id);
    void BuildContextMenu();
    void DataNoticeSent(const DataNotice& notice) override;
    // One file of a run of loads that share the request; false when the run
    // is to end (cancelled or given up).
    bool LoadFileOfRun(int mode, const std::string& name, ImportRequest& request);
    // Handlers and enablers of the command table.
    // Commands 7110 to 7121 of the project menu.
    void CmProject(int id, int code, QObject* sender);
    void CeProject(CommandEnabler& ce);
    void CmNewImageWindow(int id, int code, QObject* sender);
    void CmNewDataView(int id, int code, QObject* sender);
    // 7495: a new fit window, activated.
    void ActivateFitWindow(int id, int code, QObject* sender);
    void CmInputWindow(int id, int code, QObject* sender);
    void CmRunCommandFile(int id, int code, QObject* sender);
    void CmNewEditor(int id, int code, QObject* sender);
    void CmProjectDescription(int id, int code, QObject* sender);
    void CeProjectDescription(CommandEnabler& ce);
    void CmShowCmdWindow(int id, int code, QObject* sender);
    void CeCmdWindow(CommandEnabler& ce);
    void CmOpticsWindow(int id, int code, QObject* sender);
    void CmTargetPlot(int id, int code, QObject* sender);
    void CmMenuOpened(int id, int code, QObject* sender);
    // Commands 7106 (the next step of the start-up by its stage) and 7107
    // (the start-up's image window).
    void StartupStep(int id, int code, QObject* sender);
    void CeDisabled(CommandEnabler& ce);
    void CmShortcut(int id, int code, QObject* sender);
    void CmCloseChildren(int id, int code, QObject* sender);
    // The loader's owners, dialogs and notices.
    void SetupImports();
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
    LayerNames layerNames_;
    bool busy_ = false;
    int32_t previewLimit_ = 10000;
    std::string dataDir_;
    std::string projectFile_;
    bool projectOpen_ = false;
    QMenu* contextMenu_ = nullptr;
    bool closing_ = false;
    WindowRegistry windows_;
    DataSetStore sets_;
    // The sets as the command language's global context reaches them.
    CmdStoreDataSets scriptSets_{sets_};
    DescriptionStore description_;
    WindowFileQuestions fileQuestions_{this};
    WindowImportHost importHost_{this};
    DataLoader loader_{sets_, importHost_, importHost_};
    WindowExportHost exportHost_{this};
    SetExports exports_{sets_, loader_.SetFile(), loader_.ImportFile(), exportHost_};
    DibSetBitmaps bitmaps_;
    QPointer<QWidget> setNumberEdit_;
    std::function<void(const DataNotice&)> observer_;
    std::shared_ptr<DataViewClient> viewClient_;
    std::shared_ptr<InputWindowClient> inputClient_;
};

// The client's plot service for PLOT: a new plot window (loading the plot
// file of a File form), or the id of plot window n; the new window's id, 0
// when none was made (a failure is shown as a lack of memory).
int32_t ServePlotRequest(Quelmo& client, const PlotOpenForm& form);
// The client's fit service: FIT's forms (see FitOpenForm) make a fit window
// or name one; the new window's id, 0 when none was made.
int32_t ServeFitRequest(Quelmo& client, const FitOpenForm& form);
// The client's set service: the set port the programs' set built-ins call
// (see SetPort.h), served from the client's store, loader, exports and
// clipboard; a failure shows the client's error box. One per client.
SetPort& ClientSetPort(Quelmo& client);
// The client's image service for the image built-ins that need no window
// (QuelmoImageRequests.cpp): IMAGE's forms (see ImageWindowOpenForm) make an
// image window or name one (the new window's id, 0 when none was made);
// MATCHSTARS matches two tables and MAPIMAGE maps a plain array (true when
// done). A failure is shown as a failed creation of data.
int32_t RouteImageRequest(Quelmo& client, const ImageWindowOpenForm& form);
bool RouteImageRequest(Quelmo& client, const CmdMatchStarsBlock& block);
bool RouteImageRequest(Quelmo& client, const CmdMapImageBlock& block);

// UM_SETREQUEST 21: the window of that id is offered every set in order
// (UM_DATANOTIFY 15 to its view, or to it without one); the sets it takes
// (answer 1) carry flag 0x2 alone, and all windows hear of them. 1000, or 0
// when there is no such window.
constexpr int kOfferSetsRequest = 21;
intptr_t OfferSetsTo(Quelmo& client, int32_t windowId);

// The start-up's default template: "StartupProject" of "Client" above 0, or
// missing with the file "DefProject" (default "vorlage.qpr") present, opens
// that file as a project template; missing without the file writes 0.
// True when a template was loaded.
bool OpenStartupTemplate(Quelmo& client);
// True while a run of files (UM_PROCESSFILES) loads: a start-up step then
// waits for its end rather than take that run's files.
bool StartupFilesRunning();
// Opens a project file (empty: a new project), or a template; false when
// nothing was opened (the error then shown).
bool OpenProject(Quelmo& client, const std::string& file, bool asTemplate);

// The project menu 7102 as a context menu at the client point (Alt+P).
void ShowProjectMenu(Quelmo& client, QPoint at);

// Start-up: sets 0 to 2 exist and set 0 is active; otherwise the error box
// and false.
bool EnsureInitialDataSets(Quelmo& client);

// The program's one client (null before it exists).
Quelmo* TheClient();
