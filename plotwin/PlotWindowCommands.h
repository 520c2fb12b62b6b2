// The plot window's command table: every command of menu 6800 with its
// handler (where the command is built) and its enabling rule. Commands whose
// handling comes with other parts of the program have rows without handler
// and show disabled. The frame hands the view's commands to this table.
#pragma once

#include <vector>

#include "shell/CommandTable.h"

class PlotWidget;
class QObject;

class PlotWindowCommands {
public:
    explicit PlotWindowCommands(PlotWidget& view) : view_(view) {}

    // Runs the command's handler; false when the table has no row for it.
    bool Handle(int id, int code, QObject* sender);
    // Sets the command's state; false when the table has no row for it.
    bool Enable(CommandEnabler& ce);
    static bool Knows(int id);
    static bool Handles(int id);
    static std::vector<CommandRange> Ranges();

    // ---- handlers
    void CmNewPlot(int id, int code, QObject* sender);
    void CmLoadPlot(int id, int code, QObject* sender);
    void CmLoadElements(int id, int code, QObject* sender);
    void CmSavePlot(int id, int code, QObject* sender);
    void CmExportPlotObject(int id, int code, QObject* sender);
    void CmSaveDiagrams(int id, int code, QObject* sender);
    void CmUndo(int id, int code, QObject* sender);
    void CmRedo(int id, int code, QObject* sender);
    void CmUndoLevels(int id, int code, QObject* sender);
    void CmCaptureSettings(int id, int code, QObject* sender);
    void CmEditMarked(int id, int code, QObject* sender);
    void CmCopyMarked(int id, int code, QObject* sender);
    void CmCutMarked(int id, int code, QObject* sender);
    void CmDeleteMarked(int id, int code, QObject* sender);
    void CmPaste(int id, int code, QObject* sender);
    void CmCopyPlot(int id, int code, QObject* sender);
    void CmMarkDiagram(int id, int code, QObject* sender);
    void CmView(int id, int code, QObject* sender);
    void CmDescription(int id, int code, QObject* sender);
    void CmStandardPalette(int id, int code, QObject* sender);
    void CmSaveDefaults(int id, int code, QObject* sender);
    void CmChooseDiagram(int id, int code, QObject* sender);
    void CmNewDiagram(int id, int code, QObject* sender);
    void CmDeleteDiagrams(int id, int code, QObject* sender);
    void CmOrderDiagrams(int id, int code, QObject* sender);
    void CmDiagramComment(int id, int code, QObject* sender);
    void CmDiagramCommand(int id, int code, QObject* sender);
    void CmWindowHelp(int id, int code, QObject* sender);
    void CmTargetDiagram(int id, int code, QObject* sender);
    void CmFileInfo(int id, int code, QObject* sender);
    void CmPrint(int id, int code, QObject* sender);
    void CmExportMetafile(int id, int code, QObject* sender);
    // The layout, labels, legend, page and font dialogs, the arrangement,
    // and the axis dialogs (PlotDialogs.h).
    void CmDiagramDialog(int id, int code, QObject* sender);
    void CmAxisDialog(int id, int code, QObject* sender);
    // The settings dialogs of curves (PlotDialogs.h).
    void CmCurveDialog(int id, int code, QObject* sender);
    // The "&Kurven" commands (PlotCurveCommands.cpp).
    void CmCurve(int id, int code, QObject* sender);
    void CmDescriptionLine(int id, int code, QObject* sender);
    void CmCopyPoint(int id, int code, QObject* sender);
    // ---- the enabler of every row with a handler: the command's rule
    void CeRule(CommandEnabler& ce);

private:
    PlotWidget& view_;
    static const CommandRow<PlotWindowCommands> kRows[];
    static const CommandTable<PlotWindowCommands> kTable;
};
