// What the curve commands need of a plot window with a screen: the client's
// answers about data sets, the curves' data editors (data grids over the
// curves' arrays, reporting back through their owner interface), the
// loading questions, the border-colour popup, and the messages about sets
// (changes and drops). One hidden helper per plot widget.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <set>

#include "plot/CurveCommands.h"
#include "plot/CurveFileLoad.h"
#include "platform/PWindow.h"
#include "shell/CommandTable.h"
#include "ui/grid/GridDialog.h"

class ColorPicker;
class WindowImportHost;
class PlotWidget;

class PlotCurveHost : public QWidget, public PWindow, public CurveHost, public GridDialogOwner, public CurveLoadUi {
public:
    // The plot widget's helper, made on first use.
    static PlotCurveHost& Of(PlotWidget& view);
    // The messages the helper serves for the plot widget.
    static bool Serves(unsigned msg);
    explicit PlotCurveHost(PlotWidget& view);
    ~PlotCurveHost() override;

    // UM_DATANOTIFY, UM_DROPSETS for the plot widget.
    intptr_t ViewMessage(unsigned msg, uintptr_t wParam, intptr_t lParam);
    // The picked border colour (the popup's notification).
    void HandleCommand(int id, int code, QObject* sender) override;
    // Opens the border-colour popup.
    void ShowBorderColors();

    // ---- CurveHost
    WindowSetPort* Sets() override;
    void OpenSetInputLater(int32_t set) override;
    void ShowSetLater(int32_t set) override;
    bool HasEditor(const Curve& c) const override;
    void FocusEditor(Curve& c) override;
    bool EditorMayClose(Curve& c) override;
    void CloseEditor(Curve& c) override;
    bool OpenEditor(Curve& c, const std::string& title) override;
    int EditorState(const Curve& c) const override;
    void EditorDataChanged(Curve& c, int state) override;
    GridDialog* EditorOf(const Curve& c) const;
    // The editor of a new blank curve ("Neue Kurve"): when it closes with
    // "Abbrechen" before any data were taken, the curve goes again.
    void EditingNewCurve(const Curve& c);

    // ---- GridDialogOwner
    bool ObjectRequest(GridRequest request, GridDataRecord& record) override;

    // ---- CurveLoadUi
    bool AskDimension(const std::string& caption, int& dim) override;
    int ImportSheetRange(const std::string& path, SheetImport& sheet) override;
    int AskSheetField(SheetFieldOptions& options, int result, bool keepEnabled) override;
    int AskSplitTargets() override;
    TextImportUi* TextUi() override;

private:
    // The colour picked in the border-colour popup; caught once by the table.
    void CmBorderColor(int id, int code, QObject* sender);
    static const CommandRow<PlotCurveHost> kRows[];
    static const CommandTable<PlotCurveHost> kTable;

    Curve* CurveOfEditor(const GridDialog* dialog) const;
    // The new blank curve whose editor was cancelled, deleted from its diagram.
    void DropNewCurve(Curve& c);

    PlotWidget& view_;
    std::map<const Curve*, QPointer<GridDialog>> editors_;
    // New blank curves whose editor is open and has taken no data yet.
    std::set<const Curve*> newCurves_;
    ColorPicker* picker_ = nullptr;
    uint32_t pickedColor_ = 0;
    std::unique_ptr<WindowImportHost> textUi_;
};
