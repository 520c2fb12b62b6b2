// The list-selection dialog (see ListSelDialog.h): its five layouts built in
// code, the set-up that may choose alone or close at once, and the result
// with its "for all" flags.
#include "ui/ListSelDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/IdxListBox.h"
#include "ui/RadioGroup.h"

namespace {

// Lets the user pick rows of a keyed list and hands the picked keys back in the caller's
// IndexList. A generator makes the list control; each constructor notes its mode and calls Build,
// which creates the controls. SetupWindow then sets their states and may end the dialog unasked,
// HandleCommand serves the marking and "for all" buttons, and CanClose writes keys, check box and
// radio choice back. The result and the descriptors are held by reference or address, so they must
// outlive the dialog.
const HelpMap kListSelHelp[] = {{IDC_LISTSEL_LIST, 5205}, {IDC_LISTSEL_ALL, 5205},
                                {IDC_LISTSEL_NONE, 5205}, {IDC_LISTSEL_FORALL, 5206},
                                {0, 0}};

DialogDescr ListSelDescrFor(int helpTopic)
{
    DialogDescr d;
    d.helpTopic = helpTopic == 0 ? 7725 : helpTopic;
    d.helpMap = kListSelHelp;
    return d;
}

// The resources whose list takes several rows; 1302 and 1303 take one.
bool Multiple(int resource) { return resource == 1300 || resource == 1301 || resource == 1304; }

} // namespace

IdxListBox* StringListGenerator::Create(QWidget* parent, int ctrlId) const
{
    StringList* list;
    if (byRows_) {
        list = new StringList(parent, ctrlId, rows_);
    } else {
        // With separator 0 the text holds its own terminators; StringList
        // reads up to the empty field, so the text is handed with one more.
        std::string text = text_;
        // c_str() ends the text with one zero, and this one makes a second before it, which is the
        // empty field that stops the reading.
        text.push_back('\0');
        list = new StringList(parent, ctrlId, text.c_str(), separator_);
    }
    list->Fill(0, select_);
    return list;
}

IdxListBox* EnumListGenerator::Create(QWidget* parent, int ctrlId) const
{
    auto* list = new EnumList(parent, ctrlId, format_);
    // A count of zero or less leaves the new list without rows.
    if (count_ > 0)
        list->Fill(count_, select_);
    return list;
}

int ListSelDialog::ResourceFor(int flags, bool checkBox)
{
    // The check box outranks the flags: with one the layout is 1301, even if LSF_SINGLE or
    // LSF_LARGE is set.
    if (checkBox)
        return 1301;
    // For example, flags 0x12 (single and large) give 1303, 2 gives 1302, 0x10 gives 1304 and 0
    // gives 1300.
    if (flags & LSF_SINGLE)
        return flags & LSF_LARGE ? 1303 : 1302;
    return flags & LSF_LARGE ? 1304 : 1300;
}

// This form has no descriptor, so the two descriptor marks are stripped from the caller's flags.
ListSelDialog::ListSelDialog(QWidget* parent, IndexList& result, const ListGenerator& generator,
                             const char* caption, const char* prompt, int helpTopic, int flags)
    : HDialog(parent, ListSelDescrFor(helpTopic)), result_(result),
      flags_(flags & ~(LSF_DESCR | LSF_RADIODESCR))
{
    // hasPrompt_ keeps a null prompt, which leaves Build's standard label, apart from an empty
    // one, which SetupWindow does put into the label.
    if (prompt) {
        prompt_ = prompt;
        hasPrompt_ = true;
    }
    Build(ResourceFor(flags_, false), generator, caption);
}

// Keeps the descriptor's address because CanClose writes the check state back into it. A checkText
// selects 1301, and Build then allows several rows even with LSF_SINGLE.
ListSelDialog::ListSelDialog(QWidget* parent, IndexList& result, const ListGenerator& generator,
                             ListSelDescr& descr)
    : HDialog(parent, ListSelDescrFor(descr.helpTopic)), result_(result),
      flags_(descr.flags | LSF_DESCR), descr_(&descr)
{
    if (descr.prompt) {
        prompt_ = descr.prompt;
        hasPrompt_ = true;
    }
    Build(ResourceFor(descr.flags, descr.checkText != nullptr), generator, descr.caption);
}

// The layout comes from the caller's resource id, not from ResourceFor, and the null caption makes
// Build use its standard title.
ListSelDialog::ListSelDialog(QWidget* parent, const DialogDescr& dialog, IndexList& result,
                             const ListGenerator& generator, ListSelRadioDescr& descr)
    : HDialog(parent, dialog), result_(result), flags_(descr.flags | LSF_RADIODESCR),
      radioDescr_(&descr)
{
    Build(dialog.resourceId, generator, nullptr);
}

void ListSelDialog::Build(int resource, const ListGenerator& generator, const char* caption)
{
    const bool large = resource == 1303 || resource == 1304;
    setWindowTitle(ToQ(caption ? caption : "Auswahl"));
    setMinimumSize(large ? QSize(560, 360) : QSize(400, 150));
    auto* main = new QVBoxLayout(this);
    // The || binds before the ?:, so the radio form gets the "one or several" wording whatever its
    // resource.
    auto* prompt = new QLabel(ToQ(Multiple(resource) || radioDescr_ ? "Ein oder mehrere Objekte aus&wählen:"
                                                                    : "Objekt aus&wählen:"),
                              this);
    main->addWidget(AddCtrl(prompt, IDC_LISTSEL_PROMPT));

    list_ = generator.Create(this, IDC_LISTSEL_LIST);
    AddCtrl(list_, IDC_LISTSEL_LIST);
    // The buddy makes the label's keyboard shortcut move the focus to the list.
    prompt->setBuddy(list_);
    // In the radio form the resource is the caller's choice and says nothing about the mode, so
    // LSF_SINGLE decides there; in the other forms the resource does.
    const bool single = radioDescr_ ? (flags_ & LSF_SINGLE) != 0 : !Multiple(resource);
    list_->setSelectionMode(single ? QAbstractItemView::SingleSelection
                                   : QAbstractItemView::ExtendedSelection);
    if (single)
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
            if (flags_ & LSF_SINGLE)
                CloseWindow(IDOK);
        });
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    // Marking all or none only makes sense where several rows can be selected, so a single-row
    // list goes without these buttons.
    if (!single) {
        auto* marks = new QVBoxLayout;
        marks->addWidget(new QLabel(ToQ("Markieren:"), this));
        marks->addWidget(AddButton(IDC_LISTSEL_ALL, "&Alle"));
        marks->addWidget(AddButton(IDC_LISTSEL_NONE, "&Keine"));
        marks->addStretch();
        middle->addLayout(marks);
    }
    main->addLayout(middle, 1);
    SetSelectionList(list_);
    auto* legend = new QLabel(this);
    main->addWidget(AddCtrl(legend, IDC_LISTSEL_LEGEND));

    if (radioDescr_ && radioDescr_->choices > 0) {
        // The group is given the address of chosen in the caller's descriptor; CanClose starts the
        // transfer out.
        radio_ = new RadioGroup(this, IDC_LISTSEL_RADIO, radioDescr_->choices, true, &radioDescr_->chosen);
        main->addWidget(radio_);
        // The inverted rule opens the list for choices outside the mask. The check box follows the
        // mask directly with LSF_CHECK_INSIDE and inverted with LSF_CHECK_OUTSIDE; if both flags
        // are set, inside wins. A mask of 0 adds no rules.
        if (uint32_t rule = radioDescr_->ruleMask) {
            radio_->AddCtrlRule(IDC_LISTSEL_LIST, static_cast<int>(rule), RULE_MASK | RULE_CTRL_ID | RULE_INVERT);
            if (flags_ & LSF_CHECK_INSIDE)
                radio_->AddCtrlRule(IDC_LISTSEL_CHECK, static_cast<int>(rule), RULE_MASK | RULE_CTRL_ID);
            else if (flags_ & LSF_CHECK_OUTSIDE)
                radio_->AddCtrlRule(IDC_LISTSEL_CHECK, static_cast<int>(rule),
                                    RULE_MASK | RULE_CTRL_ID | RULE_INVERT);
        }
    }
    // Later code must test check_ for null, since the plain form and a radio form with neither
    // flag nor resource 1301 have no check box.
    if (resource == 1301 || (radioDescr_ && (flags_ & (LSF_CHECK_INSIDE | LSF_CHECK_OUTSIDE)))) {
        check_ = new QCheckBox(this);
        main->addWidget(AddCtrl(check_, IDC_LISTSEL_CHECK));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = static_cast<QPushButton*>(AddButton(IDOK, "&Ok"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    QAbstractButton* forAll = AddButton(IDC_LISTSEL_FORALL, "&Für alle übernehmen");
    // Stays disabled until SetupWindow finds LSR_OFFER_FORALL in the result.
    forAll->setEnabled(false);
    buttons->addWidget(forAll);
    buttons->addWidget(AddButton(IDCANCEL, "A&bbrechen"));
    QAbstractButton* help = AddButton(CM_HELPBUTTON, "&Hilfe");
    buttons->addWidget(help);
    // The buttons are hidden rather than left out, so the layout code and the ids stay the same
    // for all resources.
    if (resource == 1303) {
        forAll->hide();
        help->hide();
    }
    main->addLayout(buttons);
    auto* grip = new QSizeGrip(this);
    SetCtrlId(grip, 65534);
    main->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
}

void ListSelDialog::SetupWindow()
{
    HDialog::SetupWindow();
    list_->Fill(0, -1);
    result_.Reset(0);
    int n = list_->count();
    // A lone row is taken at once, and n = 0 then sends the plain form down the same path as an
    // empty list. The dialog ends with IDCANCEL in both cases, so the caller has to look at the
    // result for a key and not at the closing command.
    if ((flags_ & LSF_AUTOSINGLE) && n == 1) {
        result_.Add(list_->KeyAt(0));
        n = 0;
    }
    bool radioForm = false;
    if (descr_) {
        if (descr_->checkText && check_) {
            check_->setText(ToQ(descr_->checkText));
            check_->setChecked(descr_->check != 0);
            // Counting again undoes the n = 0 above: with a check box the user still has something
            // to decide, so a single row no longer closes the dialog. An empty list still does.
            n = list_->count();
        }
    }
    if (radioDescr_) {
        if (radio_)
            radio_->EnableAll(radioDescr_->enabledMask);
        if (check_)
            check_->setChecked(radioDescr_->check != 0);
        SetAltDigitLabel(IDC_LISTSEL_LEGEND);
        radioForm = true;
    }
    // The radio form stays open even with an empty list, because its choices can matter without
    // any row.
    if (!radioForm) {
        if (n == 0) {
            PostCommand(this, IDCANCEL);
            // Leaving here skips the "for all" offer, so LSR_PENDING is not set for a dialog that
            // ends unasked.
            return;
        }
        SetAltDigitLabel(IDC_LISTSEL_LEGEND);
        if (hasPrompt_)
            SetCtrlText(Item(IDC_LISTSEL_PROMPT), prompt_);
    }
    if (result_.flags & LSR_OFFER_FORALL) {
        EnableCtrl(IDC_LISTSEL_FORALL, true);
        // Marks the offer as unanswered; CanClose takes the mark away again.
        result_.flags |= LSR_PENDING;
    }
}

// Collects the answers and refuses nothing: an empty selection is accepted too.
bool ListSelDialog::CanClose()
{
    list_->GetSelKeys(result_);
    if (descr_ && descr_->checkText && check_)
        descr_->check = check_->isChecked() ? 1 : 0;
    if (radioDescr_) {
        // A check box that is there only because of resource 1301 is not written back; one of the
        // two flags is needed.
        if ((flags_ & (LSF_CHECK_INSIDE | LSF_CHECK_OUTSIDE)) && check_)
            radioDescr_->check = check_->isChecked() ? 1 : 0;
        if (radio_)
            radio_->TransferOut();
    }
    if (result_.flags & LSR_OFFER_FORALL)
        result_.flags &= ~LSR_PENDING;
    return true;
}

void ListSelDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case IDC_LISTSEL_FORALL:
        // Set before closing, so the flag is already in the result when the dialog ends by the
        // same IDOK as the Ok button.
        result_.flags |= LSR_FORALL;
        CloseWindow(IDOK);
        return;
    case IDC_LISTSEL_ALL:
        list_->selectAll();
        return;
    case IDC_LISTSEL_NONE:
        list_->clearSelection();
        return;
    default:
        HDialog::HandleCommand(id, code, sender);
    }
}

namespace {

const char kSampleFrames[] = "M 42 - Licht 1\nM 42 - Licht 2\nM 42 - Licht 3\nDunkelbild\nFlat";

// The constant exists for its initializer, which enters the sample in the dialog catalogue at
// program start; the samples below work the same way.
[[maybe_unused]] const bool kListedMultiple = ListDialog("list_selection_multiple", [](QWidget* p) {
    IndexList result;
    result.flags = LSR_OFFER_FORALL;
    StringListGenerator gen(kSampleFrames, '\n');
    ListSelDialog(p, result, gen, nullptr, nullptr, 0, 0).Execute();
});

[[maybe_unused]] const bool kListedCheck = ListDialog("list_selection_check", [](QWidget* p) {
    IndexList result;
    StringListGenerator gen(kSampleFrames, '\n');
    ListSelDescr d;
    d.caption = "Bilder übernehmen";
    d.prompt = "Bilder aus&wählen:";
    d.checkText = "&Ausgewählte Bilder entfernen";
    ListSelDialog(p, result, gen, d).Execute();
});

[[maybe_unused]] const bool kListedSingle = ListDialog("list_selection_single", [](QWidget* p) {
    IndexList result;
    // Four numbered rows, with key 1 handed over as the one to preselect.
    EnumListGenerator gen("%d. Diagramm", 4, 1);
    ListSelDialog(p, result, gen, nullptr, nullptr, 0, LSF_SINGLE).Execute();
});

[[maybe_unused]] const bool kListedLarge = ListDialog("list_selection_large", [](QWidget* p) {
    IndexList result;
    StringListGenerator gen(kSampleFrames, '\n');
    ListSelDialog(p, result, gen, nullptr, nullptr, 0, LSF_LARGE).Execute();
});

[[maybe_unused]] const bool kListedRadio = ListDialog("list_selection_radio", [](QWidget* p) {
    IndexList result;
    StringListGenerator gen(kSampleFrames, '\n');
    ListSelRadioDescr d;
    d.flags = LSF_CHECK_INSIDE;
    d.choices = 3;
    d.enabledMask = 7;
    // 4 is binary 100, the third of the three choices that 7 (binary 111) enables. Choosing "Alle
    // Bilder" therefore closes the list and opens the check box, and the other two do the reverse.
    d.ruleMask = 4;
    DialogDescr dd;
    dd.resourceId = 1301;
    // A named object is needed here, since the radio buttons exist after construction but must get
    // their texts before Execute.
    ListSelDialog dialog(p, dd, result, gen, d);
    dialog.Radio()->Button(0)->setText(ToQ("&Einige Bilder"));
    dialog.Radio()->Button(1)->setText(ToQ("&Markierte Bilder"));
    dialog.Radio()->Button(2)->setText(ToQ("A&lle Bilder"));
    if (QWidget* c = dialog.Item(IDC_LISTSEL_CHECK))
        SetCtrlText(c, "&Danach entfernen");
    dialog.Execute();
});

} // namespace
