/*
 * Turns each question of a spreadsheet read into one dialog over parent_ and hands the answer back
 * through the return value and a reference parameter. Nothing is remembered between calls, so
 * acting on applyToAll for later values is up to the caller.
 */
#include "ui/SheetQuestionDialogs.h"

#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"

int SheetQuestionDialogs::AskDateBase(bool& applyToAll)
{
    ButtonDescr d;
    d.caption = "Datumswerte importieren:";
    d.text = "Ein Teil der importierten Daten besteht aus Datumswerten!\n"
             "Excel kann Datumswerte auf die Basisjahre 1900 (üblich) oder 1904 beziehen.\n"
             "In beiden Fällen kann eine Umrechnung in Quelmo Datumswerte durchgeführt werden:";
    d.labels[0] = "&Basisjahr 1900";
    d.labels[1] = "Basisjahr 190&4";
    d.labels[2] = "&Nicht umrechnen";
    d.option = "&Für alle Datumswerte in diesem Importvorgang so verfahren";
    d.optionState = applyToAll ? 1 : 0;
    ButtonDialog dialog(parent_, d);
    dialog.Execute();
    // The description carries the answers back. The check box is taken over whichever button ended
    // the dialog.
    applyToAll = d.optionState != 0;
    return d.result;
}

bool SheetQuestionDialogs::AskReplacement(double& value)
{
    double v = value;
    // The dialog is bound to the copy v, so the caller's value stays unchanged unless the user
    // confirms. The limits span nearly the whole range of a double.
    DblInputDialog dialog("Fehler bei der Datenübernahme aus Excel", "Ungültige Werte ersetzen durch:", &v,
                          -1.797693e308, 1.797693e308, 0, parent_);
    if (dialog.Execute() != IDOK)
        return false;
    value = v;
    return true;
}

namespace {

[[maybe_unused]] const bool kListedSheetQuestionDialogs = ListDialog("sheet_dates", [](QWidget* p) {
    bool applyToAll = true;
    (void)SheetQuestionDialogs(p).AskDateBase(applyToAll);
}) && ListDialog("sheet_invalid_values", [](QWidget* p) {
    double value = 0;
    (void)SheetQuestionDialogs(p).AskReplacement(value);
});

}  // namespace
