// The bad-pixel commands of an image window (see BadPixelController.h).
#include "imagewin/BadPixelController.h"

#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "imagedoc/BadPixelRepair.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/CropController.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/PromptQuestions.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"

namespace {

using B = BadPixelController;

// The master a repair command works on: 0 dark, 2 bias, 1 flat.
int RepairKind(int id)
{
    // Whatever is neither the dark nor the bias command counts as flat, so another id added to the
    // range in kRows needs its own case here.
    return id == CM_BADPIXONDARK ? MasterKind::Dark : id == CM_BADPIXONBIAS ? MasterKind::Bias : MasterKind::Flat;
}

bool HoldsData(const MasterFrame& m)
{
    // The pending flag alone is enough, so a command can be enabled before the master's image is
    // there.
    return m.HasImage() || (m.flags & MasterFrame::kPending);
}

}  // namespace

const CommandRow<BadPixelController> BadPixelController::kRows[] = {
    Command<B>(CM_BADPIXLOAD, &B::CmLoadBadPixelFile),
    Command<B>(CM_BADPIXREMOVE, &B::CmRemoveBadPixels, &B::CeRemoveBadPixels),
    Commands<B>(CM_BADPIXONDARK, CM_BADPIXONFLAT, &B::CmFillMasterBadPixels, &B::CeFillMasterBadPixels),
};

// Has to stay below kRows: it is built from the rows, and objects in one source file are
// initialised in order of definition.
const CommandTable<BadPixelController> BadPixelController::kTable{BadPixelController::kRows};

void BadPixelController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void BadPixelController::CmLoadBadPixelFile(int, int, QObject*)
{
    // A refusal ends the command before a file is loaded, so the current bad-pixel master stays.
    if (!AskCropOnNonFileImage(view_))
        return;
    view_.LoadMasterCmd(MasterKind::BadPixel);
}

void BadPixelController::CmRemoveBadPixels(int, int, QObject*)
{
    view_.Document().Masters().RemoveMaster(MasterKind::BadPixel);
    // The full redraw raises the view's recompute level to 2 and renews the title.
    view_.Redraw(true);
}

void BadPixelController::CeRemoveBadPixels(CommandEnabler& ce)
{
    ce.Enable(HoldsData(view_.Document().Masters().badPixels));
}

void BadPixelController::CmFillMasterBadPixels(int id, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    PromptQuestions questions(&view_);
    // The document is marked modified only when the repair reports success.
    if (FillMasterBadPixels(doc.Masters(), RepairKind(id), questions))
        doc.MarkModified();
}

void BadPixelController::CeFillMasterBadPixels(CommandEnabler& ce)
{
    MasterSet& masters = view_.Document().Masters();
    // One enabler serves three commands, so the id picks the master: the bias command needs both
    // the bad-pixel data and the bias.
    ce.Enable(HoldsData(masters.badPixels) && HoldsData(masters.GetMaster(RepairKind(ce.id))));
}
