// The plot window as a widget: it shows the page of its Qt-free plot window
// (the diagrams from the last to the first, by the outline mode), puts the
// page's title on its frame and asks the page's questions through the
// program's prompts.
#pragma once

#include <QWidget>

#include "plot/PlotWindow.h"
#include "platform/PWindow.h"
#include "plotwin/DiagWindowWidget.h"
#include "plotwin/TrackerView.h"

class AppPrinter;
class QImage;
class QMenu;
struct FileQuestion;
struct LoadFileRequest;

class PlotWidget : public QWidget, public PWindow, public PlotWindow {
public:
    // UM_SELECTDIAGRAM (the client's quick selection) and UM_SAVESETTINGS.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    explicit PlotWidget(QWidget* parent = nullptr, const char* title = nullptr);
    ~PlotWidget() override;

    void Invalidate(bool erase) override;
    std::string ParentCaption() const override;
    PlotAnswer Ask(const std::string& text, const std::string& caption, bool withCancel) override;
    void ShowError(const std::string& text, const std::string& caption) override;
    bool ChooseSaveName(std::string& path) override;
    int32_t AskPageIndex(int32_t count, int32_t proposal, const std::string& caption) override;
    bool SetFrameCaption(const std::string& caption) override;
    bool HasFrame() const override { return parentWidget() != nullptr; }
    // The selection dialog over the choice's rows (PlotWidgetChoices.cpp).
    bool ChooseFromList(ListChoice& choice) override;
    // The curves' data editors asked and closed (PlotCurveCommands.cpp).
    bool CloseCurveEditorsAsked(int i, int curve) override;
    void DropCurveEditors(int i) override;
    bool ClientSize(int32_t& cx, int32_t& cy) const override
    {
        cx = width();
        cy = height();
        return true;
    }

    // The "PlotWin" settings: read at creation (the undo depth only by the
    // first plot window; an unnamed plot file starts in the working
    // folder), written by SaveSettings with the plot file's folder.
    void ReadSettings();
    void SaveSettings();
    // The page settings of section "Plot" (a missing section changes
    // nothing), and the page's settings written there as the defaults.
    void LoadPageSettings() override;
    void SavePageDefaults();
    // "Einstellungen als Vorgaben speichern": with diagrams the question
    // which settings; the page into "Plot", the current diagram's defaults
    // into the section of its kind.
    void SaveDefaults();
    // The question of SaveDefaults: 1 page, 2 diagram, 3 both (1 when
    // closed without an answer).
    virtual int AskDefaultsKind();

    // Draws the page onto an image of that size as the screen shows it.
    void RenderTo(QImage& image);

    // ---- printing and metafiles (PlotWidgetPrint.cpp)
    // Prints the page on printer (null: "Kann Drucker nicht ansprechen!");
    // false when nothing was printed.
    bool Print(AppPrinter* printer, bool prompt);
    // Bit 0: into a file chosen then (else the clipboard, with a PNG of the
    // page at 10 pixels per mm beside it); bit 1: high resolution. False
    // when nothing was exported.
    bool ExportMetafile(uint32_t flags);
    // The metafile of the page (high resolution or the screen's).
    std::vector<uint8_t> MetafileBytes(bool highResolution);
    void ShowDrawError(const std::string& text, const std::string& caption, bool severe, int32_t topic) override;
    bool PrinterMargins(double& mx, double& my, bool& landscape) const override;
    // The capture range and hit tolerance of the diagram windows.
    bool ReadCaptureSettings(int32_t& range, int32_t& tolerance) override;
    void WriteCaptureSettings(int32_t range, int32_t tolerance) override;

    // ---- the file commands (PlotWidgetFiles.cpp)
    // "Plot laden": the close question, the open dialog, then the page;
    // the file goes to the top of the plot files. False when nothing loaded.
    bool LoadPlotAsked();
    // LoadPlot and, when it loaded, the file to the top of the plot files.
    bool LoadPlotFile(const std::string& path);
    // "Plot speichern": the save dialog (the current name proposed), the
    // page description, then the page; false when not saved.
    bool SavePlotAs();
    // "Diagramme, Vorlagen speichern": the diagrams chosen from the list
    // (as templates when its box is checked) into a file chosen then.
    void ChooseAndSaveDiagrams();
    // UM_OPENRECENT: a recent plot file, or the open dialog in a recent
    // folder.
    void OpenRecent(uintptr_t code);
    int EditComment(std::string& text, const std::string& caption, bool several) override;
    // The open dialog for a plot file with that caption; false when
    // cancelled.
    bool ChooseOpenName(const char* caption, std::string& path);
    // A file question that starts in the plot file's folder.
    FileQuestion PlotFileQuestion(const char* caption, const char* filter, uint32_t flags) const;

    // ---- objects of files (PlotWidgetObjects.cpp)
    // UM_LOADFILE of the file information: 0 (nothing is copied here).
    intptr_t OnLoadFile(int what, const LoadFileRequest& request);
    int32_t AskAxisGroup(int32_t groups, int32_t proposal) override;
    // Loading elements of files (PlotWidgetElements.cpp).
    bool RunLoadDialog(PlotLoadOptions& options, const std::string& path) override;
    int32_t AskFileIndex(const std::string& prompt, const std::string& caption, int32_t count,
                         int32_t proposal) override;
    CurveLoadUi* CurveLoader() override;
    std::vector<int32_t> ChooseFileDiagrams(int32_t count, const std::string& caption) override;
    void ShowFileError(const std::string& path, const char* text) override;
    Diagram* NewDefaultDiagram(int type) override;

    // ---- the mouse and the marked object (PlotWidgetMouse.cpp)
    void SetTrackerCursor(int32_t index) override { view_.SetCursor(index); }
    void PostStatusText(int field, const std::string& text) override;
    void PostEventRecord(const double* record) override { SendDiagEventRecord(this, record); }
    int32_t EventRecordWindowId() const override { return DiagParentWindowId(this); }
    bool CursorPosition(DevPoint& p) const override { return view_.CursorPosition(p); }
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    // The axis group to rescale when the curves use several (0: cancelled).
    virtual int AskZoomGroup(int count);
    TrackerView& View() { return view_; }

    // ---- the context menu (PlotContextMenu.cpp)
    // The popup of the object under the client point (the lookup marks it)
    // titled with its name, with the data point of a marked curve, then the
    // page's fixed items; the items send their commands to the frame.
    void BuildContextMenu(QMenu& menu, QPoint at);
    // Builds the menu and opens it at the client point.
    void ShowContextMenu(QPoint at);
    // Runs the menu at the screen point (tests record it instead).
    virtual void ExecContextMenu(QMenu& menu, QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Paint(QPainter& painter, const QRect& area);

    TrackerView view_;
};
