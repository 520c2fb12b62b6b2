// The text-export dialog (see TextExportDialog.h), an automatic dialog whose
// radio group holds the arrangements.
#include "ui/TextExportDialog.h"

#include "data/SetExports.h"
#include "ui/DialogCatalog.h"

// The options are built at the first call and then shared by later ones. Since the dialog's
// answers are read from the same object, a later opening starts from the state the last one left.
AutoOptions& TextExportDialogOptions()
{
    using Ids = TextExportDialogIds;
    static AutoOptions options = [] {
        AutoOptions o;
        o.firstAnswer = Ids::kOk;
        o.checkId = Ids::kFirstCheck;
        // One bit per item: 0xF covers the four check boxes from kFirstCheck on, 0x1F the five
        // arrangements of the radio group.
        o.checkMask = 0xF;
        o.checkEnable = 0xF;
        o.radioId = Ids::kGroup;
        o.radioCount = 5;
        o.radioValue = 1;
        o.radioEnable = 0x1F;
        return o;
    }();
    return options;
}

bool AskTextExport(QWidget* parent, TextExportChoice& choice)
{
    using Ids = TextExportDialogIds;
    AutoOptions& o = TextExportDialogOptions();
    // Cleared because the object still holds the answer of an earlier run.
    o.result = 0;
    // Each text is paired with the id of its item; the null text ends the table.
    const AutoText texts[] = {
        {"Datensätze als Text exportieren:", 0},
        {"&Ok", Ids::kOk},
        {"&Zeilenanordnung", Ids::kRows},
        {"&Spaltenanordnung", Ids::kColumns},
        {"&2D Matrix mit X und Y", Ids::kMatrixXY},
        {"2D &Matrix", Ids::kMatrix},
        {"&Koordinatenliste", Ids::kList},
        {"D&ezimalzeichen: Komma statt Punkt", Ids::kFirstCheck},
        {"T&rennzeichen Komma (oder Strichpunkt)", Ids::kFirstCheck + 1},
        {"&Tabulator statt Leerzeichen verwenden", Ids::kFirstCheck + 2},
        {"&Dateiname zu Kommentar hinzufügen", Ids::kFirstCheck + 3},
        {nullptr, 0},
    };
    // Any answer but 1 counts as cancelled and leaves choice untouched.
    if (AutoDialog::Run(parent, Ids::kResource, Ids::kHelpTopic, o, texts, Ids::kOk) != 1)
        return false;
    choice = TextExportFromDialog(o.radioValue, uint32_t(o.bits));
    return true;
}

namespace {

[[maybe_unused]] const bool kListedTextExport = ListDialog("text_export_15840", [](QWidget* p) {
    TextExportChoice choice;
    (void)AskTextExport(p, choice);
});

} // namespace
