// The client's file commands: loading and saving sets, the file
// information, the imports of the import menu (text, ASYST, characteristic
// curves, images, workbooks, binary formats) through the client's loader,
// and the exports with the choice of the sets, their file names and comment
// dialogs.
#pragma once

#include "app/ClientController.h"

class DataLoader;
class IndexList;

class ClientFileCommands : public ClientController {
public:
    explicit ClientFileCommands(Quelmo& client);

    static const CommandTable<ClientFileCommands> kTable;

    // The set choice of the save and export commands (DSetSelDialog in the
    // list kind mode); true when confirmed with at least one set that the
    // client's OfferGridObjects let go.
    bool SelectSets(IndexList& out, int mode);

private:
    void CmLoadSets(int id, int code, QObject* sender);
    void CmImportAuto(int id, int code, QObject* sender);
    void CmImportText(int id, int code, QObject* sender);
    void CmImportAsyst(int id, int code, QObject* sender);
    void CmImportIVCurve(int id, int code, QObject* sender);
    void CmImportSpreadsheet(int id, int code, QObject* sender);
    // 7169 and 7171: an image file, a file in a binary format into sets.
    void CmImportImage(int id, int code, QObject* sender);
    void CmImportBinary(int id, int code, QObject* sender);
    void CmSaveSets(int id, int code, QObject* sender);
    void CmFileInfo(int id, int code, QObject* sender);
    void CmExportText(int id, int code, QObject* sender);
    void CmExportImages(int id, int code, QObject* sender);
    void CmExportSpreadsheet(int id, int code, QObject* sender);
    void CmExportAsyst(int id, int code, QObject* sender);
    void CmExportPlotObject(int id, int code, QObject* sender);

    static const CommandRow<ClientFileCommands> kRows[];

    DataLoader& loader_;
};
