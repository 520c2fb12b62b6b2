// The data-set grid's options: its context menu and commands, the font, the
// digits and the limits of the highlighting.
#include "ui/grid/DSetGrid.h"

#include <QFont>
#include <QMenu>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/Prompts.h"
#include "ui/InputDialogs.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridModel.h"

namespace {

// Builds the data-set grid's context menu and carries out its commands. BuildContextMenu fills the
// menu for a target window, and HandleCommand sends each chosen id to one small method. The
// inserting and deleting methods act at the current cell, while the option methods open a dialog
// or flip a setting and then have the grid drawn anew. EnableCommand supplies the check marks from
// the same state that the commands change.
constexpr int kFieldsHelpTopic = 7740;

}  // namespace

// Matrix mode offers rows and columns separately. In the one-dimensional layouts there is one pair
// for values, and its ids follow rowWise: side by side, a new value is a new column, otherwise a
// new row. The menu is a child of the grid, but the caller is expected to delete it after use.
QMenu* DSetGrid::BuildContextMenu(PWindow* target)
{
    if (!target)
        target = this;
    auto* menu = new QMenu(this);
    if (IsMatrixMode()) {
        AddCommandItem(menu, CM_DSETGRID_INSERTROW, "&Zeile einfügen\tStrg+Ins", target);
        AddCommandItem(menu, CM_DSETGRID_DELETEROW, "Zeile &löschen\tStrg+Del", target);
        AddCommandItem(menu, CM_DSETGRID_INSERTCOLUMN, "&Spalte einfügen", target);
        AddCommandItem(menu, CM_DSETGRID_DELETECOLUMN, "Spalte lös&chen", target);
    } else {
        AddCommandItem(menu, rowWise ? CM_DSETGRID_INSERTCOLUMN : CM_DSETGRID_INSERTROW, "&Wert einfügen\tStrg+Ins",
                       target);
        AddCommandItem(menu, rowWise ? CM_DSETGRID_DELETECOLUMN : CM_DSETGRID_DELETEROW, "Wert &löschen\tStrg+Del",
                       target);
    }
    QMenu* options = menu->addMenu(ToQ("&Anzeigeoptionen"));
    if (!IsMatrixMode())
        AddCommandItem(options, CM_DSETGRID_ROWWISE, "&Zeilenförmige Anzeige", target);
    AddCommandItem(options, CM_DSETGRID_DIGITS, "&Format, Stellenzahl...", target);
    AddCommandItem(options, CM_DSETGRID_FONT, "Sch&riftart...", target);
    AddCommandItem(options, CM_DSETGRID_UPPERLIMIT, "&Oberer Grenzwert...", target);
    AddCommandItem(options, CM_DSETGRID_LOWERLIMIT, "&Unterer Grenzwert...", target);
    AddCommandItem(options, CM_DSETGRID_SCROLLER, "&Scroller anzeigen", target);
    AddCommandItem(menu, CM_DSETGRID_HELP, "&Hilfe zu Eingabefeldern", target);
    RunMenuEnablers(menu, target);
    // The option entries live in a menu of their own, which gets its own run; both entries with a
    // check mark, row-wise and scroller, are in it.
    RunMenuEnablers(options, target);
    return menu;
}

void DSetGrid::ShowContextMenu(const QPoint& screen, PWindow* target)
{
    QMenu* menu = BuildContextMenu(target);
    // exec returns only after the menu has closed, so it can be deleted right away instead of
    // piling up as a child of the grid.
    menu->exec(screen);
    delete menu;
}

void DSetGrid::InsertRowHere()
{
    if (dataColumns > 0)
        Model().OnInsert(true, false, 1);
}

void DSetGrid::DeleteRowHere()
{
    Model().OnDelete(true, false, 1);
}

void DSetGrid::InsertColumnHere()
{
    // The current column is activated again only if the columns really changed.
    if (InsertColumns(Model().currentColumn, 1, false, 0))
        Model().ReactivateColumn();
}

void DSetGrid::DeleteColumnHere()
{
    if (DeleteColumns(Model().currentColumn, 1))
        Model().ReactivateColumn();
}

void DSetGrid::ToggleScroller()
{
    valueEditor_->SetScroller(!valueEditor_->HasScroller(), scrollerLeft_);
    // The editor is shown again only when a column is current.
    if (Model().currentColumn > 0)
        Model().ShowEditor(true);
}

void DSetGrid::ChooseGridFont()
{
    QFont font = GridFont();
    if (!AppPrompts().ChooseFont(this, font))
        return;
    // Qt reports no pixel size for a font chosen in points, so it is worked out for 96 dpi: 10
    // points give 13.33 + 0.5, cut to 13. The height is passed as negative, which in Windows fonts
    // means character height, not cell height.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * 96 / 72 + 0.5);
    Model().SetFontAttributes(font.family().toStdString().c_str(), -pixels, font.weight() == QFont::Bold ? 700 : 400,
                              font.italic() ? 1u : 0u);
    CreateGridFont();
    TGrid::Relayout();
}

void DSetGrid::EditDigits()
{
    // The editor counts with the opposite sign: its -5 stands for five significant digits and
    // appears as 5 in the dialog.
    int32_t digits = -valueEditor_->Digits();
    IntScrollDialog dialog("Genauigkeit der Anzeige einstellen",
                           "Gewünschte Stellenzahl:\n(Negativ für Festkommadarstellung)", &digits, -13, 13, 0, this);
    if (dialog.Execute() == 1) {
        SetDigits(digits);
        Model().InvalidateAll();
    }
}

void DSetGrid::EditLowerLimit()
{
    // Each limit is the bound of the other one's dialog, so input here cannot put the lower limit
    // above the upper. Equal limits are allowed, as they turn the highlighting off.
    DblInputDialog dialog("Farbliche Hervorhebung einstellen",
                          "Grenze für den unteren Wertebereich:\n(inaktiv, wenn gleich der Obergrenze)", &lowerLimit,
                          -1.797693e308, upperLimit, 0, this);
    if (dialog.Execute() == 1)
        Model().InvalidateAll();
}

void DSetGrid::EditUpperLimit()
{
    DblInputDialog dialog("Farbliche Hervorhebung einstellen",
                          "Grenze für den oberen Wertebereich:\n(inaktiv, wenn gleich der Untergrenze)", &upperLimit,
                          lowerLimit, 1.797693e308, 0, this);
    if (dialog.Execute() == 1)
        Model().InvalidateAll();
}

void DSetGrid::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case CM_DSETGRID_HELP: ShowHelpTopic(this, kFieldsHelpTopic); break;
    case CM_DSETGRID_SCROLLER: ToggleScroller(); break;
    case CM_DSETGRID_INSERTROW: InsertRowHere(); break;
    case CM_DSETGRID_INSERTCOLUMN: InsertColumnHere(); break;
    case CM_DSETGRID_DELETEROW: DeleteRowHere(); break;
    case CM_DSETGRID_DELETECOLUMN: DeleteColumnHere(); break;
    case CM_DSETGRID_DIGITS: EditDigits(); break;
    case CM_DSETGRID_ROWWISE: ToggleRowWise(); break;
    case CM_DSETGRID_LOWERLIMIT: EditLowerLimit(); break;
    case CM_DSETGRID_UPPERLIMIT: EditUpperLimit(); break;
    case CM_DSETGRID_FONT: ChooseGridFont(); break;
    default: TGrid::HandleCommand(id, code, sender);
    }
}

void DSetGrid::EnableCommand(CommandEnabler& ce)
{
    if (ce.id == CM_DSETGRID_ROWWISE)
        ce.SetCheck(rowWise);
    if (ce.id == CM_DSETGRID_SCROLLER)
        ce.SetCheck(valueEditor_->HasScroller());
}
