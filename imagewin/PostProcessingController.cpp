// The post-processing commands (see PostProcessingController.h). The
// answers of the dialogs are kept while the program runs.
#include "imagewin/PostProcessingController.h"

#include <algorithm>

#include "image/ImageDataFormat.h"
#include "imagedoc/BayerCommands.h"
#include "imagedoc/BorderFade.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageWeights.h"
#include "imagedoc/PixelWeights.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/ImageWindowRules.h"
#include "imagewin/PostProcessingDialogs.h"
#include "imagewin/TransformDialog.h"
#include "imagedoc/TransformCommand.h"
#include "calib/ImageCompute.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDialog.h"

namespace {

using Proc = PostProcessingController;


// Codes of the weight items in menu order: define, then (after a gap of
// one id) constant, brightness, Gauss, limit, remove, delete.
constexpr int kItemCodes[8] = {0, -1, 1, 5, 6, 2, 3, 4};

// Runs the job in its progress dialog (pause and cancel between two steps;
// ending it early has no meaning, so "&Beenden" is hidden).
void RunInProgressDialog(QWidget* parent, const char* caption, SteppedJob& job)
{
    // The dialog works on the caller's job and does not own it. The job is prepared before Execute
    // starts the steps, and the dialog's own answer is dropped: callers learn the outcome from the
    // job's Target and Error.
    ProgressDialog dialog(parent, 0, caption, &job);
    job.Prepare();
    dialog.HideButton(0);
    (void)dialog.Execute();
}

} // namespace

// The popup rows have no handler, only an enabler, as a submenu is not run itself. Each group of
// weight commands skips the id at first + 1, the gap that kItemCodes marks with -1. The three fade
// commands share one handler, which tells them apart by id.
const CommandRow<PostProcessingController> PostProcessingController::kRows[] = {
    Command<Proc>(CM_TRANSFORM, &Proc::CmTransform, &Proc::CeTransform),
    Commands<Proc>(CM_DEBAYER_FIRST, CM_DEBAYER_LAST, &Proc::CmDebayer),
    Command<Proc>(CM_MAKEBAYER, &Proc::CmMakeBayerImage),
    Command<Proc>(CM_DARKDEBAYERPOPUP, nullptr, &Proc::EnableDarkDebayerPopup),
    Command<Proc>(CM_DEBAYERPOPUP, nullptr, &Proc::EnableDebayerPopup),
    Command<Proc>(CM_FADEBORDERS, &Proc::CmFadeBorders, &Proc::CeFadeBorders),
    Command<Proc>(CM_WEIGHTSFADE, &Proc::CmFadeBorders, &Proc::CeFadeBorders),
    Command<Proc>(CM_SECTIONWEIGHTSFADE, &Proc::CmFadeBorders, &Proc::CeFadeBorders),
    Command<Proc>(CM_WEIGHTS_FIRST, &Proc::CmPixelWeights, &Proc::CePixelWeights),
    Commands<Proc>(CM_WEIGHTS_FIRST + 2, CM_WEIGHTS_FIRST + 7, &Proc::CmPixelWeights, &Proc::CePixelWeights),
    Command<Proc>(CM_REGIONWEIGHTS_FIRST, &Proc::CmPixelWeights, &Proc::CePixelWeights),
    Commands<Proc>(CM_REGIONWEIGHTS_FIRST + 2, CM_REGIONWEIGHTS_FIRST + 7, &Proc::CmPixelWeights, &Proc::CePixelWeights),
    Command<Proc>(CM_OUTERWEIGHTS_FIRST, &Proc::CmPixelWeights, &Proc::CePixelWeights),
    Commands<Proc>(CM_OUTERWEIGHTS_FIRST + 2, CM_OUTERWEIGHTS_FIRST + 7, &Proc::CmPixelWeights, &Proc::CePixelWeights),
    Command<Proc>(CM_SECTIONWEIGHTS_FIRST, &Proc::CmPixelWeights, &Proc::CePixelWeights),
    Commands<Proc>(CM_SECTIONWEIGHTS_FIRST + 2, CM_SECTIONWEIGHTS_FIRST + 7, &Proc::CmPixelWeights, &Proc::CePixelWeights),
};

const CommandTable<PostProcessingController> PostProcessingController::kTable{PostProcessingController::kRows};

PostProcessingController::PostProcessingController(BitmapView& view) : view_(view), questions_(&view) {}

int PostProcessingController::WeightCode(int id)
{
    // Each group covers eight ids in the same menu order. The area bits tell where the weights are
    // changed, the table entry tells what is done, and the two are joined into one code.
    const struct {
        int first, area;
    } groups[] = {{CM_WEIGHTS_FIRST, 0},
                  {CM_REGIONWEIGHTS_FIRST, kWeightRegions},
                  {CM_OUTERWEIGHTS_FIRST, kWeightRegions | kWeightOutside},
                  {CM_SECTIONWEIGHTS_FIRST, kWeightOutside}};
    // For example, CM_REGIONWEIGHTS_FIRST + 3 finds kItemCodes[3] = 5 and returns kWeightRegions |
    // 5. The gap at offset 1 holds -1, fails the last test and ends in the -1 below.
    for (const auto& g : groups)
        if (id >= g.first && id < g.first + 8 && kItemCodes[id - g.first] >= 0)
            return g.area | kItemCodes[id - g.first];
    return -1;
}

void PostProcessingController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void PostProcessingController::CmDebayer(int id, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    const int32_t maxFactor = MaxDebayerFactor(doc);
    // A factor below 2 leaves no 2 x 2 pattern to decode, so the command stops with a message.
    if (maxFactor < 2) {
        ErrorBox(&view_, kDebayerUnsuitable);
        return;
    }
    // A working copy: cancelling a dialog leaves the kept answers untouched.
    DebayerParams p = RememberedDialogs().debayer;
    // The first id stands for the reduction, coded -1. The others count on from it, so
    // CM_DEBAYER_FIRST + 1 gives method 2.
    p.method = id == CM_DEBAYER_FIRST ? -1 : id - CM_DEBAYER_FIRST + 1;
    if (p.method == -1) {
        if (!AskDebayerReduction(&view_, p, maxFactor))
            return;
        RememberedDialogs().debayer = p;
    } else {
        // An interpolation asks only about the window, and this answer is not kept; just the
        // reduction dialog above updates the remembered settings.
        const int answer = AppPrompts().MessageBox(&view_, "Dekodiertes Bild in einem neuen Fenster anzeigen?",
                                                   "Bayer-Bild dekodieren:", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        p.newWindow = answer == IDYES;
    }
    // The reduction is done directly, without a progress dialog. A failure without a text stays
    // silent.
    if (p.method == -1) {
        const char* error = nullptr;
        if (!DecodeBayerImage(doc, p, &error) && error)
            ErrorBox(&view_, error);
        return;
    }
    // The interpolations take a while: a job the user can pause and cancel.
    DebayerJob job(doc, p);
    RunInProgressDialog(&view_, "Bayer-Bild dekodieren", job);
    // No target and no error text means there is nothing to report, as after a cancel.
    if (!job.Target() && job.Error())
        ErrorBox(&view_, job.Error());
}

void PostProcessingController::CmMakeBayerImage(int, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    // An image that is already a mosaic must not be encoded a second time.
    if (doc.GetImageArray() && (doc.EffectiveFormat() & kFormatBayer)) {
        ErrorBox(&view_, kAlreadyBayerEncoded);
        return;
    }
    if (MaxDebayerFactor(doc) < 2) {
        ErrorBox(&view_, kBayerEncodeUnsuitable);
        return;
    }
    BayerEncodeOptions options = RememberedDialogs().encode;
    // The call fills the working copy of the options along with the pattern. A negative pattern
    // ends the command before that copy is kept.
    const int pattern = doc.AskBayerPattern(-1, &options, static_cast<int32_t>(doc.GetImageArray()->GetDimSize(1)));
    if (pattern < 0)
        return;
    RememberedDialogs().encode = options;
    BayerEncodeParams p;
    p.pattern = pattern;
    p.applySettings = options.applyPreview;
    p.newWindow = options.newWindow;
    const char* error = nullptr;
    if (!EncodeBayerImage(doc, p, &error) && error)
        ErrorBox(&view_, error);
}

void PostProcessingController::CmTransform(int, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    if (!doc.GetImageArray())
        return;
    const uint16_t format = doc.EffectiveFormat();
    const bool mosaic = (format & kFormatBayer) != 0;
    TransformSettings s = RememberedDialogs().transform;
    // A mosaic gets its decoding preset from the remembered one and from whether it is a raw
    // mosaic. The change is made in the copy and is remembered only once the settings are
    // accepted.
    if (mosaic)
        s.decoding = PresetDecoding(s.decoding, (format & kFormatRawMosaic) != 0);
    // Asks again until the settings need no warning or the user insists. Yes goes on, Cancel
    // leaves, and No returns to the dialog with the entries still in s.
    for (;;) {
        if (!AskTransform(&view_, s, mosaic, doc.Sections().HasActiveSubField()))
            return;
        if (!MosaicNeedsWarning(s, mosaic))
            break;
        const int answer = AppPrompts().MessageBox(
            &view_,
            "Undekodierte Bayer-Bilder können nicht korrekt skaliert, farbkorrigiert oder gefiltert und nur um "
            "Vielfache von 90° rotiert werden!\n(Bitte zuerst RGB-Bild und anschließend daraus ein Bayer-Bild "
            "erzeugen.)\n\nTrotzdem fortfahren?",
            "Bildtransformation:", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES)
            break;
    }
    RememberedDialogs().transform = s;
    TransformJob job(doc, s);
    RunInProgressDialog(&view_, "Bildtransformation", job);
    ImageDocument* target = job.Target();
    // Without a target there is no result to work on; an error is shown only if the job left a
    // text, so a cancelled run ends quietly.
    if (!target) {
        if (job.Error())
            ErrorBox(&view_, job.Error());
        return;
    }
    // The view's settings applied after the transformation: the result
    // computed for the whole image without the masters replaces it.
    const bool before = !mosaic && (s.flags & TransformSettings::kApplyBefore);
    if ((s.flags & TransformSettings::kApplySettings) && !before) {
        Arry computed;
        // The result is computed into its own array and only then moved into the target, which
        // serves as the source until that point. If the computation fails, the transformed image
        // stays as it is.
        if (target->ComputeImage(&computed, kComputeWholeImage | kComputeNoCalibration)) {
            std::string description;
            target->AppendImageDescription(description, nullptr, 9);
            target->ShowResult(std::move(computed), description, false, false, false);
        }
    }
}

void PostProcessingController::CeTransform(CommandEnabler& ce)
{
    ce.Enable(!view_.Shown().isNull());
}

void PostProcessingController::EnableDarkDebayerPopup(CommandEnabler& ce)
{
    // The rule itself belongs to the view; this controller only names which one applies.
    view_.ApplyItemRule(ItemRule::DarkPopup, ce);
}

void PostProcessingController::EnableDebayerPopup(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::DebayerPopup, ce);
}

void PostProcessingController::CmFadeBorders(int id, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    // Modes 0, 2 and 3 stand for fading the image, the weights, and the weights by section; any id
    // other than the first two falls to 3, so a new fade command needs its own case.
    const int mode = id == CM_FADEBORDERS ? 0 : id == CM_WEIGHTSFADE ? 2 : 3;
    const int32_t maxWidth = MaxFadeBorderWidth(doc);
    // A negative width means no fade is possible, while 0 still opens the dialog.
    if (maxWidth < 0 || view_.Shown().isNull())
        return;
    FadeBorderSettings s = RememberedDialogs().fade;
    // The box for the weights appears only if the document has weights and the mode is not itself
    // a weights mode. Mode 0 has no bits set and so always passes the second test.
    const bool weightsBox = HasWeightFlag(doc) && !(mode & kFadeWeightsMode);
    if (!AskFadeBorders(&view_, s, maxWidth, doc.Sections().HasActiveSubField(), weightsBox))
        return;
    RememberedDialogs().fade = s;
    FadeBorders(doc, mode, s);
}

void PostProcessingController::CeFadeBorders(CommandEnabler& ce)
{
    const bool image = !view_.Shown().isNull();
    // Only the section command needs an active section as well as a picture.
    ce.Enable(image && (ce.id != CM_SECTIONWEIGHTSFADE || view_.Document().Sections().HasActiveSubField()));
}

void PostProcessingController::CmPixelWeights(int id, int, QObject*)
{
    const int code = WeightCode(id);
    ImageDocument& doc = view_.Document();
    // The sign is tested first because -1 has every bit set and would look like a region code.
    // Commands on regions do nothing while no region is defined.
    if (code < 0 || ((code & kWeightRegions) && doc.Sections().Regions().Count() == 0))
        return;
    PixelWeightSettings s = RememberedDialogs().weights;
    WeightPrompt prompt;
    const int op = code & kWeightOpMask;
    // Only some operations need a value from the user. The others skip the dialog and run with the
    // remembered settings, which then stay unchanged.
    if (WeightPromptFor(doc, code, prompt)) {
        if (!AskPixelWeight(&view_, prompt, op, s))
            return;
        RememberedDialogs().weights = s;
    }
    RunPixelWeights(doc, code, s, questions_);
}

void PostProcessingController::CePixelWeights(CommandEnabler& ce)
{
    // Uses the same mapping as CmPixelWeights, so the menu state and the action agree on the code.
    // An unknown id is disabled before the document is asked.
    const int code = WeightCode(ce.id);
    ce.Enable(code >= 0 && !view_.Shown().isNull() && PixelWeightsEnabled(view_.Document(), code));
}
