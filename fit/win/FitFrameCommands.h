// The fit window's command table: every command of the menus 9300 and 9301
// and of the view's context menus with its handler (where the command is
// built here) and its enabler; the fit plots go to their own commands. Rows
// without a handler show disabled. Beside it the window's exchange:
// curves exported to sets or the clipboard, the whole fit copied and
// pasted, data files loaded, the comment, the file information and the
// files dropped on the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/TextImportSettings.h"
#include "fit/FitDataLoad.h"
#include "fit/FitScriptPort.h"
#include "shell/CommandTable.h"

class FitFrame;
class FitPlotCommands;
class QObject;
class WindowImportHost;
struct LoadFileRequest;

class FitFrameCommands : public FitDataLoadHost, public FitWindowActions {
public:
    static constexpr const char* kDropQuestion =
        "In einem Fit-Fenster kann immer nur eine Datei geöffnet werden!\n"
        "Sollen die Dateien stattdessen in neue Fenster oder Datensätze geladen werden?";

    explicit FitFrameCommands(FitFrame& frame);
    ~FitFrameCommands() override;

    bool Handle(int id, int code, QObject* sender);
    bool Enable(CommandEnabler& ce);
    static bool Knows(int id);
    static bool Handles(int id);
    static std::vector<CommandRange> Ranges();

    // kind 0 data, 1 model curve, 2 difference; true when done.
    bool ExportCurve(int kind, bool toClipboard);
    // 1 when something was pasted.
    int Paste(bool showErrors);
    // The data file (null: chosen in the dialog "Datensatz laden (*.xdf)")
    // with the data set index (-1: asked); errors are shown.
    void LoadData(const char* name, int32_t index);
    // UM_LOADFILE of the file information.
    intptr_t OnLoadFile(int wParam, const LoadFileRequest& request);
    // Files dropped on the window: one opens here; of several, the user
    // sends them to the client or opens the first.
    void DropFiles(const std::vector<std::string>& names);
    // A recent folder: the fit open dialog starts there; cancelled, the
    // user keeps the folder as the working folder or the old name.
    void RecentDirectory(int command);
    TextImportSettings& TextOptions() { return textOptions_; }

    // ---- FitWindowActions (the command language's requests)
    bool CopyFit() override;
    bool PasteFit() override { return Paste(false) != 0; }
    void ShowDialog(int32_t show) override;
    int32_t SetIterationCount(int32_t n) override;
    // The model choice comes with the fit dialogs.
    // The model list of the fit dialogs, as 9315 without showing the dialog.
    bool ChooseModel() override;
    void ModelSwitched() override;
    bool LoadTextData(const std::string& path, const TextImportSettings* options) override;
    bool SetAxis(const AxisRequest& r, AxisValues& values) override;
    bool SetAxisText(const AxisRequest& r, const std::string& text) override;
    bool ChoosePlot(FitPlotOptions& options) override;
    int32_t MakeFitPlot(FitPlotOptions& options) override;
    FitPlotCommands& Plots() { return *plots_; }

    // ---- FitDataLoadHost
    TextImportUi* TextUi() override;
    int ImportSheetRange(const std::string& path, SheetImport& sheet, std::string& error) override;

    // ---- handlers
    void CmRecompute(int id, int code, QObject* sender);
    void CmHelp(int id, int code, QObject* sender);
    void CmOpenFit(int id, int code, QObject* sender);
    void CmSaveFit(int id, int code, QObject* sender);
    void CmFileInfo(int id, int code, QObject* sender);
    void CmLoadModel(int id, int code, QObject* sender);
    void CmLoadData(int id, int code, QObject* sender);
    void CmTransferSet(int id, int code, QObject* sender);
    void CmExportCurve(int id, int code, QObject* sender);
    void CmExportPlotObject(int id, int code, QObject* sender);
    void CmPlotFit(int id, int code, QObject* sender);
    void CmAddToPlot(int id, int code, QObject* sender);
    void CmPrintDirect(int id, int code, QObject* sender);
    void CmComment(int id, int code, QObject* sender);
    void CmRangeDialog(int id, int code, QObject* sender);
    void CmLogAxis(int id, int code, QObject* sender);
    void CmFitLimits(int id, int code, QObject* sender);
    void CmLimitOptions(int id, int code, QObject* sender);
    void CmAxisScaling(int id, int code, QObject* sender);
    void CmCurveStyle(int id, int code, QObject* sender);
    void CmCopyFit(int id, int code, QObject* sender);
    void CmPaste(int id, int code, QObject* sender);
    void CmFitCurve(int id, int code, QObject* sender);
    void CmDifference(int id, int code, QObject* sender);
    void CmDiagramObject(int id, int code, QObject* sender);
    // ---- enablers
    void CeEnabled(CommandEnabler& ce);
    void CeModelMenu(CommandEnabler& ce);
    void CeLogAxis(CommandEnabler& ce);
    void CeLimitOptions(CommandEnabler& ce);
    void CeFitCurve(CommandEnabler& ce);
    void CeDifference(CommandEnabler& ce);
    void CeModelCurves(CommandEnabler& ce);
    void CePaste(CommandEnabler& ce);
    void CeDiagramObject(CommandEnabler& ce);

private:
    static const CommandRow<FitFrameCommands> kRows[];
    static const CommandTable<FitFrameCommands> kTable;

    FitFrame& frame_;
    TextImportSettings textOptions_;
    std::unique_ptr<WindowImportHost> textUi_;
    std::unique_ptr<FitPlotCommands> plots_;
};
