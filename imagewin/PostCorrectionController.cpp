// The bright-star and background corrections of an image window (see
// PostCorrectionController.h). Their settings are kept for the run of the
// program, one record per command family.
#include "imagewin/PostCorrectionController.h"

#include "imagewin/DialogMemory.h"

#include "calib/MasterFrame.h"
#include "calib/MasterHost.h"
#include "calib/MasterSet.h"
#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"
#include "imagedoc/PostCorrections.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/MarkedCorrections.h"
#include "imagewin/MouseController.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/HDialog.h"
#include "ui/MessageBoxes.h"
#include "ui/SimpleProgressDialog.h"

#include <array>
#include <memory>
#include <vector>

namespace {

using Corr = PostCorrectionController;

// Answers the questions of an anti-blooming run with the window's own dialogs. It owns neither the
// window nor the document, so both must outlive it; RunAntiBloomingInWindow makes one on the stack
// for a single run.
class WindowAntiBloomingQuestions : public AntiBloomingQuestions {
public:
    WindowAntiBloomingQuestions(QWidget* owner, ImageDocument& doc) : owner_(owner), doc_(doc) {}
    std::string ChooseFlatFile() override
    {
        // A document without master commands cannot offer a file choice and gives an empty name
        // instead of a dialog.
        return doc_.MasterCommands()
                   ? doc_.MasterCommands()->ChooseMasterFile(
                         MasterKindText(MasterKind::Flat, "Master-%s auswählen (*.bmp, *.png, ...)"), "")
                   : std::string();
    }
    bool AskYes(const std::string& text) override
    {
        // No and Cancel both count as a refusal; the caller cannot tell them apart.
        return AppPrompts().MessageBox(owner_, text, kAntiBloomingCaption, MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES;
    }
    void Error(const std::string& text) override { ErrorBoxCaption(owner_, text.c_str(), kAntiBloomingCaption); }

private:
    QWidget* owner_;
    ImageDocument& doc_;
};

// Dialog 19060: the four fields with their labels, the ten boxes below
// them and "Ok", "Abbrechen" and "Hilfe".
class PolyCorrDialog : public AutoInputDialog {
public:
    PolyCorrDialog(QWidget* parent, AutoOptions& options, InputItem* items, const AutoText* texts)
        : AutoInputDialog(parent, DialogDescr{7662, 19060}, options, items, texts)
    {
        // The base constructor has already run, so Item can tell whether a help button exists. One
        // is added only when it is missing, which avoids a second control with the same id.
        if (!Item(CM_HELPBUTTON))
            AddButton(CM_HELPBUTTON, "Hilfe");
    }
    void SetupWindow() override
    {
        // Each row pairs the label's id with the id of its input field. These ids must match the
        // items and texts in EditPolyCorrOptions; the tile field 19064 stands second here although
        // it is the last item there.
        std::vector<std::array<int, 3>> rows = {
            {19080, 19061, 0}, {19081, 19064, 0}, {19082, 19062, 0}, {19083, 19063, 0}};
        // The ten check boxes, 19068 to 19077, get a row each with no second control.
        for (int id = 19068; id <= 19077; ++id)
            rows.push_back({id, 0, 0});
        ArrangeInGrid(rows, {19078, IDCANCEL, CM_HELPBUTTON});
        AutoInputDialog::SetupWindow();
    }
};

} // namespace

ReflexParams& KeptReflexParams(bool scatter)
{
    // Reflex and scatter keep separate records. The caller gets a reference to the record itself,
    // so a change made through it is there for the next command or mouse tool.
    return scatter ? RememberedDialogs().corrections.scatter : RememberedDialogs().corrections.reflex;
}

AntiBloomingParams& KeptAntiBloomingParams()
{
    return RememberedDialogs().corrections.antiBlooming;
}

bool PassRawDarkGuard(BitmapView& view, bool scatter)
{
    ImageDocument& doc = view.Document();
    const ImageViewParams& params = *doc.View().currentParams;
    // The question comes up only when all three hold: dark correction is switched on, the raw flag
    // is set in the view's parameters, and the master dark itself is marked raw. In every other
    // case the correction goes on without asking and the dark stays.
    if (!(params.correctionFlags & kCorrDark) || !(params.rawFlags & MasterSet::kRawDark) ||
        !(doc.Masters().dark.flags & MasterFrame::kRawMark))
        return true;
    if (AppPrompts().MessageBox(&view,
                                "Die Korrektur kann nicht in RAW-Darks eingearbeitet werden!\n\nSoll das "
                                "vorhandene RAW-Dark gelöscht werden?",
                                scatter ? "Streukegel-Korrektur" : "Reflex-Korrektur",
                                MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    // Reached only after OK; any other answer returns false above and leaves the dark in place.
    doc.Masters().RemoveMaster(MasterKind::Dark);
    return true;
}

bool RunAntiBloomingInWindow(BitmapView& view, const SubFieldRange* region, int mode)
{
    // The questions object lives only for this call, so the run must not keep a reference to it.
    // The settings are passed as the kept record, not as a copy.
    WindowAntiBloomingQuestions questions(&view, view.Document());
    return RunAntiBlooming(view.Document(), RememberedDialogs().corrections.antiBlooming, region, mode, questions);
}

bool EditAntiBloomingParams(QWidget* parent, AntiBloomingParams& p, bool hasRegion)
{
    // Four of the five items are filled and the last keeps its default state. The texts below
    // follow the same order, so a field added to one list needs its place in the other.
    InputItem items[5];
    items[0].SetInt(InputItem::S32, 1, &p.strength, -65535, 65535);
    items[1].SetInt(InputItem::S32, 1, &p.decay, 0, 2147483647);
    items[2].SetInt(InputItem::S32, 1, &p.tolerance, 0, 2147483647);
    // A negative control number disables the box: with a marked region the flat choice is shown
    // but cannot be changed.
    items[3].SetInt(InputItem::Int, hasRegion ? -1 : 1, &p.useFlat, 0, 1);
    const AutoText texts[] = {
        {"&Korrekturstärke für die Anti-AntiBlooming-Korrektur:\n (+/- 16-Bit Intensitätswert)", 0},
        {"&Abklingstrecke (Pixel):\n (Nicht abklingend mit 0)", 0},
        {"&Intensitäts-Toleranz (Promille unter Maximum):", 0},
        {"&Master-Flat invertiert anwenden (ggf. auswählen lassen)", 1},
        {kAntiBloomingCaption, 0},
        {nullptr, 0},
    };
    {
        // The dialog is closed and destroyed at the end of the block. AutoNEditOk takes no dialog
        // as argument, so its answer has to be read right after this one, before another dialog of
        // the kind runs.
        AutoNEditDialog dialog(parent, DialogDescr{7671, 0}, items, texts);
        dialog.Execute();
    }
    return AutoNEditOk();
}

bool EditReflexParams(QWidget* parent, ReflexParams& p, int flags)
{
    // The bits are independent. Flags 6, for example, give marked false (6 & 1 is 0) and scatter
    // true (6 & 2 is 2).
    const bool marked = flags & 1, scatter = flags & 2;
    InputItem items[8];
    items[0].SetInt(InputItem::S32, 1, &p.radius, 1, 1000);
    items[1].SetDouble(1, &p.strength, 1e-10, 1e8);
    items[2].SetDouble(1, &p.redFactor, 0, 111);
    items[3].SetDouble(1, &p.greenFactor, 0, 111);
    // The fifth field serves two settings: the exponent of the radial fall-off for scatter, the
    // angle coefficient for reflexes. Its text below is picked by the same flag, and the two
    // choices must stay in step or a label would describe the wrong value.
    if (scatter)
        items[4].SetDouble(1, &p.exponent, 1e-6, 111);
    else
        items[4].SetDouble(1, &p.angle, 0, 11);
    // The sixth field changes its meaning in the same way, here by marked: a peak width for a
    // marked star, a lower pixel limit for a run over the whole image.
    if (marked)
        items[5].SetDouble(1, &p.fwhm, 0, 100);
    else
        items[5].SetDouble(1, &p.limit, 0, 256);
    // The box applies to a marked peak only, so a whole-image run passes -1 and disables it.
    items[6].SetInt(InputItem::Int, marked ? 1 : -1, &p.extrapolatedOnly, 0, 1);
    // The first seven texts belong to the seven items in order, the eighth is the caption and the
    // null entry ends the list. The number 1 goes with the text of a check box, 0 with the others.
    const AutoText texts[] = {
        {"Korrektur-&Radius", 0},
        {"Korrektur-&Stärke", 0},
        {"&Farbkorrekturfaktor für Rot", 0},
        {"Farbkorrekturfaktor für &Grün", 0},
        {scatter ? "&Exponent für den radialen Abfall" : "Koeffizient für die &Winkelkorrektur", 0},
        {marked ? "&Peak-Breite (FWHM) für gesättigte Peaks vorgeben\n (0 für automatische Bestimmung)"
                : "&Untergrenze für die Berücksichtigung schwacher Pixel\n (Rohdatenwert, 0.04..256)",
         0},
        {"&Nur für den extrapolierten (abgeschnittenen) Teil des Peaks korrigieren", 1},
        {scatter ? "Streukegel-Korrektur:" : "Reflex-Korrektur:", 0},
        {nullptr, 0},
    };
    {
        AutoNEditDialog dialog(parent, DialogDescr{7673, 0}, items, texts);
        dialog.Execute();
    }
    return AutoNEditOk();
}

bool EditPolyCorrOptions(QWidget* parent, PolyCorrOptions& o, bool hasWeights)
{
    AutoOptions a;
    // The answer buttons start at "Ok", so a result of 1 below means that button.
    a.firstAnswer = 19078;
    a.checkId = 19068;
    // 0x3FF has ten bits, one for each of the boxes 19068 to 19077.
    a.checkMask = 0x3FF;
    a.radioId = 19079; // no radio group: it ends the answer buttons after "Ok"
    a.bits = int(o.checkBits);
    // The caller works out which boxes may be used and stores it in enableMask before each call;
    // here it is only handed on.
    a.checkEnable = int(o.enableMask);
    InputItem items[5];
    // The numeric items point straight at the fields of the options, whereas the boxes go through
    // a.bits and are copied back after "Ok". An order or tile size at its lowest value, -1 or 0,
    // switches that part off.
    items[0].SetInt(InputItem::S32, 19061, &o.order, -1, 16);
    items[1].SetDouble(19062, &o.limit, 0.00390625, 256);
    // Without weights in the image the negated id disables the field, so the limit can be seen but
    // not edited.
    items[2].SetInt(InputItem::S32, hasWeights ? 19063 : -19063, &o.weightLimit, 0, 65535);
    items[3].SetInt(InputItem::S32, 19064, &o.tile, 0, 0xFFFFF);
    // Unlike the two dialogs above, these texts name their control by id. The first, with 0, is
    // the caption, and the null entry ends the list.
    const AutoText texts[] = {
        {"Ausleuchtungs/Untergrundkorrektur durch Polynom-Anpassung", 0},
        {"&Ordnung des Korrektur-Polynoms (abschalten mit -1):", 19080},
        {"Polynome abschnittweise anpassen in Ka&cheln\n der Breite bzw. Höhe (abschalten mit 0):", 19081},
        {"Nur Pixel bewerten mit &Helligkeiten bis (0.01..255):", 19082},
        {"Nur Pixel bewerten mit &Gewichten ab:", 19083},
        {"&Alle Farbebenen gemeinsam korrigieren", 19068},
        {"&Neues Fenster für das Ergebnisbild erzeugen", 19069},
        {"&Das gesamte Bild erhalten", 19070},
        {"&Korrektur auch außerhalb des Ausschnitts anwenden", 19071},
        {"&Waagrechte Streifen korrigieren", 19072},
        {"&Senkrechte Streifen korrigieren", 19073},
        {"&Radial-symmetrisches Polynom", 19074},
        {"&Polynom nur für die Streifen-\nAnalyse verwenden", 19075},
        {"Auch a&bgeschaltete Farbebenen korrigieren (wenn gemeinsam)", 19076},
        {"N&ur den Weiß-Anteil korrigieren (wenn gemeinsam)", 19077},
        {"Ok", 19078},
        {nullptr, 0},
    };
    {
        PolyCorrDialog dialog(parent, a, items, texts);
        dialog.Execute();
    }
    if (a.result != 1)
        return false;
    // Only the ten box bits are taken over, so nothing else that a.bits may hold gets into the
    // options.
    o.checkBits = uint32_t(a.bits) & 0x3FF;
    return true;
}

// Several ids share a handler, which reads the id again to choose its variant: flatten or subtract
// background, reflex or scatter, and the three marked corrections. A new row for a shared handler
// needs a matching case there.
const CommandRow<PostCorrectionController> PostCorrectionController::kRows[] = {
    Commands<Corr>(CM_FLATTEN, CM_SUBTRACTBACKGROUND, &Corr::CmPolyCorrection, &Corr::CeImage),
    Command<Corr>(CM_REFLEXCOMPUTE, &Corr::CmReflex, &Corr::CeImage),
    Command<Corr>(CM_ANTIBLOOMING, &Corr::CmAntiBlooming, &Corr::CeImage),
    Command<Corr>(CM_SCATTER, &Corr::CmReflex, &Corr::CeImage),
    Command<Corr>(CM_PEAKREFLEX, &Corr::CmMarkedCorrection, &Corr::CeImage),
    Command<Corr>(CM_ANTIBLOOMINGONE, &Corr::CmMarkedCorrection, &Corr::CeImage),
    Command<Corr>(CM_HALOS, &Corr::CmMarkedCorrection, &Corr::CeImage),
};

const CommandTable<PostCorrectionController> PostCorrectionController::kTable{PostCorrectionController::kRows};

void PostCorrectionController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void PostCorrectionController::CeImage(CommandEnabler& ce)
{
    ce.Enable(view_.Document().GetImageArray() != nullptr);
}

void PostCorrectionController::CmAntiBlooming(int, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    // The image is tested first, so no dialog opens without one. Whatever the user enters goes
    // into the kept record, which RunAntiBloomingInWindow then reads by itself. A null region and
    // mode 0 mean the whole image, so the returned "tool 101 comes next" has no use here.
    if (!doc.GetImageArray() || !EditAntiBloomingParams(&view_, RememberedDialogs().corrections.antiBlooming, false))
        return;
    (void)RunAntiBloomingInWindow(view_, nullptr, 0);
}

void PostCorrectionController::CmMarkedCorrection(int id, int, QObject*)
{
    MouseController& mouse = view_.Mouse();
    // Each run names the tool for the next rectangle; -1 leaves the tool
    // ended by the release.
    const auto next = [&mouse](int tool) {
        if (tool >= 0)
            mouse.SetMouseTool(tool);
    };
    // The actions outlive this call. They refer to the view and the mouse controller themselves
    // and hold their own copy of next, so none of them depends on a local that is gone by the time
    // of the release.
    BitmapView& view = view_;
    // The two ranges meet without overlapping: tools 17 to 99 go to the reflex run for marked
    // stars, 100 and 101 to the blooming run. Each run gets the tool number and can return the
    // next one, which chains the steps.
    mouse.SetToolAction(kToolPeakAnalysis + 1, kToolAntiBlooming - 1,
                        [&view, next](const ImageSection& band, int tool) { next(RunPeakReflexTool(view, band, tool)); });
    mouse.SetToolAction(kToolAntiBlooming, kToolAntiBlooming + 1, [&view, next](const ImageSection& band, int tool) {
        next(RunBloomingSourceTool(view, band, tool));
    });
    // Comes last because it may start a tool at once, and that tool's release needs the actions
    // registered above. With -1 no tool is started.
    next(PrepareMarkedCorrection(view_, id));
}

void PostCorrectionController::CmReflex(int id, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    const bool scatter = id == CM_SCATTER;
    const char* caption = scatter ? "Streukegel-Korrektur" : "Reflex-Korrektur";
    // A raw dark cannot take the correction.
    if (!PassRawDarkGuard(view_, scatter))
        return;
    // A reference to the kept record: the dialog edits it in place and the next run starts with
    // these values.
    ReflexParams& p = scatter ? RememberedDialogs().corrections.scatter : RememberedDialogs().corrections.reflex;
    const bool bayer = doc.EffectiveFormat() & kFormatBayer;
    // Bit 1 for marked stars is never set here, so the dialog shows the pixel limit rather than
    // the peak width. Scatter on a Bayer image passes 2 | 4 = 6.
    if (!EditReflexParams(&view_, p, (scatter ? 2 : 0) | (bayer ? 4 : 0)))
        return;
    SimpleProgressDialog progress(&view_, 0, caption);
    const char* error = ReflexIntoDark(doc, p, scatter, &progress);
    // The progress window is closed before an error box can open. A null and an empty error text
    // both mean that there is nothing to show.
    progress.Destroy(IDOK);
    if (error && *error)
        ErrorBoxCaption(&view_, error, "Fehler:");
}

void PostCorrectionController::CmPolyCorrection(int id, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    const bool flat = id == CM_FLATTEN;
    PolyCorrOptions& o = flat ? RememberedDialogs().corrections.flatPoly : RememberedDialogs().corrections.darkPoly;
    const ChannelSelection planes = PolyChannelSelection(doc.View().currentParams->correctionFlags, 0);
    // With no colour plane to analyse the command ends before any dialog.
    if (planes.AnalysisCount() == 0)
        return;
    const Arry* image = doc.GetImageArray();
    const SubFieldRange* section = doc.Sections().GetActiveSubField();
    // The size to be fitted is that of the active section, or of the whole image when there is
    // none. It is used to check the options, and without an image the check gets null instead of
    // these zeros.
    uint32_t extents[2] = {0, 0};
    if (image) {
        extents[0] = section ? section[0].count : image->GetDimSize(0);
        extents[1] = section ? section[1].count : image->GetDimSize(1);
    }
    // Weights can exist only in a two-dimensional image whose elements are not colour elements.
    // The order of the tests matters: the pointer, the rank and the size are checked before the
    // data is looked at.
    const bool hasWeights = image && image->Rank() == 2 && image->GetDimSize(0) > 0 &&
                            !IsColourElement(reinterpret_cast<const double*>(image->Data()));
    // Repeats the dialog until the options pass the check. Cancel in either box leaves the
    // command; Yes to a question accepts the options as they are; No, or OK to a plain warning,
    // opens the dialog again with the values entered.
    for (;;) {
        // Worked out anew on each pass, because the dialog takes its usable boxes from this mask;
        // it depends on whether there is a section and on the number of planes analysed.
        o.enableMask = PolyCorrEnableMask(o.enableMask, section != nullptr, planes.AnalysisCount());
        if (!EditPolyCorrOptions(&view_, o, hasWeights))
            return;
        const PolyCorrCheck check = CheckPolyCorrOptions(o, image ? extents : nullptr);
        if (!check.text)
            break;
        const int answer = AppPrompts().MessageBox(&view_, check.text, kPolyCorrCaption,
                                                   check.question ? (MB_YESNOCANCEL | MB_ICONWARNING)
                                                                  : (MB_OKCANCEL | MB_ICONWARNING));
        if (answer == IDCANCEL)
            return;
        if (check.question && answer == IDYES)
            break;
    }
    std::unique_ptr<SimpleProgressDialog> progress;
    // Only the tiled and the radial fit get a progress window, and tiles win when both are chosen.
    // For the plain fit the pointer stays null and is passed on as null.
    if (o.Tiled())
        progress = std::make_unique<SimpleProgressDialog>(&view_, 0, "Polynomabschnitte anpassen");
    else if (o.Radial())
        progress = std::make_unique<SimpleProgressDialog>(&view_, DLG_PROGRESS_OK, "Radialsymmetrisches Polynom anpassen");
    const char* error = nullptr;
    PolyCorrectImage(doc, o, flat, progress.get(), &error);
    // As in CmReflex, the progress window goes before the error box, but here there may be none to
    // close.
    if (progress)
        progress->Destroy(IDOK);
    if (error && *error)
        ErrorBoxCaption(&view_, error, kPolyFitErrorCaption);
}
