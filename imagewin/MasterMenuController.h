// The master menu commands of an image window: switching dark subtraction
// and flat correction, loading a dark, flat or bias from a file, saving a
// master, removing it, editing its weight and description, keeping its image
// with the evaluations, and decoding a raw master dark. The file work is the
// window's and the document's. It adds its rows to the window's commands.
#pragma once

#include <exception>

#include "shell/CommandTable.h"

class BitmapView;
class ImageDocument;
class QObject;

class MasterMenuController {
public:
    explicit MasterMenuController(BitmapView& view) : view_(view) {}

    static const CommandTable<MasterMenuController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    // Switches the master in force; without one it is loaded from a file.
    void CmToggleMaster(int id, int code, QObject* sender);
    void CeToggleMaster(CommandEnabler& ce);
    void CmLoadMaster(int id, int code, QObject* sender);
    void CmSaveMaster(int id, int code, QObject* sender);
    void CmRemoveMaster(int id, int code, QObject* sender);
    void CmMasterWeight(int id, int code, QObject* sender);
    void CmMasterDescription(int id, int code, QObject* sender);
    void CmKeepMasterFile(int id, int code, QObject* sender);
    void CeKeepMasterFile(CommandEnabler& ce);
    void CmDecodeBayerDark(int id, int code, QObject* sender);
    void CeMasterNeeded(CommandEnabler& ce);
    ImageDocument& Doc();

    static const CommandRow<MasterMenuController> kRows[];

    BitmapView& view_;
};
