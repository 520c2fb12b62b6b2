// The data-set manager's behaviour (see ZuwsDialog.h): showing a set on the
// pages, applying the form and counts, the transfers from the second set,
// the preview and grid, folding and the deferred refresh after the
// client's notices. Its commands are in ZuwsDialogCommands.cpp.
#include "app/ZuwsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>

#include "app/ClientCommands.h"
#include "app/ClientSetList.h"
#include "app/MainMenu.h"
#include "app/Quelmo.h"
#include "app/WindowPasteHost.h"
#include "data/CurveLayoutX.h"
#include "data/DataSetStore.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"
#include "data/SetClipboard.h"
#include "data/SetCommandRules.h"
#include "data/SetDimensions.h"
#include "data/SetManagerRules.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDefaults.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plot/PreviewDiagram.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DiagControl.h"
#include "plotwin/PlotFrame.h"
#include "shell/DMDIChild.h"
#include "shell/FileDrop.h"
#include "shell/PrivateMessages.h"
#include "ui/ColorPickButton.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"
#include "ui/HEdit.h"
#include "ui/HTabControl.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/grid/DSetGrid.h"

using namespace ZuwsIds;

namespace {

constexpr char kCaption[] = "Datensatzverwaltung:";
constexpr char kApplyQuestion[] = "Eingegebene Dimensionsdaten auf den ausgewählten Datensatz anwenden?";

void Colour(QLineEdit* edit, const CountField& f)
{
    // A missing count wins over a shared one when both flags are set. With neither, the empty
    // style sheet takes back the colour left by the set shown before.
    const char* colour = f.missing ? "red" : f.shared ? "blue" : nullptr;
    edit->setStyleSheet(colour ? QString("color: %1").arg(colour) : QString());
}

uint32_t CopyModeBits(int mode)
{
    // Mode 1, the initial value of copyMode_, falls to the default and yields no flag.
    switch (mode) {
    case 0: return ArryCopyMode::Whole;
    case 2: return ArryCopyMode::Share;
    default: return 0;
    }
}

}  // namespace

QuelmoData* ZuwsDialog::Set(int32_t n) const
{
    // A negative number, as a list without a selection gives it, becomes null here instead of a
    // huge unsigned index. Callers therefore test the pointer, not the number.
    return n >= 0 ? client_.Sets().GetSet(static_cast<uint32_t>(n)) : nullptr;
}

int32_t ZuwsDialog::SecondSet() const
{
    return second_->GetSelKey();
}

int ZuwsDialog::Page() const
{
    return tabs_->currentIndex();
}

void ZuwsDialog::ClearStart()
{
    // Zero also means unfolded, because a folded dialog keeps a negative number here. Window size
    // and position are not reset.
    lastPage_ = 0;
    foldPage_ = 4;
    current_ = 0;
}

// ---- set-up and closing

void ZuwsDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // The size comes before the position, because KeepOnScreen below is given the frame's width.
    if (remembered_.isValid())
        resize(remembered_);
    if (HasPosition(position_)) {
        QPoint at = client_.mapToGlobal(QPoint(PositionX(position_), PositionY(position_)));
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 720);
        // KeepOnScreen works from 0, so the screen's own origin is subtracted and added again: on
        // a screen starting at x = 1920 a window at 2000 is checked as 80. The height passed is
        // 24, not that of the whole frame.
        int x = at.x() - screen.left(), y = at.y() - screen.top();
        KeepOnScreen(x, y, frameGeometry().width(), 24, screen.width(), screen.height());
        move(screen.left() + x, screen.top() + y);
    }
    // Emptied by the program, not typed: a clear counts as an edit.
    for (ASTEdit* e : counts_) {
        // An edit flag left set here would make ConfirmLeave, called by ShowSet further down, ask
        // about counts nobody typed.
        e->clear();
        e->setModified(false);
    }
    const int32_t count = static_cast<int32_t>(client_.Sets().SetCount());
    // The sets may have become fewer since the last opening: current_ 7 with three sets becomes 2.
    // The inner max keeps the upper bound at 0 when there are no sets, as std::clamp needs bounds
    // in order.
    current_ = std::clamp(current_, 0, std::max(0, count - 1));
    showing_ = true;
    list_->Fill(1, current_, true, false, 95);
    showing_ = false;
    // The list has just been filled completely, so no row is waiting for renewal, and markedRow_
    // notes which row carries the mark of the current set.
    changedRows_.clear();
    rowsStale_ = false;
    markedRow_ = current_;
    SetAltDigitLabel(1136);
    const bool folded = Folded();
    // Undoes the encoding made by Fold: folded from page 2, lastPage_ is -3, and -1 - (-3) gives 2
    // again.
    const int page = folded ? -1 - lastPage_ : lastPage_;
    // The tab control reports the change to SelectPage, which ignores it while this flag is set.
    // Without the flag, set-up would run a full page change with its question.
    switching_ = true;
    tabs_->setCurrentIndex(page);
    tabs_->ShowPage(-1);
    switching_ = false;
    shownPage_ = page;
    copyGroup_->SetValue(copyMode_, false);
    FitPage();
    ShowSet(current_, false);
    // Folding comes last, after the page was set up unfolded. As lastPage_ is already negative,
    // Fold leaves the saved page and the unfolded size alone.
    if (folded)
        Fold(foldPage_);
    list_->setFocus();
}

bool ZuwsDialog::CanClose()
{
    return ConfirmLeave();
}

void ZuwsDialog::Destroy(int code)
{
    // While folded, lastPage_ already holds the page to return to, and Page() would give tab 4 or
    // 5 instead.
    if (!Folded())
        lastPage_ = Page();
    remembered_ = size();
    // Stored relative to the client, as SetupWindow expects it, so the dialog reopens in the same
    // place over a client window that was moved.
    const QPoint at = client_.mapFromGlobal(pos());
    position_ = PackPosition(at.x(), at.y());
    // Releases the set while the grid still exists; the dialog object and the sets live on after
    // the window.
    grid_->SetDataSet(nullptr, false, false);
    // RequestRefresh posts its message only when no flag is pending. Flags left over from this
    // window would keep the next one from ever being refreshed.
    pending_ = 0;
    // A closed manager no longer takes the menu from the window in front.
    KillTimer(kActivationTimer);
    HDialog::Destroy(code);
    PostMessageTo(&client_, UM_CLIENTFOCUS, 2, 0);
}

// ---- the current set

void ZuwsDialog::ShowSet(int32_t n, bool refill)
{
    if (n < 0)
        n = list_->GetSelKey();
    // Asked first, while current_ and the fields still belong to the old set.
    const bool leave = ConfirmLeave();
    // When the user stays, the list goes back to the current set: with set 2 shown and row 5
    // clicked, Cancel selects 2 again and the method ends below, leaving the fields as typed.
    const int32_t shown = leave && n >= 0 ? n : current_;
    // Refilling or selecting may scroll the list. The old top row is restored afterwards, if it
    // still exists, and then the list moves only as far as the shown row needs.
    const int top = list_->TopRow();
    showing_ = true;
    if (refill) {
        // RenewSetList marks the row of current_, so the new number is lent to it for the call.
        // The member itself changes only after the refusal has been dealt with.
        const int32_t before = current_;
        current_ = shown;
        RenewSetList();
        current_ = before;
        // RenewSetList has cleared the flag at its end; it is needed again for the scrolling that
        // follows.
        showing_ = true;
    } else {
        list_->clearSelection();
        list_->SetSel(shown);
    }
    if (top >= 0 && top < list_->count())
        list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
    if (QListWidgetItem* item = list_->item(shown))
        list_->scrollToItem(item);
    showing_ = false;
    if (!leave)
        return;
    current_ = shown;
    QuelmoData* set = Current();
    if (!set)
        return;
    setWindowTitle(ToQ("Datensatz " + std::to_string(current_ + 1) + ": " + set->Title()));
    name_->setText(ToQ(set->Title()));
    // The title now in the field comes from the set, so StoreName must not take it for something
    // typed.
    name_->setModified(false);
    file_->setText(ToQ(set->Comment() ? set->Comment() : ""));
    PageShown(Page());
    form_->SetValue(FormOfSet(*set), false);
    ShowCounts(*set);
    // PageShown may have run FormChanged while the group still showed the form of the previous
    // set, so ranges and enabled fields are worked out again for the new one.
    FormChanged(-1);
    formPending_ = false;
    for (ASTEdit* e : counts_)
        e->setModified(false);
}

void ZuwsDialog::ShowCounts(const QuelmoData& set)
{
    const SetCountFields f = CountFieldsOf(set);
    // The order x, y, z1, z2 is that of counts_, and ApplyDims relies on it as well.
    const CountField* fields[] = {&f.x, &f.y, &f.z1, &f.z2};
    for (int i = 0; i < 4; ++i) {
        counts_[i]->setText(ToQ(fields[i]->text));
        Colour(counts_[i], *fields[i]);
    }
    // Two fields cannot describe a Z array of three or more dimensions, so the last one stays
    // empty.
    if (set.Z.Rank() >= 3)
        counts_[3]->clear();
    elements_->setText(ToQ(ElementNote(set)));
    UpdateLayoutButtons();
}

void ZuwsDialog::UpdateLayoutButtons()
{
    const QuelmoData* set = Current();
    EnableCtrl(kFlatten, set && CanFlattenGrid(*set));
    EnableCtrl(kSort, set && !set->X.IsEmpty());
    unsaved_->setVisible(set && (set->flags & CSF_Modified));
}

void ZuwsDialog::FormChanged(int form)
{
    // A form from 0 up is a choice by the user and counts as an unapplied entry until ApplyDims,
    // ShowSet or an answered question clears it. -1 reads the group and leaves formPending_ as it
    // is.
    if (form >= 0)
        formPending_ = true;
    else
        form = form_->GetValue();
    // Only the free form accepts a count of 0 for X and Y; every other form needs at least one
    // element.
    const uint32_t least = form == FormFree ? 0 : 1;
    counts_[0]->SetRange(least, kMaxArrayElements);
    counts_[1]->SetRange(least, kMaxArrayElements);
    // Y can be typed for a surface or the free form, the Z counts only for the free form. X is
    // never disabled here.
    counts_[1]->setEnabled(form == Form3DSurface || form == FormFree);
    counts_[2]->setEnabled(form == FormFree);
    counts_[3]->setEnabled(form == FormFree);
}

bool ZuwsDialog::ConfirmLeave()
{
    if (!Current())
        return true;
    const int page = Page();
    if (page == 0) {
        // The chosen form and each typed count are enough on their own to bring up the question.
        bool changed = formPending_;
        for (ASTEdit* e : counts_)
            changed = changed || e->isModified();
        if (changed) {
            const int answer = AppPrompts().MessageBox(this, kApplyQuestion, kCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return false;
            // Yes with counts that cannot be applied keeps the user on the page, just like Cancel,
            // so the entries can be corrected.
            if (answer == IDYES && !ApplyDims())
                return false;
            // After No the entries are given up: with the flags cleared, the same entries do not
            // bring the question up a second time.
            formPending_ = false;
            for (ASTEdit* e : counts_)
                e->setModified(false);
        }
        // The name is stored without asking, whether the dimensions were applied or declined; only
        // staying on the page skips it.
        StoreName();
    } else if (page == 3) {
        // On the grid page the grid's model decides. Pages 1 and 2 apply their changes at once and
        // have nothing to ask about.
        return grid_->Model().CanClose();
    }
    return true;
}

void ZuwsDialog::StoreName()
{
    if (!name_->isModified() || !Current())
        return;
    // Cleared before the store is called, so a second call made while the new name is being
    // announced would find nothing left to do.
    name_->setModified(false);
    client_.Sets().SetSetName(current_, FromQ(name_->text()).c_str());
}

bool ZuwsDialog::ApplyDims()
{
    QuelmoData* set = Current();
    if (!set)
        return false;
    DimensionEntry e;
    e.form = static_cast<SetForm>(std::max(0, form_->GetValue()));
    // changed, values, used and counts_ run in step, index 0 to 3 for x, y, z1 and z2.
    bool* changed[] = {&e.xChanged, &e.yChanged, &e.z1Changed, &e.z2Changed};
    uint32_t* values[] = {&e.x, &e.y, &e.z1, &e.z2};
    // A surface reads X and Y, the other fixed forms X alone. The free form reads just what was
    // typed, so an untouched X count is neither checked nor passed on.
    bool used[4] = {true, e.form == Form3DSurface, false, false};
    if (e.form == FormFree) {
        for (int i = 0; i < 4; ++i)
            used[i] = counts_[i]->isModified();
        // Either Z count typed makes Z: both are read.
        used[2] = used[3] = used[2] || used[3];
    }
    for (int i = 0; i < 4; ++i) {
        *changed[i] = counts_[i]->isModified();
        if (!used[i])
            continue;
        // All counts in use are checked before anything is announced, so a refused entry leaves
        // set and client untouched.
        if (!counts_[i]->Validate(false))
            return false;
        *values[i] = counts_[i]->GetValue();
    }
    // The client hears of the change before the arrays are altered. Each failing branch below must
    // call this again with false, or the client would go on waiting for a change that did not
    // happen.
    client_.AnnounceSetData(true, current_);
    std::string error;
    switch (ApplyDimensions(*set, e, error)) {
    case DimensionResult::Applied:
        break;
    case DimensionResult::TooLarge:
        ErrorBoxCaption(this, error.c_str(), kZuwsErrorCaption);
        // The cursor goes to the X count for a surface and to the first Z count for any other
        // form.
        counts_[e.form == Form3DSurface ? 0 : 2]->setFocus();
        client_.AnnounceSetData(false, current_);
        return false;
    case DimensionResult::NoMemory:
        ErrorBoxCaption(this, Quelmo::OutOfMemoryText(), kZuwsErrorCaption);
        client_.AnnounceSetData(false, current_);
        return false;
    }
    formPending_ = false;
    for (ASTEdit* c : counts_)
        c->setModified(false);
    client_.Sets().MarkChangedAndNotify(current_, false);
    // Shows the counts the set has now instead of the typed text, and renews the note on elements
    // and the buttons along with them.
    ShowCounts(*set);
    return true;
}

void ZuwsDialog::FlattenGrid()
{
    // The leading colons choose the free function; without them the name would mean this method.
    // The list is renewed too, as its rows show the shape.
    if (::FlattenGrid(client_.Sets(), current_))
        ShowSet(current_, true);
}

// ---- pages

void ZuwsDialog::SelectPage(int page)
{
    // Drops the notices caused by the dialog's own tab changes, and a choice of the page already
    // shown.
    if (switching_ || page == shownPage_)
        return;
    const int old = shownPage_;
    // The fold tabs 4 and 5 hold no entries, so leaving them asks nothing. When the user stays,
    // the tab control is set back to the old page.
    if (old >= 0 && old <= 3 && !ConfirmLeave()) {
        switching_ = true;
        tabs_->setCurrentIndex(old);
        switching_ = false;
        return;
    }
    // The grid holds its set only while its page is shown; BindGrid attaches it again on return.
    if (old == 3)
        grid_->SetDataSet(nullptr, false, false);
    if (page >= 4) {
        Fold(page);
        return;
    }
    // Read before lastPage_ is overwritten below, since storing a page number there is what makes
    // the dialog count as unfolded.
    const bool wasFolded = Folded();
    switching_ = true;
    tabs_->setCurrentIndex(page);
    tabs_->ShowPage(-1);
    switching_ = false;
    shownPage_ = page;
    lastPage_ = page;
    // The saved size comes back first, so that FitPage can enlarge it where the new page needs
    // more room.
    if (wasFolded)
        RestoreUnfolded();
    FitPage();
    PageShown(page);
}

void ZuwsDialog::FitPage()
{
    // A page needing more room than the one before widens the dialog.
    layout()->activate();
    // It only grows, each direction by itself: 600 x 400 with a hint of 500 x 450 becomes 600 x
    // 450.
    resize(size().expandedTo(minimumSizeHint()));
}

void ZuwsDialog::PageShown(int page)
{
    // Only the page on view is brought up to date. The others may be out of date until SelectPage
    // shows them and calls this again.
    switch (page) {
    case 0:
        FormChanged(-1);
        UpdateLayoutButtons();
        break;
    case 1:
        FillSecondList();
        UpdateTransfers();
        break;
    case 2:
        DrawPreview();
        break;
    case 3:
        BindGrid();
        break;
    default:
        break;
    }
}

void ZuwsDialog::Fold(int page)
{
    // Only the first fold saves page and size; going from tab 4 to 5 must not replace them. Page 0
    // is stored as -1 and page 3 as -4, so even page 0 gives a negative number that Folded()
    // recognises.
    if (!Folded()) {
        unfolded_ = size();
        lastPage_ = -1 - std::clamp(shownPage_, 0, 3);
    }
    foldPage_ = page;
    switching_ = true;
    tabs_->setCurrentIndex(page);
    tabs_->ShowPage(-1);
    switching_ = false;
    shownPage_ = page;
    right_->hide();
    // Tab 5 hides the list and its legend as well, tab 4 keeps both; the window height below
    // follows the same choice.
    list_->setVisible(page != 5);
    if (QWidget* legend = Item(1136))
        legend->setVisible(page != 5);
    SetCtrlText(Item(kFold), ">>");
    // Narrowed to the list (and for "^" to the strip above it).
    layout()->activate();
    resize(listPanel_->sizeHint().width() + 20, page == 5 ? minimumSizeHint().height() : height());
}

void ZuwsDialog::RestoreUnfolded()
{
    right_->show();
    list_->show();
    if (QWidget* legend = Item(1136))
        legend->show();
    SetCtrlText(Item(kFold), "&^");
    if (unfolded_.isValid())
        resize(unfolded_);
}

void ZuwsDialog::Unfold()
{
    if (!Folded())
        return;
    // Decodes the saved page, -4 to 3 for example. SelectPage sees that the dialog is still folded
    // and restores panels and size itself.
    SelectPage(-1 - lastPage_);
}

void ZuwsDialog::ShowPageAndSet(int32_t pageAndSet)
{
    // The value 42 is 5 * 8 + 2: page 2 and set 5. A page number above 3 leaves the page alone and
    // just changes the set.
    const int page = StartPage(pageAndSet);
    if (page <= 3) {
        if (Folded())
            Unfold();
        SelectPage(page);
    }
    ShowSet(StartSet(pageAndSet), false);
    raise();
    activateWindow();
}

// ---- page 1: transfers

void ZuwsDialog::FillSecondList()
{
    // The selection is remembered by its key, because filling the list replaces its rows; if no
    // row has that key any more, whatever Fill selected stays.
    const int32_t key = SecondSet();
    showing_ = true;
    second_->Fill(2, current_, true, false, 50);
    for (int row = 0; row < second_->count(); ++row)
        if (second_->KeyAt(row) == key)
            second_->SetSel(row);
    showing_ = false;
}

void ZuwsDialog::UpdateTransfers()
{
    const TransferSources t = TransferSourcesOf(Set(SecondSet()));
    for (int id : {kClearSecond, kExchange, kCopyAll})
        EnableCtrl(id, t.any);
    // A button is enabled when the second set has the array it copies from: source 0 is X, 1 is Y,
    // anything else Z.
    for (const TransferButton& b : kTransferButtons)
        EnableCtrl(b.id, b.source == 0 ? t.x : b.source == 1 ? t.y : t.z);
}

void ZuwsDialog::Transfer(int id)
{
    const int32_t second = SecondSet();
    if (second < 0 || !Current())
        return;
    const uint32_t mode = CopyModeBits(copyMode_);
    // An exchange ignores the copy mode, and a set is never exchanged with itself.
    if (id == kExchange) {
        if (second != current_)
            ClientSetList(client_).SwapSets(second, current_);
        return;
    }
    if (id == kCopyAll) {
        ClientSetList(client_).CopySetArrays(current_, second, 7, -1, mode);
        return;
    }
    for (const TransferButton& b : kTransferButtons)
        if (b.id == id)
            ClientSetList(client_).CopySetArrays(current_, second, b.source, b.target, mode);
}

// ---- page 2: preview

void ZuwsDialog::DrawPreview()
{
    QuelmoData* set = Current();
    // With the box checked, the existing diagram stays and only its curves are replaced. Without a
    // diagram to keep, a new one is built as if the box were off.
    Diagram* kept = styles_[3]->isChecked() ? preview_->GetCurrentDiagram() : nullptr;
    if (kept) {
        // Curves are deleted from the end until none is left, so no index has to be corrected on
        // the way.
        while (kept->CurveCount() > 0)
            kept->DeleteCurve(kept->CurveCount() - 1);
        if (set && set->GetShapeKind() != 0)
            AddDataSetToDiagram(kept, *set, set, set->Title(), &preview_->Window().Page());
    } else {
        preview_->DeleteDiagrams();
        preview_->Window().Page().Settings().paperColor = 0xFFFFFF;
        if (set && set->GetShapeKind() != 0)
            MakePreviewDiagram(*preview_, *set, set, set->Title());
        if (set) {
            styles_[0]->setChecked(set->line.density > 0);
            styles_[1]->setChecked(set->symbol > 0);
            styles_[2]->setChecked(set->HasDataLabels());
            // The picker counts from 0 and the set from 1: colour number 3 is index 2.
            // ColourPicked adds the 1 again.
            colour_->SetIndex(static_cast<int16_t>(set->colors.colorNumber - 1));
        }
    }
    preview_->update();
}

void ZuwsDialog::StyleChanged(int id)
{
    QuelmoData* set = Current();
    if (!set)
        return;
    if (id == kLine)
        set->ShowLine(styles_[0]->isChecked());
    else if (id == kSymbol)
        set->ShowSymbols(styles_[1]->isChecked());
    else
        set->ShowDataLabels(styles_[2]->isChecked());
    // Nothing is drawn here. The client is told about the layout, and its notice comes back
    // through SetChanged.
    client_.NotifyLayoutChanged(current_);
}

void ZuwsDialog::ColourPicked()
{
    QuelmoData* set = Current();
    if (!set)
        return;
    set->colors.colorNumber = static_cast<int16_t>(colour_->ColorIndex() + 1);
    client_.NotifyLayoutChanged(current_);
}

// ---- page 3: grid

void ZuwsDialog::BindGrid()
{
    QuelmoData* set = Current();
    // A set whose shape the grid cannot show unbinds it, so the numbers of the previous set do not
    // remain on view.
    grid_->SetDataSet(set && DSetGridData::IsGridShape(set->GetShape()) ? set : nullptr, false, true);
}

// ---- the client's notices

void ZuwsDialog::DataChanged(uint32_t flags)
{
    // The object outlives its window, so notices can arrive while there are no controls to
    // refresh.
    if (!IsCreated())
        return;
    const uint32_t f = RefreshForNotice(flags, Current());
    if (!f)
        return;
    // The sets changed now, whose rows the refresh renews; many of them, or
    // a list of another length, are filled anew.
    const DataSetStore& store = client_.Sets();
    if ((flags & kSetsRenumbered) || static_cast<uint32_t>(list_->count()) != store.SetCount()) {
        rowsStale_ = true;
    } else if (!rowsStale_) {
        // n counts along the chain of sets and so gives the row number; it also bounds the walk. A
        // row may be noted again by a later notice, which merely sets its text twice. Once more
        // than 1000 entries have gathered, the walk stops and the whole list is filled instead.
        uint32_t n = 0;
        for (const QuelmoData* set = store.First(); set && n < store.SetCount() && !rowsStale_;
             set = static_cast<const QuelmoData*>(set->next), ++n)
            if (set->flags & (CSF_Changed | CSF_NameChanged | CSF_Modified)) {
                changedRows_.push_back(static_cast<int32_t>(n));
                rowsStale_ = changedRows_.size() > 1000;
            }
    }
    RequestRefresh(f);
}

void ZuwsDialog::RenewSetList()
{
    const DataSetStore& store = client_.Sets();
    showing_ = true;
    if (rowsStale_ || static_cast<uint32_t>(list_->count()) != store.SetCount()) {
        list_->Fill(1, current_, true, false, 95);
    } else {
        // The current set's mark moves with it.
        changedRows_.push_back(markedRow_);
        changedRows_.push_back(current_);
        // Row n shows set n here. The range check also drops a markedRow_ of -1, the value before
        // any row was marked.
        for (int32_t n : changedRows_)
            if (const QuelmoData* set = n >= 0 && n < list_->count() ? Set(n) : nullptr)
                list_->item(n)->setText(
                    ToQ(DSetRowText(n, n == current_, set->GetShape(), false, set->Title(), 95)));
        list_->clearSelection();
        list_->SetSel(current_);
    }
    showing_ = false;
    changedRows_.clear();
    rowsStale_ = false;
    // Remembers the marked row, so that the next renewal can take the mark off it after current_
    // has moved.
    markedRow_ = current_;
}

void ZuwsDialog::SetChanged(int32_t set)
{
    // A layout change of another set does not concern the preview; -1 stands for any set and is
    // let through.
    if (!IsCreated() || (set != -1 && set != current_) || !Current())
        return;
    const Diagram* d = preview_->GetCurrentDiagram();
    if (d && d->CurveCount() > 0)
        RequestRefresh(MR_ShowSet);
}

void ZuwsDialog::RequestRefresh(uint32_t flags)
{
    // Only the first request posts a message, later ones add their flags. Three notices in a row
    // thus lead to one refresh with all their flags.
    const bool idle = pending_ == 0;
    pending_ |= flags;
    if (idle)
        PostMessageTo(this, WM_TIMER, 0, 0);
}

void ZuwsDialog::OnRefreshTimer()
{
    // The flags are taken and cleared before the work starts, so a notice raised during the
    // refresh posts a message of its own.
    const uint32_t f = pending_;
    pending_ = 0;
    if (!IsCreated())
        return;
    if (!(f & MR_SecondList)) {
        UpdateTransfers();
        return;
    }
    if (Page() == 1) {
        FillSecondList();
        UpdateTransfers();
    }
    const int32_t count = static_cast<int32_t>(client_.Sets().SetCount());
    // The set is shown anew when asked for, when the list's selection no longer matches it, or
    // when it no longer exists: after a cut from five sets to three, current_ 4 becomes 2.
    if ((f & MR_ShowSet) || list_->GetSelKey() != current_ || current_ >= count) {
        current_ = std::clamp(current_, 0, std::max(0, count - 1));
        ShowSet(current_, true);
    } else if (f & MR_SetList) {
        RefreshLists();
    }
}

void ZuwsDialog::RefreshLists()
{
    if (!IsCreated())
        return;
    // Touches the lists and transfer buttons only, so counts or a name being typed stay in their
    // fields.
    RenewSetList();
    if (Page() == 1) {
        FillSecondList();
        UpdateTransfers();
    }
}

// ---- sets dropped and dragged

intptr_t ZuwsDialog::DropSets(uintptr_t code, intptr_t n)
{
    // Code 2 copies set n to the clipboard and code 3 pastes the clipboard into it. The answer is
    // 8 for any other code, 0 for a negative set number and 1 once copy or paste was called,
    // whatever its result.
    if (code != 2 && code != 3)
        return 8;
    if (n < 0)
        return 0;
    QtClipboardPort port(this);
    if (code == 2) {
        (void)CopySetToClipboard(port, client_.Sets(), static_cast<int32_t>(n));
    } else {
        WindowPasteHost host(this);
        (void)PasteIntoSet(port, client_.Loader(), static_cast<int32_t>(n), kPasteHeaderOnly, host);
    }
    return 1;
}

void ZuwsDialog::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void ZuwsDialog::dropEvent(QDropEvent* e)
{
    FileDropRecord record;
    record.names = DroppedFileNames(e->mimeData()->urls());
    // A drag may carry URLs that yield no file name; the drop is then not accepted.
    if (record.names.empty())
        return;
    e->acceptProposedAction();
    // Only an id for the local record travels in the message. That works because SendMessageTo
    // returns after the client has handled it; a posted message would find the record gone.
    const LentPayload<const FileDropRecord> lent(record);
    SendMessageTo(&client_, UM_LOADDROPPEDFILES, lent.WordId(), 1);
}

void ZuwsDialog::Escape()
{
    // One drag runs at a time: the list running it is the focused one.
    for (DListBox* l : {list_, second_})
        if (l->DragState() >= DRAG_PRESSED) {
            // The first Escape only ends the drag; the dialog closes on the next one.
            l->CancelDrag();
            return;
        }
    CloseWindow(IDCANCEL);
}
