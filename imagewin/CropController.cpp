// The crop commands (see CropController.h). The minimum-size item and the
// three adaptation choices are kept while the program runs.
#include "imagewin/CropController.h"
#include "imagewin/ViewMasterHost.h"

#include <cstdint>

#include "imagedoc/CropEdit.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

namespace {

using CropC = CropController;

} // namespace

// Leads the user through a change of the crop margins. CmEditCrop asks for margins until they pass
// the size check, has AdaptToCropChange offer to correct alignments and sections, and only then
// applies them and redraws; Cancel at either dialog ends it before the margins are applied.
// AdaptToCropChange also serves the document's masters, through the callback given to
// ViewMasterHost. The answers are kept in RememberedDialogs().frame and are the defaults next
// time.
bool AskCropMargins(QWidget* parent, CropMargins& m, const CropLimits& limits, bool& keepMinimum)
{
    const int32_t maxX = CropFieldMaximum(limits.width), maxY = CropFieldMaximum(limits.height);
    // Brings margins from outside the range to its nearest end, so the edits start with values
    // they accept: with a maximum of 50, -3 becomes 0 and 70 becomes 50.
    auto clamp = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    int32_t left = clamp(m.left, maxX), right = clamp(m.right, maxX);
    int32_t top = clamp(m.top, maxY), bottom = clamp(m.bottom, maxY);
    // The items bind to int32_t, so the bool travels as 0 or 1 and is turned back after OK.
    int32_t keep = keepMinimum;
    InputItem items[6];
    items[0].SetInt(InputItem::Int, 0, &left, 0, maxX);
    items[1].SetInt(InputItem::Int, 0, &right, 0, maxX);
    items[2].SetInt(InputItem::Int, 0, &top, 0, maxY);
    items[3].SetInt(InputItem::Int, 0, &bottom, 0, maxY);
    items[4].SetInt(InputItem::Int, 0, &keep, 0, 1);
    const AutoText texts[] = {
        {"&Links", 0},
        {"&Rechts", 0},
        {"Obe&n", 0},
        {"&Unten", 0},
        {"&Mindestgröße des Bildes automatisch einhalten", 1},
        {"Eingangsbilder zuschneiden (Crop):", 0},
        {nullptr, 0},
    };
    {
        AutoNEditDialog dialog(parent, DialogDescr{kCropDialogHelp, 0}, items, texts);
        dialog.Execute();
    }
    // On Cancel neither m nor keepMinimum has been written; the edits worked on the local copies.
    if (!AutoNEditOk())
        return false;
    m = CropMargins{left, right, top, bottom};
    keepMinimum = keep != 0;
    return true;
}

bool AskCropAdaptation(QWidget* parent, const CropAdaptOffer& offer, CropAdaptChoices& choices)
{
    int32_t adapt = choices.adaptAlignments, shift = choices.shiftSections, clip = choices.clipSections;
    InputItem items[4];
    // An item that is not offered gets the id -1 instead of 0. Its value still passes through the
    // local variable, so the remembered choice survives a dialog in which it could not be changed.
    items[0].SetInt(InputItem::Int, offer.adaptAlignments ? 0 : -1, &adapt, 0, 1);
    items[1].SetInt(InputItem::Int, offer.shiftSections ? 0 : -1, &shift, 0, 1);
    items[2].SetInt(InputItem::Int, offer.clipSections ? 0 : -1, &clip, 0, 1);
    const AutoText texts[] = {
        {"&Ausrichtung der Bilder an die neue Crop-Einstellung anpassen?", 1},
        {"Ausschnitte so &verschieben, dass sie nach der Crop-Änderung noch den gleichen Bildbereich zeigen?", 1},
        {"Ausschnitte an der &Crop-Kante abschneiden?\n   (Verhindert ungültige Einträge.)", 1},
        {"Ausrichtung und Ausschnitte korrigieren nach Crop-Änderung:", 0},
        {nullptr, 0},
    };
    {
        AutoNEditDialog dialog(parent, DialogDescr{kCropAdaptHelp, 0}, items, texts);
        dialog.Execute();
    }
    if (!AutoNEditOk())
        return false;
    choices = CropAdaptChoices{adapt != 0, shift != 0, clip != 0};
    return true;
}

bool AskCropOnNonFileImage(BitmapView& view)
{
    const ImageDocument& doc = view.Document();
    // The order of the tests decides whether the user is asked at all: without an image array, or
    // with an image from a file, the answer is true and no box appears. Otherwise anything but Yes
    // stops the command.
    return !doc.GetImageArray() || doc.HasFileImage() ||
           AppPrompts().MessageBox(&view,
                                   "Crop und Badpixel-Korrektur können nur an Bildern aus Dateien durchgeführt "
                                   "werden!\n\nTrotzdem fortfahren?",
                                   "Crop & Badpixel-Korrektur konfigurieren", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Both commands share one handler, which tells them apart by id; only the one for the section has
// an enabler.
const CommandRow<CropController> CropController::kRows[] = {
    Command<CropC>(CM_CROPEDIT, &CropC::CmCropEdit),
    Command<CropC>(CM_CROPSECTION, &CropC::CmCropEdit, &CropC::CeCropSection),
};

// Has to stay below kRows: static objects within a source file are initialised in the order of
// their definitions.
const CommandTable<CropController> CropController::kTable{CropController::kRows};

// The callback captures this, so the host must not be used after the controller is gone. The
// controller therefore owns the host and disconnects it in the destructor.
CropController::CropController(BitmapView& view)
    : view_(view), masterHost_(std::make_unique<ViewMasterHost>(view, [this](int left, int right, int top, int bottom) {
          return AdaptToCropChange(CropMargins{left, right, top, bottom});
      }))
{
    // The masters' questions about files, saving and decoding reach the
    // window through the host.
    view.Document().ConnectMasters(masterHost_.get(), nullptr);
}

// The body runs before the members are destroyed, so the document lets go of the host while
// masterHost_ still exists.
CropController::~CropController()
{
    // The document outlives the window's controllers.
    view_.Document().ConnectMasters(nullptr, nullptr);
}

void CropController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void CropController::CmCropEdit(int id, int, QObject*)
{
    CmEditCrop(id == CM_CROPSECTION);
}

void CropController::CeCropSection(CommandEnabler& ce)
{
    // Taking margins from a section needs both a shown picture and an active sub-field.
    ce.Enable(!view_.Shown().isNull() && view_.Document().Sections().HasActiveSubField());
}

void CropController::CmEditCrop(bool fromSection)
{
    if (!AskCropOnNonFileImage(view_))
        return;
    ImageDocument& doc = view_.Document();
    CropMargins m = CropDialogStart(doc, fromSection);
    const CropLimits limits = CropDialogLimits(doc);
    // After a failed check the dialog opens again with the rejected entries, because
    // AskCropMargins has already written them to m. Cancel is the only way out without valid
    // margins.
    for (;;) {
        bool keep = RememberedDialogs().frame.cropKeepMinimum;
        if (!AskCropMargins(&view_, m, limits, keep))
            return;
        // Stored before the check, so the minimum-size choice is remembered even when the margins
        // are refused.
        RememberedDialogs().frame.cropKeepMinimum = keep;
        const char* error = CheckCropSize(m, limits, keep);
        if (!error)
            break;
        ErrorBox(&view_, error);
    }
    // The adaptation must come first: it compares the document's current crop with the new one,
    // and once the margins are applied that difference is no longer there to be found.
    if (!AdaptToCropChange(m) || !ApplyCropMargins(doc, m))
        return;
    view_.Redraw(true);
}

bool CropController::AdaptToCropChange(const CropMargins& now)
{
    ImageDocument& doc = view_.Document();
    const CropChange c = CropChange::Between(CurrentCrop(doc), now);
    const CropAdaptOffer offer = PrepareCropAdaptation(doc, c);
    // With nothing to adapt the change simply goes ahead, without a dialog.
    if (!offer.Any())
        return true;
    // A copy, so that Cancel leaves the remembered choices as they were.
    CropAdaptChoices choices = RememberedDialogs().frame.cropAdapt;
    if (!AskCropAdaptation(&view_, offer, choices))
        return false;
    RememberedDialogs().frame.cropAdapt = choices;
    FinishCropAdaptation(doc, c, offer, choices);
    return true;
}

namespace {

// The second dialog is registered only if the first ListDialog call returns true, because && stops
// at false.
[[maybe_unused]] const bool kListedCropController = ListDialog("crop_margins", [](QWidget* parent) {
    CropMargins m{10, 40, 35, 5};
    bool keep = true;
    AskCropMargins(parent, m, CropLimits{100, 80}, keep);
}) && ListDialog("crop_adaptation", [](QWidget* parent) {
    CropAdaptChoices c;
    AskCropAdaptation(parent, CropAdaptOffer{true, true, false}, c);
});

} // namespace
