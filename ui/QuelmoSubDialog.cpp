// The client's section dialog (see QuelmoSubDialog.h).
#include "ui/QuelmoSubDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/MessageBoxes.h"
#include "ui/SetBox.h"

namespace {

// Edits the visible section of a data set's X array, or of a grid's Y array, for one set or for a
// batch of sets. Configure stores a request, and Reload binds the array of the set chosen in the
// combo to the base dialog. CanClose serves as the apply step: it commits the input and lets the
// dependent arrays follow. It therefore runs before a change of set or array that keeps the input.
// set_, array_, mode_ and secondPass_ hold the position, and NextSet moves it through a batch.
// locked_ keeps Refresh out while the dialog reports its own change.
DialogDescr SubDescr()
{
    DialogDescr d;
    d.helpTopic = 7605;
    return d;
}

const char kNoSet[] = "Kein Datensatz ist für die Ausschnittverwaltung geeignet!";

}  // namespace

QuelmoSubDialog::QuelmoSubDialog(QWidget* parent, DataSetStore& store)
    : AusschnittDialog(parent, SubDescr(), nullptr, nullptr), store_(store)
{
    auto* top = new QHBoxLayout;
    sets_ = new SetBox(this, IDC_SUB_SETS, &store_, 0);
    AddCtrl(sets_, IDC_SUB_SETS);
    auto* legend = new QLabel(ToQ("&1, &2, .., +/-"), this);
    legend->setBuddy(sets_);
    AddCtrl(legend, 1136);
    top->addWidget(legend);
    top->addWidget(sets_, 1);
    arrayLabel_ = new QLabel(ToQ("X-Daten"), this);
    AddCtrl(arrayLabel_, IDC_SUB_ARRAY);
    top->addWidget(arrayLabel_);
    top->addWidget(AddButton(IDC_SUB_SWAP, "«  &X<>Y"));
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->insertLayout(0, top);
        auto* batch = new QHBoxLayout;
        batch->addStretch(1);
        batch->addWidget(AddButton(IDC_SUB_KEEP, "&Nicht ändern"));
        box->addLayout(batch);
    }
    // activated is emitted for a choice of the user, not for a selection made in code, so Fill and
    // SelectKey do not run SetChosen.
    connect(sets_, &QComboBox::activated, this, [this](int) { SetChosen(); });
}

void QuelmoSubDialog::Configure(const SectionRequest& r)
{
    set_ = r.set;
    array_ = r.array;
    mode_ = r.mode;
    lower_ = r.lower;
    upper_ = r.upper;
    lower2_ = r.lower2;
    upper2_ = r.upper2;
    // A new request starts in the first pass, even when an earlier batch was left in its second.
    secondPass_ = false;
    locked_ = false;
    if (!r.caption.empty())
        setWindowTitle(ToQ(r.caption));
    // Before the window exists the values are only stored; SetupWindow then does the same two
    // steps.
    if (IsCreated()) {
        sets_->Fill(set_);
        Reload();
    }
}

void QuelmoSubDialog::SetSelection(const PlotSelection& selection)
{
    sets_->SetSelection(selection);
    set_ = sets_->GetSelKey();
}

void QuelmoSubDialog::SetupWindow()
{
    AusschnittDialog::SetupWindow();
    // Fill must come first, because Reload takes the set from the combo and overwrites set_ with
    // it.
    sets_->Fill(set_);
    Reload();
}

void QuelmoSubDialog::ApplyMode()
{
    SetCtrlText(Item(IDOK), Batch() ? "Alle übernehmen" : "OK");
    ShowCtrl(IDC_SUB_KEEP, Batch());
}

// Equal limits mean that there is no proposal, so the defaults of 0 and 0 leave the range alone.
void QuelmoSubDialog::ProposeLimits()
{
    const double lo = secondPass_ ? lower2_ : lower_, hi = secondPass_ ? upper2_ : upper_;
    if (lo != hi)
        SetRange(lo, hi);
}

void QuelmoSubDialog::Reload()
{
    set_ = sets_->GetSelKey();
    // Without a usable set the dialog reports it and closes itself, so callers must not count on
    // an open window after Reload.
    if (set_ < 0 || !store_.GetSet(static_cast<uint32_t>(set_))) {
        set_ = -1;
        ErrorBox(this, kNoSet);
        Destroy(IDCANCEL);
        return;
    }
    ApplyMode();
    SelectArray(array_);
    ProposeLimits();
}

void QuelmoSubDialog::SelectArray(int array)
{
    QuelmoData* set = set_ >= 0 ? store_.GetSet(static_cast<uint32_t>(set_)) : nullptr;
    // Only a set whose Z has rank 2 offers Y. For another set a request for array 1 falls back to
    // X, and array_ keeps that 0.
    const bool grid = set && set->Z.Rank() == 2;
    array_ = grid ? array : 0;
    // In a batch the pass decides the array, so swapping by hand is disabled.
    EnableCtrl(IDC_SUB_SWAP, grid && !Batch());
    arrayLabel_->setText(ToQ(array_ ? "Y-Daten" : "X-Daten"));
    if (!set) {
        SetArrays(nullptr, nullptr);
        return;
    }
    SetArrays(array_ ? &set->Y : &set->X, nullptr);
}

bool QuelmoSubDialog::AskYesNo(const char* text, const char* caption)
{
    return MessageBoxPadded(this, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// A missing set or one of shape kind 0 has nothing to apply and never blocks closing. False means
// that the base dialog refused the input, and callers then stay at the current set and array.
bool QuelmoSubDialog::CanClose()
{
    QuelmoData* set = set_ >= 0 ? store_.GetSet(static_cast<uint32_t>(set_)) : nullptr;
    if (!set || set->GetShapeKind() == 0)
        return true;
    // Taken before the base dialog commits the input, since FollowSection needs the former section
    // to compare with.
    const SectionSnapshot before = TakeSection(*set);
    if (!AusschnittDialog::CanClose())
        return false;
    if (FollowSection(*set, array_ == 1, before, *this)) {
        // The former value is put back instead of false, so a lock set through SetLocked outlives
        // the notice.
        const bool was = locked_;
        locked_ = true;  // our own notice changes nothing here
        store_.MarkChangedAndNotify(set_, false);
        locked_ = was;
    }
    Update(nullptr);
    return true;
}

// The combo already shows the new set while set_ still names the old one, so CanClose applies the
// input to the old set. If that is refused, the combo goes back to it. A newly chosen set starts
// with X.
void QuelmoSubDialog::SetChosen()
{
    if (sets_->GetSelKey() == set_)
        return;
    if (!CanClose()) {
        sets_->SelectKey(set_);
        return;
    }
    set_ = sets_->GetSelKey();
    SelectArray(0);
}

// With sets 2 and 5 marked in mode -2, the order is X of 2, X of 5, Y of 2, Y of 5. The first time
// no set is left, secondPass_ is set and the selection restarts; the second time the batch ends.
bool QuelmoSubDialog::NextSet()
{
    lastSet_ = set_;
    int32_t next = sets_->NextSelected(false);
    if (next < 0 && mode_ == -2 && !secondPass_) {
        secondPass_ = true;
        array_ = 1;
        next = sets_->NextSelected(true);
    }
    if (next < 0) {
        sets_->SelectKey(lastSet_);
        // Leaving batch mode must precede ApplyMode and SelectArray, which read it to restore the
        // OK text, hide the keep button and allow the swap again.
        mode_ = 1;
        secondPass_ = false;
        ApplyMode();
        SelectArray(array_);
        return false;
    }
    set_ = next;
    SelectArray(array_);
    ProposeLimits();
    return true;
}

// The current set is applied before moving on, and NextSet proposes the limits that the next round
// applies. Sets done before a refusal keep their new section.
bool QuelmoSubDialog::ApplyAll()
{
    for (;;) {
        if (!CanClose())
            return false;
        if (!NextSet())
            return true;
    }
}

void QuelmoSubDialog::Destroy(int code)
{
    AusschnittDialog::Destroy(code);
    SetArrays(nullptr, nullptr);
}

void QuelmoSubDialog::Refresh(bool renumbered)
{
    // CanClose sets the lock around its own notice, so the arrays being edited are not bound again
    // in the middle of applying.
    if (locked_ || !IsCreated())
        return;
    const int32_t key = sets_->GetSelKey();
    QuelmoData* set = key >= 0 ? store_.GetSet(static_cast<uint32_t>(key)) : nullptr;
    // While the set at the combo's key is still usable the dialog stays there. The list is
    // refilled in any case, but the array is bound again only where the one shown may be out of
    // date.
    if (set && set->GetShapeKind() != 0) {
        sets_->Fill(key);
        // After a renumbering the arrays shown may belong to a set that moved
        // away (and is about to go); the set now at the key is taken.
        if (set_ == key && !(set->flags & 0x2) && !renumbered)
            return;
        set_ = key;
        SelectArray(array_);
        return;
    }
    // The former set is gone or has no shape, so the combo picks another; if it finds none, the
    // dialog closes. A batch keeps its array and limits, a single set starts with X.
    sets_->Fill(-1);
    set_ = sets_->GetSelKey();
    if (set_ < 0) {
        Destroy(IDCANCEL);
        return;
    }
    if (Batch()) {
        SelectArray(array_);
        ProposeLimits();
    } else {
        SelectArray(0);
    }
}

void QuelmoSubDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case IDC_SUB_SWAP:
        if (CanClose())
            SelectArray(array_ ? 0 : 1);
        return;
    case IDC_SUB_KEEP:
        // Moves on without CanClose, which leaves the current set unchanged.
        if (Batch())
            (void)NextSet();
        return;
    case CM_APPLY:
        if (!Batch()) {
            ApplyAndShow();
        } else if (CanClose()) {
            (void)NextSet();
        }
        return;
    case IDOK:
        if (!Batch()) {
            CloseWindow(IDOK);
        } else if (ApplyAll()) {
            // ApplyAll has already run CanClose for the sets, so the window is ended directly.
            Destroy(IDOK);
        }
        return;
    default:
        AusschnittDialog::HandleCommand(id, code, sender);
    }
}

namespace {

[[maybe_unused]] const bool kListedQuelmoSub = ListDialog("section_17090", [](QWidget* p) {
    // Static, so the sample set is built once and changes to its section last until the next
    // opening. X runs from 1 to 10, Y from 0 to 18 in steps of 2.
    static DataSetStore store;
    if (store.SetCount() == 0 && store.EnsureSet(1)) {
        QuelmoData& s = *store.GetSet(0);
        const int32_t n = 10;
        s.X.InitN(ArryElemType::Double, 1, &n);
        s.Y.InitN(ArryElemType::Double, 1, &n);
        for (int i = 0; i < n; ++i) {
            *reinterpret_cast<double*>(s.X.Elem1D(static_cast<uint32_t>(i))) = i + 1;
            *reinterpret_cast<double*>(s.Y.Elem1D(static_cast<uint32_t>(i))) = 2 * i;
        }
    }
    QuelmoSubDialog dialog(p, store);
    SectionRequest r;
    r.caption = "Ausschnitte von Datensätzen definieren";
    dialog.Configure(r);
    dialog.Execute();
});

}  // namespace
