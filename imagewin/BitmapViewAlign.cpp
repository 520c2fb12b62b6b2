// The image window's automatic alignment (see AlignController.h) and the
// alignment messages of the stack dialogs.
#include "imagewin/AlignController.h"

#include <QMetaObject>
#include <cstdio>

#include "base/NewStr.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/AlignJob.h"
#include "imagedoc/AlignSetup.h"
#include "imagedoc/DistortionTemplate.h"
#include "imagedoc/StackSetup.h"
#include "imagewin/AlignMessages.h"
#include "imagewin/AlignProgressDialog.h"
#include "imagewin/AutoMatchDialog.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "align/Trans.h"
#include "stack/ImageList.h"
#include "stack/StackOptions.h"
#include "ui/AutoDialog.h"
#include "ui/CmntDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDialog.h"

namespace {

// Aligns the frames of an image list with its master and answers the alignment messages of the
// stack dialogs. The align command first runs AutoMatchSetup, which asks for the settings, detects
// the master's stars and leaves both in the document. AlignWithTemplate then puts them with the
// list into an AlignJob and hands it to a modeless progress dialog, so the order of these two
// calls matters. The stack dialogs reach the same document through EvAlignImage and EvAlignResult.
// Radii, the resize choice and other dialog entries persist between calls in RememberedDialogs.
constexpr const char* kAttention = "Achtung:";

// The format must hold exactly one conversion for an int. Text beyond 159 characters is cut off,
// since snprintf stops at the buffer's size.
std::string PrintfInt(const char* format, int32_t n)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// Switches all bits of the mask together, so one call can set or clear several flags and leaves
// the rest of the word alone.
void SetBits(uint32_t& word, uint32_t bits, bool on)
{
    word = on ? word | bits : word & ~bits;
}

// Asks the scale factor of a resize and whether the sections follow; false
// when cancelled.
bool AskResizeFactor(QWidget* parent, ResizeChoice& choice)
{
    InputDescr descr;
    descr.Set("Ausrichtungen korrigieren nach Größenänderung",
              "&Korrigieren für Bildgrößen-Skalierungsfaktor:\n(Setzt auch die Bildgrößen-Infos der Bilderliste "
              "zurück.)",
              7667, "Auch die &Ausschnitt-Definitionen anpassen", choice.sections ? IDF_OPTION : 0);
    DblInputDialog dialog(descr, &choice.factor, 0.001, 1000, parent);
    dialog.SetDigits(8);
    if (dialog.Execute() != IDOK)
        return false;
    // The option bit of descr.flags carries the check box both ways: it is preset from
    // choice.sections and read back here, after OK, so a cancelled dialog leaves the sections
    // choice as it was.
    choice.sections = (descr.flags & IDF_OPTION) ? 1 : 0;
    return true;
}

// The rating weights dialog: the five weights and the limit, the box that
// unselects frames over the limit, and the block rows (enabled with blockRows).
bool AskAlignWeights(QWidget* parent, double (&values)[6], int32_t& unselect, int32_t& useBlock, int32_t& first,
                     int32_t& last, bool blockRows)
{
    InputItem items[11];
    for (int k = 0; k < 6; ++k)
        items[k].SetDouble(1, &values[k], -10000, 10000);
    items[6].SetInt(InputItem::Int, 1, &unselect, 0, 1);
    // A negative first number disables a row, a positive one enables it; the block rows switch
    // together.
    items[7].SetInt(InputItem::Int, blockRows ? 1 : -1, &useBlock, 0, 1);
    items[8].SetInt(InputItem::Int, blockRows ? 1 : -1, &first, 1, 999999);
    items[9].SetInt(InputItem::Int, blockRows ? 1 : -1, &last, 1, 999999);
    // The rows pair with items by index: text 0 labels values[0], text 5 the limit in values[5],
    // texts 6 and 7 the two check boxes. The text after the ten rows has no item of its own, and
    // the null entry ends the table.
    const AutoText texts[] = {
        {"Koeffizient für &Sigma", 0},
        {"&Drift", 0},
        {"&Anteil der nicht identifizierten Sterne des Masters", 0},
        {"Mittlerer Stern-Durchmesser (&FWHM in Pixeln - 1)", 0},
        {"Abweichung der Skalierung von &1x", 0},
        {"&Grenzwert, den die Summe der Beiträge nicht überschreiten darf", 0},
        {"&Bilder, die den Grenzwert überschreiten, abwählen\n                   (Die Auswahl kann später noch "
         "angepasst werden!)",
         1},
        {"&Nur auf einen Bilderblock anwenden:", 1},
        {" ... &von Bild:", 0},
        {" ... b&is Bild:", 0},
        {"Koeffizienten für die Beiträge zur Match-Bewertung:", 0},
        {nullptr, 0},
    };
    {
        AutoNEditDialog dialog(parent, DialogDescr{7677, 0}, items, texts);
        dialog.Execute();
    }
    // Read after the block above has closed, when the dialog is already destroyed; the entries
    // live in the caller's variables, not in the dialog.
    return AutoNEditOk();
}

// Enters both dialogs in the dialog catalog during static initialisation. The values are locals of
// the lambdas, so opening a dialog from there changes no document. The && means the second is
// listed only if the first call returned true.
[[maybe_unused]] const bool kListedBitmapViewAlign = ListDialog("align_weights", [](QWidget* parent) {
    double values[6] = {1, 1, 1, 1, 1, 5};
    int32_t unselect = 0, useBlock = 0, first = 1, last = 8;
    AskAlignWeights(parent, values, unselect, useBlock, first, last, true);
}) && ListDialog("adapt_to_resize", [](QWidget* parent) {
    ResizeChoice choice;
    choice.factor = 0.5;
    AskResizeFactor(parent, choice);
});

} // namespace

// The weights command has no enabler, unlike the other two, which depend on the list.
const CommandRow<AlignController> AlignController::kRows[] = {
    Command<AlignController>(CM_ALIGN, &AlignController::CmAlignImages, &AlignController::CeAlign),
    Command<AlignController>(CM_ALIGNRESIZE, &AlignController::CmAdaptToResize, &AlignController::CeHasList),
    Command<AlignController>(CM_ALIGNWEIGHTS, &AlignController::CmAlignWeights),
};

const CommandTable<AlignController> AlignController::kTable{AlignController::kRows};

ImageDocument& AlignController::Doc()
{
    return view_.Document();
}

void AlignController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void AlignController::CeAlign(CommandEnabler& ce)
{
    ce.Enable(ListCanBeStacked(Doc()));
}

void AlignController::CeHasList(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::List, ce);
}

void AlignController::CmAlignImages(int, int, QObject*)
{
    // Tests the same condition as CeAlign again, so a command that arrives without passing the
    // enabler does nothing on an unsuitable list.
    if (!ListCanBeStacked(Doc()))
        return;
    // Forced, so the dialog appears even when suitable master stars are already there; mode 0 is
    // the list mode.
    if (!AutoMatchSetup(true, 0))
        return;
    AlignWithTemplate(false);
}

// Builds the job from the stars and settings the document holds at this moment. With withTemplate,
// and a template present, the job also gets its own copy of the distortion template.
void AlignController::AlignWithTemplate(bool withTemplate)
{
    ImageDocument& doc = Doc();
    auto job = std::make_unique<AlignJob>(doc.View().ownParams, doc.List());
    job->masterStars.Assign(doc.Alignment().masterStars);
    job->settings = doc.Alignment().matchSettings;
    if (withTemplate && doc.Distortion().Has()) {
        job->distortionTemplate.AssignCopy(doc.Distortion().Array(), 0);
        // Both masters are undistorted by it as well when asked.
        if (job->settings.flags & MatchFlagUndistortMaster) {
            // The job has its own list beside the document's, so the master's transformation is
            // set in both to keep them in step. GetEntry's result is changed as a local copy,
            // hence the PutEntry.
            for (ImageList* list : {&job->frames, &doc.List()}) {
                if (!list->HasMaster())
                    continue;
                ImageListEntry master = list->GetEntry(list->Master_Index);
                master.Trans.FromDistortionTemplate(doc.Distortion().Array());
                list->PutEntry(list->Master_Index, master);
            }
        }
    }
    doc.SetupCorrIter(job->calibration, -1);
    // The job must be complete by here: release() gives up ownership to the dialog, and the dialog
    // is still open when this method returns.
    auto* dialog = new AlignProgressDialog(&view_, *this, job.release(), true);
    dialog->ShowModeless();
}

// Returns true when the document holds usable master stars and settings, false when the user
// cancels. Without force, stars already found are accepted unasked. The mode bits select list,
// manual or stars-only use and whether a distortion template is involved; they decide which
// controls are enabled.
bool AlignController::AutoMatchSetup(bool force, int mode)
{
    ImageDocument& doc = Doc();
    QWidget* const parent = &view_;
    MatchSettings& ms = doc.Alignment().matchSettings;
    if (!force) {
        const StarList& stars = doc.Alignment().masterStars;
        // A section filter in force counts first: with minStars 10, 200 stars of which 4 lie in
        // the section are too few and the dialog opens. A negative sectionCount means no filter,
        // so all stars count.
        const int32_t n = stars.sectionCount >= 0 ? stars.sectionCount : stars.Count();
        if (stars.HasStars() && n >= ms.minStars)
            return true;
    }
    ImageList& list = doc.List();
    AutoMatchState& state = RememberedDialogs().autoMatch;
    AutoOptions& o = state.options;
    const SubFieldRange* section = doc.Sections().GetActiveSubField();
    const bool listMode = (mode & (MATCH_MODE_MANUAL | MATCH_MODE_STARS)) == 0;
    const bool starsOnly = (mode & MATCH_MODE_STARS) != 0;

    uint32_t bits = ms.flags & MatchFlagDialogBits;
    // At least one colour plane must be chosen for detection, so green stands in when none is
    // stored. Keeping the old stars, in contrast, has to be ticked anew at each call.
    if (!(bits & MatchFlagPlanes))
        bits |= MatchFlagPlaneGreen;
    bits &= ~static_cast<uint32_t>(MatchFlagKeepStars);
    uint32_t enable = 0xFFFF;
    SetBits(enable, MatchFlagSection, section != nullptr);
    SetBits(enable, MatchFlagUnselectBad | MatchFlagSkipMarked | MatchFlagSkipAligned, listMode);
    SetBits(enable, MatchFlagKeepStars, !starsOnly);
    o.radioEnable = starsOnly ? 0 : 0xF;
    o.radioValue = ms.scalingMode;
    if (mode & MATCH_MODE_TEMPLATE) {
        bits &= ~static_cast<uint32_t>(MatchFlagSkipMarked | MatchFlagSkipAligned | MatchFlagUndistortMaster);
        if (mode & MATCH_MODE_MASTERFIX)
            bits |= MatchFlagUndistortMaster;
    }
    // The block tick comes from the list's stack options, not from the match flags, and is written
    // back there on acceptance.
    SetBits(bits, MatchFlagBlock, (list.GetStackOptions(false) & StackOptBlock) != 0);
    // A radius of 0 in the detection settings means the filter is off. The remembered radius is
    // therefore overwritten only when the filter is on, so the dialog can still offer the last
    // useful value.
    if (bits & MatchFlagMedian)
        state.medianRadius = ms.detection.medianRadius;
    if (bits & MatchFlagPeakFit)
        state.fitRadius = ms.detection.fitRadius;

    int32_t first = list.RangeFirst, last = list.RangeLast;
    // A stored range that is unset or runs past the list becomes the whole list: 3 to 12 in a list
    // of 8 turns into 1 to 8.
    if (last == 0 || last > list.Count()) {
        last = list.Count();
        first = 1;
    }
    if (first > last)
        first = 1;
    // A window without a list (stars of its own image only) shows the
    // disabled range as 1 to 1, so the dialog can be confirmed, and keeps
    // the stored range.
    const bool hasEntries = list.Count() > 0;
    if (!hasEntries)
        first = last = 1;
    SetBits(enable, MatchFlagBlock, list.Count() > 1 && listMode);
    o.bits = static_cast<int>(bits);
    o.checkEnable = static_cast<int>(enable);

    // Working copies: minStars and the range reach the document only on acceptance, maxStars and
    // matchRadius after each dialog pass that was not cancelled.
    int32_t minStars = ms.minStars, maxStars = ms.detection.maxStars, matchRadius = ms.matchRadius;
    const bool noBlock = !listMode || list.Count() < 2;
    // Each pass shows the dialog once. A test, the weights or a refused entry continues the loop,
    // and the dialog reopens with the entries made, because its state is held outside the loop.
    for (;;) {
        InputItem items[10];
        items[0].SetInt(InputItem::Int, starsOnly ? -19305 : 19305, &minStars, 3, 10000);
        items[1].SetInt(InputItem::Int, 19308, &maxStars, 3, starsOnly ? 1000000 : 10000);
        items[2].SetDouble(19310, &ms.detection.threshold, 0, 9999);
        items[3].SetInt(InputItem::Int, noBlock ? -19306 : 19306, &first, 1, 999999);
        items[4].SetInt(InputItem::Int, noBlock ? -19307 : 19307, &last, 1, 999999);
        items[5].SetDouble(starsOnly ? -19303 : 19303, &ms.criteria[0], -1000, 1000);
        items[6].SetInt(InputItem::Int, 19309, &state.medianRadius, 1, 9);
        items[7].SetInt(InputItem::Int, 19304, &state.fitRadius, 1, 50);
        items[8].SetInt(InputItem::Int, 19311, &matchRadius, 1, 50);
        {
            AutoMatchDialog dialog(parent, o, items, mode);
            dialog.Execute();
        }
        const int result = o.result;
        if (result == 0)
            return false;
        bits = static_cast<uint32_t>(o.bits) & MatchFlagDialogBits;
        ms.detection.fitRadius = (bits & MatchFlagPeakFit) ? state.fitRadius : 0;
        ms.detection.medianRadius = (bits & MatchFlagMedian) ? state.medianRadius : 0;
        ms.matchRadius = static_cast<uint16_t>(matchRadius);
        ms.detection.maxStars = maxStars;
        // The plane flags sit eight bits up in the flag word and are shifted down to form the
        // detection's mask.
        ms.detection.planeMask = static_cast<int32_t>((bits & MatchFlagPlanes) >> 8);

        // With the section option the limit covers the whole image, so
        // that about maxStars of the stars found lie inside the section.
        const Arry* image = doc.GetImageArray();
        const bool useSection = (bits & MatchFlagSection) && section && image;
        // A copy, so the enlarged star limit below serves this detection alone and the user's own
        // number stays in the settings.
        StarDetectSettings detect = ms.detection;
        if (useSection && section[0].count > 0 && section[1].count > 0) {
            const double area =
                static_cast<double>(image->GetDimSize(0)) * static_cast<double>(image->GetDimSize(1));
            const double inner = static_cast<double>(section[0].count) * static_cast<double>(section[1].count);
            // Scales the limit by image area over section area: 100 stars for a 1000 x 1000
            // section of a 4000 x 3000 image become 100 * 12 = 1200. The cap of 2e9 keeps the
            // result within int32_t, and the test above excludes a division by zero.
            detect.maxStars = static_cast<int32_t>(std::min(maxStars * area / inner, 2e9));
        }
        // 0 without a template, 1 when the master is to be undistorted (box both ticked and
        // enabled), 2 for a template with the master left as it is.
        int distortion = 0;
        if (mode & MATCH_MODE_TEMPLATE)
            distortion = ((bits & MatchFlagUndistortMaster) && (static_cast<uint32_t>(o.checkEnable) & MatchFlagUndistortMaster)) ? 1 : 2;

        // Result 2 is the trial run: it detects the stars, reports their number and returns to the
        // dialog without accepting anything.
        if (result == 2) {
            const int32_t n = DetectMasterStars(doc, &detect, nullptr, true, distortion);
            std::string report;
            if (n > 0) {
                report = PrintfInt("Im Master wurden %d Sterne identifiziert", n);
                if (useSection)
                    report += PrintfInt(", %d davon im aktuell eingestellten Ausschnitt.",
                                     doc.Alignment().masterStars.SetSectionFilter(section));
                else
                    report += ".";
                doc.Alignment().masterStars.AppendShapeText(report, true);
            } else {
                report = "Im Master konnten mit den aktuellen Einstellungen keine Sterne identifiziert "
                         "werden.\n(Farbebenen, Schwelle und Filtereinstellung überprüfen!)";
            }
            AppPrompts().MessageBox(parent, report, "Master ausrichten:", MB_OK | MB_ICONINFORMATION);
            ms.detection.fitRadius = state.fitRadius;
            continue;
        }
        if (result == 3) {
            // AskWeights reads and changes the flags in the document, so the dialog's current
            // ticks are stored first and fetched again afterwards; otherwise a changed "unselect"
            // box would be lost.
            ms.flags = (ms.flags & ~static_cast<uint32_t>(MatchFlagDialogBits)) | bits;
            if (AskWeights(false))
                o.bits = static_cast<int>(ms.flags & MatchFlagDialogBits);
            continue;
        }
        // With the keep option ticked the fourth argument is false, whereas the trial run above
        // passes true.
        const int32_t n = DetectMasterStars(doc, &detect, nullptr, !(bits & MatchFlagKeepStars), distortion);
        if (n < minStars) {
            ErrorBoxCaption(parent, "Im Masterframe konnten nicht genügend Sterne identifiziert werden!", kAttention);
            continue;
        }
        // Sets the filter on the stars just detected, or removes it with null. It has to follow
        // the detection, and a section without a single star sends the user back to the dialog.
        if (doc.Alignment().masterStars.SetSectionFilter(useSection ? section : nullptr) == 0) {
            ErrorBoxCaption(parent,
                            "Im aktuell gewählten Ausschnitt des Masterframe konnten nicht genügend Sterne "
                            "identifiziert werden!\r\nGgf. muss die maximale Sternzahl erhöht werden, damit im "
                            "Ausschnitt genügend Sterne gewählt werden.",
                            kAttention);
            continue;
        }
        // A third-order distortion step after an isotropic fit needs confirmation; scaling choice
        // 3, the anisotropic one, passes unasked. Any answer but Yes reopens the dialog.
        if ((bits & MatchFlagThirdOrder) && (bits & MatchFlagDistortionStep) && o.radioValue != 3 &&
            AppPrompts().MessageBox(parent,
                                    "Die Bestimmung der Verzeichnungskorrektur liefert oft bessere Ergebnisse, "
                                    "wenn die vorausgehende lineare Anpassung (hier und auch später bei der "
                                    "Ausrichtung der Frames) anisotrop ausgeführt wird!\n\nSoll trotzdem isotrop "
                                    "angepasst werden?",
                                    "Lineare Transformation mit anschließender Verzeichnungskorrektur:",
                                    MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        if (hasEntries) {
            list.RangeFirst = first;
            list.RangeLast = last;
        }
        ms.scalingMode = o.radioValue;
        // Replaces just the bits the dialog manages; other match flags keep their values.
        ms.flags = (ms.flags & ~static_cast<uint32_t>(MatchFlagDialogBits)) | bits;
        // The unset marker must give way to real defaults before the block bit is changed, or the
        // bit would be mixed into the marker value.
        if (list.StackOptions == kStackOptionsUnset)
            list.StackOptions = kStackOptionsDefault;
        list.StackOptions = static_cast<uint16_t>((bits & MatchFlagBlock) ? list.StackOptions | StackOptBlock
                                                                : list.StackOptions & ~StackOptBlock);
        ms.minStars = minStars;
        if (useSection) {
            ms.section[0] = section[0];
            ms.section[1] = section[1];
        } else {
            // This start value marks "no section"; the other section fields keep their old
            // contents.
            ms.section[0].start = 0xFFFFFFFFu;
        }
        return true;
    }
}

intptr_t BitmapView::EvAlignImage(int code, intptr_t data)
{
    // Handled ahead of the null test because data is a list position here, and 0 is the valid
    // first entry. With -1 the window is just marked modified and repainted.
    if (code == ALIGN_SHOW) {
        // An entry was edited: data is its position when it is to be shown
        // again (its file changed), else -1.
        MarkFrameModified();
        ImageList& list = doc_.List();
        const intptr_t p = data;
        if (p >= 0 && p < list.Count()) {
            if (p == list.Master_Index)
                doc_.ShowMasterImage(false);
            else
                doc_.ShowListImage(static_cast<int32_t>(p), ImageDocument::ShowShiftSection |
                                                                ImageDocument::ShowByPosition |
                                                                ImageDocument::ShowOnlyReload);
        }
        viewport()->update();
        return ALIGN_ANSWER_GOON;
    }
    if (!data)
        return ALIGN_ANSWER_NONE;
    switch (code) {
    case ALIGN_STACKED:
        if (const auto* note = MessagePayload<const AlignEntryNote>(data)) {
            // The changed entry is handed to the document together with its name; a payload of
            // another type is answered with ALIGN_ANSWER_NONE.
            doc_.TakeAlignedEntry(note->entry, note->name);
            break;
        }
        return ALIGN_ANSWER_NONE;
    case ALIGN_LIST:
        if (auto* request = MessagePayload<AlignListRequest>(data)) {
            // Lends the dialog a pointer to the document's own list, not a copy, so the document
            // remains the owner and changes made through it take effect there.
            request->list = &doc_.List();
            break;
        }
        return ALIGN_ANSWER_NONE;
    default:
        break;
    }
    return ALIGN_ANSWER_GOON;
}

// Code 1 brings the master entry whose stars the document takes over, code 0 the result text to
// show. The answer is 1 in all cases, even without data or with another code.
intptr_t BitmapView::EvAlignResult(int code, intptr_t data)
{
    // The alignment has marked and unmarked frames: the title counts them.
    UpdateTitle();
    if (!data)
        return 1;
    if (const auto* note = MessagePayload<const AlignEntryNote>(data); note && code == 1)
        doc_.TakeMasterStars(note->entry, note->name);
    if (const char* text = MessageText(data); text && code == 0)
        controllers_.aligner.ShowAlignResult(text);
    return 1;
}

int AlignController::AlignFrame(AlignJob& job)
{
    return Doc().AlignFrame(job);
}

void AlignController::TakeMasterStars(const ImageListEntry& master, const std::string& name)
{
    Doc().TakeMasterStars(master, name);
}

void AlignController::ShowAlignResult(const std::string& text)
{
    // The alignment has marked and unmarked frames: the title counts them.
    view_.UpdateTitle();
    // Declared before the dialog, so this copy of the text is destroyed after it.
    NewStr copy = NewStr::InitCopy(text.c_str());
    auto dialog = CmntDialog::WithDescr(&view_, DialogDescr{0, 15434}, copy, "Ausrichtungs-Ergebnis");
    dialog->resize(560, 380);
    dialog->Execute();
}

// Edits the rating weights in local copies and stores them on OK, so cancelling leaves settings
// and list unchanged. The block rows need both the caller's wish and at least two entries;
// AutoMatchSetup passes false because its own dialog has the block fields.
bool AlignController::AskWeights(bool block)
{
    ImageDocument& doc = Doc();
    MatchSettings& ms = doc.Alignment().matchSettings;
    ImageList& list = doc.List();
    const bool blockRows = block && list.Count() >= 2;
    int32_t unselect = (ms.flags & MatchFlagUnselectBad) ? 1 : 0;
    int32_t useBlock = (list.GetStackOptions(false) & StackOptBlock) ? 1 : 0;
    // An unset end of the range is offered as the last entry of the list.
    int32_t first = list.RangeFirst, last = list.RangeLast > 0 ? list.RangeLast : list.Count();
    double values[6];
    // The limit is stored first but shown last: criteria {5, 1, 1, 1, 1, 1} become values {1, 1,
    // 1, 1, 1, 5}. The loop after the dialog reverses this.
    for (int k = 0; k < 5; ++k)
        values[k] = ms.criteria[k + 1];
    values[5] = ms.criteria[0];
    if (!AskAlignWeights(&view_, values, unselect, useBlock, first, last, blockRows))
        return false;
    for (int k = 0; k < 5; ++k)
        ms.criteria[k + 1] = values[k];
    ms.criteria[0] = values[5];
    SetBits(ms.flags, MatchFlagUnselectBad, unselect != 0);
    // With the rows disabled the list's block stays untouched; with them enabled, an unticked box
    // clears it through SetBlock(0, 0).
    if (blockRows) {
        if (useBlock)
            list.SetBlock(first, last);
        else
            list.SetBlock(0, 0);
    }
    return true;
}

void AlignController::CmAlignWeights(int, int, QObject*)
{
    AskWeights(true);
}

void AlignController::CmAdaptToResize(int, int, QObject*)
{
    // A reference to the remembered choice, so the next call starts with the entries of this one.
    ResizeChoice& choice = RememberedDialogs().resize;
    if (!AskResizeFactor(&view_, choice))
        return;
    Doc().List().ScaleShifts(choice.factor);
    // The shifts are scaled in any case, the sections only when the box was ticked; the full
    // redraw then shows the new positions.
    if (choice.sections)
        Doc().Sections().ScaleSections(choice.factor);
    view_.Redraw(true);
}
