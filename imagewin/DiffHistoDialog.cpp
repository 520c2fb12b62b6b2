// The deviation histogram dialog (see DiffHistoDialog.h).
#include "imagewin/DiffHistoDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "imagewin/DialogMemory.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagControl.h"
#include "stack/DeviationHistogram.h"
#include "stack/ImageList.h"
#include "ui/BitCheck.h"
#include "ui/DialogCatalog.h"
#include "ui/RadioGroup.h"

namespace {

DialogDescr DiffHistoDescr()
{
    DialogDescr d;
    d.resourceId = DiffHistoDialog::kResource;
    d.helpTopic = DiffHistoDialog::kHelpTopic;
    return d;
}

// Text i belongs to the control kFirstBox + i, so 19362 to 19364. SetupWindow and HandleCommand
// address the boxes by the same offsets, which ties the order of this array to them.
const char* const kDiffHistoBoxTexts[3] = {"Nur gewählten &Block", "Auch nicht-&markierte Bilder", ".. mit &Integral"};

}  // namespace

// A reference into the program-wide memory, not a copy: the check boxes work on its address, so a
// changed choice is there at the next opening of the dialog.
int16_t& DiffHistoDialog::Options()
{
    return RememberedDialogs().lists.diffHistoOptions;
}

int16_t& DiffHistoDialog::Mode()
{
    return RememberedDialogs().lists.diffHistoMode;
}

// Only a reference to the list is kept, so the list must outlive the dialog. Nothing is drawn
// here; the first diagram comes once the dialog is shown.
DiffHistoDialog::DiffHistoDialog(QWidget* parent, const ImageList& list)
    : HDialog(parent, DiffHistoDescr()), list_(list), control_(new DiagControl(this, kDiagram))
{
    setWindowTitle(ToQ("Histogramm der Ausrichtungsabweichungen"));
    control_->SetAspectMode(AM_Ignore);
    control_->Page().Settings().paperColor = PageMapping::kNone;
    control_->setMinimumSize(460, 300);

    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(control_, 1);
    auto* side = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(ToQ(kDiffHistoBoxTexts[i]), this);
        AddCtrl(box, kFirstBox + i);
        side->addWidget(box);
    }
    // The mask 7 is binary 111, one bit for each of the three boxes made above. BitCheck and
    // RadioGroup get the addresses of the remembered settings and write to them directly.
    boxes_ = new BitCheck(this, kFirstBox, 7, &Options());
    display_ = new RadioGroup(this, kGroup, 2, true, &Mode());
    display_->setTitle(ToQ("Anzeige"));
    display_->Button(0)->setText(ToQ("&Verlauf"));
    display_->Button(1)->setText(ToQ("&Histogramm"));
    AddCtrl(display_, kGroup);
    side->addWidget(display_);
    side->addStretch(1);
    row->addLayout(side);
    main->addLayout(row, 1);
    main->addLayout(AddButtonRow({{IDOK, "&Ok"}, {IDCANCEL, "A&bbrechen"}, {CM_HELPBUTTON, "Hilfe"}}));
}

DiffHistoDialog::~DiffHistoDialog()
{
    // The diagrams refer to the data of diagram_, which goes first.
    control_->DeleteDiagrams();
}

void DiffHistoDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // The OK button keeps its id and with it its closing behaviour; only the label changes.
    if (QWidget* ok = Item(IDOK))
        static_cast<QAbstractButton*>(ok)->setText(ToQ("&Zurück"));
    EnableCtrl(kFirstBox, list_.IsBlockActive());
    // The remembered word may stem from another list, so it is fitted to this one before the first
    // drawing. Refresh then brings the boxes in line with the fitted word.
    Options() = static_cast<int16_t>(DeviationSetupOptions(list_, static_cast<uint16_t>(Options())));
    boxes_->Refresh();
    EnableCtrl(kFirstBox + 1, HasUnmarkedFrames(list_));
    // The radio group reports its choice once it shows: the first Recompute.
}

// Settings take effect at once: the control's state is first transferred into the remembered
// value, then Recompute reads it from there. In the other order the diagram would lag one click
// behind.
void DiffHistoDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id >= kFirstBox && id < kFirstBox + 3 && sender) {
        boxes_->TransferOut();
        Recompute();
        return;
    }
    // The group's id 19366 lies outside the box range 19362 to 19364, so the two branches can't
    // overlap.
    if (id == kGroup) {
        display_->TransferOut();
        Recompute();
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

// Both settings are read afresh at each call, so callers need only store them beforehand. The
// counter goes up even if no diagram could be made.
void DiffHistoDialog::Recompute()
{
    ++recomputes_;
    diagram_.Recompute(*control_, list_, static_cast<uint16_t>(Options()), Mode());
    control_->update();
}

namespace {

// The constant exists for its initialiser, which enters the dialog in the catalog at program
// start. The list is static and empty, so this entry opens the dialog without any frames.
[[maybe_unused]] const bool kListedDiffHisto = ListDialog("diff_histo", [](QWidget* p) {
    static ImageList list;
    DiffHistoDialog dialog(p, list);
    dialog.Execute();
});

}  // namespace
