// The image window's master menu commands (see MasterMenuController.h).
#include "imagewin/MasterMenuController.h"

#include <climits>
#include <string>

#include "calib/MasterSet.h"
#include "calib/MasterText.h"
#include "base/NewStr.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/WinDefs.h"
#include "ui/CmntDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"

namespace {

using MM = MasterMenuController;

// Menu commands for the dark, bias and flat masters run through one set of handlers. kRows ties
// each command id to a handler and, where needed, an enabler; both turn the id into a master kind
// here and fetch that kind's MasterFrame from the document. Loading, saving and Bayer decoding are
// passed on to the view, while the other commands change the frame or the document's masters
// directly. An id not listed in the switch counts as dark, so a new flat or bias command has to be
// added to it.
int KindOfCommand(int id)
{
    switch (id) {
    case CM_FLATON:
    case CM_FLATLOAD:
    case CM_FLATSAVE:
    case CM_FLATREMOVE:
    case CM_FLATWEIGHT:
    case CM_FLATDESCRIPTION:
    case CM_FLATKEEPFILE:
        return MasterKind::Flat;
    case CM_BIASLOAD:
    case CM_BIASREMOVE:
        return MasterKind::Bias;
    default:
        return MasterKind::Dark;
    }
}

// The weight of the master of the kind; false when cancelled.
bool AskMasterWeight(QWidget* parent, int kind, int32_t& weight)
{
    const std::string caption = MasterKindText(kind, "Gewicht des Master-%s definieren");
    const std::string prompt = MasterKindText(
        kind, "Gewicht des vorhandenen Master-%s:\n(Für spätere Angabe mit Nachkommastellen\n  hier null angeben!)");
    // The dialog gets pointers into caption and prompt, so both strings stay alive as locals until
    // Execute returns. The entry ranges from 0 to INT_MAX, and CM_DARKWEIGHT is passed for every
    // kind.
    IntInputDialog dlg(caption.c_str(), prompt.c_str(), &weight, 0, INT_MAX, CM_DARKWEIGHT, parent);
    return dlg.Execute() == IDOK;
}

// The preview uses a dark with an arbitrary weight and needs no document.
[[maybe_unused]] const bool kListedBitmapViewMasterMenus = ListDialog("master_weight", [](QWidget* parent) {
    int32_t weight = 12;
    AskMasterWeight(parent, MasterKind::Dark, weight);
});

} // namespace

// The load commands have no enabler, since they need no existing master. Bias has rows only for
// loading and removing.
const CommandRow<MasterMenuController> MasterMenuController::kRows[] = {
    Command<MM>(CM_DARKON, &MM::CmToggleMaster, &MM::CeToggleMaster),
    Command<MM>(CM_DARKREMOVE, &MM::CmRemoveMaster, &MM::CeMasterNeeded),
    Commands<MM>(CM_DARKDEBAYER_FIRST, CM_DARKDEBAYER_LAST, &MM::CmDecodeBayerDark, &MM::CeMasterNeeded),
    Command<MM>(CM_DARKLOAD, &MM::CmLoadMaster), Command<MM>(CM_DARKSAVE, &MM::CmSaveMaster, &MM::CeMasterNeeded),
    Command<MM>(CM_DARKWEIGHT, &MM::CmMasterWeight, &MM::CeMasterNeeded),
    Command<MM>(CM_DARKDESCRIPTION, &MM::CmMasterDescription, &MM::CeMasterNeeded),
    Command<MM>(CM_DARKKEEPFILE, &MM::CmKeepMasterFile, &MM::CeKeepMasterFile),
    Command<MM>(CM_BIASLOAD, &MM::CmLoadMaster), Command<MM>(CM_BIASREMOVE, &MM::CmRemoveMaster, &MM::CeMasterNeeded),
    Command<MM>(CM_FLATON, &MM::CmToggleMaster, &MM::CeToggleMaster),
    Command<MM>(CM_FLATLOAD, &MM::CmLoadMaster), Command<MM>(CM_FLATREMOVE, &MM::CmRemoveMaster, &MM::CeMasterNeeded),
    Command<MM>(CM_FLATSAVE, &MM::CmSaveMaster, &MM::CeMasterNeeded),
    Command<MM>(CM_FLATWEIGHT, &MM::CmMasterWeight, &MM::CeMasterNeeded),
    Command<MM>(CM_FLATDESCRIPTION, &MM::CmMasterDescription, &MM::CeMasterNeeded),
    Command<MM>(CM_FLATKEEPFILE, &MM::CmKeepMasterFile, &MM::CeKeepMasterFile),
};

// Must stay below kRows: within one source file, objects with dynamic initialisation are set up in
// order of definition, and the table is built from those rows.
const CommandTable<MasterMenuController> MasterMenuController::kTable{MasterMenuController::kRows};

ImageDocument& MasterMenuController::Doc()
{
    return view_.Document();
}

void MasterMenuController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void MasterMenuController::CmToggleMaster(int id, int, QObject*)
{
    const int kind = KindOfCommand(id);
    MasterFrame& m = Doc().Masters().GetMaster(kind);
    const bool pending = m.flags & MasterFrame::kPending;
    // With neither an image nor a pending master there is nothing to switch, so the command loads
    // one instead.
    if (!m.HasImage() && !pending) {
        view_.LoadMasterCmd(kind);
        return;
    }
    const uint16_t bit = kind == MasterKind::Flat ? MasterSet::kFlatOn : MasterSet::kDarkOn;
    const uint16_t before = Doc().View().currentParams->correctionFlags & bit;
    // The condition groups as (before || no image) ? 0 : 1. A master that is on goes off, one with
    // an image that is off goes on, and a pending one without an image is always set to off.
    Doc().Masters().SetMasterEnabled(kind, before || !m.HasImage() ? 0 : 1);
    // The flag is read again because the request may not have changed it; refresh, modified mark
    // and redraw follow only a real change.
    if ((Doc().View().currentParams->correctionFlags & bit) != before) {
        Doc().Masters().CheckMasterAuto(kind);
        Doc().Masters().RefreshAfterMaster(kind);
        Doc().MarkModified();
        view_.Redraw(true);
    }
}

void MasterMenuController::CeToggleMaster(CommandEnabler& ce)
{
    const int kind = KindOfCommand(ce.id);
    const MasterFrame& m = Doc().Masters().GetMaster(kind);
    const uint16_t bit = kind == MasterKind::Flat ? MasterSet::kFlatOn : MasterSet::kDarkOn;
    // A tick needs a master, loaded or pending, as well as the set flag. The command is never
    // disabled here, because without a master it serves to load one.
    ce.SetCheck((m.HasImage() || (m.flags & MasterFrame::kPending)) && (Doc().View().ownParams.correctionFlags & bit));
}

void MasterMenuController::CmLoadMaster(int id, int, QObject*)
{
    view_.LoadMasterCmd(KindOfCommand(id));
}

void MasterMenuController::CmSaveMaster(int id, int, QObject*)
{
    view_.SaveMasterCmd(KindOfCommand(id));
}

void MasterMenuController::CmRemoveMaster(int id, int, QObject*)
{
    Doc().Masters().RemoveMaster(KindOfCommand(id));
    view_.Redraw(true);
}

void MasterMenuController::CmMasterWeight(int id, int, QObject*)
{
    const int kind = KindOfCommand(id);
    MasterFrame& m = Doc().Masters().GetMaster(kind);
    // The dialog works on a copy, so a cancel leaves the master's weight untouched.
    int32_t weight = m.weight;
    if (AskMasterWeight(&view_, kind, weight))
        m.weight = weight;
}

void MasterMenuController::CmMasterDescription(int id, int, QObject*)
{
    const int kind = KindOfCommand(id);
    MasterFrame& m = Doc().Masters().GetMaster(kind);
    NewStr text;
    text.Assign(m.description.c_str());
    auto dlg = CmntDialog::ForComment(&view_, text, nullptr, MasterKindText(kind, "Beschreibung des Master-%s:").c_str());
    if (dlg->Execute() != IDOK)
        return;
    // Text() can be null, and a std::string must not be assigned a null pointer; an empty
    // description is stored instead.
    m.description = text.Text() ? text.Text() : "";
    Doc().MarkModified();
}

void MasterMenuController::CmKeepMasterFile(int id, int, QObject*)
{
    // Also store the master's image with the evaluations, not only its file.
    Doc().Masters().GetMaster(KindOfCommand(id)).flags ^= MasterFrame::kStoreInSession;
    Doc().MarkModified();
}

void MasterMenuController::CeKeepMasterFile(CommandEnabler& ce)
{
    const MasterFrame& m = Doc().Masters().GetMaster(KindOfCommand(ce.id));
    // Available only for a master that has an image and is backed by a file. The tick shows the
    // stored flag even while the command is disabled.
    ce.Enable(m.HasImage() && (m.flags & MasterFrame::kFileBacked));
    ce.SetCheck(m.flags & MasterFrame::kStoreInSession);
}

void MasterMenuController::CeMasterNeeded(CommandEnabler& ce)
{
    const MasterFrame& m = Doc().Masters().GetMaster(KindOfCommand(ce.id));
    // A bias that is still pending can be removed before it has an image; the other commands need
    // the image itself.
    ce.Enable(m.HasImage() || (ce.id == CM_BIASREMOVE && (m.flags & MasterFrame::kPending)));
}

void MasterMenuController::CmDecodeBayerDark(int id, int, QObject*)
{
    // "Verkleinert..." asks for the factor; the others interpolate at full size.
    view_.DecodeBayerDark(id == CM_DARKDEBAYER_FIRST ? -1 : id - CM_DARKDEBAYER_FIRST + 1);
}
