// The modeless data-set manager "Datensätze verwalten" (11501): every set in
// a list on the left, and on tab pages the form and dimensions of the
// current set with its name ("&Layout"), transfers of arrays from a second
// set and the Filter and Math commands on it (" &Bearbeiten"), a preview in
// the set's curve style (" &Grafik") and a grid of its numbers
// (" &Eingabe"); two more tabs fold the dialog. The client keeps one object
// for the run; closing destroys only the window. Every change goes through
// the client's data-set operations, whose notices refresh the dialog.
#pragma once

#include <QSize>
#include <cstdint>
#include <vector>

#include "ui/HDialog.h"

class ASTEdit;
class ColorIndexPicker;
class DiagControl;
class DListBox;
class DSetGrid;
class HEdit;
class HTabControl;
class Quelmo;
class QuelmoData;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class RadioGroup;

namespace ZuwsIds {
constexpr int kResource = 11501;
constexpr int kSetList = 11542, kSecondList = 11541, kTabs = 11568;
constexpr int kCopy = 11573, kPaste = 11546, kPasteMenu = 11510;
constexpr int kPasteData = 11511, kPasteAll = 11512, kPasteSection = 11513;
constexpr int kShowData = 11537, kShowPlot = 11538, kShowInput = 11539;
constexpr int kFold = 11574, kSetsMenu = 11621, kInsertOne = 11627, kDeleteOne = 11628;
constexpr int kNewSets = 11622, kClearSet = 11623, kRemoveSets = 11624, kMoveSets = 11625, kChooseActive = 11626;
constexpr int kForm = 11560, kCountX = 11556, kCountY = 11555, kCountZ1 = 11554, kCountZ2 = 11553;
constexpr int kElements = 11567, kApplyDims = 11552;
constexpr int kSwapXY = 11581, kFlatten = 11580, kSort = 11565, kSection = 11540;
constexpr int kName = 11566, kFile = 11557, kUnsaved = 11558;
constexpr int kCopySecond = 11543, kPasteSecond = 11544, kClearSecond = 11545;
constexpr int kExchange = 11547, kCopyAll = 11548;
constexpr int kCopyMode = 11607, kModeAll = 11608, kModeSub = 11609, kModeRef = 11610;
constexpr int kFilterMenu = 11514, kMath = 11515;
constexpr int kPreview = 11569, kLine = 11576, kSymbol = 11575, kLabels = 11577, kFix = 11579, kColour = 11578;
constexpr int kGrid = 11570;
constexpr int kEsc = 11517, kCtrlA = 15065;
constexpr int kHelpGlyphTransfer = 11592, kHelpGlyph = 11593;
// Timer 1: the client's own menu comes back a moment after the manager
// became active over an MDI child.
constexpr int kActivationTimer = 1, kActivationDelay = 100;
constexpr int32_t kHelpTopic = 7610;
constexpr char kZuwsErrorCaption[] = "Fehler in der Datensatzverwaltung:";
constexpr char kNoMemoryForSet[] = "Nicht genug Speicher für einen neuen Datensatz vorhanden!";
}  // namespace ZuwsIds

class ZuwsDialog : public HDialog {
public:
    // start: page in the low three bits, the current set above them;
    // position packed x << 16 | y relative to the client, 0x80008000 none.
    ZuwsDialog(Quelmo& client, int32_t start, uint32_t position);
    ~ZuwsDialog() override;

    // The position the next set-up applies.
    void SetPosition(uint32_t packed) { position_ = packed; }
    uint32_t Position() const { return position_; }
    // Forgets the start: page 0 and set 0 at the next opening, unfolded.
    void ClearStart();
    // Page value & 7, set value >> 3.
    void ShowPageAndSet(int32_t pageAndSet);
    // The client's notices: a change of the data (its flag word), of one
    // set's layout (-1 any).
    void DataChanged(uint32_t flags);
    void SetChanged(int32_t set);
    // The set list anew (and on page 1 the second list and transfers).
    void RefreshLists();

    int32_t CurrentSet() const { return current_; }
    // 0-3; while folded -1 - the page shown before folding.
    int32_t LastPage() const { return lastPage_; }
    int Page() const;
    bool Folded() const { return lastPage_ < 0; }
    int16_t CopyMode() const { return copyMode_; }
    uint32_t PendingRefresh() const { return pending_; }
    DListBox* SetList() const { return list_; }
    DListBox* SecondList() const { return second_; }
    DiagControl* Preview() const { return preview_; }
    DSetGrid* Grid() const { return grid_; }

    // Shows set n (-1: the list's selection), refilling the list when asked;
    // asks before leaving entries that were not applied.
    void ShowSet(int32_t n, bool refill);
    // Before another set, page or closing: false when the user stays.
    bool ConfirmLeave();
    void StoreName();
    // form -1: the group's choice.
    void FormChanged(int form);
    // The counts typed, applied to the current set; false when refused.
    bool ApplyDims();
    void FlattenGrid();
    void UpdateTransfers();
    // Pages 0-3; 4 and 5 fold.
    void SelectPage(int page);
    void Unfold();

    void SetupWindow() override;
    bool CanClose() override;
    void Destroy(int code) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleTimer(int id) override;
    bool PreProcessKey(QKeyEvent& event) override;

protected:
    // The system menu's Minimize folds to "^", Maximize unfolds; becoming
    // active over an MDI child starts the activation timer.
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    struct CommandSets;
    // The steps of HandleCommand, each true when it took the command.
    bool RunMathOnSecondSet(int id, int32_t second);
    bool FollowListNotice(int id, int code, const CommandSets& sets);
    bool RunClipboardCommand(int id, const CommandSets& sets);
    bool ShowSelectedSet(int id, const CommandSets& sets);
    bool EditSetList(int id, const CommandSets& sets);
    bool EditCurrentSet(int id, int code);
    bool RunTransfer(int id);
    void Build();
    QWidget* BuildFormPage();
    QWidget* BuildTransferPage();
    QWidget* BuildGraphicsPage();
    QWidget* BuildGridPage();
    QuelmoData* Set(int32_t n) const;
    QuelmoData* Current() const { return Set(current_); }
    int32_t SecondSet() const;
    void PageShown(int page);
    void FitPage();
    void ShowCounts(const QuelmoData& set);
    void UpdateLayoutButtons();
    void FillSecondList();
    void DrawPreview();
    void BindGrid();
    void Transfer(int id);
    void StyleChanged(int id);
    void ColourPicked();
    void Fold(int page);
    void RestoreUnfolded();
    void OnRefreshTimer();
    void RequestRefresh(uint32_t flags);
    // The set list after changes: the rows of the changed sets, or anew.
    void RenewSetList();
    bool ArmedForDrop(int32_t n) const;
    intptr_t DropSets(uintptr_t code, intptr_t n);
    void Escape();

    Quelmo& client_;
    int32_t current_ = 0;
    int32_t lastPage_ = 0;
    int foldPage_ = 4;
    int16_t copyMode_ = 1;
    uint32_t pending_ = 0;
    bool formPending_ = false;
    uint32_t position_;
    QSize remembered_;
    QSize unfolded_;
    bool showing_ = false;
    std::vector<int32_t> changedRows_;
    bool rowsStale_ = true;
    int32_t markedRow_ = -1;
    bool switching_ = false;
    int shownPage_ = -1;

    DListBox* list_ = nullptr;
    DListBox* second_ = nullptr;
    HTabControl* tabs_ = nullptr;
    QWidget* pages_[4] = {};
    QWidget* right_ = nullptr;
    QWidget* listPanel_ = nullptr;
    RadioGroup* form_ = nullptr;
    ASTEdit* counts_[4] = {};
    QLabel* elements_ = nullptr;
    HEdit* name_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLabel* unsaved_ = nullptr;
    RadioGroup* copyGroup_ = nullptr;
    DiagControl* preview_ = nullptr;
    QCheckBox* styles_[4] = {};
    ColorIndexPicker* colour_ = nullptr;
    DSetGrid* grid_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QMenu* mathMenu_ = nullptr;
};
