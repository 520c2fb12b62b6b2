// The 2-D field question and the split question (see SheetFieldDialog.h).
#include "plotwin/SheetFieldDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"

namespace {

// Asks how a two-dimensional field is to be taken in and, in a separate question, whether a split
// overwrites curves or makes new ones. The dialog's constructor sets four check boxes from the
// caller's options; each of the four answer buttons copies the boxes back, sets the answer and
// closes with IDOK. One table of control ids ties the boxes to the option fields in both
// directions.
constexpr int kSheetFieldHelpTopic = 5210;

DialogDescr SheetFieldDescr()
{
    DialogDescr d;
    d.helpTopic = kSheetFieldHelpTopic;
    d.resourceId = 15830;
    return d;
}

struct SheetFieldBox {
    int id;
    const char* text;
};
constexpr SheetFieldBox kBoxes[] = {
    {15831, "&Erste Zeile bzw. Spalte als Abszisse verwenden"},
    {15832, "&Für jeden Datensatz ein eigenes Abszissenfeld erzeugen"},
    {15833, "&Name des Tabellenblatts zu Kommentar hinzufügen"},
    {15834, "&Dateiname zu Kommentar hinzufügen"},
};

// Returns the address of the field inside o, so that one mapping serves both for showing a box and
// for storing it. An id outside the first three cases falls to fileComment, so a new row in kBoxes
// needs a case of its own.
bool* OptionOf(SheetFieldOptions& o, int id)
{
    switch (id) {
    case 15831: return &o.firstAsX;
    case 15832: return &o.ownX;
    case 15833: return &o.sheetComment;
    default: return &o.fileComment;
    }
}

}  // namespace

SheetFieldDialog::SheetFieldDialog(QWidget* parent, SheetFieldOptions& options, int result, bool keepEnabled)
    : HDialog(parent, SheetFieldDescr()), options_(options)
{
    setWindowTitle(ToQ("2D Datenfeld importieren:"));
    auto* main = new QVBoxLayout(this);
    for (const SheetFieldBox& b : kBoxes) {
        auto* box = new QCheckBox(ToQ(b.text), this);
        box->setChecked(*OptionOf(options_, b.id));
        main->addWidget(AddCtrl(box, b.id));
    }
    // Bit 0 of result decides whether the first row or column may serve as abscissa: 3 enables the
    // box, 2 disables it. A disabled box keeps its check mark and is still copied back with the
    // others.
    EnableCtrl(15831, (result & 1) != 0);
    auto* answers = new QHBoxLayout;
    answers->addWidget(AddButton(IDC_SPLIT_ROWS, "&Zeilenweise splitten"));
    answers->addWidget(AddButton(IDC_SPLIT_COLUMNS, "&Spaltenweise splitten"));
    answers->addWidget(AddButton(IDC_LINE3D, "Als &3D-Linie einlesen"));
    answers->addWidget(AddButton(IDC_KEEP_FIELD, "Als &2D-Feld erhalten"));
    main->addLayout(answers);
    main->addLayout(AddButtonRow({{IDCANCEL, "Abbrechen"}, {CM_HELPBUTTON, "&Hilfe"}}));
    EnableCtrl(IDC_KEEP_FIELD, keepEnabled);
}

void SheetFieldDialog::HandleCommand(int id, int code, QObject* sender)
{
    int answer = SFA_CANCEL;
    switch (id) {
    case IDC_SPLIT_ROWS: answer = SFA_ROWS; break;
    case IDC_SPLIT_COLUMNS: answer = SFA_COLUMNS; break;
    case IDC_KEEP_FIELD: answer = SFA_FIELD; break;
    case IDC_LINE3D: answer = SFA_LINE3D; break;
    // Returns before the copying below, so a command that is no answer changes neither the
    // caller's options nor answer_ here.
    default: HDialog::HandleCommand(id, code, sender); return;
    }
    for (const SheetFieldBox& b : kBoxes)
        if (auto* box = qobject_cast<QCheckBox*>(Item(b.id)))
            *OptionOf(options_, b.id) = box->isChecked();
    answer_ = answer;
    CloseWindow(IDOK);
}

int AskSplitQuestion(QWidget* parent)
{
    ButtonDescr d;
    d.caption = "2D Datenfeld splitten:";
    d.text = "\nSollen die Daten aus den folgenden Zeilen bzw. Spalten in die folgenden Kurven aufgenommen werden?";
    d.labels[0] = "Kurven &überschreiben";
    d.labels[1] = "&Neue Kurven erzeugen";
    d.labels[2] = "Abbrechen";
    ButtonDialog dialog(parent, d);
    dialog.Execute();
    // Results count from 1 in the order of the labels: 1 overwrites, 2 makes new curves, and any
    // other value, 3 included, counts as cancel.
    return d.result == 1 ? SSA_OVERWRITE : d.result == 2 ? SSA_NEW : SSA_CANCEL;
}

namespace {

// A field whose first column can serve as X and that may become a line.
[[maybe_unused]] const bool kListedSheetFieldDialog = ListDialog("sheet_field_15830", [](QWidget* p) {
    SheetFieldOptions options{true, false, true, true};
    SheetFieldDialog dialog(p, options, 3, true);
    dialog.Execute();
});

}  // namespace
