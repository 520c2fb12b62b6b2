// The data-set choosers (see DSetSelDialog.h).
#include "ui/DSetSelDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/IndexList.h"
#include "data/DataSetStore.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DListBox.h"
#include "ui/DialogCatalog.h"

namespace {

// Characters per row of the lists.
constexpr int kRowWidth = 90;

// Both choosers share this list; the stretch of 1 gives it the spare height, so that the prompt
// and button rows keep theirs.
DListBox* BuildList(HDialog* d, DataSetStore* store, QVBoxLayout* main, bool multi)
{
    auto* list = new DListBox(d, DSetSelIds::kList, store);
    d->AddCtrl(list, DSetSelIds::kList);
    list->setSelectionMode(multi ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    main->addWidget(list, 1);
    return list;
}

// The legend label is added without text because the row count is not known yet; Fill looks it up
// by its id and writes the text.
void AddLegendAndButtons(HDialog* d, QVBoxLayout* main, bool help)
{
    main->addWidget(d->AddCtrl(new QLabel(d), DSetSelIds::kLegend));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = static_cast<QPushButton*>(d->AddButton(IDOK, "OK"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(d->AddButton(IDCANCEL, "Abbrechen"));
    if (help)
        buttons->addWidget(d->AddButton(CM_HELPBUTTON, "&Hilfe"));
    main->addLayout(buttons);
}

void Fill(HDialog* d, DListBox* list, DataSetStore* store, int kind)
{
    // Without a store the current set is passed as -1. The rows must be filled before the legend
    // is made, as its length comes from list->count().
    list->Fill(kind, store ? store->ActiveSet() : -1, true, true, kRowWidth);
    if (QWidget* legend = d->Item(DSetSelIds::kLegend))
        SetCtrlText(legend, DSetKeyLegend(list->count()));
}

}  // namespace

std::string DSetKeyLegend(int rows)
{
    static const std::string kLegend = "&1 &2 &3 &4 &5 &6 &7 &8 &9 &0";
    // Each key takes three characters with its blank, so 2 rows give "&1 &2 ". For 10 rows or more
    // 30 characters are asked of a text of 29, and substr stops at its end.
    return kLegend.substr(0, size_t(std::clamp(rows, 0, 10)) * 3);
}

// Keeps a reference to result, so the caller's list must outlive the dialog. The list box stays
// empty until SetupWindow fills it.
DSetSelDialog::DSetSelDialog(QWidget* parent, DataSetStore* store, IndexList& result, int listKind)
    : HDialog(parent, DialogDescr{DSetSelIds::kHelpTopic, DSetSelIds::kMultiResource}),
      store_(store),
      result_(result),
      kind_(listKind)
{
    setWindowTitle(ToQ("Datensätze speichern"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(AddCtrl(new QLabel(ToQ("Einen oder mehrere Datensätze aus&wählen:"), this), DSetSelIds::kPrompt));
    list_ = BuildList(this, store, main, true);
    auto* picks = new QHBoxLayout;
    picks->addWidget(AddButton(DSetSelIds::kAll, "&Alle"));
    picks->addWidget(AddButton(DSetSelIds::kNone, "&Keine"));
    picks->addWidget(AddButton(DSetSelIds::kUnsaved, "&Ungesicherte"));
    picks->addStretch();
    main->addLayout(picks);
    AddLegendAndButtons(this, main, true);
    SetSelectionList(list_);
}

void DSetSelDialog::SetupWindow()
{
    HDialog::SetupWindow();
    Fill(this, list_, store_, kind_);
    if (QWidget* prompt = Item(DSetSelIds::kPrompt))
        SetCtrlText(prompt, "Datensätze, die gemeinsam in eine Datei gespeichert (oder exportiert) werden sollen:");
}

// The three pick buttons map to the special values of DListBox::SelectSpecial: -2 all, -1 none, -3
// the marked sets. Other ids go on to HDialog.
void DSetSelDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case DSetSelIds::kAll: list_->SelectSpecial(-2); return;
    case DSetSelIds::kNone: list_->SelectSpecial(-1); return;
    case DSetSelIds::kUnsaved: list_->SelectSpecial(-3); return;
    default: HDialog::HandleCommand(id, code, sender);
    }
}

bool DSetSelDialog::CanClose()
{
    // Emptied first, so that a second call does not add the same keys twice. Walking the rows
    // upwards gives row order whatever order they were clicked in; with no row selected the result
    // is empty and the dialog still closes.
    result_.Reset();
    for (int r = 0; r < list_->count(); ++r)
        if (list_->item(r)->isSelected())
            result_.Add(list_->KeyAt(r));
    return true;
}

DSetSmplSelDialog::DSetSmplSelDialog(QWidget* parent, DataSetStore* store, int32_t* result, int listKind,
                                     const char* caption)
    : HDialog(parent, DialogDescr{0, DSetSelIds::kSingleResource}), store_(store), result_(result), kind_(listKind)
{
    // Set before the dialog runs, so that the caller reads -1 if CanClose never stores a choice. A
    // null result is allowed.
    if (result_)
        *result_ = -1;
    setWindowTitle(ToQ(caption ? caption : "Datensatz auswählen"));
    auto* main = new QVBoxLayout(this);
    list_ = BuildList(this, store, main, false);
    AddLegendAndButtons(this, main, false);
    SetSelectionList(list_);
}

void DSetSmplSelDialog::SetupWindow()
{
    HDialog::SetupWindow();
    Fill(this, list_, store_, kind_);
}

bool DSetSmplSelDialog::CanClose()
{
    if (result_) {
        // Single selection leaves at most one item here. Its row is turned into a key, since a
        // list kind that leaves sets out makes row and set numbers differ.
        const auto selected = list_->selectedItems();
        *result_ = selected.isEmpty() ? -1 : list_->KeyAt(list_->row(selected.front()));
    }
    return true;
}

namespace {

DataSetStore& SampleStore()
{
    static DataSetStore store;
    // Filled on the first call only; both sample dialogs then share the same three sets.
    if (store.SetCount() == 0) {
        (void)store.InsertSets(0, 3);
        for (uint32_t n = 0; n < 3; ++n) {
            store.GetSet(n)->X.Init1D(ArryElemType::Double, 4);
            store.GetSet(n)->Y.Init1D(ArryElemType::Double, 4);
        }
        store.GetSet(1)->flags |= CSF_Modified;
        (void)store.SetSetName(0, "Spannung");
    }
    return store;
}

// Runs at static initialisation and only lists the samples. The && reaches the second call because
// ListDialog returns true. The lambdas capture nothing, as they must convert to plain function
// pointers.
[[maybe_unused]] const bool kListedDSetSel = ListDialog("set_choice_17080", [](QWidget* p) {
    IndexList chosen;
    DSetSelDialog(p, &SampleStore(), chosen, 1).Execute();
}) && ListDialog("set_choice_17081", [](QWidget* p) {
    int32_t chosen = -1;
    DSetSmplSelDialog(p, &SampleStore(), &chosen, 1, nullptr).Execute();
});

}  // namespace
