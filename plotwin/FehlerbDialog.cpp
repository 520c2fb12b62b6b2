// The error-bar and vector dialog of a diagram's curves.
#include "plotwin/FehlerbDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

#include "base/Arry.h"
#include "diagram/Curve.h"
#include "diagram/CurveDialogRules.h"
#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagLists.h"
#include "plotwin/DiagNotices.h"
#include "plotwin/ExtraDataDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/MenuButton.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"

namespace {

DialogDescr FehlerbDialogDescr()
{
    DialogDescr d;
    d.resourceId = FehlerbDialog::kResource;
    d.helpTopic = FehlerbDialog::kHelpTopic;
    return d;
}

// Just under the largest finite double, so with either sign the edit takes practically the whole
// range.
constexpr double kLimitFehlerbDialog = 1.797693e308;

// The mode group's choice for the curve's extra-data mode and back.
int ModeChoice(int mode)
{
    // StoreSlot writes choice 2 as -1, and -1 comes back here as 2, so "nicht anzeigen" survives a
    // reload. Any other positive mode shows as vectors.
    return mode == 0 ? 0 : mode > 0 ? 1 : 2;
}

bool UsesValue(int kind)
{
    // Relies on the value kinds being consecutive in the enumeration, from EK_Absolute to
    // EK_Array.
    return kind >= EK_Absolute && kind <= EK_Array;
}

}  // namespace

FehlerbDialog::FehlerbDialog(QWidget* parent, Diagram* d, const std::string& caption)
    : DiagDialogBase(parent, FehlerbDialogDescr(), d, nullptr, DC_ExtraData)
{
    setWindowTitle(ToQ(caption));
    curveBox_ = new CrvBox(this, kCurves, d, 0);
    AddCtrl(curveBox_, kCurves);
    // Qt emits activated for a choice by the user and not for one made in code, so CurveChosen can
    // put the old curve back without being called again.
    QObject::connect(curveBox_, &QComboBox::activated, this,
                     [this](int) { HandleCommand(kCurves, CBN_SELCHANGE, curveBox_); });
    SetSelectionList(curveBox_, false);

    modeGroup_ = new RadioGroup(this, kMode, 3, true);
    modeGroup_->setTitle(ToQ("Darstellung:"));
    const char* modes[3] = {"&Fehlerbalken", "&Vektorfeld", "&nicht anzeigen"};
    for (int i = 0; i < 3; ++i)
        modeGroup_->Button(i)->setText(ToQ(modes[i]));
    modeGroup_->ArrangeInColumns(3);
    AddCtrl(modeGroup_, kMode);

    tabs_ = new QTabBar(this);
    tabs_->setUsesScrollButtons(false);
    tabs_->setExpanding(false);
    // Room for the six tabs of a 3D curve's error bars.
    for (const std::string& t : ErrorTabTitles(0, 3))
        tabs_->addTab(ToQ(t));
    // Fixed while the longest set of tabs is in the bar, so the form keeps its width when
    // RebuildTabs puts in fewer.
    tabs_->setMinimumWidth(tabs_->sizeHint().width());
    AddCtrl(tabs_, kTabs);
    // Connected after the tabs are filled in, because adding the first tab already changes the
    // current index.
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { TabChosen(tab); });
    kindGroup_ = new RadioGroup(this, kKinds, 5, true);
    kindGroup_->setTitle(ToQ("Daten in dieser Richtung"));
    // The button index goes to SetExtraKind as the kind without translation, so these texts must
    // stay in the order of the EK_ values.
    const char* kinds[5] = {"&Kein Beitrag in diese Richtung", "fester &absoluter Wert", "fester &relativer Wert",
                            "&Datenfeld von Werten", "Daten wie die &Gegenrichtung"};
    for (int i = 0; i < 5; ++i)
        kindGroup_->Button(i)->setText(ToQ(kinds[i]));
    AddCtrl(kindGroup_, kKinds);
    auto* valueLabel = new QLabel(ToQ("&Wert"), this);
    AddCtrl(valueLabel, kValueLabel);
    valueEdit_ = new DblEdit(this, kValue, &value_, -kLimitFehlerbDialog, kLimitFehlerbDialog);
    valueEdit_->SetDigits(10);
    AddCtrl(valueEdit_, kValue);
    AddButton(kGetData, "Datenfeld  &beschaffen");
    auto* menuButton = new MenuButton(this, kMenu);
    auto* menu = new QMenu(menuButton);
    BindCommand(menu->addAction(ToQ("&Datenfeld löschen")), kDeleteData, nullptr);
    BindCommand(menu->addAction(ToQ(".. &kopieren")), kCopyData, nullptr);
    BindCommand(menu->addAction(ToQ(".. &auslagern in einen Datensatz")), kMoveOut, nullptr);
    menuButton->SetMenu(menu);
    menuButton->setText(ToQ("Datenfeld ..."));
    AddCtrl(menuButton, kMenu);
    capEdit_ = new S16Edit(this, kCapSize, &capSize_, 0, 32767);
    AddCtrl(capEdit_, kCapSize);
    AddStandardButtons();

    DialogForm form;
    form.groups.push_back({nullptr, {FormRow{0, {kCurves}, "&Kurve:"}, FormRow{kMode, {}}}});
    form.groups.push_back({nullptr,
                           {FormRow{0, {kTabs}, "Richtung:"}, FormRow{kKinds, {}}, FormRow{kValueLabel, {kValue}},
                            FormRow{0, {kGetData, kMenu}, "Datenfeld:"}}});
    form.groups.push_back({nullptr, {FormRow{0, {kCapSize}, "&Querstrich- bzw. Pfeilgröße in %"}}});
    form.buttons = {IDOK, CM_APPLY, IDCANCEL, CM_RESTORE, CM_HELPBUTTON};
    ArrangeForm(this, form);
}

// Without a curve the dialog falls back to two dimensions, so the tab titles can still be worked
// out.
int FehlerbDialog::Dims() const
{
    return curve_ && curve_->form.dimension == 3 ? 3 : 2;
}

int FehlerbDialog::CurrentSlot() const
{
    // The tab shown until a change of tab has stored it.
    return ErrorTabSlot(kindShown_, std::max(tabShown_, 0));
}

void FehlerbDialog::SetupWindow()
{
    DiagSettingsDialog::SetupWindow();
    LoadControls();
}

void FehlerbDialog::LoadControls()
{
    curve_ = d_ ? d_->GetCurve(curveBox_->GetSelKey()) : nullptr;
    if (d_)
        capEdit_->SetVarValue(d_->s.capSize);
    // -1 means that no slot is loaded. StoreSlot then returns true without writing, so a dialog
    // without a curve can still be closed.
    kindShown_ = -1;
    if (!curve_) {
        EnableCtrl(kKinds, false);
        return;
    }
    const int mode = ModeChoice(curve_->extraData.mode);
    modeGroup_->SetValue(mode, false);
    RebuildTabs(mode, 0);
}

void FehlerbDialog::RebuildTabs(int kind, int tab)
{
    {
        // Removing and adding tabs moves the current index. Unblocked, each move could reach
        // TabChosen and store the controls into a slot they were not loaded from.
        QSignalBlocker block(tabs_);
        while (tabs_->count() > 0)
            tabs_->removeTab(0);
        for (const std::string& t : ErrorTabTitles(kind, Dims()))
            tabs_->addTab(ToQ(t));
        tabs_->setCurrentIndex(std::clamp(tab, 0, tabs_->count() - 1));
    }
    // Both must be set before LoadSlot, since CurrentSlot derives the slot from this pair and not
    // from the tab bar.
    kindShown_ = kind;
    tabShown_ = tabs_->currentIndex();
    LoadSlot();
}

void FehlerbDialog::LoadSlot()
{
    if (!curve_)
        return;
    const int slot = CurrentSlot();
    // A slot may have no value of its own; the edit then keeps its former text.
    if (const double* v = curve_->ExtraValueRef(slot))
        valueEdit_->SetVarValue(*v);
    const bool holds = curve_->GetExtraData(slot) != nullptr;
    const int kind = ShownSlotKind(curve_->GetSlotKind(slot), kindShown_ == 1);
    // The next two calls refine this: EK_Array needs an array in the slot, and EK_AsPartner is not
    // offered for vectors.
    kindGroup_->EnableRange(-1, true);
    kindGroup_->EnableRange(EK_Array, holds);
    kindGroup_->EnableRange(EK_AsPartner, kindShown_ != 1);
    EnableCtrl(kMenu, holds);
    kindGroup_->SetValue(kind, false);
    // Set before KindChosen so that old and new kind agree there. Otherwise text left over from
    // the previous slot could be validated and the kind just loaded be turned back.
    kindChoice_ = kind;
    KindChosen();
}

// Adapts the value field to the chosen kind. The curve itself is not touched until StoreSlot runs.
void FehlerbDialog::KindChosen()
{
    const int kind = kindGroup_->GetValue();
    // Leaving a kind with a value for one without, the typed value must be
    // valid, or the kind stays.
    if (UsesValue(kindChoice_) && !UsesValue(kind) && valueEdit_->isModified() && !valueEdit_->Validate(false)) {
        // kindChoice_ is left alone, so the label and the enabled state still match the restored
        // button.
        kindGroup_->SetValue(kindChoice_, false);
        return;
    }
    kindChoice_ = kind;
    if (auto* label = FindCtrlAs<QLabel>(this, kValueLabel))
        label->setText(ToQ(kind == EK_Array ? "&Skalierung" : "&Wert"));
    EnableCtrl(kValue, UsesValue(kind));
    EnableCtrl(kValueLabel, UsesValue(kind));
}

// Writes the controls to the slot they were loaded from. False means the typed value is invalid
// and nothing was changed; the callers then stay on the old tab, mode or curve, or keep the dialog
// open.
bool FehlerbDialog::StoreSlot()
{
    if (!curve_ || !d_ || kindShown_ < 0)
        return true;
    const int kind = kindGroup_->GetValue();
    if (UsesValue(kind) && !valueEdit_->Validate(false))
        return false;
    // Taken after validation and before the first change, so the copy holds the state before this
    // edit and a refused value leaves no copy behind.
    d_->SaveUndoCopy();
    const int mode = kindShown_;
    // This is the mode shown so far. After a switch from 0 to 1, ModeChosen first stores 0 here;
    // the 1 reaches the curve with the next StoreSlot.
    curve_->extraData.mode = static_cast<int16_t>(mode == 0 || mode == 1 ? mode : -1);
    const int slot = CurrentSlot();
    // A negative value means that no button is chosen; the slot then keeps its kind.
    if (kind >= 0)
        curve_->SetExtraKind(slot, kind);
    // Text the user has not edited is not written back: a stored 1/3, shown with 10 digits, keeps
    // its full precision.
    if (double* v = curve_->ExtraValueRef(slot); v && valueEdit_->isModified() && UsesValue(kind))
        *v = valueEdit_->M().Value;
    NoticeModified(this, *d_);
    return true;
}

void FehlerbDialog::ModeChosen()
{
    const int mode = modeGroup_->GetValue();
    if (!curve_ || mode < 0 || mode == kindShown_)
        return;
    if (!StoreSlot()) {
        modeGroup_->SetValue(kindShown_, false);
        return;
    }
    // Error bars have a tab per direction and side, vectors one per component, so the old index
    // can't simply be kept; both kinds are needed to find the matching tab.
    const int tab = ErrorTabAfterKindChange(tabShown_, kindShown_, mode, Dims());
    RebuildTabs(mode, tab);
}

void FehlerbDialog::TabChosen(int tab)
{
    if (tab == tabShown_)
        return;
    if (!StoreSlot()) {
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(tabShown_);
        return;
    }
    // Moved on after storing, because StoreSlot finds the slot to write through tabShown_.
    // LoadSlot then reads the new one.
    tabShown_ = tab;
    LoadSlot();
}

void FehlerbDialog::CurveChosen()
{
    Curve* chosen = d_ ? d_->GetCurve(curveBox_->GetSelKey()) : nullptr;
    if (chosen == curve_)
        return;
    if (!StoreSlot() || !capEdit_->Validate(false)) {
        // d_ is set here: without a diagram both curve pointers are null and the method has
        // already returned.
        curveBox_->SelectKey(d_->IndexOfCurve(curve_));
        return;
    }
    // Must come before LoadControls, which refills the edit from the diagram and would discard a
    // newly typed size.
    d_->s.capSize = capEdit_->M().Value;
    LoadControls();
}

// Brings the buttons in line after the slot gained or lost its array. A held array selects
// EK_Array; with none left, EK_Array falls back to EK_None while another kind, such as
// EK_Absolute, stays. Callers must make sure that curve_ is set.
void FehlerbDialog::AfterDataChange()
{
    const int slot = CurrentSlot();
    const bool holds = curve_->GetExtraData(slot) != nullptr;
    kindGroup_->EnableRange(EK_Array, holds);
    EnableCtrl(kMenu, holds);
    if (holds)
        kindGroup_->SetValue(EK_Array, false);
    else if (kindGroup_->GetValue() == EK_Array)
        kindGroup_->SetValue(EK_None, false);
    KindChosen();
}

void FehlerbDialog::GetData()
{
    if (!curve_ || !d_)
        return;
    ExtraDataRequest r;
    // The tabs count slots as displayed, the request wants the slot as stored. Being 0 or more,
    // slot and curve are both fixed in the dialog.
    r.slot = curve_->ExtraSlotForAxes(CurrentSlot());
    r.curve = d_->IndexOfCurve(curve_);
    // 5 is bits 0 and 2: OK checks that the data fit the curve, and data put in turn the slot into
    // a data field. Bit 1 stays clear, so OK keeps its usual text.
    r.flags = 5;
    ExtraDataDialog dialog(this, d_, "Vektor- und Fehler-Datenfelder verwalten", &r);
    dialog.ExecuteMode(ModeFlags() ? ModeFlags() : kExecuteModeFlags);
    // Runs whatever the dialog returned, since its buttons act at once and may have changed the
    // slot before it was closed.
    AfterDataChange();
}

// A false from the slot or the size edit keeps the dialog open. The slot is stored first, so it
// stays stored even if the size is then refused.
bool FehlerbDialog::CanClose()
{
    if (!d_ || !StoreSlot() || !capEdit_->Validate(false))
        return false;
    d_->SaveUndoCopy();
    d_->s.capSize = capEdit_->M().Value;
    NoticeModified(this, *d_);
    NoticeChange(this, DiagChange{changeCode_});
    return true;
}

void FehlerbDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kCurves:
        if (code == CBN_SELCHANGE)
            CurveChosen();
        return;
    case kMode: ModeChosen(); return;
    case kKinds: KindChosen(); return;
    case kGetData: GetData(); return;
    case kDeleteData:
        if (curve_ && d_ && curve_->GetExtraData(CurrentSlot())) {
            // Taken only when there is an array to delete, so the command on an empty slot adds no
            // undo step.
            d_->SaveUndoCopy();
            curve_->ClearExtraSlot(CurrentSlot());
            NoticeModified(this, *d_);
            AfterDataChange();
        }
        return;
    case kCopyData:
        if (const Arry* a = curve_ ? curve_->GetExtraData(CurrentSlot()) : nullptr) {
            QtClipboardPort port(this);
            CopyExtraArray(this, port, *a);
        }
        return;
    case kMoveOut:
        // Only the answer 1 refreshes the controls; 0 is a cancel and -1 a refusal, for which the
        // first true suppresses the message box.
        if (curve_ && d_ && MoveExtraArrayOut(this, *d_, *curve_, CurrentSlot(), "Fehlerdaten %s", true, true) > 0)
            AfterDataChange();
        return;
    default: break;
    }
    DiagDialogBase::HandleCommand(id, code, sender);
    // The base class handles these commands first and may have moved the curve selection. If the
    // curve is still the same, CurveChosen returns at once.
    if (id >= CM_ALTDIGIT_FIRST && id <= CM_ALTPLUS)
        CurveChosen();
}

namespace {

// Shows the dialog on a small 2D diagram with one curve of three points. The diagram is declared
// before the dialog and so outlives it.
void RunFehlerbDialogSample(QWidget* parent, int mode)
{
    Diagram d(DT_2D);
    auto* x = new Arry();
    auto* y = new Arry();
    x->Init1D(ArryElemType::Double, 3);
    y->Init1D(ArryElemType::Double, 3);
    if (Curve* c = d.AddCurve(x, y, nullptr, 1, true, false))
        c->extraData.mode = static_cast<int16_t>(mode);
    FehlerbDialog dialog(parent, &d, "Fehlerbalken - Plot 1");
    dialog.Execute();
}

// The initializer registers the sample at program start; the constant itself is not read, hence
// maybe_unused.
[[maybe_unused]] const bool kListedBars = ListDialog("error_bars_2470_bars", [](QWidget* p) { RunFehlerbDialogSample(p, 0); });
[[maybe_unused]] const bool kListedVectors =
    ListDialog("error_bars_2470_vectors", [](QWidget* p) { RunFehlerbDialogSample(p, 1); });

}  // namespace
