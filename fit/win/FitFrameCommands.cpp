/*
 * Carries out the menu commands, file drops, clipboard exchange and imports of the curve-fit
 * window. An id is looked up in one table that names its handler and, where the state matters, its
 * enabler; both work on the frame's document, view and dialogs and keep little state of their own.
 * Loads from the menu, from stored entries and from the data dialog meet in LoadData, and pastes
 * meet in Paste. Steps that may bring or remove a model call SwitchMenu afterwards, because the
 * frame's menu id in turn decides whether saving is enabled.
 */
#include "fit/win/FitFrameCommands.h"

#include <QApplication>
#include <QWidget>

#include "data/ClipFormat.h"
#include "data/DataLoader.h"
#include "data/XtdClipbdFile.h"
#include "data/FileIo.h"
#include "data/WindowSetPort.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "diagram/Diagram.h"
#include "fit/FitDocument.h"
#include "fit/FitModelChoice.h"
#include "fit/FitPlots.h"
#include "fit/FitTransfers.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitFrameDialogs.h"
#include "fit/win/FitPlotCommands.h"
#include "fit/win/FitSheetRange.h"
#include "fit/win/FitWindow.h"
#include "platform/Commands.h"
#include "platform/HelpPort.h"
#include "platform/MessagePayload.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "shell/FileDrop.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "shell/RecentMenu.h"
#include "shell/WindowQueries.h"
#include "ui/ControlFuncs.h"
#include "ui/FileInfoOpener.h"
#include "ui/MessageBoxes.h"
#include "ui/SheetRangePrompts.h"
#include "ui/WindowImportHost.h"
#include "ui/WindowServices.h"

namespace {

using F = FitFrameCommands;

constexpr int kHelpTopic = 8201, kHelpTopicCaptured = 8202;
constexpr int kPlotObjectHelp = 4320;
constexpr const char* kPasteCaption = "Fehler beim Einfügen";
constexpr const char* kPlotObjectText =
    "Plots können als Objekte in fremde Dokumente eingebunden werden.\n"
    "Spezielles Exportieren ist dazu nicht notwendig, es genügt einen Plot zu erzeugen und\n"
    "in die Zwischenablage zu kopieren oder als '.dgm' Datei zu speichern.\n\n"
    "Das Einbinden unter einer anderen Applikation erfolgt dann durch eine Menü-Funktion der Art\n"
    "'Einfügen | Objekt | Quelmo-Diagramm'. (Weitere Informationen dazu können mit <Hilfe> abgerufen werden.)\n\n"
    "Soll aus den aktuellen Daten jetzt ein Plot erzeugt werden?\n";
constexpr const char* kLoadDataTitle = "Datensatz laden (*.xdf)";
constexpr const char* kBadIndex = "Ungültiger Objektindex!";
constexpr const char* kWrongType = "Objekte dieses Typs können nicht in Fits verwendet werden!";

}  // namespace

// Each row ties an id or an inclusive range to a handler and perhaps an enabler. Handlers shared
// by several ids tell the variants apart by number, so renumbering a row also means changing the
// handler and enabler that decode it, such as CmExportCurve and CeModelCurves.
const CommandRow<F> FitFrameCommands::kRows[] = {
    Command<F>(FitWindow::kRecomputeCommand, &F::CmRecompute),
    Command<F>(11702, &F::CmHelp),
    // "&Datei"
    Command<F>(9311, &F::CmOpenFit, &F::CeEnabled),
    Commands<F>(9312, 9313, &F::CmSaveFit, &F::CeModelMenu),
    Command<F>(9314, &F::CmFileInfo),
    Command<F>(9315),  // the model choice comes with the fit dialogs
    Command<F>(9316, &F::CmLoadModel),
    Command<F>(9318, &F::CmLoadData),
    Commands<F>(9319, 9320, &F::CmTransferSet),
    Commands<F>(9322, 9324, &F::CmExportCurve, &F::CeModelCurves),
    Command<F>(9325, &F::CmExportPlotObject),
    Command<F>(9330),  // the plot options
    Command<F>(9331, &F::CmPlotFit),
    Command<F>(9332, &F::CmAddToPlot),
    Command<F>(9350, &F::CmPrintDirect),
    // "&Bearbeiten"
    Commands<F>(9358, 9360),  // the fit dialogs
    Command<F>(9361, &F::CmRangeDialog),
    Command<F>(9362, &F::CmComment),
    Command<F>(9364),         // point density
    Commands<F>(9366, 9367, &F::CmLogAxis, &F::CeLogAxis),
    Command<F>(9370, &F::CmFitLimits),
    Commands<F>(9371, 9372, &F::CmLimitOptions, &F::CeLimitOptions),
    Command<F>(9373, &F::CmAxisScaling),
    Command<F>(9374, &F::CmCurveStyle),
    Commands<F>(9377, 9379, &F::CmExportCurve, &F::CeModelCurves),
    Command<F>(9380, &F::CmCopyFit),
    Command<F>(9381, &F::CmPaste),  // always open: an empty clipboard is answered by the paste
    Command<F>(9382),         // the model description
    Command<F>(9383, &F::CmFitCurve, &F::CeFitCurve),
    Command<F>(9384, &F::CmDifference, &F::CeDifference),
    Command<F>(9385, &F::CmLimitOptions, &F::CeLimitOptions),
    // The marked object of the diagram.
    Commands<F>(DiagFitWidget::kEditCommand, DiagFitWidget::kPasteCommand, &F::CmDiagramObject, &F::CeDiagramObject),
};

const CommandTable<F> FitFrameCommands::kTable{FitFrameCommands::kRows};

FitFrameCommands::FitFrameCommands(FitFrame& frame) : frame_(frame), plots_(std::make_unique<FitPlotCommands>(frame))
{
    // The text options keep the address of the document's data file, so the document must exist
    // before this object and outlive it. FitFrame declares document_ ahead of commands_, which
    // destroys the two in the right order.
    textOptions_.owner = &frame.Document().Data().dataFile;
}

FitFrameCommands::~FitFrameCommands() = default;

bool FitFrameCommands::Handle(int id, int code, QObject* sender)
{
    return kTable.Handle(*this, id, code, sender);
}

bool FitFrameCommands::Enable(CommandEnabler& ce)
{
    return kTable.Enable(*this, ce);
}

// Asks just for a row in the table, whereas Handles puts its own question to it: ids such as 9315
// and 9330 have a row but no handler of this class.
bool FitFrameCommands::Knows(int id)
{
    return kTable.Find(id) != nullptr;
}

bool FitFrameCommands::Handles(int id)
{
    return kTable.Handles(id);
}

std::vector<CommandRange> FitFrameCommands::Ranges()
{
    return kTable.Ranges();
}

// ---- the exchange

bool FitFrameCommands::ExportCurve(int kind, bool toClipboard)
{
    FitDocument& doc = frame_.Document();
    // Kind 1 is the model curve, 2 the difference and 0 the data, as CmExportCurve passes them.
    FitCurveExport curve;
    if (!FitCurveForExport(doc, kind, curve))
        return false;
    // The clipboard branch returns from here, so the set port below is not needed for a copy.
    if (toClipboard) {
        QtClipboardPort port(&frame_);
        if (const char* error = PutFitCurveOnClipboard(curve, port)) {
            doc.ShowError(error);
            return false;
        }
        return true;
    }
    SetArrays arrays;
    arrays.x = curve.x;
    arrays.y = curve.y;
    arrays.name = curve.title;
    SetTransfer r;
    WindowSetPort* sets = TheWindowSets();
    // A missing set port and a refused store end in the same message.
    if (!sets || !sets->StoreArrays(-2, arrays, r)) {
        doc.ShowError("Datentransfer nicht möglich!");
        return false;
    }
    // The store call can succeed and still yield no set; that counts as not exported but brings no
    // message, and there is no index to activate.
    if (r.code == -1 || r.index < 0)
        return false;
    // The client shows the set it stored.
    sets->ActivateChangedSet(r.index);
    return true;
}

bool FitFrameCommands::CopyFit()
{
    QtClipboardPort port(&frame_);
    if (const char* error = CopyFitToClipboard(frame_.Document(), port)) {
        frame_.Document().ShowError(error);
        return false;
    }
    return true;
}

// A negative value leaves the fit dialog and the frame alone. 0 closes the dialog and hides the
// frame, unless the view is visible in its layer; 1 opens the dialog and shows the frame. Any
// other positive value, such as 2, opens the dialog without touching the frame's visibility.
void FitFrameCommands::ShowDialog(int32_t show)
{
    // The dialog command toggles: it runs when the dialog is not yet as asked.
    if (show >= 0 && (show != 0) != frame_.Dialogs().IsFitDialogOpen())
        frame_.Dialogs().ShowFitDialog(false, false);
    if (show == 1)
        frame_.show();
    else if (show == 0 && !frame_.Window()->VisibleInLayer())
        frame_.hide();
}

int32_t FitFrameCommands::SetIterationCount(int32_t n)
{
    return frame_.Dialogs().SetIterationCount(n);
}

bool FitFrameCommands::ChooseModel()
{
    return ChooseFitModel(frame_.Document(), frame_.Dialogs(), false);
}

// The menu depends on whether a model exists, so it has to follow the switch.
void FitFrameCommands::ModelSwitched()
{
    frame_.SwitchMenu();
}

// Returns 1 when something was pasted and 0 otherwise. With showErrors false the fit's own error
// text is dropped, which lets callers paste without a message box.
int FitFrameCommands::Paste(bool showErrors)
{
    QtClipboardPort port(&frame_);
    FitWindow& view = *frame_.Window();
    // With a marked object the clipboard is the diagram's.
    if (view.GetMarkedObject())
        return view.Paste(port, showErrors) ? 1 : 0;
    std::string error;
    // The fit gets the first look at the clipboard. Content it does not want comes back as ToView
    // and goes to the diagram; a taken fit may change the model, hence the menu switch.
    switch (PasteIntoFit(frame_.Document(), port, error)) {
    case FitPaste::Pasted: frame_.SwitchMenu(); return 1;
    case FitPaste::ToView: return view.Paste(port, showErrors) ? 1 : 0;
    case FitPaste::Failed: break;
    }
    if (showErrors && !error.empty())
        frame_.Document().Questions().ShowError(error.c_str(), kPasteCaption);
    return 0;
}

// A null or empty name makes the user choose a file. The index goes to the loader unchanged: -1
// from the menu command, or an entry's ordinal from OnLoadFile, with kFitStoreSetIndex set for a
// store set.
void FitFrameCommands::LoadData(const char* name, int32_t index)
{
    FitDocument& doc = frame_.Document();
    std::string path;
    if (name && *name) {
        path = name;
    } else {
        std::string error, caption;
        const int32_t handle = OpenDataFileDialog(doc.Data().dataFile, kLoadDataTitle, path, error, caption);
        // No handle together with an empty error text ends the command silently; a message appears
        // just when the dialog supplied a text.
        if (handle <= 0) {
            if (!error.empty())
                doc.Questions().FileError(path.c_str(), error.c_str(), caption.c_str());
            return;
        }
        // The dialog's handle is not used for loading. The closer releases it at the end of this
        // block, before LoadFitDataFile gets the file by its path.
        HandleCloser closer(handle);
    }
    // The data file object takes the new name before the load starts, since the same object
    // reports a load error below.
    doc.Data().dataFile.SetName(path.c_str(), 0);
    const std::string error = LoadFitDataFile(doc, path.c_str(), index, textOptions_, *this);
    if (!error.empty())
        doc.Data().dataFile.ShowErrorCaption(error.c_str(), nullptr);
}

// With wParam 2 the stored fit at the index is copied and the result is 1 or 0. With wParam 0 and
// kind 2 a single entry is loaded; every other combination opens the whole file. The last two
// return 0 whether or not they succeed, so that 0 says nothing about the outcome.
intptr_t FitFrameCommands::OnLoadFile(int wParam, const LoadFileRequest& request)
{
    FitDocument& doc = frame_.Document();
    if (wParam == 2)
        return doc.CopyStoredFit(request.fileName.c_str(), static_cast<uint32_t>(request.index)) ? 1 : 0;
    if (wParam != 0 || request.kind != 2) {
        doc.OpenFile(request.fileName.c_str());
        frame_.SwitchMenu();
        return 0;
    }
    const char* error = nullptr;
    uint16_t type = 0;
    int32_t ordinal = -1;
    {
        // This first pass just turns the entry index into a type and an ordinal. The file is
        // closed again before the loaders below get it by name.
        xdfile f;
        error = f.Open(request.fileName.c_str(), 0);
        // The sign is tested before the cast, because -1 would become 4294967295 as unsigned.
        // LastEntry is itself a valid index. An index outside the range leaves ordinal at -1,
        // which is reported as a bad index below.
        if (!error && request.index >= 0 && static_cast<uint32_t>(request.index) <= f.LastEntry()) {
            type = f.GetEntryType(static_cast<uint32_t>(request.index));
            ordinal = f.GetOrdinal(request.index, type);
        }
        (void)f.Close(false);
    }
    // An error from opening the file takes precedence over the index message.
    if (!error && ordinal < 0)
        error = kBadIndex;
    if (!error) {
        // These three types are also the loadableTypes CmFileInfo offers; a type added in one
        // place needs the other as well.
        switch (type) {
        case XdfDataSet: LoadData(request.fileName.c_str(), ordinal); break;
        case XdfCurveFit:
            doc.LoadModelAsk(request.fileName.c_str(), ordinal, 0);
            frame_.SwitchMenu();
            break;
        // Data sets and store sets both go through LoadData, so the added flag is what tells the
        // loader which kind the ordinal refers to.
        case XdfStoreSet: LoadData(request.fileName.c_str(), ordinal | kFitStoreSetIndex); break;
        default: error = kWrongType; break;
        }
    }
    if (error)
        FileErrorBox(&frame_, request.fileName.c_str(), error, nullptr, 0);
    return 0;
}

void FitFrameCommands::DropFiles(const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    // The frame stays disabled while the question is open and the files are handled. Every path
    // from here must reach the setEnabled(true) at the end, so an early return would leave the
    // window dead.
    frame_.setEnabled(false);
    bool open = true;
    // One file is opened without asking. With several, Yes hands the whole list to the main
    // window, No opens just the first one here, and Cancel does nothing.
    if (names.size() > 1) {
        const int answer = MessageBoxPadded(&frame_, kDropQuestion, "Dateien öffnen", MB_ICONQUESTION | MB_YESNOCANCEL);
        if (answer == IDYES) {
            const FileDropRecord record{names};
            // The message carries an id for the lent record, not the record itself. Both objects
            // end with this block, so the receiver must be finished with them when the send
            // returns.
            const LentPayload<const FileDropRecord> lent(record);
            SendToMainWindow(&frame_, UM_LOADDROPPEDFILES, lent.WordId(), 1, STM_CLIENT);
        }
        open = answer == IDNO;
    }
    if (open) {
        if (QWidget* top = frame_.window())
            top->activateWindow();
        frame_.Document().OpenFile(names[0].c_str());
        frame_.SwitchMenu();
    }
    frame_.setEnabled(true);
}

void FitFrameCommands::RecentDirectory(int command)
{
    FitDocument& doc = frame_.Document();
    std::string dir;
    if (!TheRecentMenus().HandleDirCommand(&frame_, RL_FIT, command, dir) || dir.empty())
        return;
    // Asked before anything is changed, so a refusal here leaves the fit file's name and folder as
    // they were.
    if (!doc.AskSaveModel("Soll das aktuelle Fit-Modell vor dem Öffnen einer Datei gespeichert werden?"))
        return;
    // The open dialog works on the document's own fitFile, so its name and folder are kept to undo
    // the change if nothing comes of it.
    const std::string oldName = doc.Files().fitFile.GetName();
    const std::string oldDir = doc.Files().fitFile.InitialDirectory();
    doc.Files().fitFile.SetName("", XFileData::kSetEmpty);
    doc.Files().fitFile.SetInitialDirectory(dir.c_str());
    if (doc.Files().fitFile.RunMultiSelect("Fitmodell und -daten laden (*.fmo)")) {
        // A copy of the name is passed on, so the text stays valid even if loading renames
        // fitFile.
        const std::string chosen = doc.Files().fitFile.GetName();
        doc.LoadModel(chosen.c_str(), -1, 0);
        frame_.SwitchMenu();
        return;
    }
    // Reached when no file was chosen. Yes keeps the new folder with an empty file name and resets
    // the document; any other answer falls through to restoring the old values.
    if (MessageBoxPadded(&frame_, "Soll das aus der Liste gewählte Verzeichnis als aktuelles Arbeitsverzeichnis verwendet werden?",
                         "Verzeichnisauswahl", MB_ICONQUESTION | MB_YESNO) == IDYES) {
        doc.ResetAfterModelChange(true);
        return;
    }
    // An empty name has to be set with kSetEmpty, as above: an old name of "" goes back with that
    // flag, "a.fmo" with 0.
    doc.Files().fitFile.SetName(oldName.c_str(), oldName.empty() ? XFileData::kSetEmpty : 0);
    doc.Files().fitFile.SetInitialDirectory(oldDir.c_str());
}

// Made on the first text import and then reused; this object keeps ownership of the returned host.
TextImportUi* FitFrameCommands::TextUi()
{
    if (!textUi_)
        textUi_ = std::make_unique<WindowImportHost>(&frame_);
    return textUi_.get();
}

int FitFrameCommands::ImportSheetRange(const std::string& path, SheetImport& sheet, std::string& error)
{
    return ImportFitSheetRange(&frame_, path, sheet, error);
}

// ---- handlers

void FitFrameCommands::CmRecompute(int, int, QObject*)
{
    frame_.Document().RecomputeCurves();
}

void FitFrameCommands::CmHelp(int, int, QObject*)
{
    QWidget* view = frame_.Window();
    // While the view holds the mouse grab, help opens a different topic from the usual one.
    ShowHelpTopic(&frame_, QWidget::mouseGrabber() == view ? kHelpTopicCaptured : kHelpTopic);
}

void FitFrameCommands::CmOpenFit(int, int, QObject*)
{
    frame_.Document().OpenFit();
    // Runs whatever OpenFit did, so the menu also fits after a cancelled or failed opening.
    frame_.SwitchMenu();
}

void FitFrameCommands::CmSaveFit(int id, int, QObject*)
{
    frame_.Document().SaveFit(id == 9313, 0, true);
}

void FitFrameCommands::CmFileInfo(int, int, QObject*)
{
    FileInfoRequest request;
    request.owner = &frame_;
    // The same entry types that OnLoadFile can load one by one.
    request.loadableTypes = {XdfDataSet, XdfStoreSet, XdfCurveFit};
    request.section = "Fit";
    request.mode = 2;
    OpenFileInfo(request);
}

void FitFrameCommands::CmLoadModel(int, int, QObject*)
{
    frame_.Document().LoadModelCommand();
    frame_.SwitchMenu();
}

void FitFrameCommands::CmLoadData(int, int, QObject*)
{
    LoadData(nullptr, -1);
}

void FitFrameCommands::CmTransferSet(int id, int, QObject*)
{
    FitClient* client = frame_.DataClient();
    // Without a client there is nowhere to transfer to, and the command does nothing, without a
    // message. With one, a null result means success.
    if (!client)
        return;
    if (const char* error = client->TransferDataSet(-3, id == 9320))
        frame_.Document().ShowError(error);
}

void FitFrameCommands::CmExportCurve(int id, int, QObject*)
{
    // 9322/9377 the model curve, 9323/9378 the difference, 9324/9379 the data.
    const bool clipboard = id >= 9377;
    // The menu order differs from the kinds of ExportCurve. For 9378, k is 1 and kind 2, the
    // difference, goes to the clipboard; for 9324, k is 2 and becomes kind 0, the data, stored as
    // a set.
    const int k = clipboard ? id - 9377 : id - 9322;
    ExportCurve(k == 2 ? 0 : k + 1, clipboard);
}

void FitFrameCommands::CmExportPlotObject(int, int, QObject*)
{
    if (MsgBoxHelp(&frame_, kPlotObjectHelp, kPlotObjectText, "Plot als Objekt exportieren", MB_YESNO) == IDYES)
        plots_->PlotFit();
}

void FitFrameCommands::CmPlotFit(int, int, QObject*)
{
    plots_->PlotFit();
}

void FitFrameCommands::CmAddToPlot(int, int, QObject*)
{
    plots_->AddFitToPlot();
}

// Returns true when the text was taken without an error. Text that was not taken also gives false,
// and if no error text came back the user sees nothing.
bool FitFrameCommands::LoadTextData(const std::string& path, const TextImportSettings* options)
{
    FitDocument& doc = frame_.Document();
    if (path.empty())
        return false;
    doc.Data().dataFile.SetName(path.c_str(), 0);
    bool taken = false;
    const std::string error = LoadFitTextFile(doc, path.c_str(), textOptions_, options, TextUi(), &taken);
    if (!error.empty())
        doc.Data().dataFile.ShowErrorCaption(error.c_str(), nullptr);
    return taken && error.empty();
}

bool FitFrameCommands::SetAxis(const AxisRequest& r, AxisValues& values)
{
    return frame_.Window()->SetAxisFromRequest(r, values);
}

bool FitFrameCommands::SetAxisText(const AxisRequest& r, const std::string& text)
{
    // The qualified call runs DiagPrnWin's version even where FitWindow has one of its own.
    return frame_.Window()->DiagPrnWin::SetAxisText(r, text);
}

bool FitFrameCommands::ChoosePlot(FitPlotOptions& options)
{
    return plots_->ChoosePlot(options);
}

int32_t FitFrameCommands::MakeFitPlot(FitPlotOptions& options)
{
    return plots_->MakeFitPlot(options);
}

void FitFrameCommands::CmPrintDirect(int, int, QObject*)
{
    FitWindow& view = *frame_.Window();
    // 1 prints the view and 2 opens a new plot window with a copy; any other answer leaves without
    // doing anything.
    switch (view.AskPrintMode()) {
    case 1: view.Print(); return;
    case 2: {
        // A copy of the view's diagram, its data its own, titled by the fit.
        auto copy = std::make_unique<Diagram>(view.diagram, false);
        // The title must be set before the diagram is moved into NewFitPlot, since copy is empty
        // afterwards.
        copy->SetTitle(frame_.Document().Files().description);
        if (!plots_->NewFitPlot(std::move(copy)))
            frame_.Document().ShowError(kFitPlotNoWindow);
        return;
    }
    default: return;
    }
}

void FitFrameCommands::CmRangeDialog(int, int, QObject*)
{
    frame_.OpenRangeDialog(nullptr);
}

void FitFrameCommands::CmComment(int, int, QObject*)
{
    FitDocument& doc = frame_.Document();
    // The dialog edits a local copy, so a cancelled one leaves the document's description
    // untouched. EditComment requires the checked argument, but its value is not read here.
    std::string text = doc.Files().description;
    bool checked = false;
    const std::string caption = "Kommentar zu " + frame_.Window()->ViewTitle();
    if (!doc.Questions().EditComment(text, checked, "", nullptr, caption.c_str()))
        return;
    doc.SetDescription(text.c_str());
}

void FitFrameCommands::CmLogAxis(int id, int, QObject*)
{
    // 9366 is axis 0 and 9367 axis 1; CeLogAxis uses the same mapping, so the check mark belongs
    // to the axis being toggled.
    frame_.Window()->ToggleLogAxis(id == 9366 ? 0 : 1);
    frame_.Window()->Refresh(true);
}

void FitFrameCommands::CmFitLimits(int, int, QObject*)
{
    // Also with fixed limits.
    frame_.Window()->DiagPrnWin::FitAxes(false);
    frame_.Window()->Refresh(true);
}

// The final branch stands for 9385, the one remaining id the table sends here. Any further id
// given to this handler would toggle the exact limits too, and CeLimitOptions decodes its ids the
// same way.
void FitFrameCommands::CmLimitOptions(int id, int, QObject*)
{
    FitWindow& v = *frame_.Window();
    if (id == 9371)
        v.ToggleFixedLimits();
    else if (id == 9372)
        v.ToggleAutoLayout();
    else
        v.ToggleExactLimits();
    v.Refresh(true);
}

void FitFrameCommands::CmAxisScaling(int, int, QObject*)
{
    frame_.Window()->ShowAxisScalingDialog(true, 0, false);
}

void FitFrameCommands::CmCurveStyle(int, int, QObject*)
{
    frame_.Window()->ShowCurveStyleDialog(true, 0, 0);
}

void FitFrameCommands::CmCopyFit(int, int, QObject*)
{
    CopyFit();
}

void FitFrameCommands::CmPaste(int, int, QObject*)
{
    Paste(true);
}

void FitFrameCommands::CmFitCurve(int, int, QObject*)
{
    frame_.Document().ToggleFitCurve(true);
    frame_.Window()->Refresh(true);
}

void FitFrameCommands::CmDifference(int, int, QObject*)
{
    frame_.Document().ToggleDifference();
    frame_.Window()->Refresh(true);
}

void FitFrameCommands::CmDiagramObject(int id, int, QObject*)
{
    // Paste is kept apart from the other object commands because the clipboard may hold something
    // for the fit; the shared Paste decides between the fit and the diagram.
    if (id == DiagFitWidget::kPasteCommand) {
        Paste(true);
        return;
    }
    frame_.Window()->HandleFitDiagramCommand(id);
}

// ---- enablers

void FitFrameCommands::CeEnabled(CommandEnabler& ce)
{
    ce.Enable(true);
}

void FitFrameCommands::CeModelMenu(CommandEnabler& ce)
{
    // Reads the menu in use rather than the model: 9300 is the menu with a model. Saving therefore
    // follows the model just as far as SwitchMenu is called after each change.
    ce.Enable(frame_.MenuId() == 9300);
}

void FitFrameCommands::CeLogAxis(CommandEnabler& ce)
{
    const DiagPrnWin::ItemState s = frame_.Window()->EnableLogAxis(ce.id == 9366 ? 0 : 1);
    ce.Enable(s.enabled);
    ce.SetCheck(s.checked);
}

void FitFrameCommands::CeLimitOptions(CommandEnabler& ce)
{
    const FitWindow& v = *frame_.Window();
    ce.Enable(true);
    ce.SetCheck(ce.id == 9371 ? v.FixedLimitsChecked() : ce.id == 9372 ? v.AutoLayoutChecked() : v.ExactLimitsChecked());
}

void FitFrameCommands::CeFitCurve(CommandEnabler& ce)
{
    const FitDocument& doc = frame_.Document();
    const bool shown = (doc.Display().displayFlags & FitDisplay::kShowModel) != 0;
    // A curve still flagged as shown keeps the command enabled without a model, so that it can be
    // switched off again.
    ce.Enable(doc.Model() != nullptr || shown);
    ce.SetCheck(shown);
}

void FitFrameCommands::CeDifference(CommandEnabler& ce)
{
    const FitDocument& doc = frame_.Document();
    const bool shown = (doc.Display().displayFlags & FitDisplay::kShowDiff) != 0;
    // The same rule as for the model curve, on the difference flag.
    ce.Enable(doc.Model() != nullptr || shown);
    ce.SetCheck(shown);
}

void FitFrameCommands::CeModelCurves(CommandEnabler& ce)
{
    // The data go out always, the model and difference curves with a model.
    const bool data = ce.id == 9324 || ce.id == 9379;
    ce.Enable(data || frame_.Document().Model() != nullptr);
}

void FitFrameCommands::CePaste(CommandEnabler& ce)
{
    QtClipboardPort port(&frame_);
    // Format 0 counts as pastable; a negative result means nothing on the clipboard fits.
    ce.Enable(GetPastableClipFormat(port) >= 0);
}

void FitFrameCommands::CeDiagramObject(CommandEnabler& ce)
{
    // This is how CePaste gets used: the object's paste command follows the clipboard, while 9381
    // has no enabler in the table.
    if (ce.id == DiagFitWidget::kPasteCommand) {
        CePaste(ce);
        return;
    }
    frame_.Window()->EnableFitDiagramCommand(ce);
}
