// The sections and region list commands (see SectionsController.h).
#include "imagewin/SectionsController.h"

#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "ui/grid/GridInputDialog.h"

namespace {
using Sec = SectionsController;
} // namespace

// Connects the section and region commands to handlers that change the document's section data or
// the view's flags. A row joins one command id or a range of ids to a Cm handler that acts and,
// except for pasting, a Ce handler that sets the enabled and checked state. The handlers shared by
// a range find their section by subtracting the range's first id. Changes to the region list are
// followed by an update of the viewport, which draws the marks again.
const CommandRow<SectionsController> SectionsController::kRows[] = {
    Command<Sec>(CM_SECTIONSMARK, &Sec::CmMarkSections, &Sec::CeMarkSections),
    Commands<Sec>(CM_SHOWSECTION1, CM_SHOWSECTION3, &Sec::CmShowSection, &Sec::CeShowSection),
    Command<Sec>(CM_REGIONSMARK, &Sec::CmMarkRegions, &Sec::CeMarkRegions),
    Command<Sec>(CM_REGIONSEDIT, &Sec::CmEditRegionList, &Sec::CeRegions),
    Command<Sec>(CM_REGIONSDELETE, &Sec::CmDeleteRegions, &Sec::CeRegions),
    Command<Sec>(CM_REGIONSCOPY, &Sec::CmCopyRegions, &Sec::CeRegions),
    Command<Sec>(CM_REGIONSPASTE, &Sec::CmPasteRegions),
    Commands<Sec>(CM_SECTION1DELETE, CM_SECTION3DELETE, &Sec::CmDeleteSection, &Sec::CeDeleteSection),
};

// Defined after kRows because statics of one source file are initialised in the order of their
// definitions.
const CommandTable<SectionsController> SectionsController::kTable{SectionsController::kRows};

void SectionsController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void SectionsController::CmMarkSections(int, int, QObject*)
{
    view_.ToggleViewFlag(VIEW_SECTIONS_HIDDEN);
}

void SectionsController::CeMarkSections(CommandEnabler& ce)
{
    const ImageDocument& doc = view_.Document();
    // Sections 0 and 1 decide whether the command is offered.
    ce.Enable(doc.Sections().SectionRestricts(0) || doc.Sections().SectionRestricts(1));
    // The flag means hidden, so the check mark is its opposite.
    ce.SetCheck(!(view_.ViewFlags() & VIEW_SECTIONS_HIDDEN));
}

void SectionsController::CmShowSection(int id, int, QObject*)
{
    // The ids must be consecutive and in order, since section numbers count from 0:
    // CM_SHOWSECTION1 + 2 gives section 2.
    view_.Document().Sections().ShowSection(id - CM_SHOWSECTION1);
}

void SectionsController::CeShowSection(CommandEnabler& ce)
{
    const ImageDocument& doc = view_.Document();
    const int n = ce.id - CM_SHOWSECTION1;
    ce.Enable(doc.Sections().SectionRestricts(n));
    // The active number is looked at only while a sub-field is active; the number alone does not
    // set the check.
    ce.SetCheck(doc.Sections().HasActiveSubField() && doc.Sections().ActiveNumber() == n);
}

void SectionsController::CmDeleteSection(int id, int, QObject*)
{
    view_.Document().Sections().DeleteSection(id - CM_SECTION1DELETE);
}

void SectionsController::CeDeleteSection(CommandEnabler& ce)
{
    ce.Enable(view_.Document().Sections().SectionRestricts(ce.id - CM_SECTION1DELETE));
}

void SectionsController::CmMarkRegions(int, int, QObject*)
{
    view_.ToggleViewFlag(VIEW_REGIONS_HIDDEN);
}

void SectionsController::CeMarkRegions(CommandEnabler& ce)
{
    // Needs a shown image as well as at least one region, because there is nothing to mark without
    // either.
    ce.Enable(!view_.Shown().isNull() && view_.Document().Sections().Regions().Count() > 0);
    ce.SetCheck(!(view_.ViewFlags() & VIEW_REGIONS_HIDDEN));
}

void SectionsController::CmDeleteRegions(int, int, QObject*)
{
    view_.Document().Sections().Regions().Clear();
    view_.viewport()->update();
}

void SectionsController::CmEditRegionList(int, int, QObject*)
{
    // The list as a table of left, top, width and height per region; OK
    // replaces the list with the edited table.
    Arry table;
    // When no table can be made, the command ends before a dialog opens.
    if (!view_.Document().Sections().RegionListToTable(table))
        return;
    static const char kHeader[] =
        "\r\n           Abstand zu:\r\n         linkem Rand  Oberkante        Breite     Höhe";
    GridInputDialog dialog(&view_, "Bereichsliste bearbeiten", kHeader, table, static_cast<const char*>(nullptr));
    // The dialog edits the separate table, so cancelling leaves the region list unchanged.
    if (dialog.Execute() != IDOK)
        return;
    view_.Document().Sections().SetRegionsFromTable(table, false);
    view_.viewport()->update();
}

void SectionsController::CeRegions(CommandEnabler& ce)
{
    ce.Enable(view_.Document().Sections().Regions().Count() > 0);
}

void SectionsController::CmCopyRegions(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    // Any non-null text counts as an error here, even an empty one; null means that the list was
    // copied.
    if (const char* error = view_.Document().Sections().CopyRegionListTo(port))
        AppPrompts().MessageBox(&view_, error, "Fehler:", MB_OK | MB_ICONERROR);
}

void SectionsController::CmPasteRegions(int, int, QObject*)
{
    QtClipboardPort port(&view_);
    const char* error = view_.Document().Sections().PasteRegionList(port);
    // Unlike copying, an empty text ends without a box. The viewport is updated after success and
    // failure alike.
    if (error && *error)
        AppPrompts().MessageBox(&view_, error, "Fehler beim Einfügen:", MB_OK | MB_ICONERROR);
    view_.viewport()->update();
}
