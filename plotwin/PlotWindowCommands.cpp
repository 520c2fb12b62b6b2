// The plot window's command table and the handlers of the commands built
// so far (see PlotWindowCommands.h).
#include "plotwin/PlotWindowCommands.h"

#include <QMdiSubWindow>
#include <memory>
#include <string>

#include "base/IndexList.h"
#include "data/ColorPalette.h"
#include "diagram/Diagram.h"
#include "plot/PlotClipboard.h"
#include "plot/PlotMouse.h"
#include "plot/PlotCommands.h"
#include "plot/PlotPageCommands.h"
#include "diagram/UndoHistory.h"
#include "platform/HelpPort.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagSort.h"
#include "plotwin/DiagStyleDialog.h"
#include "plotwin/DiagWindowWidget.h"
#include "plotwin/PlotDialogs.h"
#include "plotwin/ArrangeDialog.h"
#include "plotwin/PlotMenu.h"
#include "plotwin/PlotWidget.h"
#include "shell/AppPrinter.h"
#include "shell/ChildCommands.h"
#include "shell/DMDIChild.h"
#include "shell/RecentMenu.h"
#include "ui/ControlFuncs.h"
#include "ui/DragListDialog.h"
#include "ui/FileInfoOpener.h"
#include "ui/InputDialogs.h"
#include "ui/ListSelDialog.h"
#include "ui/MessageBoxes.h"

namespace {

using P = PlotWindowCommands;

// Unlike the constants below it, this is the number of a command in the table and not a help
// topic; its handler shows kPlotWindowCommandsHelpTopic.
constexpr int kWindowHelp = 11702;
constexpr int kPlotWindowCommandsHelpTopic = 4310;
constexpr int kOrderHelpTopic = 4581;
constexpr int kUndoLevelsHelpTopic = 6833;
constexpr int kPlotObjectHelpTopic = 4320;

// The rows with handlers take the rule of their menu row.
constexpr CommandRow<P> Do(int id, void (P::*handler)(int, int, QObject*))
{
    return Command<P>(id, handler, &P::CeRule);
}
constexpr CommandRow<P> DoRange(int first, int last, void (P::*handler)(int, int, QObject*))
{
    // Both ends belong to the range, and its commands share one handler, which tells them apart by
    // the id it receives: 6824 to 6827 are four commands of CmExportMetafile.
    return Commands<P>(first, last, handler, &P::CeRule);
}

// Rows of one diagram chosen from a list of "Diagramm %d"; -1 when none or
// several were chosen.
int ChooseOneDiagram(PlotWidget& view, const std::string& caption, const char* prompt)
{
    const int n = view.diagrams.Count();
    if (n == 0)
        return -1;
    IndexList chosen;
    EnumListGenerator rows("Diagramm %d", n, view.diagrams.GetCurrentIndex());
    ListSelDialog dialog(&view, chosen, rows, caption.c_str(), prompt, 0, LSF_AUTOSINGLE);
    if (dialog.Execute() != IDOK || chosen.Count() != 1)
        return -1;
    // The list shows the diagrams in their order, so the row is the diagram's index counted from
    // 0: "Diagramm 3" is 2.
    return chosen.At(0);
}

}  // namespace

// Running, enabling and looking up a command all go through these rows. The ones made with Do and
// DoRange share CeRule, which finds the rule for a command by its number, so a new number needs a
// fitting rule as well as a row. Several handlers switch on the id and do nothing for a number
// they have no case for, so widening a range here also means adding to the handler.
const CommandRow<P> PlotWindowCommands::kRows[] = {
    // "&Datei"
    Do(6811, &P::CmNewPlot),
    Do(6812, &P::CmLoadPlot),
    Do(6813, &P::CmSavePlot),
    Do(6814, &P::CmLoadElements),
    Do(6819, &P::CmSaveDiagrams),
    Do(6823, &P::CmExportPlotObject),
    DoRange(6824, 6827, &P::CmExportMetafile),
    Do(6845, &P::CmFileInfo),
    Do(6846, &P::CmPrint),
    // "&Bearbeiten"
    Do(6830, &P::CmUndo),
    Do(6831, &P::CmRedo),
    Do(6671, &P::CmEditMarked),
    Do(6672, &P::CmCopyMarked),
    Do(6673, &P::CmCutMarked),
    Do(6674, &P::CmDeleteMarked),
    Do(6675, &P::CmPaste),
    Do(6832, &P::CmCopyPlot),
    Do(6836, &P::CmMarkDiagram),
    DoRange(6837, 6838, &P::CmCurve),
    DoRange(6678, 6679, &P::CmCaptureSettings),
    Do(6833, &P::CmUndoLevels),
    // "&Ploteinstellungen"
    Do(6912, &P::CmDiagramDialog),
    DoRange(6913, 6914, &P::CmView),
    Do(6915, &P::CmDiagramDialog),
    DoRange(6917, 6920, &P::CmView),
    Do(6921, &P::CmDescription),
    Do(6922, &P::CmStandardPalette),
    Do(6923, &P::CmSaveDefaults),
    // "D&iagramm"
    Do(6891, &P::CmChooseDiagram),
    Do(6893, &P::CmNewDiagram),
    Do(6897, &P::CmDeleteDiagrams),
    Do(6898, &P::CmOrderDiagrams),
    DoRange(6900, 6903, &P::CmDiagramDialog),
    Do(6904, &P::CmDiagramComment),
    Do(CM_CLIENTTARGETPLOT, &P::CmTargetDiagram),
    // "&Achsen"
    Do(6941, &P::CmAxisDialog),
    Do(CM_PLOT_FITAXES, &P::CmDiagramCommand),
    Do(6944, &P::CmCurveDialog),
    Do(CM_PLOT_EXCHANGEXY, &P::CmDiagramCommand),
    Do(6946, &P::CmAxisDialog),
    DoRange(CM_PLOT_TICKS_INSIDE, CM_PLOT_TICKS_ALL, &P::CmDiagramCommand),
    DoRange(CM_PLOT_GRID_OFF, CM_PLOT_GRID_INTERMEDIATE, &P::CmDiagramCommand),
    // "&Kurven" (with 6676, the lines of an object's description, and 6680)
    Do(6676, &P::CmDescriptionLine),
    Do(6680, &P::CmCurve),
    Do(6681, &P::CmCopyPoint),
    Do(6711, &P::CmCurveDialog),
    DoRange(6713, 6722, &P::CmCurve),
    Do(6723, &P::CmCurveDialog),
    DoRange(6742, 6743, &P::CmCurveDialog),
    Do(6744, &P::CmCurveDialog),
    DoRange(6746, 6747, &P::CmCurve),
    Do(6748, &P::CmAxisDialog),
    Do(6749, &P::CmCurve),
    DoRange(6770, 6773, &P::CmCurve),
    DoRange(6775, 6780, &P::CmCurve),
    Do(6782, &P::CmCurve),
    DoRange(6785, 6786, &P::CmCurve),
    Command<P>(6787),
    DoRange(6788, 6793, &P::CmCurve),
    // "A&nsicht"
    DoRange(6881, 6882, &P::CmView),
    DoRange(6884, 6889, &P::CmView),
    Do(kWindowHelp, &P::CmWindowHelp),
};

// Defined after the rows it is built from, since static objects of one file are initialized in the
// order of their definitions.
const CommandTable<P> PlotWindowCommands::kTable{PlotWindowCommands::kRows};

bool PlotWindowCommands::Handle(int id, int code, QObject* sender)
{
    // The table is static and shared, so the object whose handler is to run is passed along.
    return kTable.Handle(*this, id, code, sender);
}

bool PlotWindowCommands::Enable(CommandEnabler& ce)
{
    return kTable.Enable(*this, ce);
}

bool PlotWindowCommands::Knows(int id)
{
    // A row is enough here, even one without a handler such as 6787.
    return kTable.Find(id) != nullptr;
}

bool PlotWindowCommands::Handles(int id)
{
    return kTable.Handles(id);
}

std::vector<CommandRange> PlotWindowCommands::Ranges()
{
    return kTable.Ranges();
}

// Sets the state of one menu item: it collects the inputs the rule may need, lets PlotCommandState
// judge them with the rule of this number, and passes the result to the enabler. Undo and redo
// also get their text here, since it depends on the step that would be undone or redone.
void PlotWindowCommands::CeRule(CommandEnabler& ce)
{
    PlotRuleInputs in;
    in.marked = view_.GetMarkedObject() != nullptr;
    // The clipboard is looked into for the paste command alone; for other commands canPaste keeps
    // its initial value.
    if (ce.id == 6675) {
        QtClipboardPort port(&view_);
        in.canPaste = PlotCanPaste(view_, port);
    }
    const CommandState s = PlotCommandState(view_, ce.id, PlotCommandRule(ce.id), in);
    ce.Enable(s.enabled);
    // Commands under other rules get no SetCheck call at all, not even one with false.
    if (PlotCommandRule(ce.id) == PlotRule::Check || PlotCommandRule(ce.id) == PlotRule::IX)
        ce.SetCheck(s.checked);
    std::string text;
    if (ce.id == 6830) {
        view_.UndoText(text);
        // The ampersand makes the first letter the access key, and the tab parts the label from
        // the shortcut: a text of "Verschieben" becomes "&Verschieben", a tab and "Strg+Z".
        ce.SetText("&" + text + "\tStrg+Z");
    } else if (ce.id == 6831) {
        view_.RedoText(text);
        ce.SetText("&" + text + "\tStrg+Shift+Z");
    }
}

// ---- "&Datei"

void PlotWindowCommands::CmNewPlot(int, int, QObject*)
{
    view_.NewPlot();
}

void PlotWindowCommands::CmLoadPlot(int, int, QObject*)
{
    view_.LoadPlotAsked();
}

void PlotWindowCommands::CmLoadElements(int, int, QObject*)
{
    view_.LoadElements();
}

void PlotWindowCommands::CmSavePlot(int, int, QObject*)
{
    view_.SavePlotAs();
}

// Plots reach other documents through the clipboard or a plot file: the box
// says so and offers to write this plot to a file.
void PlotWindowCommands::CmExportPlotObject(int, int, QObject*)
{
    const char text[] =
        "Plots können als Objekte in fremde Dokumente eingebunden werden. Spezielles Exportieren ist dazu nicht\n"
        "notwendig, es genügt, einen Plot in die Zwischenablage zu kopieren (mit 'Bearbeiten | Alles kopieren')\n"
        "oder mit der Funktion 'Datei | Plot speichern' als '.dgm' Datei zu speichern.\n\n"
        "Das Einbinden unter einer anderen Applikation erfolgt dann durch eine Menü-Funktion der Art\n"
        "'Einfügen | Objekt | Quelmo-Diagramm'. (Weitere Informationen dazu können mit <Hilfe> abgerufen werden.)\n\n"
        "Soll dieser Plot jetzt in eine Datei geschrieben werden?\n";
    // Yes leads into the same save as the menu's own command, with its file dialog and
    // description.
    if (MsgBoxHelp(&view_, kPlotObjectHelpTopic, text, "Plot als Objekt exportieren", MB_YESNO) == IDYES)
        view_.SavePlotAs();
}

void PlotWindowCommands::CmSaveDiagrams(int, int, QObject*)
{
    view_.ChooseAndSaveDiagrams();
}

// ---- "&Bearbeiten"

void PlotWindowCommands::CmUndo(int, int, QObject*)
{
    view_.Undo();
}

void PlotWindowCommands::CmRedo(int, int, QObject*)
{
    view_.Redo();
}

void PlotWindowCommands::CmCaptureSettings(int id, int, QObject*)
{
    // The row of this handler covers 6678 and 6679 only, so the other branch stands for 6679.
    if (id == 6678)
        AskDiagCaptureRange(&view_, view_);
    else
        AskDiagHitTolerance(&view_, view_);
}

void PlotWindowCommands::CmUndoLevels(int, int, QObject*)
{
    // A negative depth is shown as 0 to fit the dialog's range of 0 to 100. The dialog works on
    // this local copy, which reaches the window only after OK.
    int32_t depth = GetUndoDepth() < 0 ? 0 : GetUndoDepth();
    IntInputDialog dialog("Anzahl 'Rückgängig' einstellen", "Maximale Anzahl von Wiederherstellungsebenen:", &depth,
                          0, 100, kUndoLevelsHelpTopic, &view_);
    if (dialog.Execute() == IDOK)
        view_.SetUndoLevels(depth);
}

// ---- the marked object and the clipboard

void PlotWindowCommands::CmEditMarked(int, int, QObject*)
{
    // Without a marked object nothing happens. The message is for an object that is marked but for
    // which OpenObjectDialog returns false.
    if (const DiagObjRef* r = view_.GetMarkedObject())
        if (!OpenObjectDialog(view_, *r))
            ErrorBoxHelp(&view_, "Das ausgewählte Element kann nicht als Ganzes bearbeitet werden!", kPlotWindowCommandsHelpTopic);
}

void PlotWindowCommands::CmCopyMarked(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    // A null pointer means success; otherwise it is the message to show. Cutting below reports in
    // the same way.
    if (const char* error = view_.CopyMarkedObject(port))
        ErrorBoxHelp(&view_, error, kPlotWindowCommandsHelpTopic);
}

void PlotWindowCommands::CmCutMarked(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    if (const char* error = PlotCutMarked(view_, port))
        ErrorBoxHelp(&view_, error, kPlotWindowCommandsHelpTopic);
    // Runs after a failure too, so the view is brought up to date whatever became of the marked
    // object.
    view_.View().Sync();
}

void PlotWindowCommands::CmDeleteMarked(int, int, QObject*)
{
    PlotDeleteMarked(view_, false);
    view_.View().Sync();
}

void PlotWindowCommands::CmPaste(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    PlotPaste(view_, port, true);
    view_.View().Sync();
}

void PlotWindowCommands::CmCopyPlot(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    if (!CopyPlotToClipboard(view_, port))
        ErrorBoxHelp(&view_, "Kann Plot nicht kopieren!", kPlotWindowCommandsHelpTopic);
}

void PlotWindowCommands::CmMarkDiagram(int, int, QObject*)
{
    const int i = ChooseOneDiagram(view_, view_.BuildTitle("Diagrammauswahl : ", true),
                                   "Diagramm, das markiert werden soll, aus&wählen:");
    // A negative index means that no single diagram was chosen, and the mark then stays as it is.
    if (i >= 0)
        PlotMarkDiagram(view_, i);
    view_.View().Sync();
}

// ---- "&Ploteinstellungen" and "A&nsicht"

void PlotWindowCommands::CmView(int id, int, QObject*)
{
    // The id goes on unchanged, since the handler serves several ranges of rows and
    // RunPlotViewCommand tells the commands apart.
    RunPlotViewCommand(view_, id);
}

void PlotWindowCommands::CmDescription(int, int, QObject*)
{
    std::string text = view_.Page().Settings().Name();
    // The dialog edits a copy, so a cancelled one leaves the page's name and its modified flag
    // alone.
    if (view_.EditComment(text, "Plot-Beschreibung bearbeiten", false) < 0)
        return;
    view_.Page().Settings().SetName(text);
    view_.SetModified(true);
    // Comes after SetName, so that the caption is updated when the new name is already in place.
    view_.UpdateCaption(nullptr);
}

void PlotWindowCommands::CmStandardPalette(int, int, QObject*)
{
    if (view_.Ask("Einträge in der Palette der Linienfarben durch Vorgabewerte ersetzen?", "Standard-Palette",
                  false) != PlotAnswer::Yes)
        return;
    // A default-constructed palette supplies the standard colours that replace the page's own.
    const ColorPalette standard;
    view_.Page().Settings().SetPalette(&standard);
    // The palette belongs to the page and not to one diagram, so no diagram is named.
    view_.DiagramChanged(nullptr);
}

void PlotWindowCommands::CmSaveDefaults(int, int, QObject*)
{
    view_.SaveDefaults();
}

// ---- "D&iagramm"

void PlotWindowCommands::CmChooseDiagram(int, int, QObject*)
{
    const int row = ChooseOneDiagram(view_, view_.BuildTitle("Diagrammauswahl : ", true),
                                     "Bearbeite Diagramm:\n(Schnellauswahl mit Alt-1,2,.. Alt +, Alt -)");
    if (row >= 0)
        view_.SelectDiagram(row, false);
}

void PlotWindowCommands::CmNewDiagram(int, int, QObject*)
{
    // Starts as null and is filled through the pointer given to the dialog. The dialog's own
    // result is not looked at: what AddNewDiagram returns for this pointer decides whether there
    // is something to select.
    Diagram* made = nullptr;
    DiagStyleDialog dialog(&view_, &made, DT_2D, nullptr, true);
    dialog.Execute();
    // The new diagram is the last one: with three diagrams afterwards, index 2 is selected.
    if (view_.AddNewDiagram(made))
        view_.SelectDiagram(view_.diagrams.Count() - 1, true);
}

void PlotWindowCommands::CmDeleteDiagrams(int, int, QObject*)
{
    const int n = view_.diagrams.Count();
    if (n == 0)
        return;
    std::vector<int> chosen;
    // A single diagram needs no list, so a confirmation takes its place; both ways deliver the
    // indices to delete in chosen.
    if (n == 1) {
        chosen = view_.ConfirmDeleteSingle();
    } else {
        IndexList rows;
        EnumListGenerator generator("Diagramm %d", n, view_.diagrams.GetCurrentIndex());
        ListSelDialog dialog(&view_, rows, generator, "Diagramm(e) löschen:",
                             "Diagramme, die gelöscht werden sollen, aus&wählen:", 0, LSF_AUTOSINGLE);
        // A cancelled dialog leaves chosen empty, and then nothing is deleted.
        if (dialog.Execute() == IDOK)
            chosen.assign(rows.Items().begin(), rows.Items().end());
    }
    // The indices go over in one call, since deleting the diagrams one by one would shift the
    // indices of those behind.
    if (!chosen.empty())
        view_.DeleteDiagrams(chosen);
}

void PlotWindowCommands::CmOrderDiagrams(int, int, QObject*)
{
    // With fewer than two diagrams there is no order to change.
    if (view_.diagrams.Count() < 2)
        return;
    // Declared before the dialog, which keeps a pointer to it, so that it also lives longer.
    DiagSort sort(view_);
    DragListDialog dialog(&view_, &sort, "Reihenfolge, in der die Diagramme übereinander liegen, ordnen:",
                          kOrderHelpTopic);
    // Set before Execute so that it holds while the dialog runs. Nothing is applied after the
    // dialog closes, so the new order has to be carried out through sort itself.
    sort.flags |= DragListData::Immediate;
    dialog.Execute();
}

void PlotWindowCommands::CmDiagramComment(int, int, QObject*)
{
    view_.EditDiagramComment(view_.diagrams.GetCurrentIndex(), false);
}

void PlotWindowCommands::CmTargetDiagram(int, int, QObject*)
{
    // Stored before the frame is told, so that the index is current when the frame handles
    // CM_MAKETARGETPLOT. Without a frame of that type only the index changes.
    view_.diagrams.target = view_.diagrams.GetCurrentIndex();
    if (auto* frame = AsDMDIChild(view_.parentWidget()))
        frame->HandleCommand(CM_MAKETARGETPLOT, CM_CLIENTTARGETPLOT, nullptr);
}

void PlotWindowCommands::CmDiagramDialog(int id, int, QObject*)
{
    // The ids come from three rows, 6900 to 6903, 6912 and 6915; the default branch ignores others
    // without a message.
    switch (id) {
    case 6900: OpenLayoutDialog(view_); break;
    case 6901: RunArrangeDialog(view_); break;
    case 6902: OpenLabelsDialog(view_, 0); break;
    case 6903: OpenLegendDialog(view_, -1); break;
    case 6912: OpenPageFontDialog(view_); break;
    case 6915: OpenPageLayoutDialog(view_); break;
    default: break;
    }
}

// ---- "&Achsen"

void PlotWindowCommands::CmAxisDialog(int id, int, QObject*)
{
    switch (id) {
    case 6941: EditAxis(view_, -1); break;
    case 6946: ManageAxes(view_); break;
    // Listed with the curve commands in the table but handled here, since it joins curves to axes.
    case 6748: AssignCurvesToAxes(view_); break;
    default: break;
    }
}

// ---- the settings dialogs of curves

void PlotWindowCommands::CmCurveDialog(int id, int, QObject*)
{
    switch (id) {
    case 6711: ShowCurveDialog(view_, 0, 0); break;
    // Opens the same dialog as 6711 and differs only in the last argument; its row stands with the
    // axis commands.
    case 6944: ShowCurveDialog(view_, 0, 32); break;
    case 6723: OpenExtraDataDialog(view_); break;
    case 6744: OpenErrorBarDialog(view_); break;
    case 6742: OpenFreeTextsDialog(view_, 0, 0); break;
    case 6743: OpenPolynomDialog(view_, 0); break;
    default: break;
    }
}

void PlotWindowCommands::CmDiagramCommand(int id, int, QObject*)
{
    const std::string error = RunPlotDiagramCommand(view_, id);
    // An empty string means that the command worked; otherwise it is the text of the message,
    // shown under a title that names the plot.
    if (!error.empty())
        view_.ShowError(error, view_.BuildTitle("Fehler in ", true));
}

void PlotWindowCommands::CmWindowHelp(int, int, QObject*)
{
    ShowHelpTopic(&view_, kPlotWindowCommandsHelpTopic);
}

// The file information on diagram files; the objects the page takes come
// back as UM_LOADFILE.
void PlotWindowCommands::CmFileInfo(int, int, QObject*)
{
    FileInfoRequest request;
    // The owner is the window that receives the load requests, which end in OnLoadFile.
    request.owner = &view_;
    request.loadableTypes = PlotWindow::LoadableTypes();
    request.section = "PlotWin";
    request.mode = 3;
    OpenFileInfo(request);
}

void PlotWindowCommands::CmPrint(int, int, QObject*)
{
    // A missing printer needs no check here, because Print answers null with its own error box.
    view_.Print(GetAppPrinter(), true);
}

void PlotWindowCommands::CmExportMetafile(int id, int, QObject*)
{
    // 6824 file, 6825 file in high resolution, 6826 clipboard, 6827
    // clipboard in high resolution.
    static constexpr uint32_t kFlags[] = {1, 3, 0, 2};
    // The row lets only 6824 to 6827 through, so the index runs from 0 to 3. For 6825 it is 1,
    // which gives 3: bit 0 for a file and bit 1 for high resolution. A wider range in the rows
    // would need more entries in kFlags.
    view_.ExportMetafile(kFlags[id - 6824]);
}

// ---- the lines of the context menu

void PlotWindowCommands::CmDescriptionLine(int, int, QObject*)
{
    OpenDescriptionDialog(view_);
}

void PlotWindowCommands::CmCopyPoint(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    // The clipboard is emptied before the text is set, so that no older format stays beside it,
    // and it is closed only if it could be opened. When opening fails, its contents stay as they
    // are.
    if (port.Open()) {
        port.Empty();
        port.SetText(DiagWindow::PointCopyText());
        port.Close();
    }
}
