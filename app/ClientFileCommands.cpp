// The client's file commands (see ClientFileCommands.h).
#include "app/ClientFileCommands.h"

#include "app/ClientCommands.h"
#include "app/ProductBoxes.h"
#include "app/Quelmo.h"
#include "base/IndexList.h"
#include "data/AsciiFile.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "data/XdfEntryType.h"
#include "ui/DSetSelDialog.h"
#include "ui/FileInfoOpener.h"
#include "ui/TextExportDialog.h"

namespace {

using FileCmds = ClientFileCommands;

}  // namespace

// Maps the file menu's commands to handlers that gather the user's choices and leave the reading
// and writing to the client's loader, export and import services. Save and most export handlers
// first go through SelectSets and end quietly when it returns false. Most imports call
// RunImportCommand with a function that receives the opened file's handle and an ImportRequest;
// failures and cancellations are recorded in that request and not returned. A new command needs
// both a handler and a row here, since the table finds handlers through these rows alone.
const CommandRow<ClientFileCommands> ClientFileCommands::kRows[] = {
    Command<FileCmds>(CM_LOADSETS, &FileCmds::CmLoadSets),
    Command<FileCmds>(CM_FILEINFO, &FileCmds::CmFileInfo),
    Command<FileCmds>(CM_SAVESETS, &FileCmds::CmSaveSets),
    Command<FileCmds>(CM_IMPORTAUTO, &FileCmds::CmImportAuto),
    Command<FileCmds>(CM_IMPORTASYST, &FileCmds::CmImportAsyst),
    Command<FileCmds>(CM_IMPORTTEXT, &FileCmds::CmImportText),
    Command<FileCmds>(CM_IMPORTSPIRE, &FileCmds::CmImportIVCurve),
    Command<FileCmds>(CM_IMPORTIMAGE, &FileCmds::CmImportImage),
    Command<FileCmds>(CM_IMPORTEXCEL, &FileCmds::CmImportSpreadsheet),
    Command<FileCmds>(CM_IMPORTBINARY, &FileCmds::CmImportBinary),
    Command<FileCmds>(CM_EXPORTTEXT, &FileCmds::CmExportText),
    Command<FileCmds>(CM_EXPORTIMAGES, &FileCmds::CmExportImages),
    Command<FileCmds>(CM_EXPORTEXCEL, &FileCmds::CmExportSpreadsheet),
    Command<FileCmds>(CM_EXPORTASYST, &FileCmds::CmExportAsyst),
    Command<FileCmds>(CM_EXPORTPLOT, &FileCmds::CmExportPlotObject),
};

// Must stay below kRows, from which it is built: statics of one file are set up in the order of
// their definition.
const CommandTable<ClientFileCommands> ClientFileCommands::kTable{ClientFileCommands::kRows};

// The loader is bound once here, so the client must already have it when the controller is made
// and must keep it for the controller's life.
ClientFileCommands::ClientFileCommands(Quelmo& client) : ClientController(client), loader_(client.Loader()) {}

bool ClientFileCommands::SelectSets(IndexList& out, int mode)
{
    DSetSelDialog dialog(&client_, &sets_, out, mode);
    // The order matters: OfferGridObjects is asked only after OK and with at least one set in the
    // list, so a cancelled or empty choice never reaches it.
    return dialog.Execute() == IDOK && out.Count() > 0 && client_.OfferGridObjects(out);
}

// The file information, whose data sets, arrays, projects and layer names
// the client loads.
void ClientFileCommands::CmFileInfo(int, int, QObject*)
{
    FileInfoRequest request;
    request.owner = &client_;
    request.loadableTypes = {XdfDataSet, XdfArray, XdfStoreSet, XdfProject, XdfLayerNames, XdfUserButton};
    request.section = "Client";
    request.mode = 1;
    OpenFileInfo(request);
}

void ClientFileCommands::CmSaveSets(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 2))
        (void)client_.Exports().SaveSets(sets);
}

void ClientFileCommands::CmExportText(int, int, QObject*)
{
    TextExportChoice choice;
    // The text options come before the set choice; cancelling either one ends the command before
    // anything is exported.
    if (!AskTextExport(&client_, choice))
        return;
    IndexList sets;
    if (!SelectSets(sets, 2))
        return;
    TextFrame frame;
    // The frame only points at the characters of choice.separator, so choice must stay alive and
    // unchanged until ExportText has returned.
    frame.separator = choice.separator.c_str();
    (void)client_.Exports().ExportText(3, sets, choice.arrangement, choice.flags, frame);
}

void ClientFileCommands::CmExportImages(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 4))
        (void)client_.Exports().ExportImages(nullptr, 6, sets);
}

void ClientFileCommands::CmExportSpreadsheet(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 0))
        (void)client_.Exports().ExportSpreadsheet(3, sets);
}

void ClientFileCommands::CmExportAsyst(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 0))
        (void)client_.Exports().ExportAsyst(sets);
}

// Plots need no export of their own: the box says how they reach other
// documents and offers to make one.
void ClientFileCommands::CmExportPlotObject(int, int, QObject*)
{
    const char text[] =
        "Plots können als Objekte in fremde Dokumente eingebunden werden.\n"
        "Spezielles Exportieren ist dazu nicht notwendig, es genügt einen Plot zu erzeugen und\n"
        "in die Zwischenablage zu kopieren oder als '.dgm' Datei zu speichern.\n\n"
        "Das Einbinden unter einer anderen Applikation erfolgt dann durch eine Menü-Funktion der Art\n"
        "'Einfügen | Objekt | Quelmo-Diagramm'. (Weitere Informationen dazu können mit <Hilfe> abgerufen "
        "werden.)\n\n"
        "Soll aus den aktuellen Daten jetzt ein Plot erzeugt werden?\n";
    // Any answer other than Yes leaves without a plot.
    if (AskProduct(&client_, text, "Plot als Objekt exportieren", MB_YESNO) == IDYES)
        (void)client_.RunPlotSelection();
}

void ClientFileCommands::CmLoadSets(int, int, QObject*)
{
    // Differs from CmImportAuto only in the first argument, 10 here and 12 there; no file name is
    // given in either.
    loader_.LoadDataFileByName(10, nullptr, -1);
}

void ClientFileCommands::CmImportAuto(int, int, QObject*)
{
    loader_.LoadDataFileByName(12, nullptr, -1);
}

void ClientFileCommands::CmImportText(int, int, QObject*)
{
    loader_.RunImportCommand(1, "txt", "Text-Datei importieren (*.txt)", [this](int32_t handle, ImportRequest& r) {
        AsciiFile reader;
        // Attach returns null on success and otherwise an error text, which goes into the request;
        // the import and Detach are then skipped, as the reader has no file.
        if (const char* error = reader.Attach(handle)) {
            r.Fail(error);
            return;
        }
        // The import runs while the reader is attached to the handle; Detach follows before the
        // local reader goes out of scope.
        loader_.ImportTextFile(reader, r, loader_.ImportFile(), nullptr);
        (void)reader.Detach();
    });
}

void ClientFileCommands::CmImportAsyst(int, int, QObject*)
{
    loader_.RunImportCommand(2, "dat", "Asyst-Datei importieren (*.dat)",
                             [this](int32_t handle, ImportRequest& r) { loader_.ImportAsyst(handle, r); });
}

void ClientFileCommands::CmImportImage(int, int, QObject*)
{
    loader_.RunImportCommand(5, "bmp", "Bitmap-Grafik importieren (*.bmp, *.png, *.jpg, *.tif, *.avi)",
                             [this](int32_t, ImportRequest& r) {
                                 // The import works from the file name and ignores the handle. A
                                 // negative result without a recorded failure counts as cancelled:
                                 // -1 with Failed() false calls Cancel, while -1 with Failed()
                                 // true keeps the failure as it is.
                                 if (client_.ImportQuestions().ImportImageFile(r, r.fileName, 264) < 0 && !r.Failed())
                                     r.Cancel();
                             });
}

void ClientFileCommands::CmImportBinary(int, int, QObject*)
{
    loader_.RunImportCommand(6, "", "Datei im Binärformat importieren",
                             [this](int32_t handle, ImportRequest& r) { loader_.ImportBinary(handle, r, nullptr); });
}

void ClientFileCommands::CmImportIVCurve(int, int, QObject*)
{
    // Shares the number 2 and the "dat" extension with CmImportAsyst; the title and the loader
    // function make the difference.
    loader_.RunImportCommand(2, "dat", "Kennlinien-Datei importieren (*.dat)",
                             [this](int32_t handle, ImportRequest& r) { loader_.ImportIVCurve(handle, r); });
}

void ClientFileCommands::CmImportSpreadsheet(int, int, QObject*)
{
    loader_.RunImportCommand(4, "xls", "Excel Arbeitsmappe importieren (*.xls)", [this](int32_t, ImportRequest& r) {
        // Sets bit 0 and keeps the other flags, so 4 becomes 5. This must happen before the
        // request is passed on; the handle is not used here.
        r.importFlags |= 1;
        client_.ImportSpreadsheet(r);
    });
}
