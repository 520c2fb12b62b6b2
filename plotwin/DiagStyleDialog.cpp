// The new-diagram dialog.
#include "plotwin/DiagStyleDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDefaults.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagProfileSection.h"
#include "settings/ProfileSection.h"
#include "ui/RadioGroup.h"

namespace {

// Asks for the type and form of a new diagram and hands the diagram back through out_. The
// constructor builds the controls, SetupWindow gives them their first values, and CanClose makes
// the diagram from the settings section of its type. LoadTemplate goes another way: it stores a
// loaded diagram in *out_ and posts IDOK, and CanClose then keeps that one. contour_ gives the
// contour check its first state and takes its result; when it is null there is no check.
DiagStyleDialog::TemplateLoader& Loader()
{
    static DiagStyleDialog::TemplateLoader loader;
    return loader;
}

DialogDescr StyleDescr()
{
    DialogDescr d;
    d.resourceId = DiagStyleDialog::kResource;
    d.helpTopic = DiagStyleDialog::kHelpTopic;
    return d;
}

// Indexed by the type button, so the order must match typeTexts in Build and the choice in
// SetupWindow.
constexpr int kTypes[3] = {DT_2D, DT_3D, DT_Contour};

}  // namespace

void DiagStyleDialog::SetTemplateLoader(TemplateLoader loader)
{
    Loader() = std::move(loader);
}

DiagStyleDialog::DiagStyleDialog(QWidget* parent, Diagram** out, int proposedType, int16_t* contour,
                                 bool allowAnyType)
    : HDialog(parent, StyleDescr()), out_(out), type_(proposedType), contour_(contour), allowAnyType_(allowAnyType)
{
    // CanClose takes a non-null value for a diagram already made, so an old pointer must not
    // remain here.
    if (out_)
        *out_ = nullptr;
    setWindowTitle(ToQ("Diagramm erzeugen"));
    Build();
}

void DiagStyleDialog::Build()
{
    auto* main = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    types_ = new RadioGroup(this, kTypeGroup, 3, true, &typeChoice_);
    types_->setTitle(ToQ("Diagramm-Typ"));
    const char* typeTexts[3] = {"&2D", "&3D", "3D &Draufsicht"};
    for (int i = 0; i < 3; ++i)
        types_->Button(i)->setText(ToQ(typeTexts[i]));
    AddCtrl(types_, kTypeGroup);
    left->addWidget(types_);
    if (contour_) {
        contourCheck_ = new QCheckBox(ToQ("mit &Konturlinien"), this);
        AddCtrl(contourCheck_, kContourCheck);
        left->addWidget(contourCheck_);
        // Only the top view draws contour lines.
        types_->AddCtrlRule(kContourCheck, 2, RULE_CTRL_ID);
    }
    left->addStretch(1);
    groups->addLayout(left);
    forms_ = new RadioGroup(this, kFormGroup, 2, true, &form_);
    forms_->setTitle(ToQ("Form"));
    forms_->Button(0)->setText(ToQ("&Standard-Format nach Vorgaben"));
    forms_->Button(1)->setText(ToQ("&einfache Form (eine Achsengruppe)"));
    AddCtrl(forms_, kFormGroup);
    groups->addWidget(forms_, 1);
    main->addLayout(groups, 1);

    main->addLayout(AddButtonRow(
        {{IDOK, "&Ok"}, {kTemplateButton, "&Vorlage laden"}, {IDCANCEL, "A&bbrechen"}, {CM_HELPBUTTON, "&Hilfe"}}));
}

void DiagStyleDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // A proposed type other than these two selects the 2D button.
    const int choice = type_ == DT_3D ? 1 : type_ == DT_Contour ? 2 : 0;
    // The groups show the bound values when they first appear.
    form_ = 0;
    typeChoice_ = static_cast<int16_t>(choice);
    forms_->SetValue(0, false);
    if (contourCheck_)
        contourCheck_->setChecked(*contour_ != 0);
    // The mask has one bit for each button: 0x1 is button 0, 2D alone, and 0x6 is buttons 1 and 2.
    // The user thus stays within the family of the proposed type.
    if (!allowAnyType_)
        types_->EnableButtons(1, choice == 0 ? 0x1u : 0x6u);
    types_->SetValue(choice, true);
    EnableCtrl(kTemplateButton, static_cast<bool>(Loader()));
}

bool DiagStyleDialog::CanClose()
{
    // With a loaded template, or with nowhere to put a diagram, nothing is made and *contour_
    // keeps its value.
    if (!out_ || *out_)
        return true;
    const int choice = types_->GetValue();
    // Button 2 gives DT_Contour; a value outside 0 to 2 falls back to DT_2D.
    type_ = kTypes[choice >= 0 && choice < 3 ? choice : 0];
    const int form = forms_->GetValue() == 1 ? ND_Simple : ND_Standard;
    std::unique_ptr<ProfileSection> section = OpenDiagramSection(parentWidget(), DiagramSectionName(type_));
    if (section) {
        // Refers to *section, which lives until after the diagram is made.
        const DiagProfileSection values(*section);
        *out_ = NewDiagramFromProfile(type_, form, &values);
    } else {
        *out_ = NewDiagramFromProfile(type_, form, nullptr);
    }
    if (contourCheck_)
        *contour_ = contourCheck_->isChecked() ? 1 : 0;
    return true;
}

void DiagStyleDialog::HandleCommand(int id, int code, QObject* sender)
{
    // A click on a type button needs no action here, as CanClose reads the choice, and it is kept
    // from the base class.
    if (id == kTypeGroup)
        return;
    if (id == kTemplateButton) {
        LoadTemplate();
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

void DiagStyleDialog::LoadTemplate()
{
    if (!Loader() || !out_)
        return;
    if (Diagram* d = Loader()(*this)) {
        // A template loaded earlier is replaced; deleting null does nothing.
        delete *out_;
        *out_ = d;
        // Posted, so the dialog handles the OK after this method has returned.
        PostCommand(this, IDOK);
    }
}
