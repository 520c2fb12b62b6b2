// The plot window without Qt: a page of diagrams on the diagram window base
// with the diagrams' undo history, the view modes, the file names of the
// page and the questions that closing, clearing and loading ask. The plot
// widget answers the questions and shows the page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/XFileData.h"
#include "diagram/DiagError.h"
#include "plot/DiagListOwner.h"
#include "plot/DiagWindow.h"
#include "plot/PlotLoadOptions.h"
#include "diagram/ListChoice.h"
#include "diagram/UndoHistory.h"

class Axis;
class Curve;
class CurveLoadUi;

// Codes of the quick diagram selection beyond the indices 0 to 8.
class d2DSet;
class xdfile;

enum : int32_t {
    kSelectLastDiagram = 9,
    kSelectPreviousDiagram = 10,
    kSelectNextDiagram = 11,
};

// Bits of SetFileBaseName.
enum : uint32_t {
    kBasePlotFile = 1,
    kBaseElementsFile = 2,
    kBaseMetafile = 4,
};

enum class PlotAnswer { Yes, No, Cancel };

// The plot window's settings in the profile ("PlotWin").
struct PlotWinSettings {
    int16_t aspectMode = AM_FitPage;
    int16_t indexing = 0;
    int16_t showPrintable = 1;
    uint16_t templateRules = 15;
    int32_t maxUndoLevels = 10;
};

// The page name of a new plot of data sets (numbers counted from 1, in
// store order): "<name>: D1 - D7, D9"; with a single set the legend text of
// its curve stands for the list when it is not empty.
std::string PlotNameOfSets(const std::string& pageName, const std::vector<int>& sets, const std::string& legend);

// The pixel size of a new plot window's frame for the paper (mm): the
// paper's proportions within 150 to 650 by 100 to 460.
void PlotFrameSize(double paperWidth, double paperHeight, int32_t& width, int32_t& height);

class PlotWindow : public DiagWindow, public DiagListOwner {
public:
    // The frame's first window id; new plots are titled "Plot n" with
    // n = id - kFirstWindowId + 1.
    static constexpr int32_t kFirstWindowId = 15302;

    explicit PlotWindow(const char* title = nullptr);
    ~PlotWindow() override;

    // ---- what the widget supplies
    // A question with Yes and No, and Cancel when withCancel.
    virtual PlotAnswer Ask(const std::string& text, const std::string& caption, bool withCancel)
    {
        return PlotAnswer::Cancel;
    }
    virtual void ShowError(const std::string& text, const std::string& caption) {}
    void ShowPasteError(const std::string& text, const std::string& caption) override { ShowError(text, caption); }
    // The save dialog for the plot file; false when cancelled.
    virtual bool ChooseSaveName(std::string& path) { return false; }
    // Which of count pages of a file to load (zero-based, proposal first);
    // -1 when cancelled.
    virtual int32_t AskPageIndex(int32_t count, int32_t proposal, const std::string& caption) { return proposal; }
    // Closes the diagram's settings dialogs and curve editors; false when
    // one refuses.
    virtual bool CloseDiagramDialogs(int index) { return true; }
    virtual void AbortPrint() {}
    // The comment dialog on text (answer in text) with the caption; with
    // several it offers "&Alle ok". 1 OK, 0 "&Alle ok", -1 cancelled.
    virtual int EditComment(std::string& text, const std::string& caption, bool several) { return -1; }
    // Sets the frame's caption; false without a frame.
    virtual bool SetFrameCaption(const std::string& caption) { return false; }
    virtual bool HasFrame() const { return false; }
    // The size of the window's client area; false without a window.
    virtual bool ClientSize(int32_t& cx, int32_t& cy) const { return false; }
    // Shows the list choice; false when cancelled.
    virtual bool ChooseFromList(ListChoice& choice) { return false; }
    // Closes the data editors of a curve (-1: of all curves) of diagram i
    // after asking them; false when one refuses.
    virtual bool CloseCurveEditorsAsked(int i, int curve) { return true; }
    // Closes the data editors of diagram i's curves without asking.
    virtual void DropCurveEditors(int i) {}

    // ---- choosing curves and axes of the current diagram (PlotWindowChoices.cpp)
    // The key preselects (below 0: the marked curve, else curve 0) and gets
    // the chosen index; null when cancelled or without curves.
    Curve* ChooseCurve(int* key, const char* prompt, const char* caption);
    // The same for the axes (below 0: the marked axis, else axis 0).
    Axis* SelectAxis(int* index, const char* prompt, const char* caption);
    // Several curves (the marked one preselected) with the prompt; empty
    // when cancelled or without rows.
    std::vector<int> ChooseCurves(const char* prompt, int mode = 0, const char* caption = nullptr);

    // ---- the page
    // Inserts the diagram (position -1 appends); returns its index, -1 for
    // a null diagram.
    int AddDiagram(Diagram* d, bool owned, const char* name, int position);
    // Fits the new diagram's axes and appends it (owned); shows the fit's
    // error and deletes the diagram instead when there is one.
    Diagram* AddNewDiagram(Diagram* d);
    // With toUndo the diagram waits in the history (when there is undo).
    void DeleteDiagram(int i, bool toUndo);
    void ClearPage();
    // Deletes the diagrams at the indices, highest first, each to the
    // history, then checks the current diagram.
    void DeleteDiagrams(std::vector<int> indices);
    // The question for a page of one diagram; its index or none.
    std::vector<int> ConfirmDeleteSingle();
    // -1 keeps the current index; false for a bad index.
    bool SelectDiagram(int i, bool full);
    void OnSelectDiagram(int32_t code);
    bool ArrangeDiagrams(int count, double margin, double distance, int baseIndex, uint32_t options);
    std::vector<std::string> OrderRows() const;
    // One row per diagram for a list of diagrams, with keys counting from
    // firstKey: "Diagramm n" and in brackets the diagram's title, else its
    // caption, else its legend title when the legend is shown (at most 99
    // characters). Returns the count of rows.
    int ListDiagrams(const std::function<void(const std::string& text, int32_t key)>& add, int32_t firstKey) const;
    bool ApplyOrder(const std::vector<std::pair<int32_t, int32_t>>& moves);

    // The comment of diagram i: 1 OK, 0 "&Alle ok", -1 cancelled, -2 no
    // such diagram. A changed comment of a named diagram can be undone.
    int EditDiagramComment(int i, bool several);
    // A diagram file at path of the diagrams of the rows (as templates:
    // without curves, with the curve template), each comment asked before
    // its diagram until "&Alle ok" writes the rest; cancelling the first
    // writes nothing, a later one keeps the diagrams before it. False when
    // nothing was written.
    bool SaveDiagrams(const std::vector<int>& rows, bool asTemplates, const std::string& path);

    // ---- undo
    Diagram* RecordUndo();
    void RenewUndoCopy(Diagram& d);
    bool Undo();
    bool Redo();
    // The menu texts; false when the command is disabled.
    bool UndoText(std::string& text) const;
    bool RedoText(std::string& text) const;
    // A new global depth, the history trimmed to it.
    void SetUndoLevels(int32_t depth);
    UndoHistory& History() { return history_; }

    // ---- files and titles
    // True when the page may go: saved, not wanted, or no changes.
    bool QuerySave(const char* question);
    // Saves to the plot file's name (asking for one without); false on
    // failure or cancel.
    bool SavePlot();
    // Saves the page to path, which becomes the plot file's name.
    bool SavePlotTo(const std::string& path);
    // Loads page index of the file (of several pages: an index outside 1 to
    // count - 1 asks with the last proposed, -2 takes the last without
    // asking); null, "" when the question was cancelled, or the error text
    // (shown). A page damaged on the way keeps what was read, is modified
    // and unnamed.
    const char* LoadPlot(const char* path, int32_t index);
    // "Neuer Plot": after the question an empty page with the defaults.
    bool NewPlot();
    void SetFileBaseName(const char* name, uint32_t bits);
    std::string BuildTitle(const char* text, bool withNumber) const;
    virtual void UpdateCaption(const char* text);
    XFileData& PlotFile() { return plotFile_; }
    const XFileData& PlotFile() const { return plotFile_; }
    XFileData& ElementsFile() { return elementsFile_; }
    XFileData& Metafile() { return metafile_; }
    bool NamedByFile() const { return namedByFile_; }
    void SetNamedByFile(bool on) { namedByFile_ = on; }
    // The "Plot" page settings into the window (unset values stay); the
    // widget reads them from the profile.
    virtual void LoadPageSettings() {}

    // ---- the page on a device (PlotPage.cpp)
    // Draws the page in the device rectangle r of dc, on the screen,
    // a printer or a metafile by the surface's kind; part is the part of a
    // printed sheet the page takes (null: all of r), measure the surface
    // that measures a metafile's text. A second call while one draws does
    // nothing.
    void DrawPage(DrawSurface& dc, const DevRect& r, const DevRect* part, DrawSurface* measure = nullptr);
    // The print rectangle for a sheet of sheetWidth by sheetHeight mm:
    // beyond 12 mm from the paper the question whether to scale the plot
    // to the sheet (No keeps its size). False when cancelled; else printing
    // is set.
    bool CheckPrintFormat(DevRect& print, double sheetWidth, double sheetHeight);
    // A drawing error's box: severe (severity 3 or more) as an error,
    // otherwise as a warning, with the error's value as help topic.
    virtual void ShowDrawError(const std::string& text, const std::string& caption, bool severe, int32_t topic) {}
    // Set after a page whose drawing ended with an error, so that one box
    // speaks for the paints that follow; cleared by a page without error.
    static bool errorShown;

    // Draws the diagrams on the window's device from the last to the first
    // (the first lies on top) by the outline mode, or only the current one
    // after a selection asked for it; returns the worst error.
    DiagError DrawDiagrams();

    // ---- objects of files (the file information's UM_LOADFILE)
    // The group of the current diagram an axis goes to (zero-based, the
    // last proposed): -2 a new group after the last, -1 cancelled.
    virtual int32_t AskAxisGroup(int32_t groups, int32_t proposal) { return proposal; }
    // The diagrams of a file of count to append (zero-based); empty when
    // none were chosen.
    virtual std::vector<int32_t> ChooseFileDiagrams(int32_t count, const std::string& caption) { return {}; }
    // An error about the file, shown with its name.
    virtual void ShowFileError(const std::string& path, const char* text) { ShowError(text, path); }
    // A new diagram of the type from the stored defaults (owned by the caller).
    virtual Diagram* NewDefaultDiagram(int type);
    // what 0 with kind 2 takes the object at the directory index of the xdf
    // file into the page; what 2 (a copy asked for on the file information's
    // behalf) is not taken here; anything else appends the diagrams of the
    // file, asking which when it holds several. True when the page took
    // something.
    bool LoadObject(int what, int32_t kind, int32_t index, const std::string& path);
    // The xdf entry types LoadObject takes, in the file information's order.
    static const std::vector<int32_t>& LoadableTypes();

    // ---- elements of files (PlotLoadElements.cpp)
    // The loading dialog on the options for the file; true for OK (the
    // options then hold the answer, "&Übergehen" and cancel leave false).
    virtual bool RunLoadDialog(PlotLoadOptions& options, const std::string& path) { return false; }
    // An index question over count entries (zero-based, proposal first);
    // -1 when cancelled.
    virtual int32_t AskFileIndex(const std::string& prompt, const std::string& caption, int32_t count,
                                 int32_t proposal)
    {
        return proposal;
    }
    // The window's questions of loading data into curves; null loads none.
    virtual CurveLoadUi* CurveLoader() { return nullptr; }
    PlotLoadOptions& LoadOptions() { return loadOptions_; }
    // "&Elemente laden..." for the chosen file into the current diagram.
    int LoadElements();
    // Files dropped on the page over diagram target (-1: none), in order;
    // a cancelled dialog ends the batch.
    void DropFiles(const std::vector<std::string>& files, int32_t target);
    // The file's elements by the options (asked unless a batch goes on) into
    // diagram target (zero-based, -1 a new one); 1 when something loaded.
    int LoadElementsFromFile(const std::string& path, int32_t target);
    // Loads by the options from the open handle of the file of that kind.
    int LoadParts(int32_t handle, const std::string& path, PlotLoadOptions& options, uint16_t kind);
    // Opens the file by name (the open dialog without one); a failure is
    // shown with the name. The handle, or 0 or less.
    int32_t OpenDataFile(const std::string& path, XFileData& data, const char* title);

    // ---- projects (PlotProject.cpp)
    // The page and its diagrams into a project's stream (curves on data
    // sets by reference), then the plot file's name with the named-by-file
    // flag.
    const char* WriteProjectPlot(xdfile& f) const;
    // The page at the stream's current entry with its diagrams, whose
    // curves on data sets take the arrays of setOf(number) (null: the curve
    // stays empty), then the plot file's name; the stream stands behind the
    // name. The page is not named by its file afterwards.
    const char* ReadProjectPlot(xdfile& f, const std::function<d2DSet*(int32_t)>& setOf);

    // ---- view modes and settings
    uint32_t GetStateFlags() const;
    void SetStateFlags(uint32_t flags);
    // The "PlotWin" settings as read (the defaults for a missing section);
    // the undo depth only while it is still unset, so the first plot window
    // sets it for all.
    void ApplySettings(const PlotWinSettings& settings);
    PlotWinSettings CollectSettings() const;

    int32_t outlineMode = 0;
    bool indexing = false;
    bool showPrintable = true;
    bool zoom = false;
    bool paintCurrentOnly = false;
    bool printing = false;
    uint16_t templateRules = 15;

private:
    // The file name at its corner and, on the screen, the printable frame.
    void DrawPageMarks(DrawSurface& dc, bool screen);
    int ChooseOneKey(ChoiceRows rows, int markedKind, int* key, const char* prompt, std::string caption);

    UndoHistory history_;
    XFileData plotFile_, elementsFile_, metafile_;
    bool namedByFile_ = false;
    PlotLoadOptions loadOptions_;
};
