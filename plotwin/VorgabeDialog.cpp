// The page layout dialog of a diagram window.
#include "plotwin/VorgabeDialog.h"

#include <QLabel>
#include <QRadioButton>

#include "diagram/DiagChange.h"
#include "diagram/LayoutRules.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plot/DiagWindow.h"
#include "plotwin/DiagDialogBase.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"

namespace {

// Edits the paper size, the paper colour and the number symbols of a diagram window's page.
// SetupWindow loads the page's settings into members and controls, and a click on a size shows its
// measures and locks or frees the two edits. The settings themselves stay unchanged until
// CanClose, which validates, writes them all and then announces a single layout change to the
// window.
DialogDescr VorgabeDescr()
{
    DialogDescr d;
    d.resourceId = VorgabeDialog::kResource;
    d.helpTopic = VorgabeDialog::kHelpTopic;
    return d;
}

// The number of buttons follows from the texts, and their order fixes the values: the first text
// is value 0. For the sizes these values are used as PaperChoice, so the texts must keep that
// order.
RadioGroup* MakeGroup(HDialog* dialog, int id, int16_t* bound, const char* title, std::initializer_list<const char*> texts)
{
    auto* g = new RadioGroup(dialog, id, static_cast<int>(texts.size()), true, bound);
    g->setTitle(ToQ(title));
    int i = 0;
    for (const char* t : texts)
        g->Button(i++)->setText(ToQ(t));
    dialog->AddCtrl(g, id);
    return g;
}

}  // namespace

VorgabeDialog::VorgabeDialog(QWidget* parent, DiagWindow& window) : HDialog(parent, VorgabeDescr()), window_(window)
{
    setWindowTitle(ToQ("Plot-Layout"));
    sizes_ = MakeGroup(this, kSize, &size_, "Zielgröße", {"A&4 Hochformat", "A4 &Querformat", "frei &definiert"});
    widthEdit_ = new DblEdit(this, kWidth, &width_, 1, 100000);
    heightEdit_ = new DblEdit(this, kHeight, &height_, 1, 100000);
    for (DblEdit* e : {widthEdit_, heightEdit_}) {
        e->SetDigits(3);
        AddCtrl(e, CtrlId(e));
    }
    // The resolution edits have no bound variable and no member. SetupWindow disables them, and
    // CanClose does not read them.
    auto* resolution = new DblEdit(this, kResolution1);
    AddCtrl(resolution, kResolution1);
    auto* resolution2 = new DblEdit(this, kResolution2);
    AddCtrl(resolution2, kResolution2);
    colorPick_ = new ColorPickControl(this, kColor, 0, 2, &color_);
    colorPick_->setText(ToQ("Hintergrund&farbe"));
    AddCtrl(colorPick_, kColor);
    decimals_ = MakeGroup(this, kDecimal, &decimal_, "Dezimalzeichen", {"&Punkt", "&Komma"});
    multiplies_ = MakeGroup(this, kMultiply, &multiply_, "Multiplikationszeichen",
                            {"\u00D7 (1\u00D710\u00B3)", "\u00B7 (1\u00B710\u00B3)"});
    AddButton(IDOK, "OK");
    AddButton(IDCANCEL, "Abbrechen");
    AddButton(CM_HELPBUTTON, "&Hilfe");
    DialogForm form;
    form.groups.push_back({nullptr, {FormRow{kSize, {}}}});
    form.groups.push_back({nullptr,
                           {FormRow{0, {kWidth}, "&Breite (mm)"}, FormRow{0, {kHeight}, "&Höhe (mm)"},
                            FormRow{0, {kResolution1, kResolution2}, "&Auflösung (%)"},
                            FormRow{kColor, {}}}});
    form.groups.push_back({nullptr, {FormRow{kDecimal, {}}, FormRow{kMultiply, {}}}});
    form.buttons = {IDOK, IDCANCEL, CM_HELPBUTTON};
    ArrangeForm(this, form);
}

void VorgabeDialog::SetupWindow()
{
    HDialog::SetupWindow();
    EnableCtrl(kResolution1, false);
    EnableCtrl(kResolution2, false);
    LoadControls();
}

// Also serves RestoreInitial: rereading the page's settings replaces whatever was entered since.
void VorgabeDialog::LoadControls()
{
    // Any non-zero setting selects the second button; the exact value is not kept, as CanClose
    // writes back 0 or 1.
    decimal_ = window_.Page().Settings().decimalChar != 0 ? 1 : 0;
    multiply_ = window_.Page().Settings().multiplChar != 0 ? 1 : 0;
    decimals_->SetValue(decimal_, false);
    multiplies_->SetValue(multiply_, false);
    color_ = window_.Page().Settings().paperColor;
    colorPick_->Bind(&color_);
    width_ = window_.Page().Settings().paperWidth;
    height_ = window_.Page().Settings().paperHeight;
    widthEdit_->Refresh();
    heightEdit_->Refresh();
    // The page settings used here hold only width and height, so the size button is worked out
    // from these measures at each load.
    const int choice = ChoosePaper(width_, height_);
    size_ = static_cast<int16_t>(choice);
    sizes_->SetValue(choice, false);
    // With false the edits do not count as modified, so merely opening the dialog does not mark
    // the standard measures as an entry to store.
    ShowSizeChoice(choice, false);
}

void VorgabeDialog::ShowSizeChoice(int choice, bool chosen)
{
    double w = 0, h = 0;
    // When the choice has no fixed size, the edits keep their numbers. Going from A4 portrait to
    // free thus leaves the A4 measures there as a starting point, now open for editing.
    if (PaperSizeOf(static_cast<PaperChoice>(choice), w, h)) {
        widthEdit_->Display(w);
        heightEdit_->Display(h);
        // A size chosen by the user is stored as shown.
        widthEdit_->setModified(chosen);
        heightEdit_->setModified(chosen);
    }
    EnableCtrl(kWidth, choice == PC_Free);
    EnableCtrl(kHeight, choice == PC_Free);
}

void VorgabeDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == kSize) {
        ShowSizeChoice(sizes_->GetValue(), true);
        return;
    }
    // Nothing depends on these two groups while the dialog is open; CanClose reads their values
    // directly.
    if (id == kDecimal || id == kMultiply)
        return;
    HDialog::HandleCommand(id, code, sender);
}

bool VorgabeDialog::CanClose()
{
    // Both edits are checked before the first write, so a bad entry keeps the dialog open and the
    // page's settings unchanged.
    if (!widthEdit_->Validate(false) || !heightEdit_->Validate(false))
        return false;
    colorPick_->Store();
    window_.Page().Settings().paperColor = color_;
    StoreChanged(widthEdit_, window_.Page().Settings().paperWidth);
    StoreChanged(heightEdit_, window_.Page().Settings().paperHeight);
    // Only value 1 selects the second symbol; any other value of the group is stored as 0.
    window_.Page().Settings().decimalChar = static_cast<int16_t>(decimals_->GetValue() == 1 ? 1 : 0);
    window_.Page().Settings().multiplChar = static_cast<int16_t>(multiplies_->GetValue() == 1 ? 1 : 0);
    // Announced last, so that the window reacts to the complete new layout. The change is a local
    // object, valid only during the call.
    DiagChange change{DC_PageLayout};
    window_.DiagramChanged(&change);
    return true;
}

namespace {

void RunVorgabeSample(QWidget* parent)
{
    // Declared before the dialog, which keeps a reference to it and must be destroyed first.
    DiagWindow window("Muster");
    VorgabeDialog dialog(parent, window);
    dialog.Execute();
}

[[maybe_unused]] const bool kListedVorgabe = ListDialog("plot_page_layout_1420", RunVorgabeSample);

}  // namespace
