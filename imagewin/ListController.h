// The commands of the image window's "Bilder-Liste" menu that work on the
// whole list: renaming, copying and moving the files, removing entries by rule (all, unmarked,
// missing, duplicate, a range, unaligned, too high a mismatch), marking and
// unmarking by mismatch, shift, rotation and match rating, resetting and
// fixing the order. The logic is imagedoc/ListCommands.h; this controller
// asks and reports, and adds its rows to the window's commands.
#pragma once

#include <exception>

#include "shell/CommandTable.h"

#include "platform/DesktopTrash.h"

class BitmapView;
class ImageList;
class QObject;
class RecycleBin;

class ListController {
public:
    explicit ListController(BitmapView& view) : view_(view) {}

    static const CommandTable<ListController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);
    // Where removed entries' files go: the desktop's trash unless another
    // bin is given (null: the desktop's again).
    void SetRecycleBin(RecycleBin* bin) { bin_ = bin; }

private:
    void CmRenameListFiles(int id, int code, QObject* sender);
    void CmCopyMoveListFiles(int id, int code, QObject* sender);
    void CmRemoveEntries(int id, int code, QObject* sender);
    void CmRemoveRange(int id, int code, QObject* sender);
    void CmRemoveUnaligned(int id, int code, QObject* sender);
    void CmRemoveHighMismatch(int id, int code, QObject* sender);
    void CmMarkEntries(int id, int code, QObject* sender);
    void CmFixOrder(int id, int code, QObject* sender);
    void CmSelectByRating(int id, int code, QObject* sender);
    void CmSelectByMismatch(int id, int code, QObject* sender);
    void CmSelectByShift(int id, int code, QObject* sender);
    void CeListActive(CommandEnabler& ce);
    void CeHasUnaligned(CommandEnabler& ce);

    ImageList& List();
    // The frame marked modified and the title updated.
    void Changed();

    static const CommandRow<ListController> kRows[];

    RecycleBin& Bin() { return bin_ ? *bin_ : trash_; }

    BitmapView& view_;
    DesktopTrash trash_;
    RecycleBin* bin_ = nullptr;
};
