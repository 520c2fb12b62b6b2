// The peak-analysis and Bayer-artefact commands (see
// PeakArtefactController.h).
#include "imagewin/PeakArtefactController.h"

#include <string>

#include "base/ArryDim.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"
#include "imagedoc/PeakAndArtefacts.h"
#include "imagedoc/PostCorrections.h"
#include "imagewin/ArtefaktDialog.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/MouseController.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/MessageBoxes.h"

namespace {

using P = PeakArtefactController;

} // namespace

// Both commands share one enabler and so stay off until the view shows a picture. The peak command
// only arms a mouse tool and returns; the artefact command runs to its end inside its handler.
const CommandRow<PeakArtefactController> PeakArtefactController::kRows[] = {
    Command<P>(CM_PEAKANALYSIS, &P::CmPeakAnalysis, &P::CeNeedsImage),
    Command<P>(CM_BAYERARTEFACTS, &P::CmBayerArtefacts, &P::CeNeedsImage),
};

const CommandTable<PeakArtefactController> PeakArtefactController::kTable{PeakArtefactController::kRows};

void PeakArtefactController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void PeakArtefactController::CeNeedsImage(CommandEnabler& ce)
{
    ce.Enable(!view_.Shown().isNull());
}

void PeakArtefactController::ArmPeakTool()
{
    peakToolArmed_ = true;
    MouseController& mouse = view_.Mouse();
    // The range kPeakTool to kPeakTool covers this single tool. The action holds this controller
    // by pointer, so it must not be called once the controller is gone.
    mouse.SetToolAction(kPeakTool, kPeakTool, [this](const ImageSection& band, int) { PeakAnalysis(band.range); });
    mouse.SetMouseTool(kPeakTool);
}

void PeakArtefactController::CmPeakAnalysis(int, int, QObject*)
{
    ArmPeakTool();
}

void PeakArtefactController::PeakAnalysis(const SubFieldRange region[2])
{
    // Cleared first, so that an error, No or Cancel leaves the tool unarmed; only Yes below sets
    // the flag again.
    peakToolArmed_ = false;
    std::string report;
    if (!AnalysePeak(view_.Document(), region, report)) {
        ErrorBox(&view_, kNoPeakVisible);
        return;
    }
    // The question is appended to the report, so one box shows the result and asks for the next
    // peak. No and Cancel both end the series.
    report += kMorePeaksQuestion;
    if (AppPrompts().MessageBox(&view_, report.c_str(), kPeakReportCaption, MB_YESNOCANCEL | MB_ICONQUESTION) ==
        IDYES)
        ArmPeakTool();
}

void PeakArtefactController::PreviewBayerArtefacts(ArtefaktParams* settings)
{
    view_.Document().ShowArtefactPreview(settings);
    view_.viewport()->update();
}

void PeakArtefactController::CmBayerArtefacts(int, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    // The plain display, brought up to date, is what is measured.
    doc.ShowArtefactPreview(nullptr);
    // The measurement fills the member that the dialog then edits; when it fails, the command ends
    // here with the plain display already set.
    if (!MeasureBayerArtefacts(doc, artefakt_))
        return;
    const std::string caption = view_.Frame() ? FromQ(view_.Frame()->windowTitle()) : std::string();
    bool restore = true;
    {
        // The block destroys the dialog, and with it the preview callback, before the plain
        // display is restored below.
        ArtefaktDialog dialog(&view_, caption, artefakt_, doc.Sections().HasActiveSubField(),
                              [this](ArtefaktParams* s) { PreviewBayerArtefacts(s); });
        // The correction runs only after OK. With OK, a true result and kArtefaktNewWindow clear,
        // restore becomes false and the display is left as the correction made it; with that flag
        // set it stays true.
        if (dialog.Execute() == IDOK)
            restore = !CorrectBayerArtefacts(doc, artefakt_) || (artefakt_.flags & kArtefaktNewWindow);
    }
    // Cancel, a failed computation and a result in a new window bring the
    // plain display back.
    if (restore)
        PreviewBayerArtefacts(nullptr);
}
