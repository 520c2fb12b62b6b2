// The Bayer matrix dialog (see BayerPatternDialog.h).
#include "imagewin/BayerPatternDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/InputResources.h"
#include "ui/RadioGroup.h"
#include "ui/DialogCatalog.h"

namespace {

// Asks which Bayer matrix an encoded image shall have, and optionally whether to apply the preview
// settings and use a new window. Ask runs the dialog and returns the choice. The radio group works
// on pattern_, which the constructor presets and OK reads back. Only an accepted OK sets ok_ and
// writes the caller's options, so a cancelled dialog leaves them unchanged.
const char* const kPatternTexts[] = {"&GB\nRG", "&BG\nGR", "&RG\nGB", "GR\nBG"};

DialogDescr BayerPatternDescr()
{
    DialogDescr d;
    d.resourceId = BayerPatternDialog::kResource;
    return d;
}

QCheckBox* BayerPatternBox(const HDialog* d, int id)
{
    return qobject_cast<QCheckBox*>(d->Item(id));
}

} // namespace

BayerPatternDialog::BayerPatternDialog(QWidget* parent, int pattern, bool oddHeight, BayerEncodeOptions* options)
    : HDialog(parent, BayerPatternDescr()), pattern_(static_cast<int16_t>(pattern)), options_(options)
{
    setWindowTitle(ToQ("Bayer-Bild erzeugen"));
    // The group gets the address of pattern_, so the member has to keep its type and outlive the
    // group's use of it.
    radios_ = new RadioGroup(this, kGroup, 4, true, &pattern_);
    radios_->setTitle(ToQ("Gewünschte Bayer-Matrix"));
    AddCtrl(radios_, kGroup);
    for (int i = 0; i < 4; ++i)
        radios_->Button(i)->setText(ToQ(kPatternTexts[i]));
    // Without options the two boxes do not exist; later code that looks them up has to make the
    // same test first.
    if (options_) {
        AddCtrl(new QCheckBox(ToQ("&Vorschaueinstellungen anwenden"), this), kPreviewBox);
        AddCtrl(new QCheckBox(ToQ("Bayer-Bild in einem &neuen Fenster erzeugen"), this), kNewWindowBox);
    }
    if (oddHeight) {
        auto* notice = new QLabel(ToQ("Achtung: Das Bild besitzt eine ungerade Zeilenzahl!"), this);
        notice->setEnabled(false);
        AddCtrl(notice, kOddNotice);
    }
    AddButton(IDOK, "OK");
    AddButton(IDCANCEL, "Abbrechen");
}

int BayerPatternDialog::Ask(QWidget* parent, int pattern, bool oddHeight, BayerEncodeOptions* options)
{
    BayerPatternDialog dialog(parent, pattern, oddHeight, options);
    dialog.Execute();
    // ok_ tells a choice from a cancel: with preset 2, Abbrechen returns -1 and not 2.
    return dialog.ok_ ? dialog.pattern_ : -1;
}

void BayerPatternDialog::SetupWindow()
{
    PlaceLooseCtrls(this);
    HDialog::SetupWindow();
    radios_->SetValue(pattern_, false);
    if (options_) {
        BayerPatternBox(this, kPreviewBox)->setChecked(options_->applyPreview);
        BayerPatternBox(this, kNewWindowBox)->setChecked(options_->newWindow);
    }
}

void BayerPatternDialog::HandleCommand(int id, int code, QObject* sender)
{
    // Other commands, and an OK that comes without a sender, take the base class's path and do not
    // set ok_.
    if (id != IDOK || !sender) {
        HDialog::HandleCommand(id, code, sender);
        return;
    }
    // Brings the chosen button into pattern_ before the range check reads it.
    radios_->TransferOut();
    // With no valid pattern the dialog stays open, and neither the options nor ok_ have been
    // touched.
    if (pattern_ < 0 || pattern_ > 3)
        return;
    if (options_) {
        options_->applyPreview = BayerPatternBox(this, kPreviewBox)->isChecked();
        options_->newWindow = BayerPatternBox(this, kNewWindowBox)->isChecked();
    }
    ok_ = true;
    CloseWindow(IDOK);
}

namespace {

// Null options list the short form, without the two check boxes.
[[maybe_unused]] const bool kListedBayerPattern = ListDialog("bayer_pattern", [](QWidget* p) {
    BayerPatternDialog::Ask(p, 0, false, nullptr);
});

} // namespace
