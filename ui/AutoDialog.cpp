// The automatic dialogs (see AutoDialog.h).
#include "ui/AutoDialog.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/InputDescr.h"
#include "ui/InputResources.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"

namespace {

// The options record the numbered dialogs share.
AutoOptions g_nEditOptions;

// The help map of the numbered dialogs.
const HelpMap kNEditHelpMap[] = {
    {1221, 6550}, {1222, 6550}, {1223, 6550}, {1224, 6550}, {1225, 6550}, {1226, 6550}, {1227, 6550},
    {1228, 6550}, {1229, 6550}, {1230, 6550}, {1231, 6551}, {1232, 6551}, {1233, 6551}, {1234, 6551},
    {1235, 6551}, {1236, 6551}, {1237, 6551}, {1238, 6551}, {1239, 6551}, {1240, 6551}, {0, 0},
};

// The sign of an item's ctrlId is a flag: the control is created under the absolute id, and
// AutoInputDialog::SetupWindow enables it only when the id is positive.
int AbsId(int id) { return id < 0 ? -id : id; }

} // namespace

// A negative checkOrDigits makes Create build a check box whose id is its absolute value. The
// variable is kept by pointer, is read by Show and written by Store, and so must outlive the
// dialog.
void InputItem::SetInt(int k, int id, int32_t* v, int min, int max, int checkOrDigits)
{
    kind = k;
    ctrlId = id;
    check = checkOrDigits;
    var = v;
    imin = min;
    imax = max;
}

// Here a positive checkOrDigits is the digit count for the edit, 0 leaves the edit's own setting,
// and a negative value asks for a check box as in SetInt.
void InputItem::SetDouble(int id, double* v, double min, double max, int checkOrDigits)
{
    kind = Dbl;
    ctrlId = id;
    check = checkOrDigits;
    var = v;
    dmin = min;
    dmax = max;
}

void InputItem::Create(QWidget* dialog)
{
    if (check < 0) {
        control = new Check16(dialog, -check);
        return;
    }
    // The casts below trust kind to match the type behind var, so the two must be set together
    // through SetInt or SetDouble.
    int id = AbsId(ctrlId);
    if (kind == Dbl) {
        auto* e = new DblEdit(dialog, id, static_cast<double*>(var), dmin, dmax);
        if (check > 0)
            e->SetDigits(check);
        control = e;
    } else if (kind == S32) {
        control = new S32Edit(dialog, id, static_cast<int32_t*>(var), imin, imax);
    } else {
        control = new IntEdit(dialog, id, static_cast<int32_t*>(var), imin, imax);
    }
}

void InputItem::Show(QWidget* dialog)
{
    if (auto* box = dynamic_cast<Check16*>(control)) {
        // A box replaces the numeric edit, so an edit that exists under the item's own id is
        // hidden.
        if (QWidget* edit = FindCtrl(dialog, AbsId(ctrlId)))
            edit->setVisible(false);
        // Any nonzero value shows as checked. Store later writes the check state, so a value such
        // as 2.5 does not survive the round trip through a box.
        bool on = kind == Dbl ? *static_cast<double*>(var) != 0 : *static_cast<int32_t*>(var) != 0;
        box->SetCheck(on ? 1 : 0);
        box->setVisible(true);
        return;
    }
    if (auto* d = dynamic_cast<DblEdit*>(control))
        d->Refresh();
    else if (auto* i = dynamic_cast<NumEdit<int32_t>*>(control))
        i->Refresh();
}

// False means the edit rejected its content. A box cannot fail, and an item without a control
// counts as stored.
bool InputItem::Store()
{
    if (auto* box = dynamic_cast<Check16*>(control)) {
        int on = box->GetCheck();
        if (kind == Dbl)
            *static_cast<double*>(var) = on;
        else
            *static_cast<int32_t*>(var) = on;
        return true;
    }
    if (auto* d = dynamic_cast<DblEdit*>(control))
        return d->Apply();
    if (auto* i = dynamic_cast<NumEdit<int32_t>*>(control))
        return i->Apply();
    return true;
}

// Adds controls in layers: the resource comes first, then whatever it lacks, which is why each
// step asks Item before adding. The options are written back when an answer closes the dialog, so
// the record must stay alive until then.
AutoDialog::AutoDialog(QWidget* parent, const DialogDescr& descr, AutoOptions& options, const AutoText* texts)
    : HDialog(parent, descr), options_(options), resource_(descr.resourceId)
{
    // The list ends at an entry with null text. The entries are copied because the array may be a
    // temporary, as in AutoNEditDialog.
    for (const AutoText* t = texts; t && t->text; ++t)
        texts_.push_back({t->text, t->ctrlId});
    bool ownResource = BuildDialogResource(this, resource_);
    int first = options.firstAnswer;
    if (first == 0) {
        if (!Item(IDOK))
            AddButton(IDOK, "OK");
    } else {
        // These buttons start without a caption; SetupWindow fills it in from the text list.
        for (int i = 0; i < AnswerCount(); ++i)
            if (!Item(first + i))
                AddButton(first + i, "");
    }
    // A dialog without a resource of its own can always be cancelled.
    if (!ownResource && !Item(IDCANCEL))
        AddButton(IDCANCEL, "A&bbrechen");
    if (options.checkMask)
        checks_ = new BitCheck(this, options.checkId, static_cast<uint32_t>(options.checkMask), &options.bits);
    if (options.radioCount > 0) {
        // The first radio button has the id radioId + 1. If the resource already has it, the group
        // uses the existing buttons, otherwise it makes its own and must be added as a control.
        bool make = !Item(options.radioId + 1);
        radios_ = new RadioGroup(this, options.radioId, options.radioCount, make, &options.radioValue);
        if (make)
            AddCtrl(radios_, options.radioId);
    }
    for (const AutoText& t : texts_)
        if (t.ctrlId != 0 && !Item(t.ctrlId))
            AddCtrl(new QLabel(this), t.ctrlId);
}

// Up to ten consecutive ids are answers, cut short where the check or radio ids begin. With first
// 100, checkId 104 and radioId 107, end drops from 110 to 104 and the count is 4.
int AutoDialog::AnswerCount() const
{
    int first = options_.firstAnswer;
    if (first == 0)
        return 0;
    int end = first + 10;
    for (int id : {options_.checkId, options_.radioId})
        if (id > first && id < end)
            end = id;
    return end - first;
}

void AutoDialog::SetupWindow()
{
    PlaceLooseCtrls(this);
    HDialog::SetupWindow();
    if (checks_)
        checks_->EnableBits(static_cast<uint32_t>(options_.checkEnable));
    if (radios_)
        radios_->EnableButtons(1, static_cast<uint32_t>(options_.radioEnable));
    // On entry a negative result is a mask: the sign marks it as one, and bits 0 to 9 disable the
    // matching answer. With bits 0 and 2 set besides the sign, the first and third answers are
    // disabled.
    if (options_.result < 0)
        for (int i = 0; i < 10; ++i)
            if ((options_.result >> i) & 1)
                EnableCtrl(options_.firstAnswer + i, false);
    // From here on result is an output, and 0 stands for "no answer" until CloseWithAnswer sets
    // it. The mask must have been read before this.
    options_.result = 0;
    for (const AutoText& t : texts_) {
        if (t.ctrlId == 0)
            setWindowTitle(ToQ(t.text));
        else if (QWidget* w = Item(t.ctrlId))
            SetCtrlText(w, t.text);
    }
}

// Answers are reported counting from 1, so that 0 stays free for a cancelled dialog: with
// firstAnswer 100, id 102 gives 3. Commands without a sender, and those that are not answers, go
// to the base class.
void AutoDialog::HandleCommand(int id, int code, QObject* sender)
{
    int first = options_.firstAnswer;
    bool answer = first == 0 ? id == IDOK : (id >= first && id < first + AnswerCount());
    if (!answer || !sender) {
        HDialog::HandleCommand(id, code, sender);
        return;
    }
    // Closed afterwards, as by the window's close box: as cancelled.
    CloseWithAnswer(first == 0 ? 1 : id - first + 1, IDCANCEL);
}

// CanClose comes first, since in an input dialog it stores the fields; if it refuses, the dialog
// stays open and result is untouched. The answer is passed on in options_.result, not in the close
// code.
void AutoDialog::CloseWithAnswer(int result, int closeCode)
{
    if (!CanClose())
        return;
    options_.result = result;
    if (checks_)
        checks_->TransferOut();
    if (radios_)
        radios_->TransferOut();
    // Queued so that Destroy runs from the event loop after the current command handler has
    // returned. Qt drops the call if the dialog is deleted before that.
    QMetaObject::invokeMethod(this, [this, closeCode] { Destroy(closeCode); }, Qt::QueuedConnection);
}

// Each row holds three ids: the first opens the row and the other two are its fields, where 0
// means no field. The radio group, if there is one, follows in a group of its own.
void AutoDialog::ArrangeInGrid(const std::vector<std::array<int, 3>>& rows, std::initializer_list<int> buttons)
{
    DialogForm form;
    form.groups.push_back({});
    for (const auto& row : rows) {
        FormRow r{row[0], {}};
        for (int c = 1; c < 3; ++c)
            if (row[c])
                r.fields.push_back(row[c]);
        form.groups.back().rows.push_back(r);
    }
    if (radios_)
        form.groups.push_back({nullptr, {FormRow{options_.radioId, {}}}});
    form.buttons = buttons;
    ArrangeForm(this, form);
}

void AutoDialog::Arrange(const DialogForm& form)
{
    ArrangeForm(this, form);
}

AutoInputDialog::AutoInputDialog(QWidget* parent, const DialogDescr& descr, AutoOptions& options,
                                 InputItem* items, const AutoText* texts)
    : AutoDialog(parent, descr, options, texts)
{
    // The list ends at the first item whose var is null. Only pointers to the items are kept, so
    // the caller's array must outlive the dialog.
    for (InputItem* it = items; it && it->var; ++it) {
        it->Create(this);
        items_.push_back(it);
    }
}

// Takes a single item, so no terminating entry is needed. The dialog is allocated with new and
// handed to the caller, and the item must stay alive as long as the dialog uses it.
AutoInputDialog* AutoInputDialog::ForItem(QWidget* parent, const DialogDescr& descr, AutoOptions& options,
                                          InputItem& item, const AutoText* texts)
{
    auto* dlg = new AutoInputDialog(parent, descr, options, nullptr, texts);
    item.Create(dlg);
    dlg->items_.push_back(&item);
    return dlg;
}

void AutoInputDialog::SetupWindow()
{
    AutoDialog::SetupWindow();
    for (InputItem* it : items_) {
        it->Show(this);
        if (it->control)
            it->control->setEnabled(it->ctrlId > 0);
    }
}

// Stores in list order and stops at the first rejected entry; the variables of the items before it
// have already been written by then.
bool AutoInputDialog::CanClose()
{
    for (InputItem* it : items_)
        if (!it->Store())
            return false;
    return true;
}

namespace {

// The descriptor of a numbered dialog: its own resource, topic and map or
// the defaults for n items.
DialogDescr NEditDescr(const DialogDescr& d, int n)
{
    DialogDescr r = d;
    // The default resource depends on the number of items, which is why the constructor counts
    // them first.
    if (r.resourceId == 0)
        r.resourceId = DLG_NEDIT_BASE + n;
    if (r.helpTopic == 0 && !r.helpText)
        r.helpTopic = 7699;
    if (!r.helpMap)
        r.helpMap = kNEditHelpMap;
    return r;
}

// Numbers the items and turns those whose text entry has id 1 into check boxes.
InputItem* NumberItems(InputItem* items, const AutoText* texts)
{
    int n = 0;
    for (InputItem* it = items; it && it->var && n < 10; ++it, ++n) {
        int id = IDC_NEDIT_EDIT + n;
        // Only the sign of the caller's id survives: a negative id in the third place becomes
        // -(IDC_NEDIT_EDIT + 2) and stays disabled.
        it->ctrlId = it->ctrlId < 0 ? -id : id;
    }
    // Texts and items are paired by position, so the k-th text must belong to the k-th item.
    for (int k = 0; texts && texts[k].text && k < n; ++k)
        if (texts[k].ctrlId == 1)
            items[k].check = -(IDC_NEDIT_CHECK + k);
    return items;
}

// The text list with the numbered ids: labels 1211 + k, check boxes 1231 + k.
std::vector<AutoText> NumberTexts(const AutoText* texts, int n)
{
    std::vector<AutoText> out;
    for (int k = 0; texts && texts[k].text; ++k) {
        // Texts beyond the items keep their own id, so one with id 0 after the rows becomes the
        // window title.
        int id = k < n ? (texts[k].ctrlId == 1 ? IDC_NEDIT_CHECK + k : IDC_NEDIT_LABEL + k) : texts[k].ctrlId;
        out.push_back({texts[k].text, id});
    }
    out.push_back({nullptr, 0});
    return out;
}

// Looks only at var, which NumberItems leaves alone, so the count is the same before and after
// numbering. The limit of ten matches the one there.
int CountItems(InputItem* items)
{
    int n = 0;
    for (InputItem* it = items; it && it->var && n < 10; ++it)
        ++n;
    return n;
}

// The shared options, fresh for each numbered dialog.
AutoOptions& FreshNEditOptions()
{
    // Resetting also erases the previous dialog's result, so AutoNEditOk must be asked before the
    // next numbered dialog is built.
    g_nEditOptions = AutoOptions{};
    return g_nEditOptions;
}

} // namespace

// The vector from NumberTexts lives only until the base constructor returns, which is long enough
// because AutoDialog copies its entries.
AutoNEditDialog::AutoNEditDialog(QWidget* parent, const DialogDescr& descr, InputItem* items, const AutoText* texts)
    : AutoInputDialog(parent, NEditDescr(descr, CountItems(items)), FreshNEditOptions(), NumberItems(items, texts),
                      NumberTexts(texts, CountItems(items)).data()),
      hasHelp_(NEditDescr(descr, CountItems(items)).helpTopic != 0 || descr.helpText)
{
}

void AutoNEditDialog::SetupWindow()
{
    // Must run first: it shows the boxes, and the loop below skips those that are hidden.
    AutoInputDialog::SetupWindow();
    ShowCtrl(CM_HELPBUTTON, hasHelp_);
    // A row that is a box takes the whole line, from the labels' column on.
    for (int k = 0; k < 10; ++k) {
        QWidget* box = Item(IDC_NEDIT_CHECK + k);
        if (!box || box->isHidden())
            continue;
        if (auto* label = qobject_cast<QLabel*>(Item(IDC_NEDIT_LABEL + k)); label && label->text().isEmpty())
            label->setVisible(false);
        for (QGridLayout* grid : findChildren<QGridLayout*>()) {
            const int at = grid->indexOf(box);
            if (at < 0)
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            // The box is taken out before it is added again, so that the grid does not hold it
            // twice. It returns in the same row, at column 0 and three columns wide.
            grid->removeWidget(box);
            grid->addWidget(box, row, 0, 1, 3);
        }
    }
}

// 1 is what HandleCommand reports for OK when firstAnswer is 0; a cancelled dialog leaves the 0
// set in SetupWindow.
bool AutoNEditOk() { return g_nEditOptions.result == 1; }

namespace {

// A dialog of numbered rows, a box among them.
[[maybe_unused]] const bool kListedAuto = ListDialog("numbered_rows", [](QWidget* p) {
    double a = 1.5, b = 2;
    int32_t on = 1;
    // Three items are filled in; the fourth is left unset to end the list.
    InputItem items[4];
    items[0].SetDouble(0, &a, 0, 100);
    items[1].SetDouble(0, &b, 0, 100);
    items[2].SetInt(InputItem::Int, 0, &on, 0, 1);
    const AutoText texts[] = {{"&Faktor:", 0}, {"&Versatz:", 0}, {"&Mit Korrektur", 1}, {"Werte", 0}, {nullptr, 0}};
    AutoNEditDialog(p, DialogDescr{}, items, texts).Execute();
});

} // namespace

// Returns 0 when the dialog was cancelled, otherwise the answer counted from 1. A defaultId that
// is 0 or does not name a push button leaves the default button as it is.
int AutoDialog::Run(QWidget* parent, int resourceId, int32_t helpTopic, AutoOptions& options, const AutoText* texts,
                    int defaultId)
{
    DialogDescr descr;
    descr.resourceId = resourceId;
    descr.helpTopic = helpTopic;
    AutoDialog dialog(parent, descr, options, texts);
    if (auto* button = defaultId ? qobject_cast<QPushButton*>(dialog.Item(defaultId)) : nullptr)
        button->setDefault(true);
    dialog.Execute();
    return options.result;
}
