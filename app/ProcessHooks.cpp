// The process-wide hooks installed and undone together (see ProcessHooks.h).
#include "app/ProcessHooks.h"

#include "app/FileInfoDialog.h"
#include "app/ImageSetClient.h"
#include "data/ClipboardTransfer.h"
#include "diagram/DiagExprEvaluator.h"
#include "diagram/PlotFile.h"
#include "image/ImageGeometry.h"
#include "imagewin/AlignDialog.h"
#include "imagewin/DataSetController.h"
#include "plotwin/DiagStyleDialog.h"
#include "plotwin/DiagramTemplate.h"
#include "plotwin/PlotDialogs.h"
#include "script/CmdRun.h"
#include "script/CmdSetFormula.h"
#include "script/DiagExprEval.h"
#include "spreadsheet/SheetApplication.h"
#include "stack/ArrayResample.h"
#include "ui/FileInfoOpener.h"
#include "ui/NumberText.h"

#include <QApplication>

#include <cstdint>
#include <memory>
#ifdef ORV_WITH_OFFICE
#include "app/OfficeStartProgress.h"
#include "platform/office/OpenOfficeCalc.h"
#include "platform/office/UnoOffice.h"
#endif

namespace {

// A numeric field's formula, evaluated without context into a double.
const char* EvalFieldFormula(const char* text, double& result)
{
    return EvalExpression(text, nullptr, &result, 0);
}

// The client's data sets for the image windows while connected, and the
// number of the connection, so that the end of a client replaced since
// leaves the later one's sets in force.
struct ImageSetHook {
    std::unique_ptr<ImageSetClient> sets;
    uint64_t connection = 0;
};

ImageSetHook& ImageSets()
{
    static ImageSetHook hook;
    return hook;
}

// The image windows lose the connected data sets before they go.
void DropImageDataSets()
{
    ImageSetHook& hook = ImageSets();
    if (!hook.sets)
        return;
    SetImageDataSetClient(nullptr);
    hook.sets.reset();
}

#ifdef ORV_WITH_OFFICE
// The spreadsheet application of the program: the office's Calc.
SpreadSheetApp& OfficeSheetApplication()
{
    static OpenOfficeCalc calc(UnoOffice::Shared());
    return calc;
}
#endif

} // namespace

ProcessHooks::ProcessHooks()
{
    // Master frames of another size are scaled by any factor through the
    // stacking accumulator.
    SetScaleResampler(&ResampleImageArray);
    // Expressions inside diagram texts and label formats go through the
    // command language, and so do the formulas of numeric fields.
    InstallDiagExprEvaluator();
    SetFormulaEvaluator(EvalFieldFormula);
    SetArrayFormulaEvaluator(EvalSetFormula);
    // Diagrams, curves and plots of xdf files reach the clipboard through
    // the plot records' own copy.
    SetPlotRecordCopier(&CopyPlotRecord);
    // The windows open the file information through this opener.
    SetFileInfoOpener([](const FileInfoRequest& request) { ShowFileInfoDialog(request); });
    // The new-diagram dialog loads its templates from plot files.
    InstallDiagramTemplateLoader();
    // The manual alignment's exclamation sound.
    AlignDialog::beepHook = [] { QApplication::beep(); };
    // Double-clicks on diagram objects and the printable diagram window
    // open the diagram settings dialogs.
    InstallPlotDialogs();
#ifdef ORV_WITH_OFFICE
    // Workbooks are read and written through the office's Calc; its start
    // shows in a progress dialog.
    SetSheetApplication(&OfficeSheetApplication());
    UnoOffice::Shared().Connection().runStart = [](OfficeConnection& c) { return RunOfficeStartInProgress(c); };
#endif
}

ProcessHooks::~ProcessHooks()
{
    DropImageDataSets();
    AlignDialog::beepHook = nullptr;
    UninstallPlotDialogs();
#ifdef ORV_WITH_OFFICE
    // The office the program started ends with it, while Qt still runs.
    SetSheetApplication(nullptr);
    UnoOffice::Shared().Connection().runStart = nullptr;
    OfficeSheetApplication().Release();
    UnoOffice::Shared().Shutdown();
#endif
    DiagStyleDialog::SetTemplateLoader(nullptr);
    SetFileInfoOpener(nullptr);
    SetPlotRecordCopier(nullptr);
    SetArrayFormulaEvaluator(nullptr);
    SetFormulaEvaluator(nullptr);
    SetDiagExprEvaluator(nullptr);
    SetScaleResampler(nullptr);
}

void ProcessHooks::ConnectImageDataSets(DataSetStore& store, ImportHost& host, QObject& owner)
{
    DropImageDataSets();
    ImageSetHook& hook = ImageSets();
    hook.sets = std::make_unique<ImageSetClient>(store, host);
    const uint64_t mine = ++hook.connection;
    SetImageDataSetClient(hook.sets.get());
    QObject::connect(&owner, &QObject::destroyed, [mine] {
        if (ImageSets().connection == mine)
            DropImageDataSets();
    });
}
