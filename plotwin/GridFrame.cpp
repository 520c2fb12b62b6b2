// The data input window (see GridFrame.h).
#include "plotwin/GridFrame.h"
#include "shell/ProjectWindowRecord.h"

#include <QApplication>
#include <cstring>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>

#include "base/IndexList.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetTransfer.h"
#include "data/xdfile.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "shell/FileDrop.h"
#include "shell/PrivateMessages.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowServices.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/DSetGridData.h"
#include "ui/grid/GridMessages.h"
#include "ui/grid/GridViewState.h"

namespace {

// Both texts are UTF-8; the hint becomes the status tip of the menu entry.
struct MenuItem {
    int id;
    const char* text;
    const char* hint;
};

// The order here is the order in the menu. CM_GRIDHELP has a command row in kRows but no entry
// here.
const MenuItem kMenu[] = {
    {CM_GRIDINSERTROW, "&Zeile einfügen", "Zeile einfügen durch duplizieren der aktuellen Zeile"},
    {CM_GRIDINSERTCOLUMN, "&Spalte einfügen", "Spalte einfügen durch duplizieren der aktuellen Spalte"},
    {CM_GRIDDELETEROW, "Zeile &löschen...", "Aktuelle Zeile löschen"},
    {CM_GRIDDELETECOLUMN, "Spalte lös&chen...", "Aktuelle Spalte löschen"},
    {CM_GRIDROWWISE, "Zeilenförmige &Anzeige", "2D-Datensätze zeilenförmig (quer) anzeigen"},
    {CM_GRIDFONT, "Sch&riftart...", "Schriftart und -größe ändern"},
    {CM_GRIDDIGITS, "&Format, Stellenzahl...", "Zahl der angezeigten signifikanten Stellen ändern"},
    {CM_GRIDUPPERLIMIT, "&Oberer Grenzwert", "Oberen Grenzwert für die farbliche Hervorhebung ändern"},
    {CM_GRIDLOWERLIMIT, "&Unterer Grenzwert", "Unteren Grenzwert für die farbliche Hervorhebung ändern"},
    {CM_GRIDCHOOSESET, "&Datensatz...", "Einen anderen Datensatz zur Bearbeitung auswählen"},
};

}  // namespace

// Serves both the menu bar's popup and the context menu, so the two offer the same entries. The
// separators split them into groups of four, one, four and one.
void BuildInputWindowMenu(QMenu* menu, PWindow* target)
{
    for (const MenuItem& item : kMenu) {
        if (item.id == CM_GRIDROWWISE || item.id == CM_GRIDFONT || item.id == CM_GRIDCHOOSESET)
            menu->addSeparator();
        QAction* a = AddCommandItem(menu, item.id, item.text, target);
        a->setStatusTip(QString::fromUtf8(item.hint));
    }
}

// Static because it runs while the base classes are still being built and no member of the frame
// exists yet. The window flags are reset so that the dialog can sit inside the frame as its view.
GridDialog* GridFrame::MakeGrid(GridDialogOwner* owner, QuelmoData* set)
{
    auto* grid = new GridDialog(nullptr, nullptr, owner, set);
    grid->setWindowFlags(Qt::Widget);
    return grid;
}

// GridDialogOwner is the first base and therefore complete when the grid receives it as owner. The
// parameter owner is used for the lookup because owner_ is initialised only after both bases.
GridFrame::GridFrame(QWidget* client, InputWindowClient& owner, int32_t n, int32_t id, QuelmoData* source)
    : GridDialogOwner(),
      DMDIChild(client, "", id, MakeGrid(this, source ? source : owner.Sets().GetSet(static_cast<uint32_t>(n)))),
      owner_(owner)
{
    // The cast relies on the view being the dialog that MakeGrid returned to the base constructor.
    grid_ = static_cast<GridDialog*>(View());
    Init(n);
}

// The client (and its store) may be gone when a frame is deleted with it:
// the set forgets its window when the window closes.
GridFrame::~GridFrame() = default;

void GridFrame::closeEvent(QCloseEvent* event)
{
    DMDIChild::closeEvent(event);
    // Only an accepted close cuts the link; after a refused one the set must still name this
    // window, or FindSet would no longer find it.
    if (event->isAccepted())
        if (QuelmoData* set = FindSet(nullptr))
            set->inputWindowId = 0;
}

void GridFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void GridFrame::dropEvent(QDropEvent* event)
{
    FileDropRecord files{DroppedFileNames(event->mimeData()->urls())};
    // Without usable names the event stays unaccepted and no message is sent.
    if (files.names.empty())
        return;
    // Further drops are refused until the message call has returned, so that loading one batch is
    // not entered a second time.
    setAcceptDrops(false);
    const LentPayload<const FileDropRecord> lent(files);
    SendToMainWindow(this, UM_LOADDROPPEDFILES, lent.WordId(), 1, STM_CLIENT);
    setAcceptDrops(true);
    event->acceptProposedAction();
}

// The set is given this window's id first, because FindSet goes by that id: ShowTitle at the end
// needs it, and so does any request the grid makes while it is being created.
void GridFrame::Init(int32_t n)
{
    if (QuelmoData* set = owner_.Sets().GetSet(static_cast<uint32_t>(n)))
        set->inputWindowId = WindowId();
    grid_->Create();
    // Focus can go straight to the inner grid without passing through focusInEvent; the filter
    // catches that case.
    grid_->Grid()->installEventFilter(this);
    setAcceptDrops(true);
    // The bar has no parent and belongs to the unique_ptr; the popup belongs to the bar, so descr_
    // merely points to it.
    menu_ = std::make_unique<QMenuBar>();
    QMenu* popup = menu_->addMenu(QString::fromUtf8("&Bearbeiten  "));
    BuildInputWindowMenu(popup, this);
    // The entries are enabled anew each time the popup opens, since the grid's mode may have
    // changed in between.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] { RunMenuEnablers(popup, this); });
    descr_.popups.push_back(popup);
    descr_.groups = {0, 1, 0, 0, 0, 0};
    ShowTitle();
}

bool GridFrame::Editable(const QuelmoData& set)
{
    return DSetGridData::IsGridShape(set.GetShape());
}

// Searches the store on each call instead of keeping a pointer, so a set that was moved or
// unlinked is noticed at once. When given, index receives -1 if no set names this window.
QuelmoData* GridFrame::FindSet(int32_t* index) const
{
    uint32_t n = 0;
    QuelmoData* set = owner_.Sets().FindSetByWindow(WindowId(), &n);
    if (index)
        *index = set ? static_cast<int32_t>(n) : -1;
    return set;
}

int32_t GridFrame::SetIndex() const
{
    int32_t n = -1;
    FindSet(&n);
    return n;
}

// The index counts from 0 and the caption from 1: index 2 with the title "Probe" gives "DS3:
// Probe", with an empty title "Datensatz 3".
std::string GridFrame::TitleFor(const QuelmoData* set, int32_t n)
{
    if (!set)
        return "Datensatz (?)";
    if (!*set->Title())
        return "Datensatz " + std::to_string(n + 1);
    return "DS" + std::to_string(n + 1) + ": " + set->Title();
}

void GridFrame::ShowTitle()
{
    int32_t n = -1;
    const QuelmoData* set = FindSet(&n);
    grid_->SetBaseTitle(TitleFor(set, n));
    grid_->UpdateTitle(this);
}

// ---- the grid's requests

bool GridFrame::ObjectRequest(GridRequest request, GridDataRecord& record)
{
    // Answered before the lookup, so help also works for a frame without a set.
    if (request == GridRequest::Help) {
        ShowHelpTopic(this, kHelpTopic);
        return true;
    }
    int32_t n = -1;
    QuelmoData* set = FindSet(&n);
    // These requests can be answered without a set; the others drop through to the check below.
    // The return value is true on every path, and failures travel in record.result.
    switch (request) {
    case GridRequest::Refresh:
        if (set)
            ShowTitle();
        return true;
    case GridRequest::ContextMenu: {
        QMenu menu;
        BuildInputWindowMenu(&menu, this);
        RunMenuEnablers(&menu, this);
        menu.exec(record.point);
        record.result = 0;
        return true;
    }
    default:
        break;
    }
    // The remaining requests need the set; -2 tells the grid that there is none.
    if (!set) {
        record.result = -2;
        return true;
    }
    // Success is the preset: Fetch and Detach leave it alone, and Transfer overwrites it only on
    // failure.
    record.result = 0;
    switch (request) {
    case GridRequest::Fetch:
        record.set = set;
        return true;
    case GridRequest::Detach:
        // From here on FindSet returns null until SwitchSet links a set to this window again.
        set->inputWindowId = 0;
        return true;
    case GridRequest::Transfer:
        Transfer(record, *set, n);
        return true;
    default:
        record.result = -1;
        return true;
    }
}

// Reports through record.result: -4 is passed on without a message, -1 follows an error shown to
// the user, and the 0 preset by ObjectRequest stays on success.
void GridFrame::Transfer(GridDataRecord& record, QuelmoData& set, int32_t n)
{
    SetTransferRequest request;
    request.edited[0] = record.x;
    request.edited[1] = record.y;
    request.edited[2] = record.z;
    // Turns the answer into 1 for yes, 0 for no and -1 for anything else, cancel included.
    request.ask = [this](const std::string& text, const std::string& caption) {
        const int answer = AppPrompts().MessageBox(this, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
        return answer == IDYES ? 1 : answer == IDNO ? 0 : -1;
    };
    const SetTransferResult result = TransferToSet(set, request);
    if (result.code == -4) {
        record.result = -4;
        return;
    }
    if (result.error) {
        owner_.ShowSetError(result.error);
        // Nothing reached the set; the grid keeps its edits.
        record.result = -1;
        return;
    }
    // A third array clears the flag; with one or two arrays the set keeps its setting. This is
    // reached only after a successful transfer.
    set.twoD = record.z ? 0 : set.twoD;
    // Publishing the transfer sends a change notice back to this window too. Without the flag
    // DataNotify would mark the grid for a reload of the data it has just delivered.
    transferring_ = true;
    owner_.SetTransferred(n);
    transferring_ = false;
}

// ---- the client's notices

intptr_t GridFrame::DataNotify(int code, intptr_t arg)
{
    // The answer is 1000 for a notice that raises no objection, 1001 when saving must wait, and 0
    // for an unknown code. Codes 3 and 4 concern captions and are handled before the window id is
    // compared.
    switch (code) {
    case 3:
        ShowTitle();
        return 1000;
    case 4:
        if (const QuelmoData* set = FindSet(nullptr); set && (set->flags & CSF_NameChanged))
            ShowTitle();
        return 1000;
    case 0:
    case 1:
    case 2:
        break;
    default:
        return 0;
    }
    // Codes 0 to 2 are meant for one window; any other window answers without acting.
    if (arg != WindowId())
        return 1000;
    if (code == 0) {
        if (transferring_)
            return 1000;
        // Only a grid in step with its set is marked; any other state is left as it is.
        if (grid_->GetSyncState() == GRID_SYNCED)
            grid_->SetSyncState(GRID_RELOAD_PENDING);
        const QWidget* focus = QApplication::focusWidget();
        // The user is asked at once only if the focus is in this window. Otherwise the mark waits
        // until focusInEvent or eventFilter makes the same call.
        if (grid_->HasFocus() || focus == this || (focus && isAncestorOf(focus)))
            grid_->OnOwnerDataChanged();
        return 1000;
    }
    if (code == 1) {
        CloseQuietly();
        return 1000;
    }
    // The set is about to be saved.
    if (!grid_->Grid()->IsModified())
        return 1000;
    const int answer = AppPrompts().MessageBox(this, "Dateneingaben vor dem Speichern in den Datensatz übertragen?",
                                               FromQ(windowTitle()), MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel holds up the saving. No lets it go ahead without the edits, which stay in the grid.
    if (answer == IDCANCEL)
        return 1001;
    if (answer == IDYES) {
        grid_->Transfer();
        // A grid still modified after the transfer means that the edits did not reach the set, so
        // saving is held up as well.
        if (grid_->Grid()->IsModified())
            return 1001;
    }
    return 1000;
}

// Used when the set itself goes. The set is unlinked first, so closeEvent finds nothing left to
// clear.
void GridFrame::CloseQuietly()
{
    if (closing_)
        return;
    if (QuelmoData* set = FindSet(nullptr))
        set->inputWindowId = 0;
    // The grid lets its edits go: nothing is asked.
    grid_->DiscardChanges();
    // Must be set before close(): CanClose then agrees at once, and a second notice returns at the
    // top.
    closing_ = true;
    close();
}

// Returns a text for the caller to show, or null when there is nothing more to say. Null does not
// prove a switch: an unsuitable shape is reported here, and the grid may decline the new set.
const char* GridFrame::SwitchSet(int32_t n)
{
    QuelmoData* set = owner_.Sets().GetSet(static_cast<uint32_t>(n));
    // The cast turns -1 into a huge index, so n itself is tested too.
    if (n < 0 || !set)
        return "Übergebenen Datensatz nicht gefunden!";
    // A set is edited in one window at a time. If another window has it, that window is brought to
    // the front; if it is this frame's own set, the grid just reloads it.
    if (set->inputWindowId != 0) {
        if (set->inputWindowId != WindowId()) {
            if (DMDIChild* other = owner_.InputWindow(set->inputWindowId)) {
                other->showNormal();
                other->raise();
            }
            return "Der ausgewählte Datensatz wird schon bearbeitet!";
        }
        grid_->Reload(true);
        return nullptr;
    }
    if (!Editable(*set)) {
        owner_.ShowSetError(kShapeText);
        return nullptr;
    }
    // The grid detaches from the old set (notice 2) before it loads the new.
    if (grid_->SetDataSet(set, true)) {
        // Linked only after the grid has taken the set. Set any earlier, two sets would carry this
        // window's id during the detach, and FindSet could unlink the wrong one.
        set->inputWindowId = WindowId();
        ShowTitle();
    }
    return nullptr;
}

// Only the first set is taken: for {4, 7} the frame switches to 4 and returns the text that one
// set is the limit. An error from the switch takes precedence.
const char* GridFrame::DropSets(const std::vector<int32_t>& sets)
{
    if (sets.empty())
        return nullptr;
    if (const char* error = SwitchSet(sets[0]))
        return error;
    return sets.size() >= 2 ? kOneSetText : nullptr;
}

// ---- projects

int GridFrame::GetProjectState(GridViewState& state)
{
    grid_->Grid()->GetViewState(state);
    if (grid_->GetSyncState() != GRID_SYNCED)
        state.flags |= GridViewState::kNotSynced;
    const int32_t n = SetIndex();
    // Without a set the owner word stays as the grid's view state left it.
    if (n >= 0)
        state.owner = n;
    return (state.flags & (GridViewState::kNotSynced | GridViewState::kModified)) ? 1 : 0;
}

void GridFrame::DescribeForProject(ProjectWindowRecord& record)
{
    GridViewState state;
    // This call also fills state, so it has to come before Write.
    record.contentFlag = static_cast<uint16_t>(GetProjectState(state));
    uint8_t bytes[GridViewState::kBytes];
    state.Write(bytes);
    std::memcpy(record.descriptor, bytes, sizeof bytes);
}

const char* GridFrame::WriteProjectData(xdfile& f)
{
    DSetGrid* g = grid_->Grid();
    // Takes the arrays from the grid and not from the set, so edits not yet transferred are
    // written too.
    const Arry* arrays[3] = {g->Get(0), g->Get(1), g->Get(2)};
    const int32_t count = arrays[2] ? 30000 : 2;
    return f.WriteArrays(arrays, count, 0, "", 0);
}

// ---- window

bool GridFrame::CanClose()
{
    // Once closing has been agreed, closing_ stays set and the user is not asked again. A forced
    // close skips the grid's question.
    if (closing_)
        return true;
    if (!(State() & CHILD_FORCED_CLOSE) && !grid_->CanClose())
        return false;
    closing_ = true;
    return true;
}

bool GridFrame::StateRequest(int code)
{
    // Answered without asking the grid; the question about open edits belongs to CanClose and to
    // the placement query below.
    if (code == STATE_CAN_CLOSE)
        return true;
    if (code == STATE_PLACEMENT_QUERY && !closing_ && !grid_->CanClose())
        return false;
    return DMDIChild::StateRequest(code);
}

void GridFrame::focusInEvent(QFocusEvent* event)
{
    // A change of the set made meanwhile is asked about now.
    grid_->OnOwnerDataChanged();
    DMDIChild::focusInEvent(event);
    grid_->Grid()->setFocus();
}

bool GridFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only looks on: the event goes on to the base filter and is not swallowed here.
    if (watched == grid_->Grid() && event->type() == QEvent::FocusIn)
        grid_->OnOwnerDataChanged();
    return DMDIChild::eventFilter(watched, event);
}

intptr_t GridFrame::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_GRIDNOTIFY)
        return DataNotify(static_cast<int>(wParam), lParam);
    if (msg == UM_DROPSETS) {
        // Code 0 is answered without reading the payload; only code 1 carries dropped sets.
        if (wParam == 0)
            return 1;
        if (wParam != 1)
            return 8;
        const auto* record = MessagePayload<const SetDragRecord>(lParam);
        if (record && record->keys.Count() > 0)
            if (const char* text = DropSets(record->keys.Items()))
                ErrorBox(this, text);
        // Also the answer to a refused drop, because the reason has already been shown here.
        return 1;
    }
    return DMDIChild::HandleMessage(msg, wParam, lParam);
}

// Null when the frame is itself the top-level window; otherwise the command forwarding below would
// call itself without end.
PWindow* GridFrame::MainWindow() const
{
    QWidget* top = window();
    return top != this ? AsPWindow(top) : nullptr;
}

using G = GridFrame;
// Inserting and deleting share one enabler per direction, since both depend on the same display
// mode.
const CommandRow<GridFrame> GridFrame::kRows[] = {
    Command<G>(CM_GRIDINSERTROW, &G::CmInsertRow, &G::CeRowEdit),
    Command<G>(CM_GRIDINSERTCOLUMN, &G::CmInsertColumn, &G::CeColumnEdit),
    Command<G>(CM_GRIDDELETEROW, &G::CmDeleteRow, &G::CeRowEdit),
    Command<G>(CM_GRIDDELETECOLUMN, &G::CmDeleteColumn, &G::CeColumnEdit),
    Command<G>(CM_GRIDROWWISE, &G::CmRowWise, &G::CeRowWise),
    Command<G>(CM_GRIDFONT, &G::CmFont),
    Command<G>(CM_GRIDDIGITS, &G::CmDigits),
    Command<G>(CM_GRIDUPPERLIMIT, &G::CmUpperLimit),
    Command<G>(CM_GRIDLOWERLIMIT, &G::CmLowerLimit),
    Command<G>(CM_GRIDCHOOSESET, &G::CmChooseSet),
    Command<G>(CM_GRIDHELP, &G::CmHelp),
};
// Must stay below kRows: statics in one source file are initialised in the order of their
// definition.
const CommandTable<GridFrame> GridFrame::kTable{GridFrame::kRows};

// A command goes to the frame's own table first, then to the base class if it knows the id, and
// last to the main window. With no main window it is dropped.
void GridFrame::HandleCommand(int id, int code, QObject* sender)
{
    if (kTable.Handle(*this, id, code, sender))
        return;
    if (DMDIChild::KnowsCommand(id))
        DMDIChild::HandleCommand(id, code, sender);
    else if (PWindow* main = MainWindow())
        main->HandleCommand(id, code, sender);
}

// Follows the same order as HandleCommand, so the object that would carry out a command also
// decides whether it is enabled.
void GridFrame::EnableCommand(CommandEnabler& ce)
{
    if (kTable.Enable(*this, ce))
        return;
    if (DMDIChild::KnowsCommand(ce.id))
        DMDIChild::EnableCommand(ce);
    else if (PWindow* main = MainWindow())
        main->EnableCommand(ce);
}

// The edit commands from here to CmLowerLimit just pass on to the inner grid; the table has
// already chosen the method, so the arguments go unused.
void GridFrame::CmInsertRow(int, int, QObject*)
{
    grid_->Grid()->InsertRowHere();
}

void GridFrame::CmInsertColumn(int, int, QObject*)
{
    grid_->Grid()->InsertColumnHere();
}

void GridFrame::CmDeleteRow(int, int, QObject*)
{
    grid_->Grid()->DeleteRowHere();
}

void GridFrame::CmDeleteColumn(int, int, QObject*)
{
    grid_->Grid()->DeleteColumnHere();
}

void GridFrame::CmRowWise(int, int, QObject*)
{
    grid_->Grid()->ToggleRowWise();
}

void GridFrame::CmFont(int, int, QObject*)
{
    grid_->Grid()->ChooseGridFont();
}

void GridFrame::CmDigits(int, int, QObject*)
{
    grid_->Grid()->EditDigits();
}

void GridFrame::CmUpperLimit(int, int, QObject*)
{
    grid_->Grid()->EditUpperLimit();
}

void GridFrame::CmLowerLimit(int, int, QObject*)
{
    grid_->Grid()->EditLowerLimit();
}

void GridFrame::CmChooseSet(int, int, QObject*)
{
    // The current set is offered as the proposal, -1 if there is none; a negative answer means
    // cancelled.
    const int32_t n = owner_.ChooseSet(SetIndex());
    if (n >= 0)
        if (const char* error = SwitchSet(n))
            ErrorBox(this, error);
}

void GridFrame::CmHelp(int, int, QObject*)
{
    ShowHelpTopic(this, kHelpTopic);
}

// In matrix mode rows and columns can both be edited. Otherwise exactly one of the two pairs is
// enabled: columns in the row-wise display, rows in the other.
void GridFrame::CeRowEdit(CommandEnabler& ce)
{
    ce.Enable(grid_->IsMatrixMode() || !grid_->IsRowWise());
}

void GridFrame::CeColumnEdit(CommandEnabler& ce)
{
    ce.Enable(grid_->IsMatrixMode() || grid_->IsRowWise());
}

void GridFrame::CeRowWise(CommandEnabler& ce)
{
    const bool matrix = grid_->IsMatrixMode();
    ce.Enable(!matrix);
    // Matrix mode shows no check mark, even if the row-wise setting is still on.
    ce.SetCheck(!matrix && grid_->IsRowWise());
}

bool GridFrame::HandlesCommand(int id) const
{
    return kTable.Handles(id) || DMDIChild::HandlesCommand(id);
}

bool GridFrame::KnowsCommand(int id) const
{
    return HandlesCommand(id) || DMDIChild::KnowsCommand(id);
}
