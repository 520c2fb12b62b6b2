// The client's save and export commands: the choice of the sets, then the
// exports with their file names and comment dialogs.
#include "app/Quelmo.h"

#include "app/ProductBoxes.h"
#include "base/IndexList.h"
#include "platform/WinDefs.h"
#include "data/XdfEntryType.h"
#include "ui/DSetSelDialog.h"
#include "ui/FileInfoOpener.h"
#include "ui/TextExportDialog.h"

bool Quelmo::SelectSets(IndexList& out, int mode)
{
    DSetSelDialog dialog(this, &sets_, out, mode);
    return dialog.Execute() == IDOK && out.Count() > 0 && OfferGridObjects(out);
}

// The file information, whose data sets, arrays, projects and layer names
// the client loads.
void Quelmo::CmFileInfo(int, int, QObject*)
{
    FileInfoRequest request;
    request.owner = this;
    request.loadableTypes = {XdfDataSet, XdfArray, XdfStoreSet, XdfProject, XdfLayerNames, XdfUserButton};
    request.section = "Client";
    request.mode = 1;
    OpenFileInfo(request);
}

void Quelmo::CmSaveSets(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 2))
        (void)exports_.SaveSets(sets);
}

void Quelmo::CmExportText(int, int, QObject*)
{
    TextExportChoice choice;
    if (!AskTextExport(this, choice))
        return;
    IndexList sets;
    if (!SelectSets(sets, 2))
        return;
    TextFrame frame;
    frame.separator = choice.separator.c_str();
    (void)exports_.ExportText(3, sets, choice.arrangement, choice.flags, frame);
}

void Quelmo::CmExportImages(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 4))
        (void)exports_.ExportImages(nullptr, 6, sets);
}

void Quelmo::CmExportSpreadsheet(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 0))
        (void)exports_.ExportSpreadsheet(3, sets);
}

void Quelmo::CmExportAsyst(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 0))
        (void)exports_.ExportAsyst(sets);
}

// Plots need no export of their own: the box says how they reach other
// documents and offers to make one.
void Quelmo::CmExportPlotObject(int, int, QObject*)
{
    const char text[] =
        "Plots können als Objekte in fremde Dokumente eingebunden werden.\n"
        "Spezielles Exportieren ist dazu nicht notwendig, es genügt einen Plot zu erzeugen und\n"
        "in die Zwischenablage zu kopieren oder als '.dgm' Datei zu speichern.\n\n"
        "Das Einbinden unter einer anderen Applikation erfolgt dann durch eine Menü-Funktion der Art\n"
        "'Einfügen | Objekt | Quelmo-Diagramm'. (Weitere Informationen dazu können mit <Hilfe> abgerufen "
        "werden.)\n\n"
        "Soll aus den aktuellen Daten jetzt ein Plot erzeugt werden?\n";
    if (AskProduct(this, text, "Plot als Objekt exportieren", MB_YESNO) == IDYES)
        (void)RunPlotSelection();
}
