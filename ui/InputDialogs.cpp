// The generic one-value dialogs (see InputDialogs.h).
#include "ui/InputDialogs.h"

#include <QCheckBox>
#include <algorithm>
#include <limits>

#include "base/NewStr.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/Check16.h"
#include "ui/DialogCatalog.h"
#include "ui/InputResources.h"
#include "ui/NumEditClasses.h"
#include "ui/TxtEdit.h"

namespace {

// Shows small dialogs that edit a value owned by the caller. A constructor picks the resource, has
// its controls built and binds edit objects to the caller's variable; SetupWindow later fills in
// the texts and shows the value. On closing, CanClose stores the value first and then the option,
// whereas the extra button writes a marker value and ends the dialog with IDCANCEL. ButtonDialog
// reports through its own descriptor instead, and AskIndexWithDescr translates the outcomes into
// an element index.
DialogDescr ToDialogDescr(const InputResource& r)
{
    DialogDescr d;
    d.helpTopic = r.topic;
    d.resourceId = r.resource;
    d.helpText = r.helpText;
    return d;
}

QWidget* ParentOrMain(QWidget* parent) { return parent ? parent : AppMainWindow(); }

} // namespace

InputDialogBase::InputDialogBase(QWidget* parent, InputDescr* descr, const InputResource& r, const char* caption,
                                 const char* prompt)
    : HDialog(ParentOrMain(parent), ToDialogDescr(r)), descr_(descr), prompt_(prompt ? prompt : ""), resource_(r.resource)
{
    // Creates the controls under their ids now, because the derived constructors refer to those
    // ids when they make their edits.
    BuildDialogResource(this, resource_);
    // The descriptor's caption wins over the argument; with neither, the title is left alone.
    const char* cap = descr && descr->caption ? descr->caption : caption;
    if (cap)
        setWindowTitle(ToQ(cap));
}

void InputDialogBase::SetupWindow()
{
    HDialog::SetupWindow();
    std::string prompt = prompt_;
    if (descr_) {
        // Same condition under which InputDialogDescr picks an extra-button layout: a text is
        // present but neither help flag is set. Only then is the text a label.
        if (!(descr_->flags & (IDF_HELPCODE | IDF_HELPTEXT)) && descr_->helpText)
            if (QWidget* extra = Item(IDC_INPUT_EXTRA))
                SetCtrlText(extra, descr_->helpText);
        // The check box is built hidden and appears only if the descriptor has a label for it.
        if (descr_->option)
            if (auto* box = FindCtrlAs<QCheckBox>(this, IDC_INPUT_OPTION)) {
                box->setText(ToQ(descr_->option));
                box->setChecked(descr_->flags & IDF_OPTION);
                box->setVisible(true);
            }
        if (descr_->prompt)
            prompt = descr_->prompt;
    }
    if (QWidget* p = Item(IDC_INPUT_PROMPT))
        SetCtrlText(p, prompt);
    // Comes last, so the derived class sets the focus after the shared controls have their texts.
    ShowValueCtrls();
}

void InputDialogBase::StoreOption()
{
    // Without a label the check box was never offered, so the caller's flag must stay as it is.
    if (!descr_ || !descr_->option)
        return;
    descr_->SetFlag(IDF_OPTION, CheckBoxChecked(FindCtrlAs<QAbstractButton>(this, IDC_INPUT_OPTION)));
}

bool InputDialogBase::CanClose()
{
    // The option follows only an accepted entry, so a refused OK followed by
    // Cancel leaves the descriptor as it was.
    if (!StoreValue())
        return false;
    StoreOption();
    return true;
}

void InputDialogBase::HandleCommand(int id, int code, QObject* sender)
{
    if (id == IDC_INPUT_EXTRA) {
        // The option is kept although the dialog ends as cancelled. The caller can tell this
        // button from a plain Cancel only by the value that ExtraValue writes.
        StoreOption();
        ExtraValue();
        Destroy(IDCANCEL);
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

IntInputDialog::IntInputDialog(InputDescr& descr, int32_t* var, int32_t min, int32_t max, QWidget* parent)
    : InputDialogBase(parent, &descr, InputDialogDescr(descr, 0), nullptr, nullptr), var_(var), min_(min), max_(max)
{
    MakeEdit(descr.flags & IDF_SCROLL);
}

IntInputDialog::IntInputDialog(const char* caption, const char* prompt, int32_t* var, int32_t min, int32_t max,
                               int32_t helpCode, QWidget* parent)
    : IntInputDialog(caption, prompt, var, min, max, helpCode, false, parent)
{
}

IntInputDialog::IntInputDialog(const char* caption, const char* prompt, int32_t* var, int32_t min, int32_t max,
                               int32_t helpCode, bool scroll, QWidget* parent)
    : InputDialogBase(parent, nullptr, InputResourceForCode(helpCode, 0), caption, prompt), var_(var), min_(min),
      max_(max)
{
    MakeEdit(scroll);
}

void IntInputDialog::MakeEdit(bool scroll)
{
    // Kept for ShowValueCtrls, which has to show the controls that match the edit made here.
    scroll_ = scroll;
    // The number layouts contain both edit lines, under different ids; the choice made here
    // decides which one is bound to the variable.
    if (scroll)
        edit_ = new IntEditScrl(this, IDC_INPUT_EDIT2, IDC_INPUT_SCROLL, var_, min_, max_);
    else
        edit_ = new IntEdit(this, IDC_INPUT_EDIT, var_, min_, max_);
}

void IntInputDialog::ShowValueCtrls()
{
    edit_->Refresh();
    // The layout starts with the plain edit visible and the scroll pair hidden, so only the scroll
    // case has to swap them.
    if (scroll_) {
        ShowCtrl(IDC_INPUT_EDIT, false);
        ShowCtrl(IDC_INPUT_EDIT2, true);
        ShowCtrl(IDC_INPUT_SCROLL, true);
    }
    edit_->setFocus();
    // With the whole text selected, the first key typed replaces the old value.
    edit_->selectAll();
}

bool IntInputDialog::StoreValue() { return edit_->Apply(); }

// With a minimum of 1 the variable becomes -1, the value AskIndexWithDescr tests for. The sum is
// formed in 64 bits, so a minimum of -2147483647 ends at -2147483648 instead of overflowing.
void IntInputDialog::ExtraValue()
{
    // Two below the minimum, held at the smallest int rather than wrapped.
    int64_t v = static_cast<int64_t>(min_) - 2;
    *var_ = static_cast<int32_t>(std::max<int64_t>(v, std::numeric_limits<int32_t>::min()));
}

IntScrollDialog::IntScrollDialog(const char* caption, const char* prompt, int32_t* var, int32_t min, int32_t max,
                                 int32_t helpCode, QWidget* parent)
    : IntInputDialog(caption, prompt, var, min, max, helpCode, true, parent)
{
}

DblInputDialog::DblInputDialog(InputDescr& descr, double* var, double min, double max, QWidget* parent)
    : InputDialogBase(parent, &descr, InputDialogDescr(descr, 0), nullptr, nullptr), var_(var), min_(min), max_(max)
{
    MakeEdit(descr.flags & IDF_SCROLL);
}

DblInputDialog::DblInputDialog(const char* caption, const char* prompt, double* var, double min, double max,
                               int32_t helpCode, QWidget* parent)
    : InputDialogBase(parent, nullptr, InputResourceForCode(helpCode, 0), caption, prompt), var_(var), min_(min),
      max_(max)
{
    MakeEdit(false);
}

void DblInputDialog::MakeEdit(bool scroll)
{
    scroll_ = scroll;
    if (scroll)
        edit_ = new DblEditScrl(this, IDC_INPUT_EDIT2, IDC_INPUT_SCROLL, var_, min_, max_);
    else
        edit_ = new DblEdit(this, IDC_INPUT_EDIT, var_, min_, max_);
}

// Both constructors create edit_, so this may be called as soon as the dialog object exists,
// before Execute.
void DblInputDialog::SetDigits(int n) { edit_->SetDigits(n); }

void DblInputDialog::AllowNaN() { edit_->SetNaNAllowed(true); }

void DblInputDialog::ShowValueCtrls()
{
    edit_->Refresh();
    if (scroll_) {
        ShowCtrl(IDC_INPUT_EDIT, false);
        ShowCtrl(IDC_INPUT_EDIT2, true);
        ShowCtrl(IDC_INPUT_SCROLL, true);
    }
    edit_->setFocus();
    edit_->selectAll();
}

bool DblInputDialog::StoreValue() { return edit_->Apply(); }

// Marks the extra button by a value below the range: a minimum of 0.5 stores -1.5.
void DblInputDialog::ExtraValue() { *var_ = min_ - 2; }

TxtInputDialog::TxtInputDialog(InputDescr& descr, NewStr& first, NewStr* second, QWidget* parent)
    : InputDialogBase(parent, &descr, InputDialogDescr(descr, second ? 2 : 1), nullptr, nullptr)
{
    first_ = new TxtEdit(this, IDC_INPUT_EDIT, first);
    // second_ stays null in a one-text dialog; the other methods test it before use.
    if (second)
        second_ = new TxtEdit(this, IDC_INPUT_EDIT2, *second);
}

TxtInputDialog::TxtInputDialog(const char* caption, const char* prompt, NewStr& text, const char* helpText,
                               QWidget* parent)
    : InputDialogBase(parent, nullptr, InputResourceForText(helpText, 1), caption, prompt)
{
    first_ = new TxtEdit(this, IDC_INPUT_EDIT, text);
}

TxtInputDialog::TxtInputDialog(const char* caption, const char* prompt, NewStr& text, int32_t helpCode,
                               QWidget* parent)
    : InputDialogBase(parent, nullptr, InputResourceForCode(helpCode, 1), caption, prompt)
{
    first_ = new TxtEdit(this, IDC_INPUT_EDIT, text);
}

void TxtInputDialog::ShowValueCtrls()
{
    first_->Refresh();
    if (second_)
        second_->Refresh();
    // In the two-text layouts without an extra button, this id belongs to the label above the
    // second line.
    if (descr_ && descr_->secondLabel)
        if (QWidget* label = Item(IDC_INPUT_EXTRA))
            SetCtrlText(label, descr_->secondLabel);
    first_->setFocus();
}

// Returns true in each case, so a text by itself never keeps the dialog open and the option is
// stored right after it.
bool TxtInputDialog::StoreValue()
{
    first_->TransferOut();
    if (second_)
        second_->TransferOut();
    return true;
}

// The descriptor is held by reference and receives the answer, so it must outlive the dialog.
ButtonDialog::ButtonDialog(QWidget* parent, ButtonDescr& descr)
    : HDialog(ParentOrMain(parent), DialogDescr{0, DLG_BUTTONS, nullptr, nullptr}), descr_(descr)
{
    BuildDialogResource(this, DLG_BUTTONS);
    if (descr.caption)
        setWindowTitle(ToQ(descr.caption));
}

void ButtonDialog::SetupWindow()
{
    HDialog::SetupWindow();
    SetCtrlText(Item(IDC_INPUT_PROMPT), descr_.text ? descr_.text : "");
    for (int i = 0; i < 3; ++i) {
        QWidget* b = Item(IDC_BUTTON_FIRST + i);
        if (!b)
            continue;
        if (descr_.labels[i]) {
            SetCtrlText(b, descr_.labels[i]);
            b->setVisible(true);
            // Bit i disables button i: a mask of 5 greys out the first and third answers. A button
            // without a label is hidden instead, whatever its bit says.
            b->setEnabled(!((descr_.disableMask >> i) & 1));
        } else {
            b->setVisible(false);
        }
    }
    auto* option = FindCtrlAs<QCheckBox>(this, IDC_INPUT_OPTION);
    if (option) {
        option->setVisible(descr_.option != nullptr);
        if (descr_.option) {
            option->setText(ToQ(descr_.option));
            option->setChecked(descr_.optionState != 0);
            option->setEnabled(!(descr_.disableMask & 0x80));
        }
    }
    // Clears the answer of an earlier use of the descriptor, so that 0 afterwards means no button
    // was chosen.
    descr_.result = 0;
}

void ButtonDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id >= IDC_BUTTON_FIRST && id < IDC_BUTTON_FIRST + 3) {
        // Answers count from 1: id 1287 becomes answer 2.
        Choose(id - IDC_BUTTON_FIRST + 1);
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

void ButtonDialog::Choose(int n)
{
    descr_.result = static_cast<int16_t>(n);
    // The check box is read before Destroy ends the dialog. Without an option label optionState
    // keeps the caller's value.
    if (descr_.option)
        descr_.optionState = CheckBoxChecked(FindCtrlAs<QAbstractButton>(this, IDC_INPUT_OPTION)) ? 1 : 0;
    // Each answer ends with IDCANCEL, so callers must look at result, not at the code Execute
    // returns.
    Destroy(IDCANCEL);
}

int AskIndexWithDescr(QWidget* parent, InputDescr& descr, int current, int count)
{
    // Turns the zero-based index into the number shown, held at count: index 4 of 10 shows 5, and
    // OK without a change returns 4 again; index 12 of 10 shows 10.
    int start = std::min(current + 1, count);
    // Nothing to choose from: one element with current 0 returns 0, and an empty set with current
    // 0 returns -1.
    if (count < 2)
        return start - 1;
    // Changes the caller's descriptor, and the flag stays set after the call.
    descr.SetFlag(IDF_SCROLL, true);
    int32_t number = start;
    IntInputDialog dlg(descr, &number, 1, count, parent);
    int code = dlg.Execute();
    if (code == IDOK)
        return number - 1;
    // The minimum of 1 passed above makes ExtraValue write -1. A change to either that minimum or
    // the offset of 2 in ExtraValue breaks this test.
    return number == -1 ? -2 : -1;
}

int AskIndex(QWidget* parent, int current, int count, const char* prompt, const char* caption,
             const char* extraLabel)
{
    InputDescr descr;
    // No help flag is passed, so extraLabel becomes the text of the extra button; a null one
    // selects the plain number layout.
    descr.SetText(caption, prompt, extraLabel, nullptr, IDF_SCROLL);
    return AskIndexWithDescr(parent, descr, current, count);
}

namespace {

// The generic dialogs as the program's commands show them.
[[maybe_unused]] const bool kListedInputDialogs =
    ListDialog("input_number",
               [](QWidget* p) {
                   // The bound variable must live until Execute returns; its final value is not
                   // used here.
                   int32_t v = 5;
                   IntInputDialog("Anzahl", "Anzahl der Bilder:", &v, 1, 100, 0, p).Execute();
               }) &&
    ListDialog("input_number_scroll",
               [](QWidget* p) {
                   int32_t v = 3;
                   IntScrollDialog("Bild wählen", "Bildnummer:", &v, 1, 10, 0, p).Execute();
               }) &&
    ListDialog("input_text",
               [](QWidget* p) {
                   NewStr text;
                   // The literal 0 matches the int32_t overload exactly and so is taken as a help
                   // code, not as a null help text. Code 0 with variant 1 gives the plain text
                   // layout.
                   TxtInputDialog("Ebene umbenennen", "Ebenenname (max. 31 Zeichen):", text, 0, p).Execute();
               }) &&
    ListDialog("input_buttons", [](QWidget* p) {
        // No option label is set, so the check box stays hidden, and a disable mask of 0 leaves
        // all three answers enabled.
        ButtonDescr d;
        d.caption = "Frage";
        d.text = "Wie soll weitergearbeitet werden?";
        d.labels[0] = "&Ja";
        d.labels[1] = "&Nein";
        d.labels[2] = "&Abbrechen";
        ButtonDialog(p, d).Execute();
    });

} // namespace
