// The save dialog of the image window (see SaveDialog.h).
#include "imagewin/SaveDialog.h"

#include <QCheckBox>
#include <QRadioButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/BitCheck.h"
#include "ui/InputResources.h"
#include "ui/RadioGroup.h"
#include "ui/DialogCatalog.h"

namespace {

// Shows the choice of what to save as five radio buttons, with five tick boxes for the details,
// and reports which save button was pressed. Ask makes sure an enabled choice is selected, runs
// the dialog and returns the result that HandleCommand left in the caller's options. The position
// of a text is its choice number or its bit in the masks, so the order of both arrays must match
// the constants used by callers.
const char* const kRadioTexts[] = {
    "&Projekt (*.qpj)",
    "&Bildbearbeitung (*.qim)",
    "&Grafik (des aktuellen Bildausschnitts)",
    "&Dark (Master-Dark auslagern)",
    "&Flat (Master-Flat auslagern)",
};
const char* const kCheckTexts[] = {
    "G&esamtes Rohbild (statt Ausschnitt)",
    "Pixelge&wichte im Alpha-Kanal speichern",
    "&Rohdaten des Bildes",
    "Als Ba&yerbild speichern",
    "&auslagern und aus Datei wieder laden",
};
// Counts both the radio buttons and the tick boxes, so the two text arrays must stay equally long.
constexpr int kChoices = 5;

DialogDescr SaveDescr()
{
    DialogDescr d;
    d.helpTopic = SaveDialog::kHelpTopic;
    d.resourceId = SaveDialog::kResource;
    return d;
}

} // namespace


SaveDialog::SaveDialog(QWidget* parent, SaveAsOptions& options) : HDialog(parent, SaveDescr()), options_(options)
{
    setWindowTitle(ToQ("Bild(er) speichern als:"));
    radios_ = new RadioGroup(this, kRadioGroup, kChoices, true, &options_.choice);
    AddCtrl(radios_, kRadioGroup);
    for (int i = 0; i < kChoices; ++i)
        radios_->Button(i)->setText(ToQ(kRadioTexts[i]));
    for (int i = 0; i < kChoices; ++i)
        AddCtrl(new QCheckBox(ToQ(kCheckTexts[i]), this), kFirstCheck + i);
    // The boxes are addressed by consecutive ids from kFirstCheck, one per bit; five boxes give
    // the mask 31.
    checks_ = new BitCheck(this, kFirstCheck, (1u << kChoices) - 1, &options_.checked);
    AddButton(kSaveButton, "&Speichern");
    AddButton(kSaveAsButton, ">   ... speichern &unter");
    AddButton(IDCANCEL, "Abbrechen");
    AddButton(CM_HELPBUTTON, "Hilfe");
}

int SaveDialog::Ask(QWidget* parent, SaveAsOptions& options)
{
    // A remembered choice may be disabled this time. Graphics is tried first, then the choices
    // from 0 upwards: if only bit 1 is set, the loop passes 0 and stops at 1.
    if (!((options.radioEnable >> options.choice) & 1u)) {
        int fallback = kSaveGraphics;
        for (int i = 0; !((options.radioEnable >> fallback) & 1u) && i < kChoices; ++i)
            fallback = i;
        options.choice = static_cast<int16_t>(fallback);
    }
    // The options are remembered between calls, so an old result must be cleared; 0 then means
    // cancelled.
    options.result = 0;
    SaveDialog dialog(parent, options);
    dialog.Execute();
    return options.result;
}

void SaveDialog::SetupWindow()
{
    PlaceLooseCtrls(this);
    HDialog::SetupWindow();
    radios_->EnableButtons(1, options_.radioEnable);
    checks_->Refresh();
    checks_->EnableBits(options_.checkEnable);
}

void SaveDialog::HandleCommand(int id, int code, QObject* sender)
{
    if ((id != kSaveButton && id != kSaveAsButton) || !sender) {
        HDialog::HandleCommand(id, code, sender);
        return;
    }
    // Both groups are written to the options only for the two save buttons, and before the window
    // closes.
    radios_->TransferOut();
    checks_->TransferOut();
    options_.result = id == kSaveButton ? 1 : 2;
    CloseWindow(IDOK);
}

namespace {

// Default options are enough for the sample, since Ask picks the choice itself.
[[maybe_unused]] const bool kListedSave = ListDialog("save_image_as", [](QWidget* p) {
    SaveAsOptions options;
    SaveDialog::Ask(p, options);
});

} // namespace
