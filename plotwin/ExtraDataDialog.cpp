// The extra-data dialog of a curve: the slot buttons and their content, the
// data-set and clipboard sources with their field masks, and the buttons
// that fill, delete, copy and move out a slot.
#include "plotwin/ExtraDataDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "data/ClipboardTransfer.h"
#include "data/XtdClipbdFile.h"
#include "data/d3DPtrSet.h"
#include "diagram/Curve.h"
#include "diagram/CurveDialogRules.h"
#include "diagram/Diagram.h"
#include "data/WindowSetPort.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagLists.h"
#include "plotwin/DiagNotices.h"
#include "shell/WindowQueries.h"
#include "ui/Check16.h"
#include "ui/ChooseDataField.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/SelectionDialogs.h"

namespace {

// Manages the six extra-data slots of a curve: it shows what a slot holds, fills it from a data
// set or the clipboard, and empties, copies or moves it out. ShowSlot is the central refresh; it
// updates the labels and has Examine read both sources again, since which of their fields fit
// depends on the curve and the slot. The buttons change the curve at once, after an undo copy and
// followed by a notice. With a request the dialog also serves as a chooser, and CanClose writes
// the chosen slot back.
DialogDescr ExtraDataDialogDescr()
{
    DialogDescr d;
    d.resourceId = ExtraDataDialog::kResource;
    d.helpTopic = ExtraDataDialog::kHelpTopic;
    return d;
}

constexpr uint16_t kNotifyEveryChangeExtraDataDialog = 3;
constexpr uint16_t kXdfArrayKey = 0;

QLabel* Static(HDialog* d, int id, const char* text)
{
    auto* l = new QLabel(ToQ(text), d);
    // Names of sets and curves are the user's text; as plain text, characters such as < are shown
    // and not taken for markup.
    l->setTextFormat(Qt::PlainText);
    if (id)
        d->AddCtrl(l, id);
    return l;
}

void SetStatic(HDialog* d, int id, const std::string& text)
{
    if (auto* l = FindCtrlAs<QLabel>(d, id))
        l->setText(ToQ(text));
}

// The source's title and the sizes of its fields.
std::string Describe(const std::string& name, const Arry* const fields[3])
{
    // Null and empty fields are left out. An untitled source with an X field of 3 values and a Y
    // field of 3 by 4 gives "(ohne Titel)  X: [3]  Y: [3] [4]".
    std::string s = name.empty() ? "(ohne Titel)" : name;
    for (int f = 0; f < 3; ++f)
        if (fields[f] && !fields[f]->IsEmpty()) {
            s += std::string("  ") + "XYZ"[f] + ":";
            for (int k = 0; k < fields[f]->Rank(); ++k)
                s += " [" + std::to_string(fields[f]->GetDimSize(k)) + "]";
        }
    return s;
}

}  // namespace

ExtraDataDialog::ExtraDataDialog(QWidget* parent, Diagram* d, const std::string& caption, ExtraDataRequest* request)
    : DiagDialogBase(parent, ExtraDataDialogDescr(), d, nullptr, DC_ExtraData), request_(request),
      port_(std::make_unique<QtClipboardPort>(this))
{
    setWindowTitle(ToQ(caption));
    // A curve of 0 or more is used as it is and later locked, -1 means no wish, and a lower value
    // is a proposal the user may change: -3 starts with curve 2.
    const int start = request && request->curve != -1 ? (request->curve >= 0 ? request->curve : -request->curve - 1) : 0;
    curveBox_ = new CrvBox(this, kCurves, d, start);
    AddCtrl(curveBox_, kCurves);
    // activated is sent for a choice by the user, not when the program sets the index, so filling
    // the box does not run the command.
    QObject::connect(curveBox_, &QComboBox::activated, this,
                     [this](int) { HandleCommand(kCurves, CBN_SELCHANGE, curveBox_); });

    slots_ = new RadioGroup(this, kSlots, 6, true);
    slots_->setTitle(ToQ("Datenspeicher:"));
    for (int i = 0; i < 6; ++i)
        slots_->Button(i)->setText(ToQ(ExtraSlotLabel(i, false)));
    slots_->ArrangeInColumns(2);
    AddCtrl(slots_, kSlots);
    Static(this, kContent, "(leer)");
    AddButton(kMoveOut, "... &auslagern in einen Datensatz");
    AddButton(kDelete, "... &löschen");
    AddButton(kCopy, "... k&opieren");

    setEdit_ = new U32Edit(this, kSetNumber);
    // A provisional range; SetupWindow sets the real one once it has asked for the number of sets.
    setEdit_->SetVarRange(&setNumber_, 1, 1);
    setEdit_->SetEditFlags(setEdit_->EditFlags() | kNotifyEveryChangeExtraDataDialog);
    AddCtrl(setEdit_, kSetNumber);
    setFields_ = new RadioGroup(this, kSetFields, 3, true);
    setFields_->setTitle(ToQ("Feld"));
    const char* setTexts[3] = {"&X", "&Y", "&Z"};
    for (int i = 0; i < 3; ++i)
        setFields_->Button(i)->setText(ToQ(setTexts[i]));
    setFields_->ArrangeInColumns(3);
    AddCtrl(setFields_, kSetFields);
    onlyMatchingCheck_ = new V16Check(this, kOnlyMatching, &onlyMatching_);
    onlyMatchingCheck_->setText(ToQ("&Nur passende Felder anbieten"));
    AddCtrl(onlyMatchingCheck_, kOnlyMatching);
    AddButton(kCopyIn, "... &kopieren");
    AddButton(kReferIn, "... &referenzieren");
    Static(this, kSetText, "");

    clipFields_ = new RadioGroup(this, kClipFields, 3, true);
    clipFields_->setTitle(ToQ("Feld der Zwischenablage"));
    const char* clipTexts[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
        clipFields_->Button(i)->setText(ToQ(clipTexts[i]));
    clipFields_->ArrangeInColumns(3);
    AddCtrl(clipFields_, kClipFields);
    AddButton(kPaste, "... &einfügen");
    Static(this, kClipText, "");

    AddButton(IDOK, "OK");
    AddButton(IDCANCEL, "Abbrechen");
    AddButton(CM_HELPBUTTON, "&Hilfe");
    DialogForm form;
    form.groups.push_back({nullptr, {FormRow{0, {kCurves}, "&Kurve:"}}});
    form.groups.push_back({nullptr,
                           {FormRow{kSlots, {}}, FormRow{0, {kContent}, "Aktueller Inhalt:"},
                            FormRow{0, {kMoveOut, kDelete, kCopy}, "Datenfeld"}}});
    form.groups.push_back({"Aus Datensatz",
                           {FormRow{0, {kSetNumber}, "&Datensatz:"}, FormRow{kSetFields, {}}, FormRow{kOnlyMatching, {}},
                            FormRow{0, {kCopyIn, kReferIn}, "Feld"}, FormRow{kSetText, {}}}});
    form.groups.push_back({"Aus der Zwischenablage", {FormRow{kClipFields, {}}, FormRow{0, {kPaste}, "Feld"},
                                                      FormRow{kClipText, {}}}});
    form.buttons = {IDOK, IDCANCEL, CM_HELPBUTTON};
    ArrangeForm(this, form);
}

ExtraDataDialog::~ExtraDataDialog() = default;

void ExtraDataDialog::SetupWindow()
{
    DiagSettingsDialog::SetupWindow();
    if (request_ && request_->curve >= 0)
        curveBox_->setEnabled(false);
    // Every button acts at once: Cancel has nothing to take back unless a
    // caller waits for a choice.
    const bool asSource = request_ && (request_->flags & 2);
    if (asSource)
        if (auto* ok = FindCtrlAs<QAbstractButton>(this, IDOK))
            ok->setText(ToQ("Als &Quelle auswählen"));
    ShowCtrl(IDCANCEL, asSource);
    setFields_->SetValue(0, false);
    clipFields_->SetValue(0, false);
    const int32_t count = QueryDataSetCount(0);
    if (count <= 0) {
        // Without sets the field is held at 0 and disabled, which ReadSource takes as having no
        // set source.
        setEdit_->SetVarRange(&setNumber_, 0, 0);
        setEdit_->SetVarValue(0);
        EnableCtrl(kSetNumber, false);
    } else {
        setEdit_->SetVarRange(&setNumber_, 1, static_cast<uint32_t>(count));
        setEdit_->SetVarValue(1);
    }
    curve_ = d_ ? d_->GetCurve(curveBox_->GetSelKey()) : nullptr;
    int stored = 0;
    if (request_)
        stored = request_->slot >= 0 ? request_->slot : -request_->slot - 1;
    stored = std::clamp(stored, 0, 5);
    // The request counts slots in the stored order, the buttons in the order shown for the curve's
    // axes. CanClose uses the same call for the way back.
    const int shown = curve_ ? curve_->ExtraSlotForAxes(stored) : stored;
    // For a fixed slot the mask has the bit of the shown button alone, for example 8 for button 3.
    if (request_ && request_->slot >= 0)
        slots_->EnableButtons(1, 1u << shown);
    slots_->SetValue(shown, false);
    LoadControls();
}

int ExtraDataDialog::ShownSlot() const
{
    // With no button down the group's value is negative; slot 0 is used then, so the result can
    // serve as an index.
    return std::max(slots_->GetValue(), 0);
}

void ExtraDataDialog::LoadControls()
{
    // The curve is fetched anew because the selection in the box may have changed; without a
    // diagram curve_ is null and the slot shows as empty.
    curve_ = d_ ? d_->GetCurve(curveBox_->GetSelKey()) : nullptr;
    ShowSlot();
}

void ExtraDataDialog::ShowSlot()
{
    for (int i = 0; i < 6; ++i)
        slots_->Button(i)->setText(ToQ(ExtraSlotLabel(i, curve_ && curve_->GetExtraData(i))));
    const Arry* a = curve_ ? curve_->GetExtraData(ShownSlot()) : nullptr;
    SetStatic(this, kContent, ExtraSlotContent(a));
    const bool holds = a && !a->IsEmpty();
    // These three act on existing data and are disabled for a missing or empty array.
    for (int id : {int(kMoveOut), int(kDelete), int(kCopy)})
        EnableCtrl(id, holds);
    Examine(false, false);
    Examine(true, false);
}

// On success fields points to the three arrays, null where the source has none. Some may belong to
// owned, so the caller must keep owned as long as it uses fields. With report false a failure
// stays silent.
bool ExtraDataDialog::ReadSource(bool clipboard, std::unique_ptr<Arry> owned[3], const Arry* fields[3],
                                 std::string& name, bool report)
{
    d3DPtrSet set;
    const char* error = nullptr;
    if (clipboard) {
        error = PasteIntoPtrSet(*port_, set, &name);
    } else {
        if (!setEdit_->isEnabled() || !setEdit_->Validate(true))
            return false;
        // The edit counts sets from 1, the call takes the number from 0 with its sign turned: set
        // 1 passes 0, set 5 passes -4.
        error = SelectDataSource(this, *port_, set, name, -static_cast<int>(setEdit_->M().Value - 1), nullptr);
    }
    if (error) {
        // An empty error text also means failure, but there is nothing to show for it.
        if (report && *error)
            ErrorBoxCaption(this, error, kExtraSourceErrorCaption);
        return false;
    }
    for (int f = 0; f < 3; ++f) {
        owned[f].reset();
        fields[f] = set.Get(f);
        // set is destroyed on return and would take its own arrays with it, so they are detached
        // into owned. Arrays it merely refers to stay where they are.
        if (set.OwnsArray(f)) {
            owned[f].reset(set.Detach(f));
            fields[f] = owned[f].get();
        }
    }
    return true;
}

void ExtraDataDialog::Examine(bool clipboard, bool report)
{
    // Reading a source can open a message box, and the window activation after it would call
    // ShowSlot and come back here. The flag stops that circle; event() checks it too.
    if (examining_)
        return;
    examining_ = true;
    std::unique_ptr<Arry> owned[3];
    const Arry* fields[3] = {};
    std::string name;
    uint32_t& mask = clipboard ? clipMask_ : setMask_;
    // Cleared before reading, so a source that cannot be read leaves its fields and buttons
    // disabled.
    mask = 0;
    const int text = clipboard ? kClipText : kSetText;
    if (curve_ && ReadSource(clipboard, owned, fields, name, report)) {
        mask = ExtraFieldMask(fields, *curve_, ShownSlot(), onlyMatching_ != 0);
        SetStatic(this, text, Describe(name, fields));
    } else {
        SetStatic(this, text, "");
    }
    RadioGroup* group = clipboard ? clipFields_ : setFields_;
    // Bit 0 stands for X, bit 1 for Y and bit 2 for Z: a mask of 5 offers X and Z.
    for (int f = 0; f < 3; ++f)
        group->EnableRange(f, (mask >> f) & 1);
    if (clipboard) {
        EnableCtrl(kPaste, mask != 0);
    } else {
        EnableCtrl(kCopyIn, mask != 0);
        EnableCtrl(kReferIn, mask != 0);
    }
    examining_ = false;
}

void ExtraDataDialog::PutIn(bool clipboard, bool refer)
{
    if (!curve_ || !d_)
        return;
    std::unique_ptr<Arry> owned[3];
    const Arry* fields[3] = {};
    std::string name;
    // The source is read again at the click, since the arrays from Examine are gone and the
    // content may have changed since. The fit is checked again for the same reason.
    if (!ReadSource(clipboard, owned, fields, name, true))
        return;
    const int slot = ShownSlot();
    const uint32_t mask = ExtraFieldMask(fields, *curve_, slot, onlyMatching_ != 0);
    const int f = std::max((clipboard ? clipFields_ : setFields_)->GetValue(), 0);
    if (!((mask >> f) & 1)) {
        ErrorBoxCaption(this, kExtraShapeMismatch, kExtraSourceErrorCaption);
        return;
    }
    // The copy is taken after the last check and before the first change, so a refused field
    // leaves no undo step behind.
    d_->SaveUndoCopy();
    const bool setKind = request_ && (request_->flags & 4);
    // An array detached from the source moves into the curve, and refer plays no part. Otherwise
    // the curve gets the foreign array, and refer tells whether it should just refer to it.
    if (owned[f])
        curve_->PutExtraArray(slot, std::move(owned[f]), setKind);
    else
        curve_->SetExtraData(slot, fields[f], refer, setKind);
    ShowSlot();
    NoticeModified(this, *d_);
}

void ExtraDataDialog::DeleteSlot()
{
    // An empty slot ends here, so it creates neither an undo step nor a notice.
    if (!curve_ || !d_ || !curve_->GetExtraData(ShownSlot()))
        return;
    d_->SaveUndoCopy();
    curve_->ClearExtraSlot(ShownSlot());
    ShowSlot();
    NoticeModified(this, *d_);
}

void ExtraDataDialog::CopySlot()
{
    if (const Arry* a = curve_ ? curve_->GetExtraData(ShownSlot()) : nullptr)
        CopyExtraArray(this, *port_, *a);
    // The clipboard now holds the copied array, so its field buttons and text have to be renewed.
    Examine(true, false);
}

void ExtraDataDialog::MoveOut()
{
    if (!curve_ || !d_)
        return;
    MoveExtraArrayOut(this, *d_, *curve_, ShownSlot(), "Extra-/Fehlerdaten %s", false, false);
    ShowSlot();
    // A new set may have been added. The range grows with it, and a number field disabled for lack
    // of sets becomes usable.
    const int32_t count = QueryDataSetCount(0);
    if (count > 0) {
        setEdit_->SetRange(1, static_cast<uint32_t>(count));
        EnableCtrl(kSetNumber, true);
    }
}

bool ExtraDataDialog::CanClose()
{
    // Without a request nobody waits for a choice, and the dialog closes without questions.
    if (request_ && curve_) {
        const int slot = ShownSlot();
        const Arry* a = curve_->GetExtraData(slot);
        if (!a || a->IsEmpty()) {
            // Both questions accept an unusual choice on Yes; any other answer keeps the dialog
            // open and the request unchanged.
            if (AppPrompts().MessageBox(this, kExtraEmptyQuestion, "Datenauswahl", MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        } else if ((request_->flags & 1) && !ExtraArrayFits(*a, *curve_, slot)) {
            const std::string question = "Die gewählten Daten passen nicht zu den Kurvendaten!\n"
                                         "(Achtung: Ggf. Achsenrichtung beachten.)\n"
                                         "Auswahl trotzdem abschließen?";
            if (AppPrompts().MessageBox(this, question, "Datenauswahl", MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        }
        // The shown button is turned back into the stored slot, the order in which the caller
        // counts. The negative form of a proposal is replaced by the actual choice.
        request_->slot = curve_->ExtraSlotForAxes(slot);
    }
    if (d_)
        NoticeChange(this, DiagChange{changeCode_});
    return true;
}

bool ExtraDataDialog::event(QEvent* e)
{
    // The clipboard may have changed while another window was active.
    if (e->type() == QEvent::WindowActivate && IsCreated() && !examining_)
        ShowSlot();
    return DiagDialogBase::event(e);
}

void ExtraDataDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kCurves:
        if (code == CBN_SELCHANGE)
            LoadControls();
        return;
    case kSlots: ShowSlot(); return;
    case kSetNumber:
        if (code == EN_VALUECHANGED) {
            // A changed number is the user's own input, so errors are reported here. The focus is
            // set back because an error box may have taken it.
            Examine(false, true);
            setEdit_->setFocus();
        }
        return;
    case kOnlyMatching:
        // Brings the tick into onlyMatching_, which both calls of Examine read; without it they
        // would work with the previous setting.
        onlyMatchingCheck_->TransferOut();
        Examine(false, false);
        Examine(true, false);
        return;
    case kCopyIn: PutIn(false, false); return;
    case kReferIn: PutIn(false, true); return;
    case kPaste: PutIn(true, false); return;
    case kDelete: DeleteSlot(); return;
    case kCopy: CopySlot(); return;
    case kMoveOut: MoveOut(); return;
    default: break;
    }
    DiagDialogBase::HandleCommand(id, code, sender);
}

bool CopyExtraArray(QWidget* window, ClipboardPort& port, const Arry& a)
{
    XtdClipbdFile stream;
    // Errors are returned as texts and null means success, so the clipboard is touched just when
    // the array was written to the stream.
    const char* error = stream.WriteArray(a, 0, kXdfArrayKey);
    if (!error)
        error = stream.PutOnClipboard(port, nullptr, ClipArray);
    if (error) {
        ErrorBoxCaption(window, error, kExtraCopyFailed);
        return false;
    }
    return true;
}

// Returns 1 when the array was moved out, 0 when the slot is empty or the choice was cancelled,
// and -1 when the transfer failed. titleFormat must contain exactly one %s for the curve's legend.
int MoveExtraArrayOut(QWidget* window, Diagram& d, Curve& c, int slot, const char* titleFormat, bool quietRefusal,
                      bool setKind)
{
    const Arry* a = c.GetExtraData(slot);
    if (!a)
        return 0;
    // Two slots belong to each axis, so slot / 2 names the field: slots 0 and 1 give 0 for X,
    // slots 4 and 5 give 2 for Z.
    const int choice = ChooseDataField(window, 7 | 256, slot / 2);
    if (choice < 0)
        return 0;
    // The low two bits are the field and 256 is the wish to refer: 257 means field Y with a
    // reference, 2 means field Z without one.
    const int field = choice & 3;
    const bool refer = (choice & 256) != 0;
    char title[400];
    // A long legend is cut to what fits the buffer, 399 bytes and the closing null.
    std::snprintf(title, sizeof title, titleFormat, c.legend.text.c_str());
    // The array into a new set after the last one.
    SetTransfer r;
    bool served = false;
    if (WindowSetPort* sets = TheWindowSets()) {
        SetArrays arrays;
        const Arry** target = field == 0 ? &arrays.x : field == 1 ? &arrays.y : &arrays.z;
        *target = a;
        arrays.name = title;
        // Numbers count from 0, so the present count is the number of the new set.
        served = sets->StoreArrays(sets->SetCount(), arrays, r);
    }
    if (!served || r.code < -1) {
        // quietRefusal silences a refusal by the window that serves the sets; if nobody served the
        // request, the message appears regardless.
        if (!quietRefusal || !served)
            ErrorBoxCaption(window, kExtraTransferFailed, kExtraSourceErrorCaption);
        return -1;
    }
    // The curve then uses the array stored in the new set in place of its own. Without the wish to
    // refer the diagram stays unchanged, so there is no undo copy and no notice.
    if (refer) {
        Arry* stored = field == 0 ? r.x : field == 1 ? r.y : r.z;
        if (stored) {
            d.SaveUndoCopy();
            c.SetExtraData(slot, stored, true, setKind);
            NoticeModified(window, d);
        }
    }
    return 1;
}

namespace {

void RunExtraDataDialogSample(QWidget* parent, int flags)
{
    Diagram d(DT_2D);
    auto* x = new Arry();
    auto* y = new Arry();
    x->Init1D(ArryElemType::Double, 3);
    y->Init1D(ArryElemType::Double, 3);
    d.AddCurve(x, y, nullptr, 1, true, false);
    ExtraDataRequest r;
    // Proposes slot 3 without fixing it; with curve -1 the dialog starts at the first curve. The
    // request is passed on just for flags other than 0.
    r.slot = -4;
    r.curve = -1;
    r.flags = flags;
    ExtraDataDialog dialog(parent, &d, "Vektor-, Fehler- und Zusatzdatenfelder verwalten - Plot 1",
                           flags ? &r : nullptr);
    dialog.Execute();
}

[[maybe_unused]] const bool kListedAlone = ListDialog("extra_data_2570", [](QWidget* p) { RunExtraDataDialogSample(p, 0); });
// Flag 2 shows the dialog as a chooser, with the renamed OK button and a visible Cancel.
[[maybe_unused]] const bool kListedSource =
    ListDialog("extra_data_2570_source", [](QWidget* p) { RunExtraDataDialogSample(p, 2); });

}  // namespace
