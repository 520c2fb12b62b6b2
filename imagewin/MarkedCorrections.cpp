// The mouse-tool corrections of marked stars and blooming sources (see
// MarkedCorrections.h).
#include "imagewin/MarkedCorrections.h"

#include <new>

#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"
#include "imagedoc/PeakReflex.h"
#include "imagedoc/PostCorrections.h"
#include "imagedoc/StackPassDecisions.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/PostCorrectionController.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDialog.h"
#include "ui/SimpleProgressDialog.h"

namespace {

// The report box; the progress window closes before it shows.
class WindowPeakQuestions : public PeakReflexQuestions {
public:
    WindowPeakQuestions(QWidget* owner, SimpleProgressDialog& progress) : owner_(owner), progress_(progress) {}
    Answer AskReport(const std::string& text) override
    {
        progress_.Destroy(IDOK);
        const int a = AppPrompts().MessageBox(owner_, text, kPeakReflexReportCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
        // Anything but Yes and No, a closed box included, counts as Cancel.
        return a == IDYES ? Yes : a == IDNO ? No : Cancel;
    }

private:
    QWidget* owner_;
    SimpleProgressDialog& progress_;
};

int ReflexFlags(const ImageDocument& doc, bool scatter)
{
    // The flags add up: 1 alone for peak reflexes on an image without a Bayer mosaic, 7 for
    // scatter on one with it.
    return 1 | (scatter ? 2 : 0) | ((doc.EffectiveFormat() & kFormatBayer) ? 4 : 0);
}

} // namespace

// Turns a menu command into the mouse tool to switch to, or -1 when none should start. Blooming
// returns 100 without a dialog, because RunBloomingSourceTool asks for the parameters when that
// tool is used.
int PrepareMarkedCorrection(BitmapView& view, int commandId)
{
    if (commandId == CM_ANTIBLOOMINGONE)
        return 100;
    const bool scatter = commandId == CM_HALOS;
    if (commandId != CM_PEAKREFLEX && !scatter)
        return -1;
    // The dark guard comes first, so no parameters are asked for a correction that may not run.
    if (!PassRawDarkGuard(view, scatter))
        return -1;
    if (!EditReflexParams(&view, KeptReflexParams(scatter), ReflexFlags(view.Document(), scatter)))
        return -1;
    return scatter ? kPeakScatterTool : kPeakReflexTool;
}

int RunPeakReflexTool(BitmapView& view, const ImageSection& band, int tool)
{
    // The offset from the base tool carries two facts: 10 or more selects the scatter parameters,
    // and an odd value opens the parameter dialog first. An offset of 11 therefore edits the
    // scatter parameters and then corrects.
    const int a = tool - kPeakReflexTool;
    const bool scatter = a >= 10;
    ImageDocument& doc = view.Document();
    ReflexParams& params = KeptReflexParams(scatter);
    if ((a & 1) && !EditReflexParams(&view, params, ReflexFlags(doc, scatter)))
        return -1;
    try {
        SimpleProgressDialog progress(&view, 0, kPeakReflexProgressCaption);
        WindowPeakQuestions questions(&view, progress);
        const char* error = nullptr;
        const int next = CorrectPeakReflex(doc, band.range, a, params, &progress, questions, &error);
        // Closed before an error box can open. The report question may have closed it already, so
        // this can be the second call.
        progress.Destroy(IDOK);
        if (error)
            ErrorBoxCaption(&view, error, "Fehler:");
        // The next tool is returned even after an error text was shown; exceptions lead to -1
        // instead.
        return next;
    } catch (const std::bad_alloc&) {
        ErrorBoxCaption(&view, "Nicht ausreichend Speicher verfügbar!", kImageErrorCaption);
    } catch (...) {
        ErrorBoxCaption(&view, StepFailureText(std::current_exception()).c_str(), kImageErrorCaption);
    }
    return -1;
}

int RunBloomingSourceTool(BitmapView& view, const ImageSection& band, int tool)
{
    if (!view.Document().GetImageArray())
        return -1;
    // Tool 100 asks for the parameters and, on success, hands back 101, so the following uses run
    // with the kept values and no dialog. Cancelling or a failed run gives -1.
    if (tool != 101 && !EditAntiBloomingParams(&view, KeptAntiBloomingParams(), true))
        return -1;
    return RunAntiBloomingInWindow(view, band.range, tool) ? 101 : -1;
}
