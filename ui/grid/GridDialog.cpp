// The data-entry dialog (see GridDialog.h).
#include "ui/grid/GridDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Arry.h"
#include "data/d2DSet.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/MessageBoxes.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridMessages.h"
#include "ui/grid/GridModel.h"

namespace {

enum : int {
    kPopupResource = 15400,
    kChildResource = 15401,
    kGridId = 15406,
    kRestoreButton = 15408,
    kApplyButton = 15409,
    kHelpCommand = 11702,
    kHelpTopic = 7715,
    kCaptionChars = 200,
};

// The document window's modified mark (shared with the shell's windows).
constexpr unsigned kFrameStateMessage = 1216;

// Pairs of control id and help context, closed by a zero pair. The ids are literals: 15406, 15408
// and 15409 repeat kGridId, kRestoreButton and kApplyButton, so a change there must be made here
// too.
const HelpMap kGridHelpMap[] = {{15406, 5141}, {15407, 5141}, {15408, 5142}, {15409, 5143}, {0, 0}};

// A title selects the popup resource, null the child one. Build makes the same test for popup_,
// and the two must agree.
DialogDescr Descr(const char* title)
{
    return DialogDescr{kHelpTopic, title ? kPopupResource : kChildResource, nullptr, kGridHelpMap};
}

// The text for a transfer that failed. 0 is a failure here because Transfer uses it for a missing
// owner or an unanswered request, while an answered 0 is a success and doesn't get this far. -4
// has no text since Transfer returns silently on it.
const char* TransferReason(int32_t result)
{
    switch (result) {
    case 0: return "Keine Verbindung zum Besitzer der Daten!";
    case -1: return "Besitzer kann die Daten nicht übernehmen!";
    case -2: return "Die Zieldaten existieren nicht mehr!";
    case -3: return "Besitzer akzeptiert das Datenformat nicht!";
    default: return "(Unbekannte Fehlerursache)";
    }
}

bool IsDigitOrLetter(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

}  // namespace

int GridAcceleratorCommand(int key, Qt::KeyboardModifiers mods)
{
    // Accelerator table 15410: Ctrl or Ctrl+Shift with a digit (15048 to
    // 15057), O (15079) or S (15083); the command is the key's code + 15000.
    mods &= ~Qt::KeypadModifier;
    // The comparison is exact, so Alt or Meta held as well gives 0. The keypad bit was cleared
    // before it, which lets keypad digits count as digits.
    if (mods != Qt::ControlModifier && mods != (Qt::ControlModifier | Qt::ShiftModifier))
        return 0;
    // PreProcessKey subtracts the base again to get the key back, so the sum must stay reversible.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_O || key == Qt::Key_S)
        return CM_FORWARD_BASE + key;
    return 0;
}

// The owner is kept as a plain pointer and must outlive the dialog, because Destroy still sends it
// a request. The grid has to exist before Build, which puts it into the layout.
GridDialog::GridDialog(QWidget* parent, const char* title, GridDialogOwner* owner, Arry* x, Arry* y, Arry* z)
    : HDialog(parent, Descr(title)), owner_(owner)
{
    dataGrid_ = new DSetGrid(this, kGridId, x, y, z, owner_ != nullptr);
    Build(title);
}

GridDialog::GridDialog(QWidget* parent, const char* title, GridDialogOwner* owner, d2DSet* set)
    : HDialog(parent, Descr(title)), owner_(owner)
{
    dataGrid_ = new DSetGrid(this, kGridId, set, owner_ != nullptr);
    Build(title);
}

GridDialog::~GridDialog() = default;

void GridDialog::Build(const char* title)
{
    popup_ = title != nullptr;
    // With a parent the child form gives up its dialog window flags and is embedded there; without
    // one it stays a window of its own.
    if (!popup_ && parentWidget())
        setWindowFlags(Qt::Widget);
    dataGrid_->setMinimumSize(80, 70);
    auto* main = new QVBoxLayout(this);
    main->addWidget(dataGrid_, 1);
    auto* row = new QHBoxLayout;
    std::vector<std::pair<int, const char*>> buttons = {
        {IDOK, "&Ok"}, {kApplyButton, "&Übernehmen"}, {kRestoreButton, "&Wiederherstellen"}, {IDCANCEL, "A&bbrechen"}};
    if (popup_)
        buttons.emplace_back(CM_HELPBUTTON, "&Hilfe");
    // In the popup the buttons share the whole width. In the child form they keep their natural
    // size and the stretch added after them takes the rest.
    for (const auto& [id, text] : buttons)
        row->addWidget(AddButton(id, text), popup_ ? 1 : 0);
    if (!popup_)
        row->addStretch(1);
    main->addLayout(row);
    if (popup_) {
        // Kept without any marks, since UpdateTitle builds each new title from it.
        baseTitle_ = title;
        setWindowTitle(ToQ(baseTitle_));
    }
    // Apply and Restore work through requests to the owner and are hidden when there is none.
    ShowCtrl(kApplyButton, owner_ != nullptr);
    ShowCtrl(kRestoreButton, owner_ != nullptr);
}

void GridDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // Build has set this already; set again after the base class's setup, it has the last word.
    ShowCtrl(kApplyButton, owner_ != nullptr);
    ShowCtrl(kRestoreButton, owner_ != nullptr);
}

bool GridDialog::GridModified() const
{
    return dataGrid_->IsModified();
}

GridDataRecord GridDialog::Record()
{
    GridDataRecord record;
    record.dialog = this;
    record.x = dataGrid_->Get(0), record.y = dataGrid_->Get(1), record.z = dataGrid_->Get(2);
    return record;
}

// The record is local, so the owner's result is lost. That suits Detach and Help; Transfer and
// Reload need the result and call the owner themselves.
bool GridDialog::SendToOwner(GridRequest request)
{
    if (!owner_)
        return false;
    GridDataRecord record = Record();
    return owner_->ObjectRequest(request, record);
}

// Tells the owner about a change of state from the event loop, not at once. Callers may therefore
// go on changing the state after the call, and the owner finds the final one.
void GridDialog::PostRefresh()
{
    if (!owner_ || !parentWidget())
        return;
    // Posted: dropped when the dialog has gone meanwhile.
    QPointer<GridDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->owner_) {
            GridDataRecord record;
            record.dialog = self;
            self->owner_->ObjectRequest(GridRequest::Refresh, record);
        }
    });
}

// Hands the grid's data to the owner. It returns nothing: callers learn of a failure from
// GridModified, which stays true, as only an accepted transfer clears the mark.
void GridDialog::Transfer()
{
    if (!dataGrid_->Model().CanClose())
        return;
    int32_t result = 0;
    if (owner_) {
        GridDataRecord record = Record();
        const bool handled = owner_->ObjectRequest(GridRequest::Transfer, record);
        if (handled && record.result >= 0) {
            dataGrid_->SetModified(false);
            const int32_t old = syncState_;
            syncState_ = GRID_SYNCED;
            if (old != GRID_SYNCED)
                PostRefresh();
            // Set after the refresh was posted but before it runs, so the owner already meets this
            // state then.
            if (record.result == 2)
                syncState_ = GRID_OWNER_REPORTS;
            return;
        }
        // An unanswered request counts as no connection: its result becomes 0, whereas an answered
        // -2 keeps its own text.
        result = handled ? record.result : 0;
    }
    // The owner refused and wants no message; the grid stays modified.
    if (result == -4)
        return;
    MessageBox(std::string("Fehler bei der Datenübergabe: ") + TransferReason(result), MB_ICONERROR);
}

// Fetches the owner's data into the grid. With ask, the user may keep modified data;
// OnOwnerDataChanged passes false because its own question has been answered by then.
void GridDialog::Reload(bool ask)
{
    bool ok = false;
    GridDataRecord record = Record();
    const bool handled = owner_ && owner_->ObjectRequest(GridRequest::Fetch, record);
    if (handled && record.result >= 0) {
        Arry* x = record.x;
        Arry* y = record.y;
        Arry* z = record.z;
        // 100 means that the owner put the arrays into the record itself. Any other success takes
        // them from the record's set, and a null set gives three null arrays.
        if (record.result != 100) {
            x = record.set ? &record.set->X : nullptr;
            y = record.set ? &record.set->Y : nullptr;
            z = record.set ? &record.set->Z : nullptr;
        }
        // Checked before the question and before SetData, so data of an unsuitable shape leaves
        // the grid as it was.
        ok = DSetGrid::IsGridShape(GetSetShape(x, y, z));
        if (!ok) {
            MessageBox(DSetGrid::GetGridShapeText(), MB_ICONERROR);
        } else if (ask && owner_ && GridModified() &&
                   MessageBox("Änderungen verwerfen?", MB_ICONQUESTION | MB_YESNO) == IDNO) {
            // Declined: the grid keeps its data; the state still counts as reloaded.
        } else {
            dataGrid_->SetData(x, y, z, owner_ != nullptr, true);
        }
    } else {
        MessageBox("Fehler: Die Datenübergabe ist fehlgeschlagen!", MB_ICONERROR);
    }
    SetSyncState(ok ? 0 : 1);
}

// Returns false when the old data must stay: the user cancelled, or chose to transfer and that
// failed. Answering No, or passing ask as false, drops the changes.
bool GridDialog::SetDataSet(d2DSet* set, bool ask)
{
    if (ask && GridModified()) {
        const int answer =
            MessageBox("Geänderte Daten in den aktuellen Datensatz übertragen?", MB_ICONQUESTION | MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            Transfer();
            if (GridModified())
                return false;
        }
    }
    // Sent while the grid still holds the old arrays, so the record names the data being given up.
    // It doesn't set detached_, and Destroy will send its own Detach later.
    SendToOwner(GridRequest::Detach);
    dataGrid_->SetDataSet(set, owner_ != nullptr, true);
    return true;
}

void GridDialog::OnOwnerDataChanged()
{
    if (syncState_ != GRID_RELOAD_PENDING)
        return;
    if (MessageBox("Der bearbeitete Datensatz wurde geändert!\nNeue Daten in das Eingabefenster übernehmen?",
                   MB_ICONQUESTION | MB_YESNO) == IDYES) {
        Reload(false);
        return;
    }
    // Declining keeps just the lowest bit of the state, as SetSyncState(1) does.
    syncState_ &= 1;
    PostRefresh();
}

void GridDialog::UpdateTitle(QWidget* window)
{
    const bool modified = GridModified();
    // Bit 1 stands for out of sync, bit 0 for modified. With both, marks is 3 and "Kurve 1"
    // becomes "* [Kurve 1 - nicht synchronisiert]". Equal marks leave the title untouched.
    const int32_t marks = (syncState_ != GRID_SYNCED && syncState_ != GRID_OWNER_REPORTS ? 2 : 0) + (modified ? 1 : 0);
    if (marks == titleState_)
        return;
    std::string text;
    if (modified)
        text += "* ";
    if (marks)
        text += "[";
    text += baseTitle_;
    if (marks)
        text += " - nicht synchronisiert]";
    (window ? window : this)->setWindowTitle(ToQ(text));
    titleState_ = marks;
}

// The argument is partly a command. 2 flips bit 1 of the state without a refresh, 1 keeps only the
// lowest bit, 3 stores 1, and other values are stored as they are. From state 3, for example, 1
// gives 1 and 2 gives 1 as well, but only the former posts a refresh.
void GridDialog::SetSyncState(int32_t s)
{
    if (s == 2) {
        syncState_ ^= 2;
        return;
    }
    const int32_t old = syncState_;
    syncState_ = s == 1 ? (syncState_ & 1) : s == 3 ? 1 : s;
    if (syncState_ != old)
        PostRefresh();
}

// True means the caller may go on: nothing was modified, the transfer worked, or the user said No,
// in which case the grid is still marked modified.
bool GridDialog::AskTransfer(const std::string& text)
{
    if (!GridModified())
        return true;
    const int answer = MessageBox(text, MB_ICONQUESTION | MB_YESNOCANCEL);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        Transfer();
        return !GridModified();
    }
    return true;
}

// Only asks; clearing the modified mark is left to the caller.
bool GridDialog::AskDiscard()
{
    return !GridModified() || MessageBox("Geänderte Daten verwerfen ?", MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

void GridDialog::DiscardChanges()
{
    dataGrid_->SetModified(false);
}

// Cancels without a question by going straight to the base class's handler, past the one in
// HandleCommand.
void GridDialog::ResetAndCancel()
{
    dataGrid_->SetModified(false);
    HDialog::HandleCommand(IDCANCEL, BN_CLICKED, nullptr);
}

void GridDialog::SetAllowSpecial(bool on)
{
    dataGrid_->SetAllowSpecial(on);
}

bool GridDialog::HasFocus() const
{
    return dataGrid_->HasFocus() || QApplication::focusWidget() == this;
}

bool GridDialog::IsMatrixMode() const
{
    return dataGrid_->IsMatrixMode();
}

bool GridDialog::IsRowWise() const
{
    return dataGrid_->rowWise;
}

bool GridDialog::CommitGrid()
{
    return dataGrid_->Model().CanClose();
}

int GridDialog::MessageBox(const std::string& text, unsigned flags)
{
    // The child form has no title of its own, so its boxes take the parent's, and a fixed word if
    // that is empty too.
    QString caption = windowTitle().left(kCaptionChars);
    if (caption.isEmpty() && parentWidget())
        caption = parentWidget()->windowTitle().left(kCaptionChars);
    if (caption.isEmpty())
        caption = ToQ("Dateneingabe");
    // A box runs its own event loop, in which notices can still arrive. The quiet state keeps
    // OnOwnerDataChanged from asking a second question meanwhile. Afterwards the saved state
    // replaces whatever was set during the box, so callers set theirs after it.
    const int32_t saved = syncState_;
    syncState_ = GRID_UNSYNCED_QUIET;
    // The temporary caption string lives until the end of this call, so its pointer may be passed
    // but not kept.
    const int answer = MessageBoxPadded(this, text.c_str(), caption.toStdString().c_str(), flags);
    syncState_ = saved;
    return answer;
}

bool GridDialog::CanClose()
{
    if (!dataGrid_->Model().CanClose())
        return false;
    return AskTransfer("Geänderte Daten übernehmen ?");
}

void GridDialog::Destroy(int code)
{
    closingCode_ = code;
    // Set before sending, so that a second Destroy, even one from within the owner's handler,
    // sends no second Detach. The base class comes last because the record points to this dialog
    // and its grid's arrays.
    if (!detached_) {
        detached_ = true;
        SendToOwner(GridRequest::Detach);
    }
    HDialog::Destroy(code);
}

void GridDialog::GridModifiedNotice(bool changed, bool modified)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    if (modified) {
        SendMessageTo(parent, kFrameStateMessage, 0, 1);
        // A state with the lowest bit set already counts as unsynchronised and is kept.
        if (!(syncState_ & 1))
            syncState_ = GRID_UNSYNCED;
    }
    if (changed && owner_)
        PostRefresh();
}

void GridDialog::ContextMenuAt(unsigned keys, const QPoint& screen)
{
    GridDataRecord record;
    record.dialog = this;
    // The field works both ways: it brings the key flags to the owner and takes back its answer,
    // where -1 asks for the grid's own menu.
    record.result = static_cast<int32_t>(keys);
    record.point = screen;
    record.y = dataGrid_->Get(1), record.z = dataGrid_->Get(2);
    // The owner may show its own menu; otherwise the grid shows its.
    if (!owner_ || !owner_->ObjectRequest(GridRequest::ContextMenu, record) || record.result == -1)
        dataGrid_->ShowContextMenu(screen, dataGrid_);
}

intptr_t GridDialog::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case UM_GRIDMODIFIED:
        GridModifiedNotice(wParam != 0, lParam != 0);
        return 1000;
    case UM_GRIDCONTEXTMENU:
        if (const QPoint* screen = MessagePayload<const QPoint>(lParam))
            ContextMenuAt(static_cast<unsigned>(wParam), *screen);
        return 1000;
    case UM_GRIDNOTIFY:
        if (wParam == 0)
            OnOwnerDataChanged();
        return 1000;
    default:
        return HDialog::HandleMessage(msg, wParam, lParam);
    }
}

void GridDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kRestoreButton:
        // With unmodified data in sync there is nothing to restore, and the owner isn't asked.
        if (GridModified() || syncState_ != GRID_SYNCED)
            Reload(true);
        return;
    case kApplyButton:
        Transfer();
        return;
    case IDCANCEL:
        if (!GridModified() || AskDiscard()) {
            // Cleared first, so that a CanClose during the closing finds no changes to ask about.
            dataGrid_->SetModified(false);
            HDialog::HandleCommand(IDCANCEL, code, sender);
        }
        return;
    case IDOK:
        if (!dataGrid_->Model().CanClose())
            return;
        // The base command follows whether or not the transfer worked.
        if (GridModified())
            Transfer();
        HDialog::HandleCommand(IDOK, code, sender);
        return;
    case CM_HELPBUTTON:
    case kHelpCommand:
        // An embedded form leaves help to its owner; a popup or a form without parent shows the
        // topic itself.
        if (popup_ || !parentWidget())
            ShowHelpTopic(this, kHelpTopic);
        else
            SendToOwner(GridRequest::Help);
        return;
    default:
        HDialog::HandleCommand(id, code, sender);
    }
}

bool GridDialog::PreProcessKey(QKeyEvent& e)
{
    const Qt::KeyboardModifiers mods = e.modifiers();
    // Must come before the test for Ctrl keys below, which also matches the digits, O and S and
    // would leave them to the grid. Ctrl+S gives 15083 and is forwarded as key 83.
    if (const int command = GridAcceleratorCommand(e.key(), mods)) {
        // Posted to the parent as that key with Ctrl (and Shift when held).
        ForwardKey(command - CM_FORWARD_BASE, mods & (Qt::ControlModifier | Qt::ShiftModifier));
        return true;
    }
    // Every other Ctrl key with a digit or letter stays with the grid and
    // its editor.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && IsDigitOrLetter(e.key()))
        return false;
    return HDialog::PreProcessKey(e);
}

void GridDialog::mousePressEvent(QMouseEvent* e)
{
    // A click beside the grid takes the same path as one reported by the grid, with its position
    // turned into screen coordinates.
    if (e->button() == Qt::RightButton) {
        ContextMenuAt(GridKeyFlags(e->modifiers()), mapToGlobal(e->position().toPoint()));
        return;
    }
    HDialog::mousePressEvent(e);
}

namespace {

// Sample runs: a curve's data in the popup form, a matrix in the child form.
Arry SampleRamp(int32_t nx, int32_t ny, double from)
{
    Arry a;
    const int32_t extents[2] = {nx, ny};
    a.InitN(ArryElemType::Double, ny > 0 ? 2 : 1, extents);
    double* p = reinterpret_cast<double*>(a.Data());
    // An ny of 0 means one dimension of nx values. With 3, 3 and -1 there are nine values, from -1
    // to -1 + 0.75 * 8 = 5.
    for (int64_t i = 0; i < static_cast<int64_t>(nx) * (ny > 0 ? ny : 1); ++i)
        p[i] = from + 0.75 * static_cast<double>(i);
    return a;
}

// Accepts every request without storing anything: a transfer clears the modified mark, and a right
// click shows no menu, as the answer is not -1.
class SampleOwner : public GridDialogOwner {
public:
    bool ObjectRequest(GridRequest, GridDataRecord& record) override
    {
        record.result = 0;
        return true;
    }
};

// The initialiser runs at program start and lists both samples; the second is listed only if the
// first call returned true.
[[maybe_unused]] const bool kListed = ListDialog("grid_dialog_15400", [](QWidget* p) {
    Arry x = SampleRamp(12, 0, 0), y = SampleRamp(12, 0, -2);
    // Declared before the dialog, like the arrays, and so destroyed after it.
    SampleOwner owner;
    GridDialog dialog(p, "Kurve 1", &owner, &x, &y, nullptr);
    dialog.SetAllowSpecial(true);
    dialog.resize(360, 300);
    dialog.Execute();
}) && ListDialog("grid_dialog_15401", [](QWidget*) {
    Arry x = SampleRamp(3, 0, 100), y = SampleRamp(3, 0, 200), z = SampleRamp(3, 3, -1);
    SampleOwner owner;
    // The child form, shown on its own (it fills the data-input window).
    GridDialog dialog(nullptr, nullptr, &owner, &x, &y, &z);
    dialog.resize(400, 260);
    dialog.Execute();
});

}  // namespace
