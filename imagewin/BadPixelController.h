// The bad-pixel commands of an image window: loading the bad-pixel and crop
// file (18334), removing it (18336) and repairing the dark, bias and flat
// with it (18338-18340). The repair is imagedoc/BadPixelRepair.h. It adds
// its rows to the window's commands.
#pragma once

#include <exception>

#include "shell/CommandTable.h"

class BitmapView;
class QObject;

class BadPixelController {
public:
    explicit BadPixelController(BitmapView& view) : view_(view) {}

    static const CommandTable<BadPixelController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

    // Loads the bad-pixel and crop file the user chooses; over an image
    // that is not from a file only after the user agrees.
    void CmLoadBadPixelFile(int id, int code, QObject* sender);

private:
    void CmRemoveBadPixels(int id, int code, QObject* sender);
    void CeRemoveBadPixels(CommandEnabler& ce);
    void CmFillMasterBadPixels(int id, int code, QObject* sender);
    void CeFillMasterBadPixels(CommandEnabler& ce);

    static const CommandRow<BadPixelController> kRows[];

    BitmapView& view_;
};
