// The manual alignment command (see ManualAlignController.h).
#include "imagewin/ManualAlignController.h"

#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/StackSetup.h"
#include "imagewin/AlignDialog.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/PromptQuestions.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"

// Runs the manual alignment from the menu and serves its dialog with frames. The command prepares
// sections and levels in the document, opens the dialog with this object as its host, and repeats
// this while the dialog asks to be reopened. Meanwhile the dialog calls back to load, match and
// show list frames. The document holds the settings shared by both sides, so they must be stored
// there before the dialog opens.
const CommandRow<ManualAlignController> ManualAlignController::kRows[] = {
    Command<ManualAlignController>(CM_ALIGNMANUAL, &ManualAlignController::OnAlignManually,
                                   &ManualAlignController::CeAlignManually),
};

const CommandTable<ManualAlignController> ManualAlignController::kTable{ManualAlignController::kRows};

ImageDocument& ManualAlignController::Doc()
{
    return view_.Document();
}

void ManualAlignController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void ManualAlignController::CeAlignManually(CommandEnabler& ce)
{
    ce.Enable(ListCanBeStacked(Doc()));
}

void ManualAlignController::OnAlignManually(int, int, QObject*)
{
    CmAlignManually();
}

int ManualAlignController::CmAlignManually()
{
    ImageDocument& doc = Doc();
    // Checked here as well as in the enabler, since this method is public and can be called
    // without the menu. An entry besides the master is needed, as the master is what the others
    // are aligned to.
    if (!doc.GetImageArray() || doc.List().CountWithoutMaster() == 0)
        return 0;
    PromptQuestions questions(&view_);
    int code = 0;
    // The preparation is repeated in each round because sections and levels may no longer fit
    // after the master has changed. Result code 2 asks for another round.
    for (;;) {
        if (!ManualAlignment::CheckSections(doc, questions))
            return 0;
        // The settings are unpacked from the document's stored state, given levels for the current
        // display, and packed again, so that the preset is in the document before the dialog is
        // created.
        ManualAlignSettings settings = ManualAlignSettings::FromState(doc.Alignment().manualAlignState);
        ManualAlignment::PresetLevels(settings, *doc.View().currentParams, doc.EffectiveFormat());
        settings.ToState(doc.Alignment().manualAlignState);
        Arry probe;
        // The copy tests whether the current image can be had at all; its content is not used
        // here. If it fails, the dialog does not open.
        if (!doc.CopyCurrentImage(probe, true, false))
            return 0;
        AlignDialog dialog(&view_, doc, questions, *this);
        code = dialog.Execute();
        if (dialog.ResultCode() != 2)
            break;
    }
    // The list frame shown last is ended before the stack command runs. Close code 1 is the one
    // that starts stacking.
    doc.EndListImage();
    view_.UpdateTitle();
    if (code == 1)
        view_.HandleCommand(CM_STACK, 0, nullptr);
    return code;
}

bool ManualAlignController::LoadFrame(int32_t p, Arry& image, std::string& error)
{
    ImageDocument& doc = Doc();
    ImageList& list = doc.List();
    // An index outside the list fails without touching the error text.
    if (p < 0 || p >= list.Count())
        return false;
    const std::string name = list.Name(p);
    const ImageListEntry entry = list.GetEntry(p);
    ImageFileIter iter;
    // The || stops at the first failure, so a file that could not be opened is not read.
    if (!doc.OpenImageFile(iter, name.c_str(), static_cast<int32_t>(entry.Frameindex), true) ||
        !doc.ReadImageInto(iter, image, name.c_str())) {
        error.clear(); // the document has shown the reader's box
        return false;
    }
    return true;
}

bool ManualAlignController::AutoMatchSetup(bool force, int mode)
{
    return view_.Aligner().AutoMatchSetup(force, mode);
}

void ManualAlignController::ShowListFrame(int32_t p, uint32_t flags)
{
    // The dialog counts by list index, while the document expects the entry's Number; sorting can
    // make the two differ.
    Doc().ShowListImage(Doc().List().GetEntry(p).Number, flags);
}

void ManualAlignController::EndListFrame()
{
    Doc().EndListImage();
}
