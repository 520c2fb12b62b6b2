// The client's save and export commands: the choice of the sets, then the
// exports with their file names and comment dialogs.
#include "app/Quelmo.h"

#include "base/IndexList.h"
#include "platform/WinDefs.h"
#include "ui/DSetSelDialog.h"
#include "ui/TextExportDialog.h"

bool Quelmo::OfferGridObjects(const IndexList&)
{
    return true;
}

bool Quelmo::SelectSets(IndexList& out, int mode)
{
    DSetSelDialog dialog(this, &sets_, out, mode);
    return dialog.Execute() == IDOK && out.Count() > 0 && OfferGridObjects(out);
}

void Quelmo::CmSaveSets(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 2))
        (void)exports_.SaveSets(sets);
}

void Quelmo::CmExportText(int, int, QObject*)
{
    TextExportChoice choice;
    if (!AskTextExport(this, choice))
        return;
    IndexList sets;
    if (!SelectSets(sets, 2))
        return;
    TextFrame frame;
    frame.separator = choice.separator.c_str();
    (void)exports_.ExportText(3, sets, choice.arrangement, choice.flags, frame);
}

void Quelmo::CmExportImages(int, int, QObject*)
{
    IndexList sets;
    if (SelectSets(sets, 4))
        (void)exports_.ExportImages(nullptr, 6, sets);
}
