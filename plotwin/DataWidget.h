// The data view as a widget: the printable diagram window around the
// Qt-free DataWindow. It paints (laying the diagram out for the window while
// the layout is automatic), runs the view's commands and its context menu,
// takes keys, converts itself into a plot window and reaches the client
// through DataViewClient.
#pragma once

#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "plot/DataWindow.h"
#include "plotwin/DiagPrnWidget.h"
#include "shell/DataViewPort.h"
#include "shell/CommandTable.h"
#include "shell/MenuText.h"

class ClipboardPort;
class ColorPalette;
class DDataHead;
class PlotWindow;
class QMenu;

// What the data view needs of the client.
class DataViewClient {
public:
    virtual ~DataViewClient() = default;
    virtual const ColorPalette& ViewPalette() const = 0;
    // Stores the shared palette and tells every view (notice 7).
    virtual void SetViewPalette(const ColorPalette& palette) = 0;
    // Notice 8 to every window.
    virtual void NotifyDisplayChanged(int32_t n) = 0;
    virtual void SelectSet(int32_t /*n*/, bool /*on*/) {}
    virtual void SetSetName(int32_t /*n*/, const std::string& /*name*/) {}
    // A new plot window of that title without a diagram; null on failure.
    virtual PlotWindow* NewPlotWindow(const std::string& /*title*/) { return nullptr; }
    // Command 7235: the shared palette back to its default.
    virtual void ResetViewPalette() {}
    virtual bool Busy() const { return false; }
    // The set manager at page pageAndSet & 7 and set pageAndSet >> 3.
    virtual void OpenSetManager(int32_t /*pageAndSet*/) {}
    // Set n to the clipboard as the client copies sets; false when it fails.
    virtual bool CopySetToClipboard(int32_t /*n*/) { return false; }
    // The section dialog over the sets the selection marks: kind 1 one
    // set, 2 the same X limits for all, 3 the X and then the Y limits;
    // limits X lower, upper, then Y lower, upper.
    virtual void OpenSectionDialog(const PlotSelection& /*selection*/, int /*kind*/, const std::string& /*caption*/,
                                   const double* /*limits*/) {}
};

class DataWidget : public DiagPrnWidget, public DataViewPort, private DataViewHost {
public:
    DataWidget(QWidget* parent, DDataHead* store, DataViewClient& client, int32_t mask);
    ~DataWidget() override;

    DataWindow& Core() { return core_; }

    // The plot window "Plot von " + caption with a copy of the diagram; null
    // when none could be made.
    PlotWindow* ConvertToPlotWindow();
    // The context menu 7202 with the marked object's popup first; shown at
    // the point (view coordinates) unless show is false (tests).
    QMenu* BuildContextMenu(QPoint at);
    void ShowContextMenu(QPoint at);
    // The popup of the marked object with the data view's curve items.
    QMenu* GetObjectMenu(QWidget* parent);
    // The frame menu about to open: the popup of the marked object (if any)
    // takes the place after 7204, replacing the one put there before.
    void InsertObjectMenu(QMenu* menu);
    // Files dropped on the view: the client loads them as data files, then
    // the sets it loaded are shown.
    void DropFiles(const std::vector<std::string>& files);

    bool HandleViewCommand(int id, int code, QObject* sender);
    bool EnableViewCommand(CommandEnabler& ce);
    static bool Handles(int id);
    static bool Knows(int id);
    // The view's command for a key, 0 for none.
    static int KeyCommand(int keyCombination);

    // What the client's window requests ask of a data view.
    void SetShownSets(const int32_t* list, int32_t count, int32_t code) override;
    std::string Title() const override;
    void SetTitle(const std::string& text) override;
    bool ShowsFlaggedSets(uint32_t bits) const override;

    // Command 6675 by the clipboard's first pastable format.
    void Paste(ClipboardPort& port);

    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    void DiagramChanged(DiagChange* change) override;
    // UM_DROPSETS: code 0 answers 2, code 1 shows the dragged sets.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

protected:
    void DrawPage() override;
    void EndMouseAction(uint32_t keys, int state) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The wait cursor while the client is busy, else the arrow.
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    // DataViewHost
    const ColorPalette& ClientPalette() const override { return client_.ViewPalette(); }
    void SetViewPalette(const ColorPalette& palette) override { client_.SetViewPalette(palette); }
    void NotifyDisplayChanged(int32_t n) override { client_.NotifyDisplayChanged(n); }
    void SelectSet(int32_t n, bool on) override { client_.SelectSet(n, on); }
    void SetSetName(int32_t n, const std::string& name) override { client_.SetSetName(n, name); }
    void MarkModified() override { SendFrameState(0, 1); }
    void SetCaption(const std::string& caption) override;
    std::string Caption() const override { return ParentCaption(); }
    void RefreshDialogs() override { DiagPrnWidget::RefreshDialogs(); }
    bool LegendDialogOpen() const override { return Dialog(SDK_Legend) != nullptr; }
    bool LayoutDialogOpen() const override { return Dialog(SDK_Layout) != nullptr; }
    void PostCommand(int id) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;

    // Handlers and enablers of the view's table.
    void CmConvert(int id, int code, QObject* sender);
    // 7203: the display selection; 6676 and 6680: the set manager at the
    // marked curve's set (6680 at its numbers).
    void CmSelectData(int id, int code, QObject* sender);
    void CmSetManager(int id, int code, QObject* sender);
    // Ctrl's rectangle: the client's section dialog for the view's sets.
    void SectionFromRectangle();
    void CmType(int id, int code, QObject* sender);
    void CeType(CommandEnabler& ce);
    void CmLog(int id, int code, QObject* sender);
    void CeLog(CommandEnabler& ce);
    void CmFit(int id, int code, QObject* sender);
    void CmExact(int id, int code, QObject* sender);
    void CeExact(CommandEnabler& ce);
    void CmFixed(int id, int code, QObject* sender);
    void CeFixed(CommandEnabler& ce);
    void CmAutoLayout(int id, int code, QObject* sender);
    void CeAutoLayout(CommandEnabler& ce);
    void CmLegend(int id, int code, QObject* sender);
    void CeLegend(CommandEnabler& ce);
    void CmTitle(int id, int code, QObject* sender);
    void CeTitle(CommandEnabler& ce);
    void CmDialogs(int id, int code, QObject* sender);
    void CmResetPalette(int id, int code, QObject* sender);
    void CeResetPalette(CommandEnabler& ce);
    void ShowBusyCursor();
    void CmCurveStyle(int id, int code, QObject* sender);
    void CeCurveStyle(CommandEnabler& ce);
    void CmOwn(int id, int code, QObject* sender);
    void CeOwn(CommandEnabler& ce);
    // 6671: the marked object's dialog; 7234: the marked object as the
    // diagram copies it (a curve as a curve); 6674: deleting it.
    void CmMarkedObject(int id, int code, QObject* sender);
    // 6672: a marked curve's data set, other objects as 7234 does.
    void CmCopy(int id, int code, QObject* sender);
    void CmCut(int id, int code, QObject* sender);
    void CeMarked(CommandEnabler& ce);
    void CmPaste(int id, int code, QObject* sender);
    void CePaste(CommandEnabler& ce);
    void CmPrint(int id, int code, QObject* sender);
    void CePrint(CommandEnabler& ce);
    void CmHelp(int id, int code, QObject* sender);
    static const CommandRow<DataWidget> kCommands[];
    static const CommandTable<DataWidget> kCommandTable;

    DataViewClient& client_;
    DataWindow core_;
    bool errorShown_ = false;
    PopupInsertion objectMenu_;
    QPointer<QMenu> insertedMenu_;
};
