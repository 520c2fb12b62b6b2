// The crop commands of an image window: editing the crop margins (18335)
// and taking them from the active section (18337), with the crop dialog,
// the adaptation dialog after a change and the choices of both kept for
// the session. It adds its rows to the window's commands.
#pragma once

#include <exception>
#include <memory>

#include "imagedoc/CropCommands.h"
#include "shell/CommandTable.h"

class BitmapView;
class QObject;
class ViewMasterHost;
class QWidget;

// Help topics of the two dialogs.
inline constexpr int kCropDialogHelp = 7672;
inline constexpr int kCropAdaptHelp = 6540;

// The crop dialog over m (fields limited by limits, none: the empty range
// the numeric edits take as 0 .. 65535) with the minimum-size item; false
// on Cancel.
bool AskCropMargins(QWidget* parent, CropMargins& m, const CropLimits& limits, bool& keepMinimum);
// The adaptation dialog: the items not offered are shown disabled and
// keep their value; false on Cancel.
bool AskCropAdaptation(QWidget* parent, const CropAdaptOffer& offer, CropAdaptChoices& choices);
// Over an image that is not from a file, the question whether to go on;
// true to go on.
bool AskCropOnNonFileImage(BitmapView& view);

class CropController {
public:
    // Serves the document's adaptation to new margins (the removal of the
    // bad-pixel map sets them back to none), and connects the document's
    // masters to the window.
    explicit CropController(BitmapView& view);
    ~CropController();

    static const CommandTable<CropController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

    // The crop dialog (from the active section with fromSection) and what
    // follows a change.
    void CmEditCrop(bool fromSection);
    // The margins now into masters, list and sections after asking; false
    // when the user cancelled.
    bool AdaptToCropChange(const CropMargins& now);

private:
    void CmCropEdit(int id, int code, QObject* sender);
    void CeCropSection(CommandEnabler& ce);

    static const CommandRow<CropController> kRows[];

    BitmapView& view_;
    std::unique_ptr<ViewMasterHost> masterHost_;
};
