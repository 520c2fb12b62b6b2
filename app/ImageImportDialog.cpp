// The target-format dialog of the image import and the client's answers to
// the import (see ImageImportDialog.h).
#include "app/ImageImportDialog.h"

#include <QPushButton>

#include "imagewin/DialogMemory.h"
#include "ui/RadioGroup.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/MessageBoxes.h"

namespace {

// The automatic dialog with its five long choices one under the other.
class ImportFormatDialog : public AutoDialog {
public:
    using AutoDialog::AutoDialog;
    void SetupWindow() override
    {
        // The base runs first, because the group to be rearranged is the one it leaves in radios_.
        AutoDialog::SetupWindow();
        if (radios_)
            radios_->ArrangeInColumns(1);
    }
};

} // namespace

// Returns the chosen format, or -1 when the dialog ends without OK. The options in o carry the
// start value in and the result and choice back out, so o must outlive the dialog.
int AskImportFormat(QWidget* parent, int start, bool offerWeighted)
{
    using Ids = ImageImportDialogIds;
    AutoOptions o;
    o.firstAnswer = Ids::kOk;
    // No check boxes: the id after OK only ends the row of answer buttons.
    o.checkId = Ids::kOk + 1;
    o.radioId = Ids::kGroup;
    o.radioCount = 5;
    o.radioValue = static_cast<int16_t>(start);
    // One bit per choice, lowest first: 0x1F enables all five, 0x1B (binary 11011) clears bit 2
    // and so greys out the third, the weighted mean.
    o.radioEnable = offerWeighted ? 0x1F : 0x1B;
    // No count is passed along; the entry with the null text ends the table.
    const AutoText texts[] = {
        {"Zielformat für Bild-Import:", 0},
        {"Format, in das die Pixelwerte umgerechnet werden sollen", Ids::kGroup},
        {"&24-Bit RGB (8 Bit pro Farbkanal)", Ids::k24Bit},
        {"&48-Bit RGB (16 Bit pro Farbkanal)", Ids::k48Bit},
        {"Graustufen aus ge&wichtetem Mittel (8 Bit + Nachkommastellen)", Ids::kWeightedGrey},
        {"&Graustufen aus Mittelwert (8 Bit + Nachkommastellen)", Ids::kMeanGrey},
        {"&In einem Bildbearbeitungsfenster öffnen", Ids::kWindow},
        {"OK", Ids::kOk},
        {nullptr, 0},
    };
    DialogDescr descr;
    descr.resourceId = Ids::kResource;
    descr.helpTopic = Ids::kHelpTopic;
    ImportFormatDialog dialog(parent, descr, o, texts);
    // Makes Enter confirm the choice; it has to happen before Execute shows the dialog.
    if (auto* ok = qobject_cast<QPushButton*>(dialog.Item(Ids::kOk)))
        ok->setDefault(true);
    dialog.Execute();
    if (o.result != 1)
        return -1;
    // A value outside the known formats counts as cancelled, so callers need to handle only -1.
    // The test relies on kImport24Bit and kImportWindow being the lowest and highest format.
    return o.radioValue >= kImport24Bit && o.radioValue <= kImportWindow ? o.radioValue : -1;
}

int ClientImageImportUi::ChooseImportFormat(int start, bool offerWeighted)
{
    return AskImportFormat(&window_, start, offerWeighted);
}

// Handed out by reference, so an assignment by the caller changes the remembered format itself.
int& ClientImageImportUi::KeptImportFormat()
{
    return RememberedDialogs().lists.importFormat;
}

void ClientImageImportUi::ShowFileNote(const char* fileName, const char* text)
{
    FileWarningBox(&window_, fileName, text, nullptr, 0);
}

bool ClientImageImportUi::OpenImageWindow(const char* fileName)
{
    return openWindow_(fileName);
}

namespace {

// Registers the dialog during static initialisation; the constant exists only for that call and is
// never read. The sample call enables all choices and drops the answer.
[[maybe_unused]] const bool kListedImageImport = ListDialog("image_import_format", [](QWidget* p) {
    AskImportFormat(p, kImport48Bit, true);
});

} // namespace
