// The distortion-template commands (see DistortionController.h). The answer
// and the check box of the apply question are kept while the program runs.
#include "imagewin/DistortionController.h"

#include "imagedoc/DistortionTemplate.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/AlignController.h"
#include "imagewin/AutoMatchDialog.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

namespace {

using Dist = DistortionController;

// Pairs a command id with its status-bar text; DistortionCommandHint searches the pairs in order.
struct Hint {
    int id;
    const char* text;
};
const Hint kHints[] = {
    {CM_TEMPLATECOPY, "Vorlage für die Verzeichnungskorrektur als 2D-Datenfeld in die Zwischenablage kopieren"},
    {CM_TEMPLATEPASTE, "2D-Datenfeld als Vorlage für die Verzeichnungskorrektur aus der Zwischenablage einfügen"},
    {CM_TEMPLATEAPPLY, "Verzeichnungskorrekturvorlage in die Bilderliste einarbeiten"},
    {CM_TEMPLATEFROMPAIRS, "Verzeichnungskorrekturvorlage aus einer Sternpaarliste in der Zwischenablage berechnen"},
    {CM_TEMPLATEFROMALIGN, "Verzeichnungskorrekturvorlage aus einer Bildausrichtung extrahieren"},
    {CM_TEMPLATEREMOVE, "Verzeichnungskorrekturvorlage aus der Bilderliste &entfernen"},
};

// An inactive list counts as unfilled even if it holds entries. The enablers and CmTemplateApply
// share this test.
bool ListFilled(const ImageDocument& doc)
{
    return doc.IsImageListActive() && doc.List().Count() > 0;
}

} // namespace

// The returned text is a string literal, so the caller may keep the pointer and must not free it.
const char* DistortionCommandHint(int id)
{
    for (const Hint& h : kHints)
        if (h.id == id)
            return h.text;
    return nullptr;
}

// Each row joins an id to its handler and, where given, to the enabler that greys it. Pasting and
// computing from pairs have no enabler, since they bring in a template and need none beforehand.
const CommandRow<DistortionController> DistortionController::kRows[] = {
    Command<Dist>(CM_TEMPLATECOPY, &Dist::CmTemplateCopy, &Dist::CeHasTemplate),
    Command<Dist>(CM_TEMPLATEPASTE, &Dist::CmTemplatePaste),
    Command<Dist>(CM_TEMPLATEAPPLY, &Dist::CmTemplateApply, &Dist::CeHasTemplate),
    Command<Dist>(CM_TEMPLATEFROMPAIRS, &Dist::CmTemplateFromPairs),
    Command<Dist>(CM_TEMPLATEFROMALIGN, &Dist::CmTemplateFromAlignment, &Dist::CeAlignedEntry),
    Command<Dist>(CM_TEMPLATEREMOVE, &Dist::CmTemplateRemove, &Dist::CeListFilled),
};

const CommandTable<DistortionController> DistortionController::kTable{DistortionController::kRows};

ImageDocument& DistortionController::Doc()
{
    return view_.Document();
}

void DistortionController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void DistortionController::CeHasTemplate(CommandEnabler& ce)
{
    ce.Enable(Doc().Distortion().Has());
}

// The count of aligned entries is asked for only when the list is active and not empty.
void DistortionController::CeAlignedEntry(CommandEnabler& ce)
{
    ce.Enable(ListFilled(Doc()) && Doc().List().CountAligned() > 0);
}

void DistortionController::CeListFilled(CommandEnabler& ce)
{
    ce.Enable(ListFilled(Doc()));
}

// The two ways end differently. With alignment, the setup dialog decides, and the aligner carries
// the template into the list; without it, the template is entered here and the window is marked
// modified and repainted.
void DistortionController::ApplyTemplate(bool withAlignment, bool alsoMaster)
{
    ImageDocument& doc = Doc();
    if (withAlignment) {
        AlignController& aligner = view_.Aligner();
        // The master flag is added to the template mode only on request. If the setup returns
        // false, no alignment starts and the template isn't applied.
        if (aligner.AutoMatchSetup(true, MATCH_MODE_TEMPLATE | (alsoMaster ? MATCH_MODE_MASTERFIX : 0)))
            aligner.AlignWithTemplate(true);
        return;
    }
    doc.Distortion().Apply(alsoMaster);
    view_.MarkFrameModified();
    view_.viewport()->update();
}

// Turns the answer of the two template computations into an ApplyTemplate call. Both uses correct
// the master too, unlike CmTemplateApply, which asks. A value other than these two leaves the list
// alone.
void DistortionController::TakeUse(int use)
{
    using Use = DistortionTemplate::Use;
    if (use == static_cast<int>(Use::WithAlignment))
        ApplyTemplate(true, true);
    else if (use == static_cast<int>(Use::WithoutAlignment))
        ApplyTemplate(false, true);
}

// Copy returns null on success and otherwise the text for the error box.
void DistortionController::CmTemplateCopy(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    if (const char* error = Doc().Distortion().Copy(port))
        ErrorBoxCaption(&view_, error, "Fehler beim Kopieren");
}

// A message means the paste failed; the handler then returns before the frame is marked modified.
void DistortionController::CmTemplatePaste(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    if (const char* message = Doc().Distortion().Paste(port)) {
        ErrorBoxCaption(&view_, message, "Fehler beim Einfügen:");
        return;
    }
    view_.MarkFrameModified();
    view_.viewport()->update();
}

void DistortionController::CmTemplateApply(int, int, QObject*)
{
    // Checked here because the command's enabler looks only at whether a template exists, not at
    // the list.
    if (!ListFilled(Doc())) {
        ErrorBoxCaption(&view_, "Die Bilderliste ist leer oder inaktiv!", "Verzeichnungskorrektur anwenden:");
        return;
    }
    ButtonDescr descr;
    descr.caption = "Verzeichnungskorrektur in die Bilderliste einarbeiten:";
    descr.text = "Soll anschließend die automatische Ausrichtung ausgeführt/erneuert werden mit der Möglichkeit, "
                 "Bereiche oder nur neue Bilder auszuwählen?";
    descr.labels[0] = "&Mit Ausrichtung";
    descr.labels[1] = "&Nur eintragen";
    descr.labels[2] = "A&bbrechen";
    descr.option = "&Auch den Master korrigieren";
    descr.optionState = RememberedDialogs().templateAlsoMaster;
    {
        ButtonDialog dialog(&view_, descr);
        dialog.Execute();
    }
    // Result 1 is the first label, with alignment, and 2 the second, entering only. With another
    // result the handler stops here, so a changed check box isn't remembered after cancelling.
    if (descr.result != 1 && descr.result != 2)
        return;
    RememberedDialogs().templateAlsoMaster = descr.optionState;
    ApplyTemplate(descr.result == 1, descr.optionState != 0);
}

// The frame is marked modified before the chosen use is looked at, so this happens even when
// TakeUse then does nothing.
void DistortionController::CmTemplateFromPairs(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    const DistortionTemplate::Use use = Doc().Distortion().FromClipboardPairs(port);
    view_.MarkFrameModified();
    TakeUse(static_cast<int>(use));
}

// Nothing is marked modified here: for the use without alignment ApplyTemplate does it, and for
// the use with alignment the aligner takes over.
void DistortionController::CmTemplateFromAlignment(int, int, QObject*)
{
    const DistortionTemplate::Use use = Doc().Distortion().FromAlignment();
    TakeUse(static_cast<int>(use));
}

// Works on the list's entries through the template object, then marks the frame and repaints, as
// after entering the template.
void DistortionController::CmTemplateRemove(int, int, QObject*)
{
    Doc().Distortion().RemoveFromList();
    view_.MarkFrameModified();
    view_.viewport()->update();
}
