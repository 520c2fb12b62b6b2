// The shared part of the selection dialogs (see SetSelectionPanel.h).
#include "plotwin/SetSelectionPanel.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include "data/DataSetStore.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"
#include "data/SelectionWords.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plot/PreviewDiagram.h"
#include "plotwin/DiagControl.h"
#include "ui/ColorEdit.h"
#include "ui/DListBox.h"
#include "ui/DialogForm.h"
#include "ui/DialogMessages.h"
#include "ui/FileComboBox.h"
#include "ui/HDialog.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr int kLegend = 1136;
constexpr int kColourHelp = 7630;

Qt::CheckState StateOf(BitState s, bool inverted)
{
    if (s == BitState::Mixed)
        return Qt::PartiallyChecked;
    // An inverted box shows the opposite of its bit: bit off is checked, bit on unchecked. A mixed
    // selection is partly checked either way.
    return (s == BitState::On) != inverted ? Qt::Checked : Qt::Unchecked;
}

}  // namespace

// The store may be null; TakeWords then makes an empty word list and no preview diagram is drawn.
SetSelectionPanel::SetSelectionPanel(HDialog& dialog, DataSetStore* store, const SelectionPanelIds& ids)
    : dialog_(dialog), store_(store), ids_(ids)
{
    if (store_)
        palette_ = store_->Palette();
}

// Must run before the other methods that touch the widgets made here. radios is null for a panel
// without the radio group, or else points to two entries.
void SetSelectionPanel::Build(QBoxLayout* into, const std::vector<WordBox>& boxes, int radioGroup,
                              const char* radioTitle, const WordBox* radios)
{
    boxes_ = boxes;
    HDialog* d = &dialog_;
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    list_ = new DListBox(d, ids_.list, store_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->AddCtrl(list_, ids_.list);
    auto* legend = new QLabel(d);
    legend->setTextFormat(Qt::PlainText);
    d->AddCtrl(legend, kLegend);
    LabelField(legend, list_);
    d->SetSelectionList(list_, false);
    left->addWidget(legend);
    left->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(d->AddButton(ids_.all, ids_.allText));
    // An id of 0 leaves this button out. HandleCommand has no branch for its command, so the
    // dialog has to carry it out.
    if (ids_.shown)
        buttons->addWidget(d->AddButton(ids_.shown, "Ange&zeigte"));
    buttons->addWidget(d->AddButton(ids_.marked, "&Markierte"));
    buttons->addWidget(d->AddButton(ids_.invert, "&Umkehren"));
    left->addLayout(buttons);
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    mark_ = new QCheckBox(ToQ(ids_.markText), d);
    // The third state is for selections whose words differ. A click also moves the box through its
    // states by itself, but Update sets it again from the words.
    mark_->setTristate(true);
    d->AddCtrl(mark_, ids_.mark);
    right->addWidget(mark_);
    auto* styles = new QVBoxLayout;
    styles->setContentsMargins(20, 0, 0, 0);
    for (const WordBox& b : boxes_) {
        auto* box = new QCheckBox(ToQ(b.text), d);
        box->setTristate(true);
        d->AddCtrl(box, b.id);
        // Same order as boxes_: Update pairs the two lists by index.
        boxWidgets_.push_back(box);
        styles->addWidget(box);
    }
    right->addLayout(styles);
    if (radios) {
        hasRadios_ = true;
        auto* group = new QGroupBox(ToQ(radioTitle), d);
        d->AddCtrl(group, radioGroup);
        auto* g = new QHBoxLayout(group);
        for (int i = 0; i < 2; ++i) {
            radios_[i] = radios[i];
            radioWidgets_[i] = new QRadioButton(ToQ(radios[i].text), group);
            // With automatic exclusion Qt would not let the checked button be cleared, and Update
            // has to clear both when the selection is empty or mixed.
            radioWidgets_[i]->setAutoExclusive(false);
            d->AddCtrl(radioWidgets_[i], radios[i].id);
            g->addWidget(radioWidgets_[i]);
        }
        right->addWidget(group);
    }
    auto* colourRow = new QHBoxLayout;
    colour_ = new ColorEdit(d, ids_.colour, &palette_, kColourHelp);
    d->AddCtrl(colour_, ids_.colour);
    auto* colourLabel = new QLabel(ToQ("&Farbe:"), d);
    LabelField(colourLabel, colour_);
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(colour_);
    // The edit's own button (its id + 1) picks the colour over the palette.
    if (AssociatedButton* button = colour_->ColorButton()) {
        button->setText(ToQ(ids_.paletteText));
        colourRow->addWidget(button);
    }
    right->addLayout(colourRow);
    preview_ = new DiagControl(d, ids_.preview);
    preview_->setMinimumSize(260, 180);
    d->AddCtrl(preview_, ids_.preview);
    right->addWidget(preview_, 1);
    row->addLayout(right, 1);
    into->addLayout(row, 1);

    // The signals go through the dialog's HandleCommand, not straight to the panel's, which needs
    // two more arguments. A double click is sent as code 2. The lambdas use the panel, so it must
    // live as long as the list can send signals.
    QObject::connect(list_, &QListWidget::itemSelectionChanged, d,
                     [d, this] { d->HandleCommand(ids_.list, LBN_SELCHANGE, list_); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, d, [d, this] { d->HandleCommand(ids_.list, 2, list_); });
}

int SetSelectionPanel::Fill()
{
    // Filling the list can change its selection; the flag makes HandleCommand ignore these
    // signals.
    restoring_ = true;
    const int n = list_->Fill(0, -1, true, false, 0);
    restoring_ = false;
    dialog_.SetAltDigitLabel(kLegend);
    return n;
}

void SetSelectionPanel::TakeWords(PlotSelection& selection)
{
    // One word for each set of the store, with the set's index as its position. Sets for which the
    // selection has no valid entry keep kNewWord.
    const uint32_t n = store_ ? static_cast<uint32_t>(store_->SetCount()) : 0;
    words_.assign(n, PlotSelection::kNewWord);
    for (uint32_t i = 0; i < n; ++i) {
        selection.MoveTo(static_cast<int32_t>(i));
        if (selection.IsValid())
            words_[i] = selection.CurrentWord();
    }
}

void SetSelectionPanel::GiveWords(PlotSelection& selection) const
{
    for (size_t i = 0; i < words_.size(); ++i) {
        selection.MoveTo(static_cast<int32_t>(i));
        // Words without a valid entry are dropped. Both this and TakeWords leave the selection
        // standing at the last index they tried.
        if (selection.IsValid())
            selection.CurrentWord() = words_[i];
    }
}

// Returns keys in row order, not row numbers: the key is the index of the set in the store.
std::vector<int32_t> SetSelectionPanel::SelectedKeys() const
{
    std::vector<int32_t> keys;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            keys.push_back(list_->KeyAt(row));
    return keys;
}

void SetSelectionPanel::SelectKeys(const std::vector<int32_t>& keys)
{
    // Rows not in keys are deselected. The signals are ignored meanwhile, so a caller that wants
    // the controls refreshed has to call SelectionMoved itself.
    restoring_ = true;
    for (int row = 0; row < list_->count(); ++row)
        list_->item(row)->setSelected(std::find(keys.begin(), keys.end(), list_->KeyAt(row)) != keys.end());
    restoring_ = false;
}

bool SetSelectionPanel::AnyMarked() const
{
    return std::any_of(words_.begin(), words_.end(), [](uint32_t w) { return (w & kWordMarked) != 0; });
}

std::vector<int> SetSelectionPanel::Kinds() const
{
    // One entry for each word; 0 stands where there is no store or no set.
    std::vector<int> kinds(words_.size(), 0);
    if (!store_)
        return kinds;
    for (size_t i = 0; i < kinds.size(); ++i)
        if (const QuelmoData* s = store_->GetSet(static_cast<uint32_t>(i)))
            kinds[i] = s->GetShapeKind();
    return kinds;
}

// Sets all controls from words_, which holds the real state; the widgets only show it. rebuild
// also makes the preview anew, which a changed bit or colour does not ask for. leaveMark keeps the
// mark box as it is.
void SetSelectionPanel::Update(bool rebuild, bool leaveMark)
{
    const std::vector<int32_t> keys = SelectedKeys();
    // The rows to go back to if HandleCommand finds that the colour can't be committed.
    lastKeys_ = keys;
    if (!leaveMark)
        mark_->setCheckState(StateOf(SelectedBitState(words_, keys, kWordMarked), false));
    for (size_t i = 0; i < boxes_.size(); ++i)
        boxWidgets_[i]->setCheckState(StateOf(SelectedBitState(words_, keys, boxes_[i].bit), boxes_[i].inverted));
    if (hasRadios_) {
        const BitState s = SelectedBitState(words_, keys, radios_[0].bit);
        // Neither button is checked for an empty or mixed selection.
        radioWidgets_[0]->setChecked(!keys.empty() && s == BitState::On);
        radioWidgets_[1]->setChecked(!keys.empty() && s == BitState::Off);
    }
    bool differ = false;
    const uint16_t colour = SelectedColour(words_, keys, differ);
    colour_->SetValue(static_cast<int16_t>(colour));
    if (!rebuild)
        return;
    preview_->DeleteDiagrams();
    // Only a single selected set is previewed, on white paper. With none or several the old
    // diagram is gone and the paper has no colour.
    QuelmoData* set = keys.size() == 1 && store_ ? store_->GetSet(static_cast<uint32_t>(keys[0])) : nullptr;
    if (set) {
        preview_->Window().Page().Settings().paperColor = 0xFFFFFF;
        MakePreviewDiagram(*preview_, *set, set, set->Title());
    } else {
        preview_->Window().Page().Settings().paperColor = kNoColor;
    }
    preview_->update();
}

int SetSelectionPanel::ApplyMark(bool on, bool allowMixedShapes, bool skipEmpty)
{
    const std::vector<int32_t> keys = SelectedKeys();
    int refused = 0;
    // Setting the mark can be refused because of the sets' shape kinds; clearing it needs no such
    // test.
    if (on)
        refused = MarkSelectedRows(words_, keys, Kinds(), allowMixedShapes, skipEmpty);
    else
        SetSelectedBit(words_, keys, kWordMarked, false);
    if (refused > 0)
        ErrorBox(&dialog_, kMixedShapesText);
    // Also needed after a refusal: the click has already changed the mark box, and this puts it
    // back to what the words say.
    Update(false);
    return refused;
}

void SetSelectionPanel::BoxClicked(const WordBox& box)
{
    const std::vector<int32_t> keys = SelectedKeys();
    // A click sets the box's meaning in every selected word; a checked box
    // is cleared.
    const bool checked = StateOf(SelectedBitState(words_, keys, box.bit), box.inverted) == Qt::Checked;
    // A plain box that is unchecked or mixed gives false == false and sets the bit; a checked one
    // clears it. For an inverted box it is the other way round: unchecked clears the bit, checked
    // sets it.
    SetSelectedBit(words_, keys, box.bit, checked == box.inverted);
    Update(false);
}

void SetSelectionPanel::SelectionMoved()
{
    selectionChanged = true;
    Update(true);
}

// Returns true if the command was the panel's, also when there was nothing to do; false leaves it
// to the caller.
bool SetSelectionPanel::HandleCommand(int id, int code, bool allowMixedShapes, bool skipEmpty)
{
    if (id == ids_.list) {
        if (restoring_)
            return true;
        if (code == LBN_SELCHANGE) {
            // The colour typed so far must be accepted before the selection moves on. On 0 the
            // rows of the last Update are selected again and no change is recorded.
            if (colour_->Commit() == 0) {
                SelectKeys(lastKeys_);
                return true;
            }
            SelectionMoved();
        } else if (code == 2) {
            // Marks all selected sets unless all are marked already, so a mixed selection is first
            // marked as a whole.
            const bool on = SelectedBitState(words_, SelectedKeys(), kWordMarked) != BitState::On;
            (void)ApplyMark(on, allowMixedShapes, skipEmpty);
        }
        return true;
    }
    if (id == ids_.mark) {
        const bool on = SelectedBitState(words_, SelectedKeys(), kWordMarked) != BitState::On;
        (void)ApplyMark(on, allowMixedShapes, skipEmpty);
        return true;
    }
    for (const WordBox& b : boxes_)
        if (b.id == id) {
            BoxClicked(b);
            return true;
        }
    for (int i = 0; hasRadios_ && i < 2; ++i)
        if (radios_[i].id == id) {
            // Both buttons share the bit of the first: the first sets it, the second clears it.
            SetSelectedBit(words_, SelectedKeys(), radios_[0].bit, i == 0);
            Update(false);
            return true;
        }
    if (id == ids_.colour) {
        // Other codes of the colour field are taken without effect.
        if (code == UM_PREVIEWCHANGED) {
            SetSelectedColour(words_, SelectedKeys(), static_cast<uint16_t>(colour_->GetValue()));
            Update(false);
        }
        return true;
    }
    // The last three buttons only differ in the keys they collect: all rows, the marked sets, or
    // the rows not selected now.
    std::vector<int32_t> keys;
    if (id == ids_.all) {
        for (int row = 0; row < list_->count(); ++row)
            keys.push_back(list_->KeyAt(row));
    } else if (id == ids_.marked) {
        keys = RowsWithBit(words_, kWordMarked);
    } else if (id == ids_.invert) {
        const std::vector<int32_t> before = SelectedKeys();
        for (int row = 0; row < list_->count(); ++row)
            if (std::find(before.begin(), before.end(), list_->KeyAt(row)) == before.end())
                keys.push_back(list_->KeyAt(row));
    } else {
        return false;
    }
    SelectKeys(keys);
    // Called once by hand, because SelectKeys keeps the list's signals from doing it row by row.
    SelectionMoved();
    return true;
}

DataSetStore& SampleCurveSets()
{
    static DataSetStore store;
    // Filled on the first call and shared from then on, so changes to the sets stay for later
    // callers. If the two sets can't be made, the store comes back empty.
    if (store.SetCount() == 0 && store.EnsureSet(2)) {
        for (int n = 0; n < 2; ++n) {
            QuelmoData& s = *store.GetSet(static_cast<uint32_t>(n));
            s.SetSize(12, 0);
            s.X.FillLinear(0, 11);
            // The two curves differ in these values: 0 and 5 for the first, 1 and 8 for the
            // second.
            s.Y.FillLinear(n, 5 + 3 * n);
            s.SetTitle(n == 0 ? "Kennlinie A" : "Kennlinie B");
        }
    }
    return store;
}
