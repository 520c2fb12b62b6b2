// The data-field choice (see ChooseDataField.h).
#include "ui/ChooseDataField.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/HDialog.h"

namespace {

// Asks which of three data fields to use and whether to reference it. ChooseDataField answers by
// itself when the mask leaves nothing to ask; otherwise it runs FieldDialog with the radio button
// that PreselectedField picks. CanClose stores the checked button, so Chosen has a result only
// after that check has run, while g_reference carries the box's state from one accepted dialog to
// the next.
const HelpMap kFieldHelp[] = {{IDC_FIELD_REFERENCE, 5230}, {IDC_FIELD_X, 5230}, {IDC_FIELD_X + 1, 5230},
                              {IDC_FIELD_X + 2, 5230},     {IDC_FIELD_OK, 5230}, {0, 0}};

// The reference box keeps its state from one use to the next.
bool g_reference = false;

class FieldDialog : public HDialog {
public:
    FieldDialog(QWidget* parent, uint32_t mask, int preselected)
        : HDialog(parent, Descr())
    {
        setWindowTitle(ToQ("Datenfeld auswählen:"));
        auto* main = new QVBoxLayout(this);
        main->addWidget(new QLabel(ToQ("Datenfeld auswählen:"), this));
        auto* fields = new QHBoxLayout;
        const char* names[] = {"&X", "&Y", "&Z"};
        for (int f = 0; f < 3; ++f) {
            radios_[f] = new QRadioButton(ToQ(names[f]), this);
            AddCtrl(radios_[f], IDC_FIELD_X + f);
            radios_[f]->setEnabled(mask & (1u << f));
            radios_[f]->setChecked(f == preselected);
            fields->addWidget(radios_[f]);
        }
        main->addLayout(fields);
        reference_ = new QCheckBox(ToQ("Feld &referenzieren (statt kopieren)"), this);
        AddCtrl(reference_, IDC_FIELD_REFERENCE);
        const bool offer = mask & 0x100;
        // A call that cannot offer the reference also drops the remembered state, so the next call
        // that does offer it starts unchecked.
        if (!offer)
            g_reference = false;
        reference_->setEnabled(offer);
        reference_->setChecked(g_reference);
        main->addWidget(reference_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* ok = static_cast<QPushButton*>(AddButton(IDC_FIELD_OK, "&Ok"));
        ok->setDefault(true);
        buttons->addWidget(ok);
        main->addLayout(buttons);
    }

    void HandleCommand(int id, int code, QObject* sender) override
    {
        // The Ok button has an id of its own; turned into IDOK here, it takes the base class's OK
        // path.
        if (id == IDC_FIELD_OK)
            id = IDOK;
        HDialog::HandleCommand(id, code, sender);
    }
    bool CanClose() override
    {
        chosen_ = -1;
        for (int f = 0; f < 3; ++f)
            if (radios_[f]->isChecked())
                chosen_ = f;
        return true;
    }
    int Chosen() const { return chosen_; }
    bool Reference() const { return reference_->isChecked(); }

private:
    static DialogDescr Descr()
    {
        DialogDescr d;
        d.resourceId = 1322;
        d.helpTopic = 5230;
        d.helpMap = kFieldHelp;
        return d;
    }

    QRadioButton* radios_[3];
    QCheckBox* reference_;
    int chosen_ = -1;
};

} // namespace

int PreselectedField(uint32_t mask, int preferred)
{
    const uint32_t allowed = mask & 7;
    if (!allowed)
        return -1;
    int f = preferred >= 0 && preferred <= 2 ? preferred : 0;
    // Ends because at least one of the three bits is set. With mask 0x105 and preferred 1, allowed
    // is 5: bit 1 is missing, so f moves on to 2.
    while (!(allowed & (1u << f)))
        f = f >= 2 ? 0 : f + 1;
    return f;
}

int ChooseDataField(QWidget* window, uint32_t mask, int preferred)
{
    const uint32_t allowed = mask & 7;
    if (!allowed)
        return -1;
    // Clearing the lowest set bit leaves zero when a single field is allowed: mask 4 returns 2 at
    // once, but 0x104 still opens the dialog for the reference box.
    if ((mask & ~allowed) == 0 && (allowed & (allowed - 1)) == 0)
        return allowed == 1 ? 0 : allowed == 2 ? 1 : 2;
    FieldDialog dialog(window, mask, PreselectedField(mask, preferred));
    if (dialog.Execute() != IDOK)
        return -1;
    // Reached only after IDOK, so a box changed in a cancelled dialog is not remembered.
    g_reference = dialog.Reference();
    const int f = dialog.Chosen();
    if (f < 0 || !(allowed & (1u << f)))
        return -1;
    return f + (dialog.Reference() ? 256 : 0);
}

namespace {

[[maybe_unused]] const bool kListedChooseDataField = ListDialog("choose_data_field_1322", [](QWidget* p) {
    ChooseDataField(p, 0x105, 1);
});

} // namespace
